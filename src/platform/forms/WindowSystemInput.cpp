#include "platform/forms/WindowSystemInput.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "platform/forms/Control.h"

#ifdef FU_WITH_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace fu::forms {

std::string focusName(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (const Control* c = asControl(const_cast<QWidget*>(p))) {
            const std::string name = c->Name();
            return c->Index() >= 0 ? name + "(" + std::to_string(c->Index()) + ")" : name;
        }
        if (p->isWindow()) break;
    }
    if (!w) return std::string();
    return w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName().toStdString();
}

#ifdef FU_WITH_XCB
namespace {

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

class XcbInput final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit XcbInput(xcb_connection_t* connection) : QObject(qApp), connection_(connection) {
        // Never shown, and as a popup never blocked by a modal window: Qt takes the keys
        // given to it as the program's.
        catcher_ = new QWindow();
        catcher_->setFlags(Qt::Popup);
        catcher_->create();
        catcherId_ = static_cast<xcb_window_t>(catcher_->winId());
        focusAtom_ = internAtom(connection_, "_FU_FOCUS");
        textAtom_ = internAtom(connection_, "UTF8_STRING");
        qApp->installNativeEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { publish(now); });
        // A window with no control to take the focus (the main window) has it itself.
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
            QWidget* top = nullptr;
            for (QWidget* t : QApplication::topLevelWidgets())
                if (w && t->windowHandle() == w) top = t;
            if (top && !top->focusWidget()) publish(top);
        });
    }
    ~XcbInput() override {
        if (qApp) qApp->removeNativeEventFilter(this);
        delete catcher_;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
        // Qt drops a key whose window it no longer knows.
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        if (!known(key->event)) key->event = catcherId_;
        return false;
    }

private:
    static bool known(xcb_window_t id) {
        for (QWindow* w : QGuiApplication::allWindows())
            if (w->handle() && static_cast<xcb_window_t>(w->winId()) == id) return true;
        return false;
    }

    void publish(QWidget* now) {
        if (!now || focusAtom_ == XCB_ATOM_NONE) return;
        QWindow* window = now->window()->windowHandle();
        if (!window || !window->handle()) return;
        const QByteArray name = QByteArray::fromStdString(focusName(now));
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), focusAtom_,
                            textAtom_, 8, static_cast<uint32_t>(name.size()), name.constData());
        xcb_flush(connection_);
    }

    xcb_connection_t* connection_;
    QWindow* catcher_ = nullptr;
    xcb_window_t catcherId_ = 0;
    xcb_atom_t focusAtom_ = XCB_ATOM_NONE;
    xcb_atom_t textAtom_ = XCB_ATOM_NONE;
};

QPointer<XcbInput> g_xcbInput;

}  // namespace

void watchWindowSystemInput() {
    if (g_xcbInput || !qApp || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection()) g_xcbInput = new XcbInput(x11->connection());
}
#else
void watchWindowSystemInput() {}
#endif

}  // namespace fu::forms
