#include "platform/forms/MaskedBox.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include "platform/forms/Form.h"
#include "platform/forms/KeyCodes.h"
#include "platform/system/TextTrim.h"
#include "platform/system/ValueFormat.h"

namespace fu::forms {

MaskedBox::MaskedBox(QWidget* parent, const std::string& name)
    : QLineEdit(parent), Control(this, ControlKind::MaskedBox, name) {
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        raw_ = mask_.empty() ? t : QLineEdit::text();
        emit Change();
    });
}

void MaskedBox::setText(const std::string& raw) {
    const QString r = QString::fromStdString(raw);
    const bool changed = r != raw_;
    raw_ = r;
    showValue();
    if (changed) emit Change();
}

std::string MaskedBox::FormattedText() const {
    return format_.empty() ? raw_.toStdString() : fu::sys::formatText(fu::sys::trim(raw_.toStdString()), format_);
}

void MaskedBox::setFormat(const std::string& format) {
    format_ = format;
    showValue();
}

void MaskedBox::setMask(const std::string& mask) {
    mask_ = mask;
    QString qtMask;
    for (char c : mask) {
        if (c == '#')
            qtMask += '9';
        else if (QString("AaNnXx90Dd#HhBb><!\\{}[]").contains(QChar(c)))
            qtMask += QString("\\") + QChar(c);
        else
            qtMask += QChar(c);
    }
    updating_ = true;
    setInputMask(qtMask.isEmpty() ? QString() : qtMask + ";_");
    updating_ = false;
    showValue();
}

void MaskedBox::showValue() {
    updating_ = true;
    QLineEdit::setText(showingRaw_ || format_.empty() ? raw_ : QString::fromStdString(FormattedText()));
    updating_ = false;
}

void MaskedBox::focusInEvent(QFocusEvent* e) {
    showingRaw_ = true;
    showValue();
    QLineEdit::focusInEvent(e);
    // An empty masked box is filled from its first position.
    if (!mask_.empty() && raw_.isEmpty()) setCursorPosition(0);
    // The box shows its value again on taking the focus, which drops a selection: the
    // program's SetFocus selects it here.
    if (selectOnFocus_) {
        selectOnFocus_ = false;
        selectAll();
    }
    reportFocusChange(true, e->reason());
}

void MaskedBox::focusRequested(bool alreadyThere) {
    if (alreadyThere)
        selectAll();
    else
        selectOnFocus_ = true;
}

void MaskedBox::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // Going behind another window or a box leaves the box in the middle of its editing.
    if (!reportFocusChange(false, e->reason())) return;
    showingRaw_ = false;
    showValue();
}

void MaskedBox::emitFocusReport(bool in) {
    if (in)
        emit GotFocus();
    else
        emit LostFocus();
}

void MaskedBox::keyPressEvent(QKeyEvent* e) {
    // Enter and Esc belong to the window's OK and Cancel where it has them.
    if (Form* form = Form::of(this); form && form->pressWindowKey(e)) return;
    const int original = keyAsciiOf(e);
    if (original != 0) {
        int ascii = original;
        emit KeyPress(ascii);
        if (ascii == 0) return;
        if (ascii != original && ascii >= 32) {
            insert(QString(QChar(ascii)));
            raw_ = QLineEdit::text();
            emit Change();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

}  // namespace fu::forms
