#include "platform/forms/Form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenuBar>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>

#include "platform/forms/CommandButton.h"
#include "platform/forms/Control.h"
#include "platform/forms/MenuItem.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/Screen.h"
#include "platform/forms/TypeAhead.h"
#include "platform/forms/WindowEvents.h"
#include "platform/forms/WindowFont.h"
#include "platform/forms/WindowSystemInput.h"

namespace fu::forms {
namespace {

// How long Refresh waits for a window just shown to reach the screen.
constexpr qint64 kExposeWaitMs = 2000;

// The offscreen platform of the tests has no stacking order to change.
void raiseWindow(QWidget* w) {
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) w->raise();
}

}  // namespace

Form::Form(const std::string& name) : QMainWindow(nullptr), name_(name), client_(new QWidget(this)) {
    setObjectName(QString::fromStdString(name));
    // Every control inherits it: text takes the widths the windows were drawn for.
    setFont(windowFont());
    client_->setObjectName("client");
    setCentralWidget(client_);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The control the focus was last in, for Tab to go on from when its control has lost
    // the focus (disabled or hidden).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { noteFocus(now); });
}

Form::~Form() {
    // The base destructors still move the focus away from the window's controls; the
    // connection would only go with the QObject part, after this window's own parts have.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    leaveModalLoop();
    Forms::forget(this);
}

void Form::Load() {
    // A program closing down after a failure opens no window any more.
    if (loaded_ || unloading_ || Forms::closingDown()) return;
    loaded_ = true;
    Forms::markLoaded(this);
    Form_Load();
    if (loaded_) applyTabOrder();
}

void Form::Show(ShowMode mode) {
    Load();
    if (!loaded_) return;  // Load unloaded it again
    if (mode == Modal) {
        QPointer<Form> opener = Forms::lastActive();
        QPointer<Form> self(this);
        // When a key opens it, what is typed after that key is its.
        modalWindowOpens(this);
        setWindowModality(Qt::ApplicationModal);
        QEventLoop loop;
        modalLoop_ = &loop;
        show();
        raiseWindow(this);
        activateWindow();
        awaitActivation(this);
        // A window that unloaded or hid itself while being shown has ended already.
        if (self && modalLoop_) loop.exec(QEventLoop::DialogExec);
        if (self) {
            modalLoop_ = nullptr;
            setWindowModality(Qt::NonModal);
        }
        // The window that opened the modal one is active again, as it was before.
        if (opener && opener->isLoaded() && opener->isVisible()) {
            raiseWindow(opener);
            opener->activateWindow();
            // What is typed after the modal window closed is the opener's.
            awaitActivation(opener);
        }
        return;
    }
    show();
    raiseWindow(this);
    activateWindow();
    // What the user types meanwhile is for this window, not for the one that opened it.
    awaitActivation(this);
}

void Form::Hide() {
    activatedSinceShown_ = false;
    focusAwayFrom(this);
    hide();
    leaveModalLoop();
}

void Form::leaveModalLoop() {
    if (modalLoop_) {
        modalLoop_->quit();
        modalLoop_ = nullptr;
    }
}

bool Form::Unload(UnloadMode mode) {
    if (unloading_ || released_) return true;
    if (!loaded_) {
        // Referenced but never loaded: only the instance goes.
        unloading_ = true;
        Forms::forget(this);
        released_ = true;
        deleteLater();
        return true;
    }
    unloading_ = true;
    bool cancel = false;
    try {
        Form_QueryUnload(cancel, mode);
        if (!cancel) Form_Unload(cancel);
    } catch (...) {
        unloading_ = false;  // the window stays loaded, and can be unloaded again
        throw;
    }
    if (cancel) {
        unloading_ = false;
        return false;
    }
    loaded_ = false;
    activatedSinceShown_ = false;
    focusAwayFrom(this);
    hide();
    leaveModalLoop();
    Forms::afterUnload(this);
    return true;
}

void Form::Move(int left, int top, int width, int height) {
    resizeOuter(width, height);
    // The frame's corner, title bar included, goes there, also when the window manager
    // frames the window only later: until then Qt can place only the client area, and a
    // window resized meanwhile (a caption set after Show widens it) would keep its title
    // bar above the screen.
    const QPoint corner(Screen::toPixelsX(left), Screen::toPixelsY(top));
    Screen::placeByFrame(*this, [this, corner] { move(corner); });
}

void Form::resizeOuter(int width, int height) {
    if (width < 0 && height < 0) return;
    const int extraW = frameGeometry().width() - geometry().width();
    const int extraH = frameGeometry().height() - geometry().height();
    resize(width >= 0 ? Screen::toPixelsX(width) - extraW : QWidget::width(),
           height >= 0 ? Screen::toPixelsY(height) - extraH : QWidget::height());
}

