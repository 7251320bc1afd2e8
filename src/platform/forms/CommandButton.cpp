/*
 * Gives each window at most one default and one cancel button, draws the default look only on the
 * button Enter would press, and clicks at once on an unambiguous access key. Every focus change
 * redraws all of the window's buttons, then reports through reportFocusChange.
 */
#include "platform/forms/CommandButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcutEvent>
#include <QStyleOptionButton>

#include "platform/forms/KeyCodes.h"

namespace fu::forms {

CommandButton::CommandButton(QWidget* parent, const std::string& name)
    : QPushButton(parent), Control(this, ControlKind::CommandButton, name) {
    // With autoDefault off, a button that gets the focus does not become default by itself; only
    // setDefault makes it default.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { emit Click(); });
}

void CommandButton::setDefault(bool on) {
    if (on) {
        // The base setter clears the other button without running this override's loop again.
        for (auto* b : window()->findChildren<CommandButton*>())
            if (b != this && b->isDefault()) b->QPushButton::setDefault(false);
    }
    QPushButton::setDefault(on);
}

void CommandButton::setCancel(bool on) {
    if (on) {
        for (auto* b : window()->findChildren<CommandButton*>())
            if (b != this && b->cancel_) b->setCancel(false);
    }
    cancel_ = on;
    // With TabFocus, a click leaves the focus where it was.
    setFocusPolicy(on ? Qt::TabFocus : Qt::StrongFocus);
}

bool CommandButton::PressedByEnter() const {
    if (!isVisible() || !isEnabled()) return false;
    if (hasFocus()) return true;
    if (!isDefault()) return false;
    const QWidget* focused = window()->focusWidget();
    // Example: the default button and a text box with the focus give true; another button with the
    // focus gives false.
    return !(focused && qobject_cast<const CommandButton*>(focused) && focused->hasFocus());
}

bool CommandButton::event(QEvent* e) {
    // Qt shows an access key's press for a moment and clicks only then, from a timer:
    // keys typed meanwhile would reach the window the click has not opened yet.
    if (e->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(e)->isAmbiguous()) {
        // Clicking here, inside the key's own handling, avoids Qt's delayed timer click.
        click();
        return true;
    }
    return QPushButton::event(e);
}

void CommandButton::initStyleOption(QStyleOptionButton* option) const {
    QPushButton::initStyleOption(option);
    // The flag comes from PressedByEnter rather than isDefault, so a default button loses its look
    // while another button has the focus.
    if (PressedByEnter())
        option->features |= QStyleOptionButton::DefaultButton;
    else
        option->features &= ~QStyleOptionButton::DefaultButton;
}

void CommandButton::redrawButtons() const {
    for (auto* b : window()->findChildren<CommandButton*>()) b->update();
}

void CommandButton::mousePressEvent(QMouseEvent* e) {
    emit MouseDown(mouseButtonCode(e->button()), shiftState(e->modifiers()), e->position().toPoint().x(),
                   e->position().toPoint().y());
    QPushButton::mousePressEvent(e);
}

void CommandButton::keyPressEvent(QKeyEvent* e) {
    int code = keyCodeOf(e);
    emit KeyDown(code, shiftState(e->modifiers()));
    // KeyDown takes the code by reference: a handler that sets it to 0 swallows the key.
    if (code == 0) return;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        click();
        return;
    }
    if (isArrowKey(e->key())) {
        e->ignore();
        return;
    }
    QPushButton::keyPressEvent(e);
}

void CommandButton::focusInEvent(QFocusEvent* e) {
    QPushButton::focusInEvent(e);
    // The default button's look depends on which button has the focus, so all of them are drawn
    // again.
    redrawButtons();
    reportFocusChange(true, e->reason());
}

void CommandButton::focusOutEvent(QFocusEvent* e) {
    QPushButton::focusOutEvent(e);
    redrawButtons();
    reportFocusChange(false, e->reason());
}

void CommandButton::emitFocusReport(bool in) {
    if (in)
        emit GotFocus();
    else
        emit LostFocus();
}

}  // namespace fu::forms
