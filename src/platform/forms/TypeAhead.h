#pragma once

#include <QEvent>
#include <QString>
#include <Qt>

#include <cstddef>
#include <cstdint>
#include <functional>

class QObject;
class QWidget;
class QWindow;

namespace fu::forms {

// One input order, whatever the speed and the load: every key and click reaches, in the
// order it was given, the window and control that would have had it had the user waited
// for each window and each check. Keys and clicks given while the program has not caught
// up wait in one queue, and are given out again, one at a time, as the window system gives
// input (shortcuts, popups, modal windows and the focus on click included), each only
// once the one before it has been handled to the end:
//
// - A control's focus reports (GotFocus, LostFocus) run after Qt's focus change has
//   finished, so a report may show a box and send the focus back (afterFocusChange).
//   Until every report posted so far has run, keys and the clicks that would move the
//   focus wait; a click that moves no focus (on a Cancel button, which takes the focus by
//   Tab only) goes through at once, so a Cancel's cancelling flag is set before the checks
//   it stands aside.
// - While a key or a click is being handled (its handler, the access key's click, the
//   menu item it chose), what comes next waits for the end of that handling, also when
//   the handling lets window events run.
// - While the program waits (a lock wait, a lookup, a save, a pause: BusyScope), keys and
//   clicks wait, and so they do while a window just shown waits for the window manager to
//   give it the focus (awaitActivation), however long that takes.
// - Input waits by level: the program's windows, and above them each modal window or box
//   that is open, the last one opened on top. Only the level on top takes input. A key
//   that opens a window of the program (an access key that opens a modal window, Insert
//   that opens a detail window, Space that opens a record) hands the keys typed after it
//   to that window. A box or a window that a check or a wait opens (a refusal, the notice
//   of a long lock wait) takes only what is typed into it: keys typed before it appeared
//   wait until it has closed and the check or wait that opened it has ended, and never
//   answer it. A click that waited for a window a modal window then blocked is dropped,
//   as the window system drops a click on a blocked window.
// - A key the window system gave to a window that cannot take it (gone, hidden, not the
//   one with the focus, blocked by a box that opened meanwhile) waits for the window that
//   has the focus. No key is dropped on a timer: keys that wait for a window go to the one
//   that has the focus when the wait ends.

// Runs report (a control's GotFocus or LostFocus) once Qt has finished the present focus
// change, before any key typed after it reaches a control. Dropped with control.
void afterFocusChange(QObject* control, std::function<void()> report);

// The window has just been shown: keys and clicks wait until it has the focus, or it is
// hidden, gone or blocked by a modal window.
void awaitActivation(QWidget* window);

// A wait of the program is in progress for as long as the scope lives (a lock wait, a
// pause): keys and clicks given meanwhile wait for its end.
class BusyScope {
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    std::uint64_t id_;
};

// A window of the program is about to be shown modal: when it opens from the handling of
// a key or a click, not from a check or a wait, the keys typed after that key are its.
void modalWindowOpens(QWidget* window);

// The handling of one key or click, or of the shortcut a key chose, for as long as it
// lives (the kit's Application wraps every event it delivers in one).
class InputHandling {
public:
    InputHandling(QObject* receiver, QEvent* event);
    ~InputHandling();
    InputHandling(const InputHandling&) = delete;
    InputHandling& operator=(const InputHandling&) = delete;

private:
    std::uint64_t id_ = 0;
};

// The kit's application hands every event here first: true when the event was taken to
// be given later (or dropped), and must not be delivered now.
bool holdUserInput(QObject* receiver, QEvent* event);

// How many keys and clicks wait now (for tests).
std::size_t heldInputCount();

// Whether the program waits now (a BusyScope lives, or a window just shown waits for the
// focus): late notices wait for its end (LateNotices.h).
bool busyScopeAlive();

// For the window-system layer (WindowSystemInput.h), which reads keys before Qt does.
// Whether a key Qt would give to target must wait in the queue, read by the kit: the
// program has not caught up at target's level, or a key given to Qt is still on its way
// (a box its handling opens would block the window the keys after it were meant for),
// or a modal window blocks target (Qt would drop the key).
bool windowSystemKeyWaits(const QWindow* target);
// Such a key (or one no window takes now: target null), as the kit read it: it waits in
// order with the rest. addressedTo: the window the window system gave it to, where the
// program still knows it.
void holdWindowSystemKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString& text,
                         const QWindow* target, const QWindow* addressedTo);
// A key press or release goes on to Qt: the keys after it wait until it has reached the
// program.
void windowSystemKeyGoesOn(QEvent::Type type);

}  // namespace fu::forms
