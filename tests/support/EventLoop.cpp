#include "EventLoop.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace fu::test {

void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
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

}  // namespace fu::test
