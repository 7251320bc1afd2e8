#pragma once

#include <QFont>

namespace fu::forms {

// The font of every window of the program. The windows' sizes were drawn for a small
// sans-serif font with Arial's widths at 8 points; Nimbus Sans (one of the URW base
// fonts, metric-compatible with Helvetica and Arial) gives text those widths on every
// machine. It is loaded from its package's files, so the desktop's font settings do not
// change the widths; without the files the desktop's sans-serif font at 8 points is used.
QFont windowFont();

// The width, in pixels, a window's client area needs for a desktop to show the whole
// title in its title bar: the title in the bold sans font title bars are drawn in, and
// room for the window's icon and its three buttons.
int titleBarWidth(const QString& title);

}  // namespace fu::forms
