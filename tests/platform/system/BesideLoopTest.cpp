// Work beside the event loop: its answer comes on the window thread from the event loop,
// never inside the call, after what it told, and only to a receiver still there; at the
// program's end the work still running is named, asked to stop and waited for a bounded
// time, and nothing of it runs afterwards.
#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EventLoop.h"
#include "TestEnvironment.h"
#include "platform/system/BesideLoop.h"

namespace {

using fu::sys::BesideTask;

// A gate a work waits at until the test opens it (or the work is asked to stop, when it
// heeds that).
class Gate {
public:
    void open() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            open_ = true;
        }
        wake_.notify_all();
    }
    // True when opened; false when asked to stop first (and `heedStop`).
    bool pass(BesideTask& task, bool heedStop) {
        std::unique_lock<std::mutex> hold(lock_);
        while (!open_) {
            if (heedStop && task.stopRequested()) return false;
            wake_.wait_for(hold, std::chrono::milliseconds(heedStop ? 10 : 1000));
        }
        return true;
    }

private:
    std::mutex lock_;
    std::condition_variable wake_;
    bool open_ = false;
};

class BesideLoopTest : public fu::test::FuTest {
protected:
    void TearDown() override {
        // No work of one test outlives it.
        fu::sys::endBesideWork();
        FuTest::TearDown();
    }
};

TEST_F(BesideLoopTest, TheAnswerComesOnTheWindowThreadAfterWhatTheWorkToldNeverInsideTheCall) {
    const std::thread::id window = std::this_thread::get_id();
    std::atomic<bool> workOnWindowThread{true};
    std::vector<std::string> heard;
    bool returned = false;
    auto where = [window] { return std::this_thread::get_id() == window ? "window " : "elsewhere "; };
    fu::sys::runBeside<int>(
        nullptr, "",
        [&heard, &workOnWindowThread, window, where](BesideTask& task) {
            workOnWindowThread = std::this_thread::get_id() == window;
            for (int i = 1; i <= 3; ++i)
                task.tell([&heard, i, where] { heard.push_back(where() + std::string("told ") + std::to_string(i)); });
            return 42;
        },
        [&heard, &returned, where](int result) {
            heard.push_back(where() + std::string(returned ? "" : "inside the call ") + "answer " +
                            std::to_string(result));
        });
    returned = true;
    EXPECT_TRUE(heard.empty());
    ASSERT_TRUE(fu::test::waitUntil([&] { return heard.size() == 4; }));
    EXPECT_FALSE(workOnWindowThread) << "the work ran on the window thread";
    EXPECT_EQ(heard, (std::vector<std::string>{"window told 1", "window told 2", "window told 3", "window answer 42"}));
    EXPECT_EQ(fu::sys::besideWorkRunning(), 0);
}

// A window closed while its work runs: the answer and the messages are dropped, safely,
// and the work is not counted as running any more.
TEST_F(BesideLoopTest, AReceiverThatHasGoneGetsNoAnswer) {
    auto gate = std::make_shared<Gate>();
    auto receiver = std::make_unique<QObject>();
    bool answered = false;
    bool told = false;
    std::atomic<bool> workEnded{false};
    fu::sys::runBeside<int>(
        receiver.get(), "",
        [gate, &told, &workEnded](BesideTask& task) {
            gate->pass(task, false);
            task.tell([&told] { told = true; });
            workEnded = true;
            return 1;
        },
        [&answered](int) { answered = true; });
    EXPECT_EQ(fu::sys::besideWorkRunning(), 1);
    receiver.reset();
    gate->open();
    ASSERT_TRUE(fu::test::waitUntil([&] { return workEnded && fu::sys::besideWorkRunning() == 0; }));
    EXPECT_FALSE(answered);
    EXPECT_FALSE(told);
}

// The rule at the program's end: what still runs is named (in the order it started, work
// without a name left out, work that has ended not counted), asked to stop, waited for a
// bounded time; what does not stop in time is left, and no answer of any of it runs, also
// of work that stopped in time.
TEST_F(BesideLoopTest, AtTheEndWorkIsNamedAskedToStopWaitedForABoundedTimeAndNeverAnswersAfterwards) {
    auto stubborn = std::make_shared<Gate>();
    auto heeding = std::make_shared<Gate>();
    std::atomic<bool> heedingStopped{false};
    std::atomic<bool> stubbornEnded{false};
    std::vector<std::string> answers;
    auto answer = [&answers](std::string r) { answers.push_back(r); };
    fu::sys::runBeside<std::string>(
        nullptr, "the mail program has not answered yet",
        [heeding, &heedingStopped](BesideTask& task) {
            heedingStopped = !heeding->pass(task, true);
            return std::string("mail");
        },
        answer);
    fu::sys::runBeside<std::string>(
        nullptr, "",
        [](BesideTask& task) {
            task.waitForStop(std::chrono::hours(1));
            return std::string("unnamed");
        },
        answer);
    fu::sys::runBeside<std::string>(
        nullptr, "the print job has not finished yet",
        [stubborn, &stubbornEnded](BesideTask& task) {
            stubborn->pass(task, false);
            stubbornEnded = true;
            return std::string("print");
        },
        answer);
    // Work that has ended, its answer not yet given, is no longer running.
    fu::sys::runBeside<std::string>(
        nullptr, "already done", [](BesideTask&) { return std::string("done"); }, answer);
    ASSERT_TRUE(fu::test::waitUntil([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers, std::vector<std::string>{"done"});
    EXPECT_EQ(fu::sys::besideWorkStillRunning(), (std::vector<std::string>{"the mail program has not answered yet",
                                                                           "the print job has not finished yet"}));

    fu::sys::endBesideWork(std::chrono::milliseconds(300));
    // The end did not wait for the work that does not stop.
    EXPECT_FALSE(stubbornEnded);
    EXPECT_TRUE(heedingStopped) << "the work was not asked to stop";
    EXPECT_EQ(fu::sys::besideWorkRunning(), 0);
    EXPECT_TRUE(fu::sys::besideWorkStillRunning().empty());

    stubborn->open();
    ASSERT_TRUE(fu::test::waitUntil([&] { return stubbornEnded.load(); }));
    fu::test::settle();
    EXPECT_EQ(answers, std::vector<std::string>{"done"}) << "an answer ran after the end";

    // Work started afterwards answers as usual.
    fu::sys::runBeside<std::string>(
        nullptr, "", [](BesideTask&) { return std::string("later"); }, answer);
    ASSERT_TRUE(fu::test::waitUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers.back(), "later");
}

// Work given up (it hangs where nothing reaches it) answers nothing and is not named.
TEST_F(BesideLoopTest, AbandonedWorkIsNeitherAnsweredNorNamed) {
    auto gate = std::make_shared<Gate>();
    std::atomic<bool> ended{false};
    bool answered = false;
    const fu::sys::BesideId id = fu::sys::runBeside<int>(
        nullptr, "the scanner has not answered yet",
        [gate, &ended](BesideTask& task) {
            gate->pass(task, false);
            ended = true;
            return 0;
        },
        [&answered](int) { answered = true; });
    EXPECT_TRUE(fu::sys::besideWorkAlive(id));
    fu::sys::abandonBeside(id);
    EXPECT_FALSE(fu::sys::besideWorkAlive(id));
    EXPECT_TRUE(fu::sys::besideWorkStillRunning().empty());
    gate->open();
    ASSERT_TRUE(fu::test::waitUntil([&] { return ended.load(); }));
    fu::test::settle();
    EXPECT_FALSE(answered);
}

}  // namespace
