#include "platform/forms/ListBoxKeys.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>

namespace fu::forms {
namespace {

// A character the user typed: printable, without Ctrl or Alt (Alt with a letter is an
// access key, Ctrl with one a command).
bool isTypedCharacter(const QKeyEvent* e) {
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = e->text();
    return text.size() == 1 && text.at(0).isPrint();
}

bool isTab(const QKeyEvent* e) { return e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab; }

// Shift and the other modifier keys, pressed on their own on the way to a character.
bool isModifierKey(const QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
            return true;
        default:
            return false;
    }
}

}  // namespace

ListBoxKeys::ListBoxKeys(QComboBox* box, std::function<bool()> refuses)
    : QObject(box), box_(box), refuses_(std::move(refuses)) {
    setObjectName("ListBoxKeys");
}

void ListBoxKeys::install(QComboBox* box, std::function<bool()> refuses) {
    if (!box || box->findChild<ListBoxKeys*>(QString(), Qt::FindDirectChildrenOnly)) return;
    auto* keys = new ListBoxKeys(box, std::move(refuses));
    box->installEventFilter(keys);
    // Installed after the list's own filter (made with the view), so it sees the keys first.
    box->view()->installEventFilter(keys);
}

QString ListBoxKeys::typedSoFar(const QComboBox* box) {
    const auto* keys = box ? box->findChild<ListBoxKeys*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return keys ? keys->typed_ : QString();
}

bool ListBoxKeys::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            if (watched == box_) typed_.clear();
            break;
        case QEvent::KeyPress:
            if (watched == box_) return boxKey(static_cast<QKeyEvent*>(e));
            if (watched == box_->view()) return listKey(static_cast<QKeyEvent*>(e));
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, e);
}

bool ListBoxKeys::boxKey(QKeyEvent* e) {
    // A drop-down combo's text is typed into its own box.
    if (box_->isEditable() || isModifierKey(e)) return false;
    if (!isTypedCharacter(e)) {
        typed_.clear();
        return false;
    }
    if (refuses_ && refuses_()) return true;
    const int row = search(e->text(), box_->currentIndex());
    if (row >= 0 && row != box_->currentIndex()) box_->setCurrentIndex(row);
    return true;
}

bool ListBoxKeys::listKey(QKeyEvent* e) {
    QAbstractItemView* list = box_->view();
    if (isTab(e)) {
        // The highlighted entry is kept, and Tab goes on from the box as it would have.
        if (list->currentIndex().isValid() && !(refuses_ && refuses_()))
            box_->setCurrentIndex(list->currentIndex().row());
        box_->hidePopup();
        QKeyEvent tab(QEvent::KeyPress, e->key(), e->modifiers(), e->text());
        QCoreApplication::sendEvent(box_, &tab);
        return true;
    }
    if (box_->isEditable() || isModifierKey(e)) return false;
    if (!isTypedCharacter(e)) {
        typed_.clear();
        return false;
    }
    const int row = search(e->text(), list->currentIndex().isValid() ? list->currentIndex().row() : -1);
    if (row >= 0) list->setCurrentIndex(box_->model()->index(row, box_->modelColumn(), box_->rootModelIndex()));
    return true;
}

int ListBoxKeys::search(const QString& character, int current) {
    const int n = box_->count();
    if (n == 0) return -1;
    // Going on with the name typed so far: the entry shown stays while its name still fits.
    const auto firstFrom = [&](const QString& prefix, int from) {
        for (int k = 0; k < n; ++k) {
            const int row = ((from + k) % n + n) % n;
            if (box_->itemText(row).startsWith(prefix, Qt::CaseInsensitive)) return row;
        }
        return -1;
    };
    if (!typed_.isEmpty()) {
        const int row = firstFrom(typed_ + character, current < 0 ? 0 : current);
        if (row >= 0) {
            typed_ += character;
            return row;
        }
    }
    // Starting over: the next entry after the one shown that begins with the character.
    const int row = firstFrom(character, current + 1);
    typed_ = row >= 0 ? character : QString();
    return row;
}

}  // namespace fu::forms
