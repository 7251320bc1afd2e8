/*
 * Records the window's size on its first Load only. In the normal state, each Resize grows the
 * window back to that size, height before width.
 */
#include "shared/PatternForm.h"

void PatternForm::RecordDesignSize() {
    if (designSizeRecorded_) return;
    designWidth_ = Width();
    designHeight_ = Height();
    designSizeRecorded_ = true;
}

void PatternForm::KeepDesignSize() {
    if (!designSizeRecorded_ || WindowState() != fu::forms::StateNormal) return;
    if (Height() < designHeight_) setHeight(static_cast<int>(designHeight_));
    if (Width() < designWidth_) setWidth(static_cast<int>(designWidth_));
}
