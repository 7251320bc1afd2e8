#include "platform/forms/TypeAhead.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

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

bool isKeyEvent(QEvent::Type t) {
    return t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride;
}

bool isMouseEvent(QEvent::Type t) {
    return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick;
}

// The widget whose window w is.
QWidget* widgetOf(const QWindow* w) {
    if (!w) return nullptr;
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

// Where input goes: the program's windows (base), or a modal window or box open over
// them. A level whose modal window has gone counts as the one on top.
struct Level {
    bool base = true;
    QPointer<QWidget> modal;

    static Level of(QWidget* modal) {
        Level l;
        l.base = modal == nullptr;
        l.modal = modal;
        return l;
    }
    bool gone() const { return !base && !modal; }
    bool operator==(const Level& o) const { return base ? o.base : (!o.base && modal && modal == o.modal); }
};

// What keeps input waiting at a level.
enum class Busy { ReportPending, ReportRunning, Wait, Activation, Handling };

struct Source {
    Busy kind;
    Level level;
};

// A modal window or box, the level below it, and whether it takes the keys typed at that
// level after the key whose handling opened it.
struct Modal {
    QPointer<QWidget> window;
    Level below;
    bool takesKeysTypedBelow = false;
};

// A key or click as the window system gave it.
struct Held {
    QEvent::Type type = QEvent::None;
    QPointer<QWindow> window;
    Level level;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool autoRepeat = false;
    ushort count = 1;
    QPointF local, global;
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;
    ulong timestamp = 0;
    // Given on to Qt before the keys the kit read after it, it goes before them.
    bool cameFirst = false;

    bool isKey() const { return isKeyEvent(type); }
};

Held heldFrom(QWindow* window, const QEvent* e, const Level& level) {
    Held h;
    h.type = e->type();
    h.window = window;
    h.level = level;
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

class InputOrder : public QObject {
public:
    InputOrder() : QObject(qApp) {
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
            if (w && !held_.empty()) scheduleDrain();
        });
        // The event loop about to wait has given out everything the window system gave
        // it: a key given on to Qt that never reached the program (an input method took
        // it) keeps nothing waiting.
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                if (onTheirWay_.empty()) return;
                onTheirWay_.clear();
                arriving_ = 0;
                if (!held_.empty()) scheduleDrain();
            });
    }

    static InputOrder* existing() { return instance_.data(); }
    static InputOrder* get() {
        if (!instance_ && qApp) instance_ = new InputOrder();
        return instance_.data();
    }

    std::uint64_t begin(Busy kind, const Level& level) {
        const std::uint64_t id = ++lastId_;
        sources_.emplace(id, Source{kind, level});
        return id;
    }
    std::uint64_t begin(Busy kind) { return begin(kind, currentLevel()); }
    void change(std::uint64_t id, Busy kind) {
        if (auto it = sources_.find(id); it != sources_.end()) it->second.kind = kind;
    }
    void end(std::uint64_t id) {
        if (sources_.erase(id) > 0 && !held_.empty()) scheduleDrain();
    }

    bool intercept(QObject* receiver, QEvent* e);
    void windowEvent(QObject* receiver, QEvent* e);
    void shortcutDispatched() {
        if (replaying_ == QEvent::KeyPress) replaying_ = QEvent::None;
        // The key on its way was a shortcut's: it has arrived.
        if (arriving_ != 0 && !onTheirWay_.empty()) onTheirWay_.pop_front();
        arriving_ = 0;
    }
    std::size_t heldCount() const { return held_.size(); }
    // A wait at any level (a BusyScope, a pause) or a window just shown that waits for the
    // focus: what late notices wait for.
    bool waiting() const {
        return std::any_of(sources_.begin(), sources_.end(), [](const auto& s) {
            return s.second.kind == Busy::Wait || s.second.kind == Busy::Activation;
        });
    }
    bool blocked(const QWindow* w) const {
        return std::any_of(blocked_.begin(), blocked_.end(), [w](const QPointer<QWindow>& b) { return b == w; });
    }
    void holdKey(Held h) {
        held_.push_back(std::move(h));
        scheduleDrain();
    }
    bool keyWaits(const QWindow* target) const {
        if (!onTheirWay_.empty() || blocked(target)) return true;
        const Level level = levelOf(target);
        return waitsAt(level) || busyAt(level);
    }
    void keyGoesOn(QEvent::Type type) { onTheirWay_.push_back(type); }
    void modalOpens(QWidget* window) {
        const Level below = currentLevel();
        const bool fromCheckOrWait = std::any_of(sources_.begin(), sources_.end(), [&](const auto& s) {
            return s.second.level == below && (s.second.kind == Busy::ReportRunning || s.second.kind == Busy::Wait);
        });
        forgetModal(window);
        modals_.push_back(Modal{window, below, !fromCheckOrWait});
    }

    static Level currentLevel() { return Level::of(QApplication::activeModalWidget()); }
    // The level of the input the window system gives to w.
    Level levelOf(const QWindow* w) const {
        QWidget* widget = widgetOf(w);
        if (widget && findModal(widget)) return Level::of(widget);
        return currentLevel();
    }
    // The level of a key given to a window a modal window blocks.
    Level levelBelow(const QWindow* w) const {
        QWidget* widget = widgetOf(w);
        if (widget && findModal(widget)) return Level::of(widget);
        return Level{};
    }

