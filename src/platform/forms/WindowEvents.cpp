#include "platform/forms/WindowEvents.h"

#include <QApplication>
#include <QEventLoop>
#include <QWidget>

#include "platform/forms/TypeAhead.h"
#include "platform/system/Clock.h"

namespace fu::forms {

void DoEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void ProcessWindowEvents(int maxMilliseconds) {
    // Keys held back already are not given again in the middle of the caller's work. What
    // the user types meanwhile stays with the window system until a loop reads it; the
    // kit then keeps it in order whichever loop that is, a box's included (TypeAhead.h).
    BusyScope busy;
    if (maxMilliseconds > 0)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, maxMilliseconds);
    else
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WaitForWindowEvents(const std::function<bool()>& done) {
    if (done()) return;
    BusyScope busy;
    QEventLoop loop;
    while (!done()) loop.processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

void Sleep(int milliseconds) {
    // Nothing is painted while the program pauses, so what a box that just closed
    // uncovered would stay on the screen as the box until the pause ends: pending window
    // events other than keys and clicks run first (the window system's word of what was
    // uncovered among them), and every window is painted whole.
    ProcessWindowEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->isMinimized()) w->repaint();
    fu::sys::clock().sleep(milliseconds);
}

fu::sys::DateTime Now() { return fu::sys::clock().now(); }

}  // namespace fu::forms
