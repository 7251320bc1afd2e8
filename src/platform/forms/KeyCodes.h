#pragma once

#include <Qt>

class QKeyEvent;

namespace fu::forms {

// The window system's key code of a key (KeyDown), 0 for keys it has none for.
int keyCodeOf(const QKeyEvent* e);
// The character code a key press types (KeyPress): Backspace 8, Enter 13, Escape 27,
// else the typed character; 0 when the key types nothing.
int keyAsciiOf(const QKeyEvent* e);
int shiftState(Qt::KeyboardModifiers modifiers);
// Up, Down, Left or Right: Qt moves the focus on with them from a button or a check box
// as Tab does, which the kit's buttons and check boxes do not let it.
bool isArrowKey(int qtKey);
int mouseButtonCode(Qt::MouseButton button);

}  // namespace fu::forms