private:
    const Modal* findModal(const QWidget* w) const {
        for (const Modal& m : modals_)
            if (m.window && m.window == w) return &m;
        return nullptr;
    }
    void forgetModal(const QWidget* w) {
        std::erase_if(modals_, [w](const Modal& m) { return !m.window || m.window == w; });
    }
    // Whether what waits goes to the level on top now: typed at that level, or a key typed
    // at a level below, handed up to the window a key's handling opened from there.
    bool goesTo(const Held& h, const Level& top) const {
        if (h.level.gone() || h.level == top) return true;
        if (!h.isKey()) return false;
        Level l = top;
        while (!l.base) {
            const Modal* m = findModal(l.modal);
            if (!m || !m->takesKeysTypedBelow) return false;
            l = m->below;
            if (l == h.level) return true;
        }
        return false;
    }
    bool waitsAt(const Level& level) const {
        return std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return goesTo(h, level); });
    }
    bool busyAt(const Level& level) const {
        return std::any_of(sources_.begin(), sources_.end(), [&](const auto& s) { return s.second.level == level; });
    }
    // Only focus reports not run yet keep input waiting at the level.
    bool onlyReportsPendingAt(const Level& level) const {
        return std::all_of(sources_.begin(), sources_.end(), [&](const auto& s) {
            return !(s.second.level == level) || s.second.kind == Busy::ReportPending;
        });
    }
    void scheduleDrain() {
        if (drainScheduled_) return;
        drainScheduled_ = true;
        QTimer::singleShot(0, this, [this] {
            drainScheduled_ = false;
            drain();
        });
    }
    // The window that takes keys now: the one with the focus, shown.
    static QWindow* keyWindow() {
        QWindow* f = QGuiApplication::focusWindow();
        return f && f->isVisible() ? f : nullptr;
    }
    void drain();
    void replay(const Held& h, QWindow* keyTarget);

    static inline QPointer<InputOrder> instance_;
    std::map<std::uint64_t, Source> sources_;
    std::uint64_t lastId_ = 0;
    std::deque<Held> held_;
    std::vector<Modal> modals_;
    std::vector<QPointer<QWindow>> blocked_;
    bool drainScheduled_ = false;
    // The key presses and releases given on to Qt that have not reached the program yet,
    // in order; the key the first of them turned out to be, from its shortcut override
    // until its press (or its shortcut).
    std::deque<QEvent::Type> onTheirWay_;
    int arriving_ = 0;
    // Whether this key event is the first of those on their way, which then has arrived.
    bool arrives(QEvent::Type type, int key);
    // The event being given again, let through once (a key press with its shortcut
    // override, a press with the double click Qt makes of it).
    QEvent::Type replaying_ = QEvent::None;
    bool doubleClickMayFollow_ = false;
};

void InputOrder::windowEvent(QObject* receiver, QEvent* e) {
    switch (e->type()) {
        case QEvent::WindowBlocked:
            if (receiver->isWindowType()) {
                auto* w = static_cast<QWindow*>(receiver);
                if (!blocked(w)) blocked_.emplace_back(w);
                // The clicks that waited for it are dropped, as the window system drops a
                // click on a blocked window (the keys wait on).
                std::erase_if(held_, [w](const Held& h) { return !h.isKey() && h.window == w; });
            }
            break;
        case QEvent::WindowUnblocked:
            if (receiver->isWindowType())
                std::erase_if(blocked_, [receiver](const QPointer<QWindow>& b) { return !b || b == receiver; });
            break;
        case QEvent::Show:
        case QEvent::Hide: {
            auto* w = qobject_cast<QWidget*>(receiver);
            if (!w || !w->isWindow() || !w->isModal()) break;
            if (e->type() == QEvent::Show) {
                if (findModal(w)) break;
                // A box: it takes only what is typed into it.
                Level below;
                for (auto m = modals_.rbegin(); m != modals_.rend(); ++m)
                    if (m->window && m->window != w && m->window->isVisible()) {
                        below = Level::of(m->window);
                        break;
                    }
                modals_.push_back(Modal{w, below, false});
            } else if (const Modal* m = findModal(w)) {
                // What was typed into it and waits goes on to the level below.
                const Level below = m->below;
                for (Held& h : held_)
                    if (h.level == Level::of(w)) h.level = below;
                forgetModal(w);
                if (!held_.empty()) scheduleDrain();
            }
            break;
        }
        default:
            break;
    }
}

