/*
 * A named form control over a Qt progress bar that starts at 0 within 0..100, hides its text and
 * clamps every value it is set to.
 */
#include "platform/forms/ProgressBar.h"

#include <algorithm>

namespace fu::forms {

ProgressBar::ProgressBar(QWidget* parent, const std::string& name)
    : QProgressBar(parent), Control(this, ControlKind::ProgressBar, name) {
    setRange(0, 100);
    QProgressBar::setValue(0);
    setTextVisible(false);
}

// The value is clamped to the current range, so with range 0..100 a call with 150 shows 100 and a
// call with -5 shows 0.
void ProgressBar::setValue(int v) { QProgressBar::setValue(std::clamp(v, minimum(), maximum())); }

}  // namespace fu::forms
