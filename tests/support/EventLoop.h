#pragma once

#include <Qt>

#include <string>

class QWidget;

namespace fu::test {

// Lets queued window-system events (activation, focus, deferred deletes) run.
void settle();

// Types one character into a box as the keyboard would (a text box takes its keys in
// the line editor inside it).
void typeKey(QWidget* box, char c);

// A key pressed and released, or text typed, where the keyboard's keys go: into the
// widget that has the focus (nothing happens when none has it).
void pressFocusedKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void typeFocused(const std::string& text);

}  // namespace fu::test
