#include "EventLoop.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

// The input hooks Qt's GUI library exports for its own test library: events given
// through them arrive as the window system's, so Qt's focus-on-click rules apply.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

namespace fu::test {

void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QElapsedTimer clock;
    clock.start();
    // The loop sleeps until an event comes; the look at `done` every twentieth of a
    // second only wakes it for conditions no event announces (a file another process
    // writes).
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, &QEventLoop::quit);
    look.start(50);
    while (!done()) {
        if (clock.elapsed() >= limit.count()) return false;
        loop.exec();
    }
    settle();
    return true;
}

void typeKey(QWidget* box, char c) {
    QKeyEvent press(QEvent::KeyPress, QChar(c).toUpper().unicode(), Qt::NoModifier, QString(QChar(c)));
    QWidget* target = box->findChild<QLineEdit*>();
    QCoreApplication::sendEvent(target ? target : box, &press);
}

void pressFocusedKey(int key, Qt::KeyboardModifiers modifiers) {
    for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QWidget* target = QApplication::focusWidget();
        if (!target) return;
        QKeyEvent e(type, key, modifiers);
        QCoreApplication::sendEvent(target, &e);
    }
}

void typeFocused(const std::string& text) {
    for (char c : text) {
        QWidget* target = QApplication::focusWidget();
        if (!target) return;
        const QChar ch(c);
        QKeyEvent e(QEvent::KeyPress, ch.isLetter() ? ch.toUpper().unicode() : ch.unicode(), Qt::NoModifier,
                    QString(ch));
        QCoreApplication::sendEvent(target, &e);
    }
}

void pressKey(QWidget* target, int key, const QString& text, Qt::KeyboardModifiers mods) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &release);
}

void typeText(QWidget* target, const QString& text) {
    for (QChar c : text) {
        const int key = c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c.unicode();
        pressKey(target, key, QString(c));
    }
}

void pressWindowKey(QWidget* window, int key, Qt::KeyboardModifiers mods, const QString& text) {
    QWindow* w = window->window()->windowHandle();
    if (!w) return;
    qt_handleKeyEvent(w, QEvent::KeyPress, key, mods, text, false, 1);
    qt_handleKeyEvent(w, QEvent::KeyRelease, key, mods, text, false, 1);
}

void typeWindowText(QWidget* window, const QString& text) {
    for (QChar c : text)
        pressWindowKey(window, c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c.unicode(), Qt::NoModifier,
                       QString(c));
}

void mouseClickAt(QWidget* target, const QPoint& at) {
    static int timestamp = 1000;
    QWidget* top = target->window();
    const QPoint inWindow = target->mapTo(top, at);
    const QPointF global = top->mapToGlobal(inWindow);
    QWindow* w = top->windowHandle();
    qt_handleMouseEvent(w, inWindow, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, Qt::NoModifier,
                        timestamp += 10);
    qt_handleMouseEvent(w, inWindow, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, Qt::NoModifier,
                        timestamp += 10);
}

void mouseClick(QWidget* target) { mouseClickAt(target, QPoint(target->width() / 2, target->height() / 2)); }

}  // namespace fu::test
