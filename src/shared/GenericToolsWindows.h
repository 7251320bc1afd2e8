#pragma once

#include <QPoint>
#include <QRect>

#include <string>

namespace fu::forms {
class Form;
class Control;
class Frame;
class TabControl;
class TextBox;
class DataGrid;
}  // namespace fu::forms

// Placement and layout of windows and controls, in twips.
namespace GenericTools {

long BorderWidthTwips();
long BorderHeightTwips();
long CaptionHeightTwips();

// Where a window of the given outer size (twips) stands with its right and bottom edges
// on those of the work area (pixels); a window larger than the work area keeps its
// top-left corner at (1, 1).
QPoint BottomRightPosition(const QRect& workAreaPixels, int widthTwips, int heightTwips, double twipsPerPixelX,
                           double twipsPerPixelY);
// The window in the bottom-right corner of the desktop's work area, its size unchanged.
void PlaceFormBottomRight(fu::forms::Form& Form);

// The window keeps no close box: it leaves only through its own buttons.
void RemoveCloseMenu(fu::forms::Form& Form);

// Layout steps of tab pages (each does nothing while the window is minimised).
void FitControlToFrame(fu::forms::Control& Ctl, fu::forms::Frame& Frame, fu::forms::Form& Form, long RightMargin,
                       long TopOffset);
void FitControlToClientArea(fu::forms::Control& Ctl, fu::forms::Form& Form);
void FitFrameToTabPage(fu::forms::TabControl& TabCtl, fu::forms::Frame& Frame, fu::forms::Form& Form);
void FitTextBoxToFrame(fu::forms::TextBox& Box, fu::forms::Frame& Frame, fu::forms::Form& Form, long Margin);
// Rows of tabs that n visible tabs take at the given count of tabs per row.
int TabRows(int visibleTabs, int tabsPerRow);

// Pauses a moment, then unloads every loaded window, one after the other.
void UnloadAllForms();

// Ends the program after an error it cannot go on from, once its message has said so
// ("... Application terminated."): no window opens from here on (not the next window of
// an Unload, not the main window), every window is unloaded (UnloadAllForms, each through
// its Unload, the log-off's included) and the program ends with a failure exit status.
// The caller stops its work; OpenDatabaseRetry opens nothing any more.
void TerminateApplication();

// Hands over to a copy of the program that is already running: when one holds the
// program's key, it is asked to come to the front (restored when minimised) and this
// copy ends at once, without unloading its windows. Otherwise this copy now holds the
// key and the call returns.
void ActivatePrevInstance(const std::string& key = "");

// The grid's right and bottom edges (and the right edge of rightControl) stand the
// grid's left gap, less margin, inside the window's client area. Nothing happens while
// the window is minimised.
void ResizeGridToForm(fu::forms::DataGrid& Grid, fu::forms::Form& Form, fu::forms::Control* RightControl = nullptr,
                      long Margin = 0);

}  // namespace GenericTools
