#pragma once

#include <QWidget>

#include <string>

#include "platform/forms/Control.h"

class QLineEdit;
class QPlainTextEdit;

namespace fu::forms {

// A text box, single-line or multi-line with scroll bars.
//
// KeyPress receives the character code of every typed character (Backspace 8,
// Enter 13 included): setting it to 0 drops the character (call Beep() to sound the
// refusal), setting it to another code types that character instead. GotFocus and
// LostFocus run after Qt's focus change has finished, so a LostFocus check may show
// a box and put the focus back, and before any key typed after the change reaches a
// control (TypeAhead.h). Change follows every change of the text.
class TextBox : public QWidget, public Control {
    Q_OBJECT
public:
    enum Mode { SingleLine, MultiLine };
    enum ScrollBars { ScrollNone = 0, ScrollHorizontal = 1, ScrollVertical = 2, ScrollBoth = 3 };

    TextBox(QWidget* parent, const std::string& name, Mode mode = SingleLine, ScrollBars scrollBars = ScrollNone);

    std::string Text() const;
    void setText(const std::string& text);
    QString qText() const;
    void setQText(const QString& text);

    int MaxLength() const { return maxLength_; }
    void setMaxLength(int length);  // 0: no limit
    // The character shown for every typed one (0 shows the text).
    void setPasswordChar(char c);
    bool Locked() const;
    void setLocked(bool locked);
    bool isMultiLine() const { return multi_ != nullptr; }

    int SelStart() const;
    void setSelStart(int start);  // also empties the selection, as the original does
    int SelLength() const;
    void setSelLength(int length);
    std::string SelText() const;
    void setSelText(const std::string& text);  // replaces the selection

    QLineEdit* lineEdit() const { return line_; }
    QPlainTextEdit* textEdit() const { return multi_; }
    QWidget* editor() const;

signals:
    void Change();
    void KeyPress(int& keyAscii);
    void KeyDown(int& keyCode, int shift);
    void GotFocus();
    void LostFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusRequested(bool alreadyThere) override;
    void emitFocusReport(bool in) override;

private:
    void setSelection(int start, int length);
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* multi_ = nullptr;
    int maxLength_ = 0;
};

}  // namespace fu::forms
