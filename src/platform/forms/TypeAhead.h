#pragma once

#include <cstddef>
#include <functional>

class QEvent;
class QObject;
class QWidget;

namespace fu::forms {

// Keys and clicks the user gives before the program has caught up (typed ahead) reach the
// program in the order they were given, and each key reaches the control that has the
// focus once the program has caught up, never a control the program is about to move the
// focus away from:
//
// - A control's focus reports (GotFocus, LostFocus) run after Qt's focus change has
//   finished, so a report may show a box and send the focus back (afterFocusChange). Until
//   every report posted so far has run, keys and the clicks that would move the focus wait;
//   a click that moves no focus (on a Cancel button, which takes the focus by Tab only) goes
//   through at once, so a Cancel's cancelling flag is set before the checks it stands aside.
// - While the program waits (a lock wait, BusyScope), keys and clicks wait too, and so
//   they do while a window just shown waits for the window manager to give it the focus
//   (awaitActivation): what is typed after Insert in a list goes into the new window.
// - A key the window system gave to a window that has gone (a box just answered, a detail
//   window just closed) waits for the window that takes the focus next.
//
// What waited is then given, in order, to the window that has the focus (keys) or to the
// window it was given to (clicks), as the window system gives input, shortcuts and focus
// on click included. A box or window that opens while input waits (a check's message, the
// notice of a long lock wait) takes the keys typed into it at once; keys typed before it
// appeared stay for after it, so a typed-ahead Enter never answers a box nobody has seen;
// a click that waited for a window a modal window then blocked is dropped, as the window
// system drops a click on a blocked window. Nothing waits for ever: a report whose control
// goes before it runs counts as run, and a key with no window of the program to take it is
// dropped after a few seconds.

// Runs report (a control's GotFocus or LostFocus) once Qt has finished the present focus
// change, before any key typed after it reaches a control. Dropped with control.
void afterFocusChange(QObject* control, std::function<void()> report);

// The window has just been shown: keys and clicks wait until it has the focus (or it is
// hidden), a few seconds at the most.
void awaitActivation(QWidget* window);

// The program is busy for as long as the scope lives: keys and clicks wait for its end.
class BusyScope {
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

// The kit's application hands every event here first: true when the event was taken to
// be given later (or dropped), and must not be delivered now.
bool holdUserInput(QObject* receiver, QEvent* event);

// How many keys and clicks wait now (for tests).
std::size_t heldInputCount();

// Whether the program waits now (a BusyScope lives, or a window just shown waits for the
// focus): late notices wait for its end (LateNotices.h).
bool busyScopeAlive();

}  // namespace fu::forms
