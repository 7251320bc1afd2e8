#include "platform/forms/TypeAhead.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <deque>
#include <memory>
#include <utility>

// The entries by which Qt's GUI library takes input as the window system gives it
// (exported for Qt's own test library): what waited is given again through them, so
// shortcuts, popups, modal windows and the focus on click treat it as they treat input.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                                    const QString& text, bool autorep, ushort count);
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

namespace fu::forms {
namespace {

// How long a key may wait for a window of the program to take the focus.
constexpr int kNoWindowLimitMs = 3000;
// How long input waits for a window just shown to be given the focus.
constexpr int kActivationLimitMs = 3000;

bool isKeyEvent(QEvent::Type t) {
    return t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride;
}

bool isMouseEvent(QEvent::Type t) {
    return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick;
}

// A key or click as the window system gave it.
struct Held {
    QEvent::Type type = QEvent::None;
    QPointer<QWindow> window;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool autoRepeat = false;
    ushort count = 1;
    QPointF local, global;
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;
    ulong timestamp = 0;

    bool isKey() const { return isKeyEvent(type); }
};

Held heldFrom(QWindow* window, const QEvent* e) {
    Held h;
    h.type = e->type();
    h.window = window;
    if (h.isKey()) {
        const auto* k = static_cast<const QKeyEvent*>(e);
        h.key = k->key();
        h.modifiers = k->modifiers();
        h.text = k->text();
        h.autoRepeat = k->isAutoRepeat();
        h.count = k->count();
    } else {
        const auto* m = static_cast<const QMouseEvent*>(e);
        h.modifiers = m->modifiers();
        h.local = m->position();
        h.global = m->globalPosition();
        h.button = m->button();
        h.buttons = m->buttons();
        h.timestamp = m->timestamp();
    }
    return h;
}

// The widget whose window w is.
QWidget* widgetOf(const QWindow* w) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == w) return top;
    return nullptr;
}

QWidget* focusEnd(QWidget* w) {
    while (w->focusProxy()) w = w->focusProxy();
    return w;
}

// Whether a press at this point of the window would move the focus (Qt gives the focus on
// a click to the first enabled widget under the pointer, going outwards, that takes it by
// click, unless a widget on the way has it already).
bool pressMovesFocus(QWindow* window, const QPointF& at) {
    if (window != QGuiApplication::focusWindow()) return true;
    QWidget* top = widgetOf(window);
    if (!top) return true;
    QWidget* w = top->childAt(at.toPoint());
    for (w = w ? w : top; w; w = w->parentWidget()) {
        QWidget* f = focusEnd(w);
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus &&
            (f->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus)
            return !f->hasFocus();
        if (f->hasFocus() || w->isWindow()) return false;
    }
    return false;
}

class InputOrder : public QObject {
public:
    InputOrder() : QObject(qApp) {
        noWindow_.setSingleShot(true);
        connect(&noWindow_, &QTimer::timeout, this, [this] { giveUpWithoutWindow(); });
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
            if (w && !held_.empty()) scheduleDrain();
        });
    }

    static InputOrder* existing() { return instance_.data(); }
    static InputOrder* get() {
        if (!instance_ && qApp) instance_ = new InputOrder();
        return instance_.data();
    }

    bool intercept(QObject* receiver, QEvent* e);
    std::size_t heldCount() const { return held_.size(); }
    bool waiting() const { return busy_ > 0; }
    // A modal window now blocks this one: the clicks that waited for it are dropped, as
    // the window system drops a click on a blocked window (the keys wait on).
    void windowBlocked(const QWindow* window) {
        std::erase_if(held_, [window](const Held& h) { return !h.isKey() && h.window == window; });
    }

    void reportPosted() {
        noteStart();
        ++pending_;
    }
    void reportStarts() {
        --pending_;
        ++running_;
    }
    void reportEnds() {
        --running_;
        settleLater();
    }
    void reportDropped() {
        --pending_;
        settleLater();
    }
    void busyBegins() {
        noteStart();
        ++busy_;
    }
    void busyEnds() {
        --busy_;
        settleLater();
    }

