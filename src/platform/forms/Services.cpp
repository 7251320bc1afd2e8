#include "platform/forms/Services.h"

#include <QApplication>
#include <QCursor>

#include <cstdio>
#include <cstdlib>

#include "platform/forms/Form.h"

namespace fu::forms {
namespace {

MousePointer g_pointer = PointerDefault;
bool g_overrideSet = false;
int g_backgroundWaits = 0;
int g_beeps = 0;
int g_ends = 0;
int g_endStatus = 0;
std::function<void()> g_terminator;

}  // namespace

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
