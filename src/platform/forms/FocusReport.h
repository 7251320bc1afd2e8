#pragma once

#include <Qt>

namespace fu::forms {

// Which of a control's focus changes it reports as GotFocus and LostFocus: the one rule
// of every control of the kit, buttons included (Control::reportFocusChange). A change
// that comes from switching between top-level windows (another program, a message box)
// is no focus change within the window, so it is not reported: the control that had the
// focus when its window went inactive has it still when the window comes back; nor is
// the move into a combo's own open list and back. Reported are the control's first focus
// when its window shows, and a focus the program sent to the control while the window
// was inactive (back to a box after its message).
class FocusReport {
public:
    // The program gave the box the focus (Control::SetFocus).
    void requested() { requested_ = true; }
    // Whether a focus-in event of that reason is reported.
    bool in(Qt::FocusReason reason) {
        if (reason == Qt::PopupFocusReason) return false;
        const bool kept = keptWhileInactive_;
        const bool requested = requested_;
        keptWhileInactive_ = false;
        requested_ = false;
        if (reason != Qt::ActiveWindowFocusReason) return true;
        return requested || !kept;
    }
    // Whether a focus-out event of that reason is reported.
    bool out(Qt::FocusReason reason) {
        if (reason == Qt::PopupFocusReason) return false;
        keptWhileInactive_ = reason == Qt::ActiveWindowFocusReason;
        return !keptWhileInactive_;
    }

private:
    bool keptWhileInactive_ = false;
    bool requested_ = false;
};

}  // namespace fu::forms
