#pragma once

class QWidget;

namespace fu::test {

// Lets queued window-system events (activation, focus, deferred deletes) run.
void settle();

// Types one character into a box as the keyboard would (a text box takes its keys in
// the line editor inside it).
void typeKey(QWidget* box, char c);

}  // namespace fu::test