private:
    bool busy() const { return pending_ > 0 || running_ > 0 || busy_ > 0; }
    bool holding() const { return busy() || !held_.empty(); }
    // Input starts to wait: a modal window open now waits with the rest; one that opens
    // later (a check's message box) takes its own keys.
    void noteStart() {
        if (!holding()) modalAtStart_ = QApplication::activeModalWidget();
    }
    void settleLater() {
        if (!busy() && !held_.empty()) scheduleDrain();
    }
    void scheduleDrain() {
        if (drainScheduled_) return;
        drainScheduled_ = true;
        QTimer::singleShot(0, this, [this] {
            drainScheduled_ = false;
            drain();
        });
    }
    void hold(QWindow* window, const QEvent* e) {
        noteStart();
        held_.push_back(heldFrom(window, e));
    }
    // The window that takes keys now: the one with the focus, shown.
    static QWindow* keyWindow() {
        QWindow* f = QGuiApplication::focusWindow();
        return f && f->isVisible() ? f : nullptr;
    }
    void drain();
    void giveUpWithoutWindow() {
        if (busy() || keyWindow()) return;
        held_.clear();
    }

    static inline QPointer<InputOrder> instance_;
    int pending_ = 0;
    int running_ = 0;
    int busy_ = 0;
    std::deque<Held> held_;
    QPointer<QWidget> modalAtStart_;
    bool drainScheduled_ = false;
    bool draining_ = false;
    // The event being given again, let through once (a key press with its shortcut
    // override, a press with the double click Qt makes of it).
    QEvent::Type replaying_ = QEvent::None;
    bool doubleClickMayFollow_ = false;
    QTimer noWindow_;
};

bool InputOrder::intercept(QObject* receiver, QEvent* e) {
    const QEvent::Type type = e->type();
    auto* window = static_cast<QWindow*>(receiver);
    if (replaying_ != QEvent::None) {
        if (type == QEvent::ShortcutOverride && replaying_ == QEvent::KeyPress) return false;
        if (type == replaying_) {
            doubleClickMayFollow_ = type == QEvent::MouseButtonPress;
            replaying_ = QEvent::None;
            return false;
        }
    }
    if (doubleClickMayFollow_ && type == QEvent::MouseButtonDblClick) {
        doubleClickMayFollow_ = false;
        return false;
    }
    if (holding()) {
        // A box or window opened since input began to wait takes what is typed into it.
        if (QWidget* modal = QApplication::activeModalWidget();
            modal && modal != modalAtStart_ && modal->windowHandle() == window)
            return false;
        if (held_.empty()) {
            // A release follows its press, which went through; a click that moves no focus
            // may go before the focus reports still to run (its cancelling flag first).
            if (type == QEvent::MouseButtonRelease || type == QEvent::KeyRelease) return false;
            if (isMouseEvent(type) && busy_ == 0 && running_ == 0 &&
                !pressMovesFocus(window, static_cast<QMouseEvent*>(e)->position()))
                return false;
        }
    } else if (!isKeyEvent(type)) {
        return false;
    } else {
        // A key the window system gave a window that cannot take it now (gone, hidden, or
        // not the one with the focus) waits for the window that has the focus.
        const bool popup = (window->flags() & Qt::Popup) == Qt::Popup && window->isVisible();
        QWindow* focus = QGuiApplication::focusWindow();
        const bool takesKeys = window->isVisible() && (popup || !focus || focus == window);
        if (takesKeys) return false;
        if (!keyWindow()) noWindow_.start(kNoWindowLimitMs);
        scheduleDrain();
    }
    // The shortcut override of a key that waits: no shortcut acts on the key now.
    if (type == QEvent::ShortcutOverride) {
        e->accept();
        return true;
    }
    hold(window, e);
    return true;
}

