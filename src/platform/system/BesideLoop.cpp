#include "platform/system/BesideLoop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace fu::sys {
namespace {

class Task;

// What travels from a work's thread to the window thread: a message, or the answer.
class Delivery final : public QEvent {
public:
    static QEvent::Type kind() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    Delivery(std::shared_ptr<Task> task, std::function<void()> message)
        : QEvent(kind()), task(std::move(task)), message(std::move(message)) {}
    Delivery(std::shared_ptr<Task> task, std::shared_ptr<void> result, std::exception_ptr error)
        : QEvent(kind()), task(std::move(task)), isAnswer(true), result(std::move(result)), error(std::move(error)) {}

    void run();

    std::shared_ptr<Task> task;
    std::function<void()> message;
    bool isAnswer = false;
    std::shared_ptr<void> result;
    std::exception_ptr error;
};

// The one object on the window thread that work posts to. It goes with the application
// object; work that answers after that finds no one to answer to.
class Dispatcher final : public QObject {
public:
    explicit Dispatcher(QObject* parent) : QObject(parent) {}
    ~Dispatcher() override;
    bool event(QEvent* e) override {
        if (e->type() != Delivery::kind()) return QObject::event(e);
        static_cast<Delivery*>(e)->run();
        return true;
    }
};

// Shared by the works' threads and the window thread.
struct Registry {
    std::mutex lock;
    std::condition_variable ended;  // a work's thread has finished its work
    Dispatcher* dispatcher = nullptr;
    std::map<BesideId, std::shared_ptr<Task>> tasks;  // started, not yet answered or abandoned
    BesideId nextId = 0;
};

// Never destroyed: a work's thread left running at the process's end may still reach it.
Registry& registry() {
    static auto* r = new Registry;
    return *r;
}

class Task final : public BesideTask, public std::enable_shared_from_this<Task> {
public:
    Task(BesideId id, QObject* receiver, std::string pendingText, std::function<void(std::shared_ptr<void>)> answer)
        : id(id),
          pendingText(std::move(pendingText)),
          receiver(receiver),
          anyReceiver(receiver == nullptr),
          answer(std::move(answer)) {
        stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    ~Task() override {
        if (stopFd >= 0) ::close(stopFd);
    }

    bool stopRequested() const override { return stop.load(); }
    bool waitForStop(std::chrono::milliseconds limit) override {
        std::unique_lock<std::mutex> hold(stopLock);
        return stopWake.wait_for(hold, limit, [this] { return stop.load(); });
    }
    int stopDescriptor() const override { return stopFd; }
    void tell(std::function<void()> message) override {
        if (inCall) {
            if (message) message();
            return;
        }
        post(std::make_unique<Delivery>(shared_from_this(), std::move(message)));
    }

    void requestStop() {
        {
            std::lock_guard<std::mutex> hold(stopLock);
            stop = true;
        }
        stopWake.notify_all();
        if (stopFd >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = ::write(stopFd, &one, sizeof one);
        }
    }

    // Whether what comes from the work may still run on the window thread.
    bool deliverable() const { return !abandoned.load() && !answered && (anyReceiver || receiver); }

    static void post(std::unique_ptr<Delivery> delivery) {
        Registry& r = registry();
        std::lock_guard<std::mutex> hold(r.lock);
        if (r.dispatcher && !delivery->task->abandoned.load())
            QCoreApplication::postEvent(r.dispatcher, delivery.release());
        // Otherwise dropped here: the application has gone, or the work was given up.
    }

    // Window thread only: the work is out of the registry, its answer function gone.
    void forget() {
        answer = nullptr;
        receiver = nullptr;
    }

    const BesideId id;
    const std::string pendingText;
    QPointer<QObject> receiver;  // window thread only
    const bool anyReceiver;
    std::function<void(std::shared_ptr<void>)> answer;  // window thread only
    std::thread thread;
    bool inCall = false;
    bool answered = false;               // window thread only
    std::atomic<bool> abandoned{false};  // set on the window thread
    std::atomic<bool> finished{false};   // set by the work's thread at its end
    std::atomic<bool> stop{false};

private:
    int stopFd = -1;
    std::mutex stopLock;
    std::condition_variable stopWake;
};

Dispatcher::~Dispatcher() {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    if (r.dispatcher == this) r.dispatcher = nullptr;
}

// The task leaves the registry (window thread).
void unregister(BesideId id) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    r.tasks.erase(id);
}

void Delivery::run() {
    if (!isAnswer) {
        if (task->deliverable() && message) message();
        return;
    }
    // The work has ended: its thread is leaving and is waited for (a moment at most).
    if (task->thread.joinable()) task->thread.join();
    const bool deliver = task->deliverable();
    task->answered = true;
    auto answer = std::move(task->answer);
    task->forget();
    unregister(task->id);
    if (!deliver) return;
    if (error) std::rethrow_exception(error);
    if (answer) answer(std::move(result));
}

Dispatcher* dispatcherHere() {
    QCoreApplication* app = QCoreApplication::instance();
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    if (!r.dispatcher) {
        r.dispatcher = new Dispatcher(nullptr);
        if (r.dispatcher->thread() != app->thread()) r.dispatcher->moveToThread(app->thread());
        r.dispatcher->setParent(app);
    }
    return r.dispatcher;
}

}  // namespace

