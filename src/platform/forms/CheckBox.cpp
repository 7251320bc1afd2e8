/*
 * Maps Qt's check states onto the Unchecked, Checked and Grayed values, emits Click on every state
 * change, limits the user to ticking or clearing, and turns focus events into GotFocus and
 * LostFocus through reportFocusChange.
 */
#include "platform/forms/CheckBox.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include "platform/forms/KeyCodes.h"

namespace fu::forms {

CheckBox::CheckBox(QWidget* parent, const std::string& name)
    : QCheckBox(parent), Control(this, ControlKind::CheckBox, name) {
    // stateChanged fires for setValue as well as for clicks, so code changes raise Click too.
    connect(this, &QCheckBox::stateChanged, this, [this] { emit Click(); });
}

CheckValue CheckBox::Value() const {
    switch (checkState()) {
        case Qt::Checked:
            return Checked;
        case Qt::PartiallyChecked:
            return Grayed;
        default:
            return Unchecked;
    }
}

void CheckBox::setValue(CheckValue value) {
    // Tristate stays on only while the value is Grayed; any other value turns it off.
    setTristate(value == Grayed);
    setCheckState(value == Checked ? Qt::Checked : value == Grayed ? Qt::PartiallyChecked : Qt::Unchecked);
}

void CheckBox::nextCheckState() {
    // The user only ever ticks or clears.
    setValue(checkState() == Qt::Checked ? Unchecked : Checked);
}

void CheckBox::keyPressEvent(QKeyEvent* e) {
    if (isArrowKey(e->key())) {
        // Ignored, the key goes on to the parent widget instead of moving the focus.
        e->ignore();
        return;
    }
    QCheckBox::keyPressEvent(e);
}

void CheckBox::focusInEvent(QFocusEvent* e) {
    QCheckBox::focusInEvent(e);
    reportFocusChange(true, e->reason());
}

void CheckBox::focusOutEvent(QFocusEvent* e) {
    QCheckBox::focusOutEvent(e);
    reportFocusChange(false, e->reason());
}

void CheckBox::emitFocusReport(bool in) {
    if (in)
        emit GotFocus();
    else
        emit LostFocus();
}

}  // namespace fu::forms
