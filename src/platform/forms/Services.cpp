#include "platform/forms/Services.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>

#include <cstdio>
#include <cstdlib>

#include "platform/forms/Form.h"
#include "platform/forms/Forms.h"
#include "platform/forms/TypeAhead.h"
#include "platform/system/Clock.h"

namespace fu::forms {
namespace {

std::string g_title;
MousePointer g_pointer = PointerDefault;
bool g_overrideSet = false;
int g_backgroundWaits = 0;
int g_beeps = 0;
int g_ends = 0;
int g_endStatus = 0;
std::function<void()> g_terminator;

}  // namespace

void setProgramTitle(const std::string& title) { g_title = title; }

std::string programTitle() {
    if (!g_title.empty()) return g_title;
    return QCoreApplication::applicationName().toStdString();
}

namespace {

// The pointer the screen's setting and the background waits call for. At most one entry
// of Qt's override stack is ours, whatever the calling order.
void showPointer() {
    if (!QCoreApplication::instance()) return;
    const bool busy = g_pointer == PointerHourglass;
    const bool waiting = g_backgroundWaits > 0;
    if (!busy && !waiting) {
        if (g_overrideSet) QApplication::restoreOverrideCursor();
        g_overrideSet = false;
        return;
    }
    const Qt::CursorShape shape = busy ? Qt::WaitCursor : Qt::BusyCursor;
    if (g_overrideSet)
        QApplication::changeOverrideCursor(shape);
    else
        QApplication::setOverrideCursor(shape);
    g_overrideSet = true;
}

}  // namespace

void setScreenPointer(MousePointer pointer) {
    g_pointer = pointer;
    showPointer();
}

MousePointer screenPointer() { return g_pointer; }

HourglassScope::HourglassScope() : onScreen_(true), previous_(g_pointer) { setScreenPointer(PointerHourglass); }

HourglassScope::HourglassScope(Form* form) : onScreen_(false), form_(form) {
    if (!form_) return;
    previous_ = form_->mousePointer();
    form_->setMousePointer(PointerHourglass);
}

HourglassScope::~HourglassScope() {
    if (onScreen_)
        setScreenPointer(previous_);
    else if (form_)
        form_->setMousePointer(previous_);
}

BackgroundWaitScope::BackgroundWaitScope() {
    ++g_backgroundWaits;
    showPointer();
}

BackgroundWaitScope::~BackgroundWaitScope() {
    --g_backgroundWaits;
    showPointer();
}

int backgroundWaits() { return g_backgroundWaits; }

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

void Beep() {
    ++g_beeps;
    QApplication::beep();
}

int beepCount() { return g_beeps; }

void End(int exitStatus) {
    ++g_ends;
    g_endStatus = exitStatus;
    Forms::closeDownAtOnce(exitStatus);
    if (g_terminator) {
        g_terminator();
        throw ProgramEnded();
    }
    // Nothing of the program's runs any more, not even its objects' destructors (they would
    // unload windows): what is written is written out, and the process leaves.
    std::fflush(nullptr);
    std::_Exit(exitStatus);
}

void installTerminator(std::function<void()> terminator) { g_terminator = std::move(terminator); }

int endCount() { return g_ends; }

int endStatus() { return g_endStatus; }

}  // namespace fu::forms