void Form::placeTopLeft() {
    const QRect area = Screen::workArea();
    Move(Screen::toTwipsX(area.left()), Screen::toTwipsY(area.top()));
}

void Form::Refresh() {
    // A window just shown is on the screen only once the window manager has framed and
    // mapped it: painted before that, the work that follows would leave an empty frame.
    if (QWindow* w = windowHandle(); w && isVisible() && !w->isExposed()) {
        QElapsedTimer waited;
        waited.start();
        while (!w->isExposed() && waited.elapsed() < kExposeWaitMs) {
            ProcessWindowEvents();
            QThread::msleep(5);
        }
    }
    repaint();
}

fu::forms::WindowState Form::WindowState() const {
    const auto s = windowState();
    if (s & Qt::WindowMinimized) return StateMinimized;
    if (s & Qt::WindowMaximized) return StateMaximized;
    return StateNormal;
}

void Form::setWindowState(fu::forms::WindowState state) {
    switch (state) {
        case StateMinimized:
            QMainWindow::setWindowState(Qt::WindowMinimized);
            break;
        case StateMaximized:
            QMainWindow::setWindowState(Qt::WindowMaximized);
            break;
        default:
            QMainWindow::setWindowState(Qt::WindowNoState);
            break;
    }
}

std::string Form::Caption() const { return windowTitle().toStdString(); }
void Form::setCaption(const std::string& caption) {
    const QString title = QString::fromStdString(caption);
    setWindowTitle(title);
    // Wide enough for the desktop to show the whole title, also when the window was
    // drawn narrower than its caption.
    if (const int need = titleBarWidth(title); minimumWidth() < need) setMinimumWidth(need);
}

int Form::Width() const { return Screen::toTwipsX(frameGeometry().width()); }
int Form::Height() const { return Screen::toTwipsY(frameGeometry().height()); }
int Form::Left() const { return Screen::toTwipsX(frameGeometry().x()); }
int Form::Top() const { return Screen::toTwipsY(frameGeometry().y()); }
void Form::setWidth(int twips) { resizeOuter(twips, -1); }
void Form::setHeight(int twips) { resizeOuter(-1, twips); }
int Form::ScaleWidth() const { return Screen::toTwipsX(client_->width()); }
int Form::ScaleHeight() const { return Screen::toTwipsY(client_->height()); }

