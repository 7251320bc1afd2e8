#pragma once

#include <QLineEdit>

#include <string>

#include "platform/forms/Control.h"

namespace fu::forms {

// A masked and formatted edit box. The raw value (what the user typed or the code
// set, what is stored) is kept apart from the display text: while the box has no
// focus it shows the raw value in its Format ("$#,##0.00;($#,##0.00);#"); while it
// has the focus it shows the raw value for editing. A class of its own, apart from
// the text box, because services treat the two differently.
class MaskedBox : public QLineEdit, public Control {
    Q_OBJECT
public:
    MaskedBox(QWidget* parent, const std::string& name);

    std::string Text() const { return raw_.toStdString(); }  // the raw value
    void setText(const std::string& raw);
    std::string DisplayText() const { return QLineEdit::text().toStdString(); }
    std::string FormattedText() const;  // the raw value in the Format, focus or not
    std::string Format() const { return format_; }
    void setFormat(const std::string& format);
    // Input mask: '#' a digit, other characters literal; "" for none.
    std::string Mask() const { return mask_; }
    void setMask(const std::string& mask);
    bool Locked() const { return isReadOnly(); }
    void setLocked(bool locked) { setReadOnly(locked); }

    int SelStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }
    int SelLength() const { return static_cast<int>(selectedText().size()); }
    void setSelStart(int start) { setCursorPosition(start); }
    void setSelLength(int length) { setSelection(SelStart(), length); }

signals:
    void Change();
    void KeyPress(int& keyAscii);
    void GotFocus();
    void LostFocus();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusRequested(bool alreadyThere) override;
    void emitFocusReport(bool in) override;

private:
    void showValue();
    QString raw_;
    std::string format_;
    std::string mask_;
    bool showingRaw_ = false;
    bool selectOnFocus_ = false;
    bool updating_ = false;
};

}  // namespace fu::forms