namespace detail {

BesideId startBeside(QObject* receiver, std::string pendingText, std::function<std::shared_ptr<void>(BesideTask&)> work,
                     std::function<void(std::shared_ptr<void>)> answer) {
    Registry& r = registry();
    BesideId id = 0;
    {
        std::lock_guard<std::mutex> hold(r.lock);
        id = ++r.nextId;
    }
    auto task = std::make_shared<Task>(id, receiver, std::move(pendingText), std::move(answer));
    if (!QCoreApplication::instance()) {
        // No event loop to answer from: the work runs here, and answers before the call returns.
        task->inCall = true;
        std::shared_ptr<void> result = work(*task);
        auto done = std::move(task->answer);
        task->forget();
        if (done) done(std::move(result));
        return id;
    }
    dispatcherHere();
    {
        std::lock_guard<std::mutex> hold(r.lock);
        r.tasks.emplace(id, task);
    }
    try {
        task->thread = std::thread([task, work = std::move(work)]() mutable {
            std::shared_ptr<void> result;
            std::exception_ptr error;
            try {
                result = work(*task);
            } catch (...) {
                error = std::current_exception();
            }
            // What the work held goes on its own thread, not on the window thread.
            work = nullptr;
            Task::post(std::make_unique<Delivery>(task, std::move(result), std::move(error)));
            Registry& reg = registry();
            {
                std::lock_guard<std::mutex> hold(reg.lock);
                task->finished = true;
            }
            reg.ended.notify_all();
        });
    } catch (...) {
        task->forget();
        unregister(id);
        throw;
    }
    return id;
}

}  // namespace detail

void abandonBeside(BesideId id) {
    std::shared_ptr<Task> task;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> hold(r.lock);
        auto it = r.tasks.find(id);
        if (it == r.tasks.end()) return;
        task = it->second;
        r.tasks.erase(it);
        task->abandoned = true;
    }
    task->requestStop();
    if (task->thread.joinable()) task->thread.detach();
    task->forget();
}

int besideWorkRunning() {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    return static_cast<int>(r.tasks.size());
}

bool besideWorkAlive(BesideId id) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.tasks.count(id) > 0;
}

std::vector<std::string> besideWorkStillRunning() {
    std::vector<std::string> texts;
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    // Ids grow: the map's order is the order the work started in.
    for (const auto& [id, task] : r.tasks)
        if (!task->pendingText.empty() && !task->finished.load()) texts.push_back(task->pendingText);
    return texts;
}

void endBesideWork(std::chrono::milliseconds bound) {
    Registry& r = registry();
    std::vector<std::shared_ptr<Task>> running;
    {
        std::lock_guard<std::mutex> hold(r.lock);
        for (const auto& [id, task] : r.tasks) running.push_back(task);
        r.tasks.clear();
        // From here on nothing of this work runs on the window thread.
        for (const auto& task : running) task->abandoned = true;
    }
    for (const auto& task : running) task->requestStop();
    {
        std::unique_lock<std::mutex> hold(r.lock);
        r.ended.wait_for(hold, bound, [&running] {
            return std::all_of(running.begin(), running.end(), [](const auto& t) { return t->finished.load(); });
        });
    }
    for (const auto& task : running) {
        if (task->thread.joinable()) {
            if (task->finished)
                task->thread.join();
            else
                task->thread.detach();  // left to end with the process
        }
        task->forget();
    }
}

void deliverBesideAnswers() {
    Dispatcher* d = nullptr;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> hold(r.lock);
        d = r.dispatcher;
    }
    if (d && QThread::currentThread() == d->thread()) QCoreApplication::sendPostedEvents(d, Delivery::kind());
}

}  // namespace fu::sys