bool InputOrder::intercept(QObject* receiver, QEvent* e) {
    const QEvent::Type type = e->type();
    auto* window = static_cast<QWindow*>(receiver);
    // A key given on to Qt while nothing waited comes before every key the kit read after
    // it.
    const bool onItsWay = isKeyEvent(type) && arrives(type, static_cast<QKeyEvent*>(e)->key());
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
    Level level = levelOf(window);
    bool misaddressed = false;
    if (isKeyEvent(type)) {
        // A key the window system gave a window that cannot take it now (gone, hidden, or
        // not the one with the focus) waits for the window that has the focus.
        const bool popup = (window->flags() & Qt::Popup) == Qt::Popup && window->isVisible();
        QWindow* focus = QGuiApplication::focusWindow();
        misaddressed = !(window->isVisible() && (popup || !focus || focus == window));
        if (misaddressed) level = currentLevel();
    }
    const bool waiting = waitsAt(level) && !onItsWay;
    if (!misaddressed && !waiting) {
        if (!busyAt(level)) return false;
        // A release follows its press, which went through; a click that moves no focus
        // may go before the focus reports still to run (its cancelling flag first).
        if (type == QEvent::MouseButtonRelease || type == QEvent::KeyRelease) return false;
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && onlyReportsPendingAt(level) &&
            !pressMovesFocus(window, static_cast<QMouseEvent*>(e)->position()))
            return false;
    }
    // The shortcut override of a key that waits: no shortcut acts on the key now.
    if (type == QEvent::ShortcutOverride) {
        e->accept();
        return true;
    }
    Held h = heldFrom(window, e, level);
    if (onItsWay) {
        h.cameFirst = true;
        held_.insert(std::find_if(held_.begin(), held_.end(), [](const Held& x) { return !x.cameFirst; }), h);
    } else {
        held_.push_back(h);
    }
    if (!busyAt(level)) scheduleDrain();
    return true;
}

bool InputOrder::arrives(QEvent::Type type, int key) {
    if (onTheirWay_.empty()) return false;
    switch (type) {
        case QEvent::ShortcutOverride:
            // A press's override comes first; its press follows unless a shortcut takes it.
            if (onTheirWay_.front() != QEvent::KeyPress) return false;
            arriving_ = key;
            return true;
        case QEvent::KeyPress:
            if (onTheirWay_.front() != QEvent::KeyPress || (arriving_ != 0 && arriving_ != key)) return false;
            onTheirWay_.pop_front();
            arriving_ = 0;
            return true;
        case QEvent::KeyRelease:
            if (onTheirWay_.front() != QEvent::KeyRelease) return false;
            onTheirWay_.pop_front();
            return true;
        default:
            return false;
    }
}

void InputOrder::replay(const Held& h, QWindow* keyTarget) {
    const QEvent::Type outer = replaying_;
    const bool outerDoubleClick = doubleClickMayFollow_;
    replaying_ = h.type;
    if (h.isKey())
        qt_handleKeyEvent(keyTarget, h.type, h.key, h.modifiers, h.text, h.autoRepeat, h.count);
    else
        qt_handleMouseEvent(h.window, h.local, h.global, h.buttons, h.button, h.type, h.modifiers,
                            static_cast<int>(h.timestamp));
    replaying_ = outer;
    doubleClickMayFollow_ = outerDoubleClick;
}

void InputOrder::drain() {
    // Each round gives out one key or click, once nothing at the level on top is still in
    // hand: the one before it handled to the end (a window it opened shown and given the
    // focus, its focus reports run). A round runs again inside a modal window the one
    // before opened, for that window's keys only.
    for (;;) {
        const Level top = currentLevel();
        if (busyAt(top) || !onTheirWay_.empty()) return;
        auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return goesTo(h, top); });
        if (it == held_.end()) return;
        const Held h = *it;
        if (h.isKey()) {
            QWindow* target = keyWindow();
            // The keys wait for the window that takes them to have the focus.
            if (!target || !(levelOf(target) == top)) return;
            held_.erase(it);
            replay(h, target);
            continue;
        }
        held_.erase(it);
        // Qt makes the double click again from the press that follows the first click.
        if (h.type == QEvent::MouseButtonDblClick || !h.window || !h.window->isVisible() || blocked(h.window)) continue;
        replay(h, nullptr);
    }
}

