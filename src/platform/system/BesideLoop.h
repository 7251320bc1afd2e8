#pragma once

// Work beside the event loop: the one way the program runs something that must not hold
// up its windows (waiting for the desktop's mail or text program, handing a job to the
// print system and following it to its end, reading a scanner). The work runs on a thread
// of its own; its answer comes back on the window thread, from the event loop, never
// inside the call that started it, and only to a receiver that is still there: one that has
// gone meanwhile (a window closed) drops the answer, safely.
//
// One rule at the program's end (endBesideWork, run by the window kit's one way to end):
// work still running is first named to the user (its pending text, one message for all of
// it), then asked to stop; the program waits for it kBesideEndBound at most, all of it
// together, and leaves what has not stopped by then to end with the process. From then on
// no answer or message of that work runs.
//
// Without an application object (a tool, a test of a lower layer) there is no event loop
// to answer from: the work runs in the call, and its messages and answer are given before
// the call returns.
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;

namespace fu::sys {

// What the work sees of its task, on its own thread.
class BesideTask {
public:
    virtual ~BesideTask() = default;
    // Whether the program has asked the work to stop (it is ending).
    virtual bool stopRequested() const = 0;
    // Waits until the work is asked to stop or `limit` has passed; true when asked.
    virtual bool waitForStop(std::chrono::milliseconds limit) = 0;
    // A descriptor that becomes readable once the work is asked to stop, for a work that
    // waits in poll() for something else as well.
    virtual int stopDescriptor() const = 0;
    // Runs `message` on the window thread, from the event loop, before the answer and in
    // the order told (progress, a notice while the work goes on). Dropped, like the answer,
    // when the receiver has gone; what it holds must be safe to destroy on the work's thread.
    virtual void tell(std::function<void()> message) = 0;
};

using BesideId = int;

namespace detail {
BesideId startBeside(QObject* receiver, std::string pendingText, std::function<std::shared_ptr<void>(BesideTask&)> work,
                     std::function<void(std::shared_ptr<void>)> answer);
}  // namespace detail

// Runs `work` beside the event loop and gives its result to `answer` on the window thread,
// unless `receiver` has gone by then (no receiver: the answer runs while the application
// lives). `pendingText` names the work to the user should the program end while it still
// runs ("the e-mail program has not answered yet ..."); empty: the work is not named. The
// answer function never leaves the window thread. An exception that escapes the work is
// raised again on the window thread in place of the answer, where the window kit's
// boundary reports it.
template <class R>
BesideId runBeside(QObject* receiver, std::string pendingText, std::function<R(BesideTask&)> work,
                   std::function<void(R)> answer) {
    return detail::startBeside(
        receiver, std::move(pendingText),
        [work = std::move(work)](BesideTask& task) -> std::shared_ptr<void> { return std::make_shared<R>(work(task)); },
        [answer = std::move(answer)](std::shared_ptr<void> result) {
            if (answer) answer(std::move(*std::static_pointer_cast<R>(result)));
        });
}

// The work is given up (it hangs where nothing can reach it): its answer and messages are
// dropped, it is neither waited for nor named at the program's end, and its thread is left
// to end when it can. Its result, if it ever comes, is thrown away on its own thread.
void abandonBeside(BesideId id);

// Work started and not yet answered (abandoned work not counted).
int besideWorkRunning();
// Whether this work is still to answer (false once its answer has run, or it was given up).
bool besideWorkAlive(BesideId id);
// The pending texts of the work still running that has one, in the order it started (work
// that has ended, its answer not yet given, is not running).
std::vector<std::string> besideWorkStillRunning();

// How long the program waits, at its end, for the work still running to stop.
inline constexpr std::chrono::milliseconds kBesideEndBound{2000};
// The rule at the program's end, after the work still running has been named: each is
// asked to stop, the program waits for them `bound` at most in all, and what has not
// stopped then is abandoned. No answer or message of any of them runs afterwards, also
// of those that stopped in time. Work started later runs as usual (a test goes on).
void endBesideWork(std::chrono::milliseconds bound = kBesideEndBound);

// Answers and messages that work has sent and the window thread has not yet run, run now
// (the program's end shows what came in before it names what is still running).
void deliverBesideAnswers();

}  // namespace fu::sys
