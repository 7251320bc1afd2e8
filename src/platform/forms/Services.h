#pragma once

#include <QPointer>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/forms/Constants.h"
// The waits on window events come with the program's other services: the windows' code
// uses them together. They lie below the windows, which wait on them too.
#include "platform/forms/WindowEvents.h"

namespace fu::forms {

// The screen's one mouse pointer. Code sets it and sets it back; it is a value, not
// a stack, so setting the hourglass twice and the default once leaves the default.
void setScreenPointer(MousePointer pointer);
MousePointer screenPointer();

class Form;

// The hourglass for as long as the scope lives, on the screen's pointer or on one
// window's own pointer; the pointer that was there before comes back on every way out
// (a return, a refusal, an exception). A window that is gone by then is left alone,
// and so is a scope made for no window at all.
class HourglassScope {
public:
    HourglassScope();
    explicit HourglassScope(Form* form);
    ~HourglassScope();
    HourglassScope(const HourglassScope&) = delete;
    HourglassScope& operator=(const HourglassScope&) = delete;

private:
    bool onScreen_;
    QPointer<Form> form_;
    MousePointer previous_ = PointerDefault;
};

// While the program waits in the background for another program's answer (the
// desktop's text or mail program taking a hand-off), the pointer over its windows shows
// the arrow with the hourglass: the windows work meanwhile. Waits may overlap; the
// screen's hourglass, where set, wins. A wait that ends after the application object is
// gone changes nothing.
class BackgroundWaitScope {
public:
    BackgroundWaitScope();
    ~BackgroundWaitScope();
    BackgroundWaitScope(const BackgroundWaitScope&) = delete;
    BackgroundWaitScope& operator=(const BackgroundWaitScope&) = delete;
};
int backgroundWaits();

// The warning sound of a refused key; counted so tests can see it.
void Beep();
int beepCount();

// Thrown by End when the installed terminator returns (a test's terminator records
// the call and returns or throws; either way the scenario stops here).
class ProgramEnded : public std::runtime_error {
public:
    ProgramEnded() : std::runtime_error("the program ended") {}
};

// Ends the program at once, on the spot: no window is unloaded, no further window event of
// the program runs, no log-off. It is the program's one way to end (Forms::closeDown) taken
// at once: its last steps run (Forms::finishProgram: what still runs beside the event loop
// named and ended, the clean-ups), then production leaves the process with exitStatus; tests
// install a terminator that records the call. The status is a failure unless given: every
// End but a later copy's hand-over to the copy already running stops on a failure or on
// the user's refusal to go on without what failed.
[[noreturn]] void End(int exitStatus = EXIT_FAILURE);
void installTerminator(std::function<void()> terminator);  // empty: the immediate exit
int endCount();                                            // how many times End was called (for tests)
int endStatus();                                           // the status the last End was given (for tests)

}  // namespace fu::forms
