#pragma once

#include <QPushButton>

#include <string>

#include "platform/forms/Control.h"

namespace fu::forms {

// A command button. Default: Enter anywhere in the window (outside a multi-line box)
// clicks it. Cancel: Escape clicks it, and it takes the focus by Tab only, so a click
// on it does not move the focus and the field being left runs no focus-loss check.
// Both roles can change at run time, and one button may hold both. Enter on the button
// that has the focus presses it; the arrow keys leave the focus where it is, so they
// never bring it to a button the user did not choose. Alt with the caption's underlined
// letter clicks the button at once, within that key's handling, so what is typed after it
// reaches the window the click opens; where two controls of the window share the letter,
// it moves the focus between them and clicks neither.
class CommandButton : public QPushButton, public Control {
    Q_OBJECT
public:
    CommandButton(QWidget* parent, const std::string& name);

    std::string Caption() const { return text().toStdString(); }
    void setCaption(const std::string& caption) { setText(QString::fromStdString(caption)); }

    bool Default() const { return isDefault(); }
    void setDefault(bool on);  // the window's only default button while on
    bool Cancel() const { return cancel_; }
    void setCancel(bool on);  // the window's only cancel button while on
    // Whether Enter presses this button now: it has the focus, or it is the window's
    // default button and no button has the focus. It is drawn as the default button then,
    // and only then, so the button Enter presses is the one that looks it.
    bool PressedByEnter() const;

signals:
    void Click();
    void MouseDown(int button, int shift, int x, int y);
    void KeyDown(int& keyCode, int shift);
    void GotFocus();
    void LostFocus();

protected:
    bool event(QEvent* e) override;
    void initStyleOption(QStyleOptionButton* option) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void emitFocusReport(bool in) override;

private:
    // The window's buttons are drawn again when the button with the focus changes.
    void redrawButtons() const;
    bool cancel_ = false;
};

}  // namespace fu::forms
