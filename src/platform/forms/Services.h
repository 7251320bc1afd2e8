#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/forms/Constants.h"
#include "platform/system/DateTime.h"

namespace fu::forms {

// The program's title: the default title of every message and input box.
void setProgramTitle(const std::string& title);
std::string programTitle();

// The screen's one mouse pointer. Code sets it and sets it back; it is a value, not
// a stack, so setting the hourglass twice and the default once leaves the default.
void setScreenPointer(MousePointer pointer);
MousePointer screenPointer();

// Lets pending window messages run.
void DoEvents();
// Pauses through the installed clock of the system layer (tests never really sleep).
void Sleep(int milliseconds);
// Now, through the same clock.
fu::sys::DateTime Now();

// The warning sound of a refused key; counted so tests can see it.
void Beep();
int beepCount();

// Thrown by End when the installed terminator returns (a test's terminator records
// the call and returns or throws; either way the scenario stops here).
class ProgramEnded : public std::runtime_error {
public:
    ProgramEnded() : std::runtime_error("the program ended") {}
};

// Ends the program at once: no window event runs any more, no log-off. Production
// leaves the process immediately; tests install a terminator that records the call.
[[noreturn]] void End();
void installTerminator(std::function<void()> terminator);  // empty: the immediate exit
int endCount();  // how many times End was called (for tests)

}  // namespace fu::forms
