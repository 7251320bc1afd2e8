/*
 * Window placement and layout in twips, plus shutdown and single-instance handing over. Screen
 * metrics in pixels are multiplied by twips per pixel and rounded. The layout helpers size a
 * control from its own Left as a gap, inside a frame, a tab page or the client area. Except
 * FitControlToFrame and FitTextBoxToFrame, which still update the frame, they do nothing while the
 * window is minimised. UnloadAllForms and TerminateApplication close the program;
 * ActivatePrevInstance either claims the program key or ends this copy.
 */
#include "shared/GenericToolsWindows.h"

#include <cmath>
#include <cstdlib>

#include "platform/forms/Control.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Screen.h"
#include "platform/forms/Services.h"
#include "platform/forms/TabControl.h"
#include "platform/forms/TextBox.h"
#include "platform/system/SingleInstance.h"

namespace GenericTools {

using fu::forms::Screen::twipsPerPixelX;
using fu::forms::Screen::twipsPerPixelY;

// At 15 twips per pixel, a 1-pixel border gives 15 twips.
long BorderWidthTwips() { return std::lround(fu::forms::Screen::borderWidthPixels() * twipsPerPixelX()); }
long BorderHeightTwips() { return std::lround(fu::forms::Screen::borderHeightPixels() * twipsPerPixelY()); }
long CaptionHeightTwips() { return std::lround(fu::forms::Screen::captionHeightPixels() * twipsPerPixelY()); }

QPoint BottomRightPosition(const QRect& wa, int widthTwips, int heightTwips, double tppX, double tppY) {
    // The work area's right and bottom are exclusive edges here (left + width).
    const double right = wa.left() + wa.width();
    const double bottom = wa.top() + wa.height();
    // This reduces to right × tppX − width. A work area from 0 with width 1920 at 15 twips per
    // pixel, for a 6000-twip window, gives 28800 − 6000 = 22800.
    long left = std::lround((right - wa.left()) * tppX - widthTwips + wa.left() * tppX);
    long top = std::lround((bottom - wa.top()) * tppY - heightTwips + wa.top() * tppY);
    // A window wider or taller than the work area goes to 1 instead of a negative position.
    if (left < 1) left = 1;
    if (top < 1) top = 1;
    return QPoint(static_cast<int>(left), static_cast<int>(top));
}

void PlaceFormBottomRight(fu::forms::Form& Form) {
    // By the window's outer size, and again once the window manager has given it its
    // frame: placed before that, it would hang below the screen by the frame's height.
    fu::forms::Screen::placeByFrame(Form, [&Form] {
        const QPoint p = BottomRightPosition(fu::forms::Screen::workArea(), Form.Width(), Form.Height(),
                                             twipsPerPixelX(), twipsPerPixelY());
        // The frame's corner, moved here rather than through Move, which would keep this
        // corner instead of the bottom right once the frame changes.
        Form.move(fu::forms::Screen::toPixelsX(p.x()), fu::forms::Screen::toPixelsY(p.y()));
    });
}

void RemoveCloseMenu(fu::forms::Form& Form) { Form.setCloseBox(false); }

namespace {
bool minimized(const fu::forms::Form& f) { return f.WindowState() == fu::forms::StateMinimized; }
}  // namespace

void FitControlToFrame(fu::forms::Control& Ctl, fu::forms::Frame& Frame, fu::forms::Form& Form, long RightMargin,
                       long TopOffset) {
    if (!minimized(Form)) {
        Ctl.widget()->setVisible(false);
        // A TopOffset of 0 puts the control 120 twips below a top equal to its left gap.
        Ctl.setTop(static_cast<int>(TopOffset != 0 ? TopOffset : Ctl.Left() + 120));
        // The left gap is repeated on the right, plus RightMargin; the height leaves the same gap
        // at the bottom.
        Ctl.setWidth(static_cast<int>(Frame.Width() - 2L * Ctl.Left() - RightMargin));
        Ctl.setHeight(Frame.Height() - Ctl.Top() - Ctl.Left());
        Ctl.widget()->setVisible(true);
    }
    // The frame is updated even while the window is minimised.
    Frame.update();
}

void FitControlToClientArea(fu::forms::Control& Ctl, fu::forms::Form& Form) {
    if (minimized(Form)) return;
    // Four border widths are allowed for the window's frame; the height also takes off the
    // caption.
    Ctl.setWidth(static_cast<int>(Form.Width() - 2L * Ctl.Left() - 4 * BorderWidthTwips()));
    Ctl.setHeight(
        static_cast<int>(Form.Height() - Ctl.Left() - Ctl.Top() - CaptionHeightTwips() - 4 * BorderHeightTwips()));
}

int TabRows(int visibleTabs, int tabsPerRow) {
    if (tabsPerRow < 1) tabsPerRow = 1;
    // This is a ceiling division: 7 tabs at 3 per row give (2 + 7) / 3 = 3 rows, and 0 tabs give
    // 0. A count per row below 1 is treated as 1.
    return (tabsPerRow - 1 + visibleTabs) / tabsPerRow;
}

void FitFrameToTabPage(fu::forms::TabControl& TabCtl, fu::forms::Frame& Frame, fu::forms::Form& Form) {
    const int rows = TabRows(TabCtl.visibleTabCount(), TabCtl.TabsPerRow());
    if (minimized(Form)) return;
    const long th = TabCtl.TabHeight();
    const long bw = BorderWidthTwips();
    const long bh = BorderHeightTwips();
    // Each extra row of tabs takes one tab height and one border width off the frame's width.
    Frame.setWidth(static_cast<int>(TabCtl.Width() - 240 - th * (rows - 1) - bw * rows));
    Frame.setTop(static_cast<int>(th * rows + 120));
    Frame.setHeight(static_cast<int>(TabCtl.Height() - 120 - th * rows - (rows + 4) * bh));
}

void FitTextBoxToFrame(fu::forms::TextBox& Box, fu::forms::Frame& Frame, fu::forms::Form& Form, long Margin) {
    if (!minimized(Form)) {
        Box.setVisible(false);
        // The top is fixed at 180 twips, and the height leaves the same 180 at the bottom.
        Box.setTop(180);
        Box.setWidth(static_cast<int>(Frame.Width() - 2L * Box.Left() - Margin));
        Box.setHeight(Frame.Height() - 2 * Box.Top());
        Box.setVisible(true);
    }
    Frame.update();
}

void UnloadAllForms() {
    // Short pause through fu::forms::Sleep before the windows are unloaded.
    fu::forms::Sleep(100);
    fu::forms::Forms::unloadAll();
}

void TerminateApplication() {
    // closeDown comes first so that no window opens while the others unload.
    fu::forms::Forms::closeDown(EXIT_FAILURE);
    UnloadAllForms();
}

void ActivatePrevInstance(const std::string& key) {
    namespace SingleInstance = fu::sys::SingleInstance;
    // An empty key falls back to the program's own key; a successful claim means no other copy
    // runs, and the call returns.
    if (SingleInstance::claim(key.empty() ? std::string(SingleInstance::ProgramKey) : key)) return;
    // Handing over is no failure.
    fu::forms::End(EXIT_SUCCESS);
}

void ResizeGridToForm(fu::forms::DataGrid& Grid, fu::forms::Form& Form, fu::forms::Control* RightControl, long Margin) {
    if (minimized(Form)) return;
    const long bw = BorderWidthTwips();
    const long bh = BorderHeightTwips();
    const long ch = CaptionHeightTwips();
    // g is the grid's left gap less Margin; with Left 120 and Margin 0, the width is Form.Width −
    // 2·bw − 240.
    const long g = Grid.Left() - Margin;
    Grid.setWidth(static_cast<int>(Form.Width() - 2 * bw - Grid.Left() - g));
    Grid.setHeight(static_cast<int>(Form.Height() - 2 * bh - ch - Grid.Top() - g));
    // The right control's right edge stands the same gap g inside the client area.
    if (RightControl) RightControl->setLeft(static_cast<int>(Form.Width() - RightControl->Width() - 2 * bw - g));
}

}  // namespace GenericTools
