#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

// The input hooks Qt's GUI library exports for its own test library: events given
// through them arrive as the window system's, so Qt's focus-on-click rules apply.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

namespace fu::forms::test {

// Input as the user gives it, through the application so that focus rules apply.
inline void pressKey(QWidget* target, int key, const QString& text = QString(),
                     Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &release);
}

inline void typeText(QWidget* target, const QString& text) {
    for (QChar c : text) {
        const int key = c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c.unicode();
        pressKey(target, key, QString(c));
    }
}

// A click of the left button at a point of a widget of a shown window.
inline void mouseClickAt(QWidget* target, const QPoint& at) {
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

// A click of the left button in the middle of a widget of a shown window.
inline void mouseClick(QWidget* target) { mouseClickAt(target, QPoint(target->width() / 2, target->height() / 2)); }

}  // namespace fu::forms::test
