#include "platform/forms/Screen.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

#include <cmath>

#include "platform/forms/Form.h"

namespace fu::forms::Screen {
namespace {

QScreen* screen() { return QGuiApplication::primaryScreen(); }

double dpiX() {
    auto* s = screen();
    const double d = s ? s->logicalDotsPerInchX() : 96.0;
    return d > 0 ? d : 96.0;
}

double dpiY() {
    auto* s = screen();
    const double d = s ? s->logicalDotsPerInchY() : 96.0;
    return d > 0 ? d : 96.0;
}

}  // namespace

double twipsPerPixelX() { return 1440.0 / dpiX(); }
double twipsPerPixelY() { return 1440.0 / dpiY(); }
int toTwipsX(int pixels) { return static_cast<int>(std::lround(pixels * twipsPerPixelX())); }
int toTwipsY(int pixels) { return static_cast<int>(std::lround(pixels * twipsPerPixelY())); }
int toPixelsX(int twips) { return static_cast<int>(std::lround(twips / twipsPerPixelX())); }
int toPixelsY(int twips) { return static_cast<int>(std::lround(twips / twipsPerPixelY())); }

QRect workArea() {
    auto* s = screen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

int borderWidthPixels() { return 1; }
int borderHeightPixels() { return 1; }

int captionHeightPixels() { return QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight); }

void placeBottomRight(Form& form) {
    const QRect wa = workArea();
    int left = static_cast<int>(std::lround((wa.right() + 1 - wa.left()) * twipsPerPixelX())) - form.Width() +
               static_cast<int>(std::lround(wa.left() * twipsPerPixelX()));
    int top = static_cast<int>(std::lround((wa.bottom() + 1 - wa.top()) * twipsPerPixelY())) - form.Height() +
              static_cast<int>(std::lround(wa.top() * twipsPerPixelY()));
    if (left < 1) left = 1;
    if (top < 1) top = 1;
    form.Move(left, top);
}

void placeTopLeft(Form& form) { form.Move(toTwipsX(workArea().left()), toTwipsY(workArea().top())); }

}  // namespace fu::forms::Screen
