#pragma once

#include <QRect>

#include <functional>

class QWidget;

namespace fu::forms {

// Window coordinates of the program are twips: 1440 to the inch at the screen's
// logical resolution (15 per pixel at 96 dots per inch).
namespace Screen {

double twipsPerPixelX();
double twipsPerPixelY();
int toTwipsX(int pixels);
int toTwipsY(int pixels);
int toPixelsX(int twips);
int toPixelsY(int twips);

// The desktop rectangle not covered by panels and task bars, in pixels.
QRect workArea();
// Thin window border and caption bar, in pixels, for the geometry formulas that
// subtract them from a window's outer size.
int borderWidthPixels();
int borderHeightPixels();
int captionHeightPixels();

// The window's right and bottom edges, frame included, on those of the work area; a
// window larger than the work area keeps its top-left corner on the area's.
void placeBottomRight(QWidget& window);
// Runs place now, and again whenever the window manager changes the window's frame. A
// window placed by its frame before it is first shown has no frame yet (the window
// manager adds title bar and borders only when it maps the window); placed again once
// the frame is known, the whole window sits where place puts it. A later call replaces
// the place of an earlier one.
void placeByFrame(QWidget& window, std::function<void()> place);

}  // namespace Screen
}  // namespace fu::forms
