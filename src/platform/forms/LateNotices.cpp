#include "platform/forms/LateNotices.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <utility>

#include "platform/forms/TypeAhead.h"
#include "platform/system/ProgramWork.h"

namespace fu::forms {
namespace {

// The notices that wait, and the watch for the program to become free: each time the event
// loop is about to wait for the next event (every loop's, nested ones included), which is
// what a wait, a run or a transaction ends into, it looks whether the program is free. No
// timer looks meanwhile.
class NoticeQueue final : public QObject {
public:
    NoticeQueue() : QObject(QCoreApplication::instance()) {}

    static NoticeQueue* get() {
        static QPointer<NoticeQueue> queue;
        if (!queue && QCoreApplication::instance()) queue = new NoticeQueue;
        return queue.data();
    }

    void add(std::function<void()> notice) {
        waiting_.push_back(std::move(notice));
        tryLater();
    }

    std::size_t waiting() const { return waiting_.size(); }

    // Shows the notices that wait, one after the other, while the program stays free (or
    // whatever it is doing, when `regardless`).
    void showNow(bool regardless) {
        if (showing_) return;  // the one showing goes on with the rest when it is answered
        showing_ = true;
        struct Done {
            NoticeQueue* q;
            ~Done() { q->showing_ = false; }
        } done{this};
        while (!waiting_.empty() && (regardless || programFree())) {
            auto notice = std::move(waiting_.front());
            waiting_.pop_front();
            if (notice) notice();
        }
        if (!waiting_.empty()) watch();
    }

    void drop() { waiting_.clear(); }

private:
    // From the event loop, never inside the caller.
    void tryLater() {
        if (scheduled_) return;
        scheduled_ = true;
        QTimer::singleShot(0, this, [this] {
            scheduled_ = false;
            showNow(false);
        });
    }

    // Looks again each time the event loop is about to wait, until the program is free.
    void watch() {
        if (watching_) return;
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread());
        if (!dispatcher) return;
        watching_ = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (!programFree() || showing_) return;
            disconnect(watching_);
            watching_ = {};
            tryLater();
        });
    }

    std::deque<std::function<void()>> waiting_;
    bool showing_ = false;
    bool scheduled_ = false;
    QMetaObject::Connection watching_;
};

}  // namespace

void showLateNotice(std::function<void()> notice) {
    if (!notice) return;
    if (NoticeQueue* q = NoticeQueue::get()) {
        q->add(std::move(notice));
        return;
    }
    // No event loop to wait in (a tool without an application object): shown now.
    notice();
}

bool programFree() { return !busyScopeAlive() && !fu::sys::programWorkInProgress(); }

std::size_t lateNoticesWaiting() {
    NoticeQueue* q = NoticeQueue::get();
    return q ? q->waiting() : 0;
}

void showWaitingLateNotices() {
    if (NoticeQueue* q = NoticeQueue::get()) q->showNow(true);
}

void dropWaitingLateNotices() {
    if (NoticeQueue* q = NoticeQueue::get()) q->drop();
}

}  // namespace fu::forms