// A window just shown waits to be given the focus by the window manager; until then, what
// is typed goes, as the window system sees it, to the window that had the focus before.
// The wait ends when the window has the focus, is hidden, gone or blocked by a modal
// window; never on a timer (a window manager that does not answer for a while still
// gives the focus in the end). A menu that closes meanwhile gives the focus back to its
// own window: no end.
class ActivationWait : public QObject {
public:
    ActivationWait(InputOrder* order, QWindow* window) : QObject(window), id_(order->begin(Busy::Activation)) {
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this, window](QWindow* now) {
            if (now == window) finish();
        });
        connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible) finish();
        });
        window->installEventFilter(this);
    }
    ~ActivationWait() override { end(); }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::WindowBlocked) finish();
        return false;
    }

private:
    void finish() {
        end();
        deleteLater();
    }
    void end() {
        if (done_) return;
        done_ = true;
        if (InputOrder* o = InputOrder::existing()) o->end(id_);
    }
    std::uint64_t id_;
    bool done_ = false;
};

// Ends a report's wait whether it ran or was dropped with its control.
struct ReportTicket {
    std::uint64_t id = 0;
    ~ReportTicket() {
        if (id != 0)
            if (InputOrder* o = InputOrder::existing()) o->end(id);
    }
};

}  // namespace

void afterFocusChange(QObject* control, std::function<void()> report) {
    auto ticket = std::make_shared<ReportTicket>();
    if (InputOrder* order = InputOrder::get()) ticket->id = order->begin(Busy::ReportPending);
    QTimer::singleShot(0, control, [ticket, report = std::move(report)] {
        InputOrder* o = InputOrder::existing();
        if (o && ticket->id != 0) o->change(ticket->id, Busy::ReportRunning);
        struct End {
            std::shared_ptr<ReportTicket> ticket;
            ~End() {
                if (InputOrder* o = InputOrder::existing(); o && ticket->id != 0) o->end(ticket->id);
                ticket->id = 0;
            }
        } end{ticket};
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
    InputOrder* o = InputOrder::get();
    id_ = o ? o->begin(Busy::Wait) : 0;
}

BusyScope::~BusyScope() {
    if (id_ != 0)
        if (InputOrder* o = InputOrder::existing()) o->end(id_);
}

void modalWindowOpens(QWidget* window) {
    if (InputOrder* o = InputOrder::get(); o && window) o->modalOpens(window);
}

InputHandling::InputHandling(QObject* receiver, QEvent* event) {
    InputOrder* o = InputOrder::existing();
    if (!o || !receiver) return;
    const QEvent::Type type = event->type();
    if (type == QEvent::Shortcut) {
        // A key's shortcut: its action is the key's handling.
        o->shortcutDispatched();
        id_ = o->begin(Busy::Handling);
    } else if (event->spontaneous() && receiver->isWindowType() &&
               (type == QEvent::KeyPress || type == QEvent::KeyRelease || isMouseEvent(type))) {
        id_ = o->begin(Busy::Handling, o->levelOf(static_cast<QWindow*>(receiver)));
    }
}

InputHandling::~InputHandling() {
    if (id_ != 0)
        if (InputOrder* o = InputOrder::existing()) o->end(id_);
}

bool holdUserInput(QObject* receiver, QEvent* event) {
    if (!receiver) return false;
    const QEvent::Type type = event->type();
    switch (type) {
        case QEvent::WindowBlocked:
        case QEvent::WindowUnblocked:
        case QEvent::Show:
        case QEvent::Hide:
            if (InputOrder* o = InputOrder::existing()) o->windowEvent(receiver, event);
            return false;
        default:
            break;
    }
    if (!(isKeyEvent(type) || isMouseEvent(type)) || !event->spontaneous() || !receiver->isWindowType()) return false;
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

bool windowSystemKeyWaits(const QWindow* target) {
    const InputOrder* o = InputOrder::existing();
    return o && target && o->keyWaits(target);
}

void holdWindowSystemKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString& text,
                         const QWindow* target, const QWindow* addressedTo) {
    InputOrder* o = InputOrder::get();
    if (!o) return;
    Held h;
    h.type = type;
    h.key = key;
    h.modifiers = modifiers;
    h.text = text;
    // Typed into the window the window system gave it to: for a blocked one, the level
    // that window belongs to (a key typed before a box appeared waits for it to close).
    if (!target)
        h.level = InputOrder::currentLevel();
    else if (o->blocked(target))
        h.level = o->levelBelow(addressedTo ? addressedTo : target);
    else
        h.level = o->levelOf(target);
    o->holdKey(std::move(h));
}

void windowSystemKeyGoesOn(QEvent::Type type) {
    if (InputOrder* o = InputOrder::get()) o->keyGoesOn(type);
}

}  // namespace fu::forms
