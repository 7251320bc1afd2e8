/*
 * Converts between pixels and twips by the primary screen's logical resolution, falling back to 96
 * dots per inch when there is no screen or its reading is not positive, and places windows on the
 * work area. placeByFrame gives each window one event-filter child that reruns a placement
 * callback whenever the window's frame margins change. Each rerun is deferred to the event loop,
 * and a guard keeps the callback's own moves from triggering it again.
 */
#include "platform/forms/Screen.h"

#include <QApplication>
#include <QEvent>
#include <QMargins>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace fu::forms::Screen {
namespace {

QScreen* screen() { return QGuiApplication::primaryScreen(); }

double dpiX() {
    auto* s = screen();
    // At 96 dots per inch this gives 1440 / 96 = 15 twips per pixel.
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
// Rounded to the nearest twip: 7 pixels at 96 dpi are 105 twips; at 120 dpi a pixel is 12 twips,
// so 7 pixels are 84.
int toTwipsX(int pixels) { return static_cast<int>(std::lround(pixels * twipsPerPixelX())); }
int toTwipsY(int pixels) { return static_cast<int>(std::lround(pixels * twipsPerPixelY())); }
// 20 twips at 96 dpi are 1.33 pixels, rounded to 1.
int toPixelsX(int twips) { return static_cast<int>(std::lround(twips / twipsPerPixelX())); }
int toPixelsY(int twips) { return static_cast<int>(std::lround(twips / twipsPerPixelY())); }

QRect workArea() {
    auto* s = screen();
    // With no primary screen, a fixed 1024 by 768 area at the origin stands in.
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

int borderWidthPixels() { return 1; }
int borderHeightPixels() { return 1; }

int captionHeightPixels() { return QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight); }

void placeBottomRight(QWidget& window) {
    const QRect wa = workArea();
    // QRect's right and bottom are the last pixel inside, hence the +1; std::max keeps the
    // top-left corner on the area when the frame is larger than it.
    const QRect frame = window.frameGeometry();
    // move() places a window by the top-left corner of its frame.
    window.move(std::max(wa.left(), wa.right() + 1 - frame.width()),
                std::max(wa.top(), wa.bottom() + 1 - frame.height()));
}

namespace {

// The frame's widths around the window's client area.
QMargins frameMargins(const QWidget& w) {
    const QRect f = w.frameGeometry();
    const QRect g = w.geometry();
    // Each side is the gap between the frame and the client rectangle; it is zero on every side
    // while the window has no frame.
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
}

// Watches one window's frame and places the window again when the frame changes.
class FramePlacement final : public QObject {
public:
    explicit FramePlacement(QWidget& window) : QObject(&window), window_(window) {
        // The object name lets placeByFrame find an existing watcher instead of adding a second
        // one.
        setObjectName(QStringLiteral("fuFramePlacement"));
        window.installEventFilter(this);
    }
    void setPlace(std::function<void()> place) {
        place_ = std::move(place);
        run();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // running_ ignores the events caused by place_ moving or resizing the window itself.
        if (watched != &window_ || running_) return false;
        switch (e->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Paint:
            case QEvent::WindowActivate:
                // Only a change of margins triggers a rerun; moves, paints and activations with
                // the same frame do nothing.
                if (frameMargins(window_) != margins_) {
                    margins_ = frameMargins(window_);
                    // After the window manager's change has been taken in.
                    QTimer::singleShot(0, this, [this] { run(); });
                }
                break;
            default:
                break;
        }
        // Events are only observed, never consumed, so the window still handles each one.
        return false;
    }

private:
    void run() {
        if (running_ || !place_) return;
        running_ = true;
        // Margins are recorded before place_ runs, so the events its move causes find them
        // unchanged.
        margins_ = frameMargins(window_);
        place_();
        running_ = false;
    }
    QWidget& window_;
    std::function<void()> place_;
    QMargins margins_;
    bool running_ = false;
};

}  // namespace

void placeByFrame(QWidget& window, std::function<void()> place) {
    auto* watcher = window.findChild<FramePlacement*>(QStringLiteral("fuFramePlacement"), Qt::FindDirectChildrenOnly);
    // The watcher is created as a child of the window and is deleted with it.
    if (!watcher) watcher = new FramePlacement(window);
    watcher->setPlace(std::move(place));
}

}  // namespace fu::forms::Screen