void Form::setMousePointer(MousePointer pointer) {
    pointer_ = pointer;
    if (pointer == PointerHourglass)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void Form::setCloseBox(bool enabled) {
    closeBox_ = enabled;
    const bool wasVisible = isVisible();
    Qt::WindowFlags f = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint;
    if (enabled)
        f |= Qt::WindowCloseButtonHint;
    else
        f |= Qt::CustomizeWindowHint;
    setWindowFlags(f);
    if (wasVisible) show();
}

MenuItem* Form::addMenu(const std::string& name, const std::string& caption) {
    return new MenuItem(menuBar(), name, caption);
}

MenuItem* Form::menuItem(const std::string& name) const { return findChild<MenuItem*>(QString::fromStdString(name)); }

QWidget* Form::control(const std::string& name) const { return findChild<QWidget*>(QString::fromStdString(name)); }

void Form::applyTabOrder() {
    std::vector<Control*> cs = controlsOf(this);
    std::stable_sort(cs.begin(), cs.end(), [](Control* a, Control* b) { return a->TabIndex() < b->TabIndex(); });
    QWidget* previous = nullptr;
    for (Control* c : cs) {
        QWidget* w = c->widget()->focusProxy() ? c->widget()->focusProxy() : c->widget();
        if (w->focusPolicy() == Qt::NoFocus) continue;
        if (previous) QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

QWidget* Form::tabPlace() const {
    QWidget* f = focusWidget();
    if (f && isAncestorOf(f)) return f;
    return lastFocus_ && isAncestorOf(lastFocus_) ? lastFocus_.data() : nullptr;
}

void Form::noteFocus(QWidget* w) {
    if (w && isAncestorOf(w)) lastFocus_ = w;
}

namespace {

// The kit's control that w is, or is a part of.
Control* controlAround(QWidget* w, const QWidget* window) {
    for (; w && w != window; w = w->parentWidget())
        if (Control* c = asControl(w)) return c;
    return nullptr;
}

}  // namespace

bool Form::focusStopAfter(QWidget* from, bool next) {
    // The controls in TabIndex order; a control is a stop when it can take the focus by
    // Tab now. The control the focus comes from keeps its place in the order whether or
    // not it is still a stop (it may just have been disabled or hidden).
    std::vector<Control*> cs = controlsOf(this);
    std::stable_sort(cs.begin(), cs.end(), [](Control* a, Control* b) { return a->TabIndex() < b->TabIndex(); });
    const auto stopWidget = [this](Control* c) -> QWidget* {
        if (!c->TabStop()) return nullptr;
        QWidget* w = c->widget()->focusProxy() ? c->widget()->focusProxy() : c->widget();
        if (!w->isVisibleTo(this) || !w->isEnabled()) return nullptr;
        // An option group is one stop, whichever of its options Qt last left the Tab
        // focus to.
        if (auto* option = qobject_cast<OptionButton*>(w)) return option->isGroupStop() ? w : nullptr;
        return (w->focusPolicy() & Qt::TabFocus) ? w : nullptr;
    };
    const int n = static_cast<int>(cs.size());
    const Control* place = controlAround(from, this);
    int at = -1;
    for (int i = 0; i < n && at < 0; ++i)
        if (cs[static_cast<std::size_t>(i)] == place) at = i;
    // From nowhere, Tab starts at the first stop and Shift+Tab at the last.
    if (at < 0) at = next ? n - 1 : 0;
    for (int k = 1; k <= n; ++k) {
        const int i = ((at + (next ? k : -k)) % n + n) % n;
        if (QWidget* w = stopWidget(cs[static_cast<std::size_t>(i)])) {
            // A control that already has the focus (the only stop) keeps it.
            if (!w->hasFocus()) w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            noteFocus(w);
            return true;
        }
    }
    return false;
}

bool Form::focusNextPrevChild(bool next) {
    // A control hidden for a moment keeps the focus (Qt asks to move it on).
    if (QWidget* f = focusWidget(); focusHeld_ && f && (f == focusHeld_ || focusHeld_->isAncestorOf(f))) return true;
    // Tab and Shift+Tab go through the controls in TabIndex order, whatever order Qt's
    // own focus chain has, on from the place of the control the focus is in or was
    // last in.
    if (focusStopAfter(tabPlace(), next)) return true;
    return QMainWindow::focusNextPrevChild(next);
}

void Form::focusLeftControl(QWidget* w) {
    if (!loaded_ || unloading_ || !isVisible() || isMinimized()) return;
    if (focusHeld_ && (w == focusHeld_ || focusHeld_->isAncestorOf(w))) return;
    QWidget* f = focusWidget();
    // Qt may have moved the focus on already (through focusNextPrevChild).
    if (f && isAncestorOf(f) && f->isEnabled() && f->isVisibleTo(this)) return;
    QWidget* from = tabPlace();
    if (!from || !(from == w || w->isAncestorOf(from))) return;
    focusStopAfter(from, true);
}

FocusHold::FocusHold(QWidget* control) : form_(Form::of(control)) {
    if (form_) form_->holdFocusIn(control);
}

FocusHold::~FocusHold() {
    if (form_) form_->holdFocusIn(nullptr);
}

bool Form::eventFilter(QObject* watched, QEvent* e) {
    // A control that had the focus and is disabled or hidden hands it on to the next
    // stop, so the next keys go there and not nowhere (Qt clears the focus of a box
    // whose container is disabled).
    if (auto* w = qobject_cast<QWidget*>(watched); w && !e->spontaneous()) {
        if ((e->type() == QEvent::EnabledChange && !w->isEnabled()) || e->type() == QEvent::Hide) focusLeftControl(w);
    }
    return QMainWindow::eventFilter(watched, e);
}

bool Form::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && loaded_ && !unloading_) {
        const bool r = QMainWindow::event(e);
        activatedByQt();
        return r;
    }
    return QMainWindow::event(e);
}

void Form::activatedByQt() { Forms::activated(this); }

void Form::closeEvent(QCloseEvent* e) {
    // Whatever happens, Qt itself neither hides nor destroys the window: Unload does.
    e->ignore();
    if (!closeBox_ || !loaded_) return;
    Unload(UnloadFromControlMenu);
}

void Form::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    if (loaded_ && !unloading_) Form_Resize();
}

void Form::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && loaded_ && !unloading_) Form_Resize();
}

bool Form::pressWindowKey(const QKeyEvent* e) {
    const bool escape = e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier;
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (!escape && !enter) return false;
    for (auto* b : findChildren<CommandButton*>()) {
        if (!b->isVisible() || !b->isEnabled()) continue;
        if (escape ? b->Cancel() : b->Default()) {
            b->click();
            return true;
        }
    }
    return false;
}

Form* Form::of(QWidget* w) { return w ? qobject_cast<Form*>(w->window()) : nullptr; }

void Form::keyPressEvent(QKeyEvent* e) {
    if (pressWindowKey(e)) return;
    QMainWindow::keyPressEvent(e);
}

}  // namespace fu::forms
