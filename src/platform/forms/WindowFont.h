#pragma once

#include <QFont>

namespace fu::forms {

// The font of every window of the program. The windows' sizes were drawn for a small
// sans-serif font with Arial's widths at 8 points; Nimbus Sans (one of the URW base
// fonts, metric-compatible with Helvetica and Arial) gives text those widths on every
// machine. It is loaded from its package's files, so the desktop's font settings do not
// change the widths; without the files the desktop's sans-serif font at 8 points is used.
QFont windowFont();

}  // namespace fu::forms
