#include "platform/forms/ComboBox.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "platform/forms/ListBoxKeys.h"
#include "platform/system/RuntimeError.h"

namespace fu::forms {

ComboBox::ComboBox(QWidget* parent, const std::string& name, Style style)
    : QComboBox(parent), Control(this, ControlKind::ComboBox, name) {
    setEditable(style == DropDownCombo);
    setInsertPolicy(QComboBox::NoInsert);
    ListBoxKeys::install(this, [this] { return locked_; });
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) { emit Click(); });
    connect(this, &QComboBox::editTextChanged, this, [this](const QString&) { emit Change(); });
}

void ComboBox::AddItem(const std::string& text, int index) {
    if (index < 0 || index > count())
        addItem(QString::fromStdString(text));
    else
        insertItem(index, QString::fromStdString(text));
}

void ComboBox::RemoveItem(int index) { removeItem(index); }

long ComboBox::ItemData(int index) const {
    const QVariant v = itemData(index);
    return v.isValid() ? static_cast<long>(v.toLongLong()) : 0;
}

void ComboBox::setItemData(int index, long value) {
    QComboBox::setItemData(index, QVariant::fromValue<qlonglong>(value));
}

void ComboBox::setText(const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (isEditable()) {
        const int i = findText(t, Qt::MatchExactly);
        if (i >= 0) setCurrentIndex(i);
        setEditText(t);
        return;
    }
    const int i = findText(t, Qt::MatchFixedString);  // without regard to case
    if (i < 0 && !t.isEmpty()) throw fu::sys::RuntimeError(383, "'Text' property is read-only");
    setCurrentIndex(i);
}

void ComboBox::setLocked(bool locked) {
    locked_ = locked;
    if (lineEdit()) lineEdit()->setReadOnly(locked);
}

void ComboBox::showPopup() {
    if (!locked_) QComboBox::showPopup();
}

void ComboBox::keyPressEvent(QKeyEvent* e) {
    if (locked_) return;
    // In a drop-down combo, Down opens the list (as Alt+Down and F4 do) rather than
    // putting the next entry into the box unseen.
    if (isEditable() && e->key() == Qt::Key_Down && e->modifiers() == Qt::NoModifier && !view()->isVisible()) {
        showPopup();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void ComboBox::wheelEvent(QWheelEvent* e) {
    if (locked_) return;
    QComboBox::wheelEvent(e);
}

void ComboBox::focusRequested(bool /*alreadyThere*/) {
    if (lineEdit()) lineEdit()->selectAll();
}

void ComboBox::focusInEvent(QFocusEvent* e) {
    QComboBox::focusInEvent(e);
    reportFocusChange(true, e->reason());
}

void ComboBox::focusOutEvent(QFocusEvent* e) {
    QComboBox::focusOutEvent(e);
    // Opening its list moves the focus into the list (Qt reports that twice, the second
    // time for no reason in particular): the box is not left, so its checks wait.
    if (view()->isVisible()) return;
    reportFocusChange(false, e->reason());
}

void ComboBox::emitFocusReport(bool in) {
    if (in)
        emit GotFocus();
    else
        emit LostFocus();
}

}  // namespace fu::forms