void InputOrder::drain() {
    if (draining_) return;  // the drain further out goes on
    draining_ = true;
    struct Reset {
        InputOrder* o;
        ~Reset() {
            o->draining_ = false;
            o->replaying_ = QEvent::None;
            o->doubleClickMayFollow_ = false;
        }
    } reset{this};
    while (!busy() && !held_.empty()) {
        const Held h = held_.front();
        if (h.isKey()) {
            QWindow* target = keyWindow();
            if (!target) {
                if (!noWindow_.isActive()) noWindow_.start(kNoWindowLimitMs);
                return;
            }
            held_.pop_front();
            replaying_ = h.type;
            qt_handleKeyEvent(target, h.type, h.key, h.modifiers, h.text, h.autoRepeat, h.count);
        } else {
            held_.pop_front();
            // Qt makes the double click again from the press that follows the first click.
            if (h.type == QEvent::MouseButtonDblClick || !h.window || !h.window->isVisible()) continue;
            replaying_ = h.type;
            qt_handleMouseEvent(h.window, h.local, h.global, h.buttons, h.button, h.type, h.modifiers,
                                static_cast<int>(h.timestamp));
        }
        replaying_ = QEvent::None;
        doubleClickMayFollow_ = false;
    }
    if (held_.empty()) noWindow_.stop();
}

// A window just shown waits to be given the focus by the window manager; until then, what
// is typed goes, as the window system sees it, to the window that had the focus before.
// The wait ends when the window has the focus, is hidden or gone, or after a few seconds
// (a menu that closes meanwhile gives the focus back to its own window: no end).
class ActivationWait : public QObject {
public:
    ActivationWait(InputOrder* order, QWindow* window) : QObject(window) {
        order->busyBegins();
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this, window](QWindow* now) {
            if (now == window) finish();
        });
        connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible) finish();
        });
        QTimer::singleShot(kActivationLimitMs, this, [this] { finish(); });
    }
    ~ActivationWait() override { end(); }

private:
    void finish() {
        end();
        deleteLater();
    }
    void end() {
        if (done_) return;
        done_ = true;
        if (InputOrder* o = InputOrder::existing()) o->busyEnds();
    }
    bool done_ = false;
};

// Ends a report's wait whether it ran or was dropped with its control.
struct ReportTicket {
    bool started = false;
    ~ReportTicket() {
        if (!started)
            if (InputOrder* o = InputOrder::existing()) o->reportDropped();
    }
};

}  // namespace

void afterFocusChange(QObject* control, std::function<void()> report) {
    InputOrder* order = InputOrder::get();
    if (order) order->reportPosted();
    auto ticket = std::make_shared<ReportTicket>();
    ticket->started = !order;
    QTimer::singleShot(0, control, [ticket, report = std::move(report)] {
        InputOrder* o = ticket->started ? nullptr : InputOrder::existing();
        ticket->started = true;
        if (o) o->reportStarts();
        struct End {
            InputOrder* o;
            ~End() {
                if (o && InputOrder::existing() == o) o->reportEnds();
            }
        } end{o};
        report();
    });
}

void awaitActivation(QWidget* window) {
    InputOrder* order = InputOrder::get();
    QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!order || !handle || !handle->isVisible() || QGuiApplication::focusWindow() == handle) return;
    new ActivationWait(order, handle);
}

BusyScope::BusyScope() {
    if (InputOrder* o = InputOrder::get()) o->busyBegins();
}

BusyScope::~BusyScope() {
    if (InputOrder* o = InputOrder::existing()) o->busyEnds();
}

bool holdUserInput(QObject* receiver, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowBlocked && receiver && receiver->isWindowType()) {
        if (InputOrder* o = InputOrder::existing()) o->windowBlocked(static_cast<QWindow*>(receiver));
        return false;
    }
    if (!isKeyEvent(type) && !isMouseEvent(type)) return false;
    if (!event->spontaneous() || !receiver || !receiver->isWindowType()) return false;
    InputOrder* o = InputOrder::get();
    return o && o->intercept(receiver, event);
}

std::size_t heldInputCount() {
    const InputOrder* o = InputOrder::existing();
    return o ? o->heldCount() : 0;
}

bool busyScopeAlive() {
    const InputOrder* o = InputOrder::existing();
    return o && o->waiting();
}

}  // namespace fu::forms
