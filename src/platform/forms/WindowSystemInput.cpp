#include "platform/forms/WindowSystemInput.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "platform/forms/Control.h"
#include "platform/forms/TypeAhead.h"
#include "platform/forms/WindowSystemKeys.h"

#ifdef FU_WITH_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>
#endif

namespace fu::forms {

const char* const kPublishFocusVariable = "FU_PUBLISH_FOCUS";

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
        qApp->installNativeEventFilter(this);
        // The focus is published only for a tool that asks for it; the program itself
        // never reads it.
        if (qEnvironmentVariableIsSet(kPublishFocusVariable)) publishFocus();
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
            if (!w || (w->flags() & Qt::Popup) == Qt::Popup) return;
            std::erase_if(focusOrder_, [w](const QPointer<QWindow>& p) { return !p || p == w; });
            focusOrder_.insert(focusOrder_.begin(), w);
        });
    }

    // The window about to go has the focus: the X server gives it at once to the window
    // of the program that had it before. Left to the window manager, the focus would be
    // nowhere for a moment, and the X server drops the keys typed then.
    void focusAwayFrom(QWindow* going) {
        if (!going || QGuiApplication::focusWindow() != going || !going->handle()) return;
        for (const QPointer<QWindow>& w : focusOrder_) {
            if (!w || w == going || !w->isVisible() || !w->handle()) continue;
            xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(w->winId()),
                                XCB_CURRENT_TIME);
            xcb_flush(connection_);
            return;
        }
    }
    ~XcbInput() override {
        if (qApp) qApp->removeNativeEventFilter(this);
        delete catcher_;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if (kind == XCB_MAPPING_NOTIFY) keyboard_ = XKeyboardMap();
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        QWindow* source = windowOf(key->event);
        // Qt gives a key to the window it last saw take the focus, and drops it there when a
        // modal window blocks that window; and a key Qt has read but not yet given out
        // (several are read at once) is dropped so when a box opens meanwhile. A key that
        // must wait is therefore read here and waits in the kit's queue: one typed before a
        // box appeared waits for it to close, one typed while the program is busy for the
        // program to catch up, one no window of the program takes now for the window that
        // takes the focus next.
        QWindow* target = QGuiApplication::focusWindow() ? QGuiApplication::focusWindow() : source;
        if (!target || windowSystemKeyWaits(target)) {
            if (keyboard_.empty()) readKeyboard();
            const ReadKey read = keyboard_.read(key->detail, key->state);
            if (read.key != 0)
                holdWindowSystemKey(kind == XCB_KEY_PRESS ? QEvent::KeyPress : QEvent::KeyRelease, read.key,
                                    read.modifiers, read.text, target, source);
            return true;
        }
        windowSystemKeyGoesOn(kind == XCB_KEY_PRESS ? QEvent::KeyPress : QEvent::KeyRelease);
        // Qt drops a key whose window it no longer knows.
        if (!source) key->event = catcherId_;
        return false;
    }

private:
    void publishFocus() {
        focusAtom_ = internAtom(connection_, "_FU_FOCUS");
        textAtom_ = internAtom(connection_, "UTF8_STRING");
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { publish(now); });
        // A window with no control to take the focus (the main window) has it itself.
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
            QWidget* top = nullptr;
            for (QWidget* t : QApplication::topLevelWidgets())
                if (w && t->windowHandle() == w) top = t;
            if (top && !top->focusWidget()) publish(top);
        });
    }

    static QWindow* windowOf(xcb_window_t id) {
        for (QWindow* w : QGuiApplication::allWindows())
            if (w->handle() && static_cast<xcb_window_t>(w->winId()) == id) return w;
        return nullptr;
    }

    // The server's keyboard map, read when a key first needs it and again after the
    // server says it changed.
    void readKeyboard() {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        const uint8_t first = setup->min_keycode;
        const uint8_t count = static_cast<uint8_t>(setup->max_keycode - first + 1);
        xcb_get_keyboard_mapping_reply_t* map =
            xcb_get_keyboard_mapping_reply(connection_, xcb_get_keyboard_mapping(connection_, first, count), nullptr);
        if (!map) return;
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(map);
        std::vector<std::uint32_t> all(symbols, symbols + xcb_get_keyboard_mapping_keysyms_length(map));
        const int perCode = map->keysyms_per_keycode;
        std::free(map);
        // The modifier bits num lock and AltGr set: the modifiers one of whose keys bears them.
        uint16_t numLock = 0, level3 = 0;
        if (xcb_get_modifier_mapping_reply_t* mods =
                xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr)) {
            const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mods);
            const int per = mods->keycodes_per_modifier;
            for (int m = 0; m < 8; ++m)
                for (int i = 0; i < per; ++i) {
                    const xcb_keycode_t code = codes[m * per + i];
                    if (code < first || perCode <= 0) continue;
                    for (int c = 0; c < perCode; ++c) {
                        const std::size_t at =
                            static_cast<std::size_t>(code - first) * static_cast<std::size_t>(perCode) +
                            static_cast<std::size_t>(c);
                        if (at >= all.size()) continue;
                        if (all[at] == kNumLockSymbol) numLock = static_cast<uint16_t>(1u << m);
                        if (all[at] == kLevel3Symbol) level3 = static_cast<uint16_t>(1u << m);
                    }
                }
            std::free(mods);
        }
        keyboard_.set(first, perCode, std::move(all), numLock, level3);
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

    static constexpr std::uint32_t kNumLockSymbol = 0xff7f, kLevel3Symbol = 0xfe03;
    std::vector<QPointer<QWindow>> focusOrder_;  // the windows that had the focus, last first
    xcb_connection_t* connection_;
    XKeyboardMap keyboard_;
    QWindow* catcher_ = nullptr;
    xcb_window_t catcherId_ = 0;
    xcb_atom_t focusAtom_ = XCB_ATOM_NONE;
    xcb_atom_t textAtom_ = XCB_ATOM_NONE;
};

QPointer<XcbInput> g_xcbInput;

}  // namespace

void focusAwayFrom(QWidget* window) {
    if (g_xcbInput && window) g_xcbInput->focusAwayFrom(window->windowHandle());
}

void watchWindowSystemInput() {
    if (g_xcbInput || !qApp || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection()) g_xcbInput = new XcbInput(x11->connection());
}
#else
void watchWindowSystemInput() {}
void focusAwayFrom(QWidget*) {}
#endif

}  // namespace fu::forms
