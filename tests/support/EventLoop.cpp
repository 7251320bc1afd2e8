#include "EventLoop.h"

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

}  // namespace fu::test
