/*
 * RealClock reads the workstation's local wall clock and the steady clock, and really pauses.
 * FakeClock keeps one millisecond count that moves only through sleep, setNow and
 * advanceMilliseconds, and that count serves both as now() and as steadyMilliseconds(). clock()
 * hands out the single installed instance, which is created as a RealClock on first use, and
 * installClock swaps it out.
 */
#include "platform/system/Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace fu::sys {

DateTime RealClock::now() const {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted to calendar numbers.
    return DateTime::fromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                               local.tm_sec);
}

void RealClock::sleep(int milliseconds) {
    // Zero or negative durations return at once without sleeping.
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

long long RealClock::steadyMilliseconds() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

FakeClock::FakeClock(DateTime start) : now_ms_(start.secondsSinceEpoch() * 1000) {}

DateTime FakeClock::now() const {
    // Floor division, so times before the epoch round down to the earlier second: -1500 ms gives
    // -2 s, not -1.
    const long long s = now_ms_ >= 0 ? now_ms_ / 1000 : -((-now_ms_ + 999) / 1000);
    return DateTime::fromSecondsSinceEpoch(s);
}

void FakeClock::sleep(int milliseconds) {
    if (milliseconds > 0) {
        now_ms_ += milliseconds;
        slept_ms_ += milliseconds;
    }
    // The pause is counted and the callback runs even when the duration was zero or negative.
    ++sleeps_;
    if (on_sleep_) on_sleep_(sleeps_);
}

void FakeClock::setNow(DateTime t) { now_ms_ = t.secondsSinceEpoch() * 1000; }
void FakeClock::advanceMilliseconds(long long ms) { now_ms_ += ms; }

namespace {
std::shared_ptr<Clock>& installed() {
    static std::shared_ptr<Clock> c = std::make_shared<RealClock>();
    return c;
}
}  // namespace

Clock& clock() { return *installed(); }
// Passing nullptr puts back a fresh RealClock.
void installClock(std::shared_ptr<Clock> c) { installed() = c ? std::move(c) : std::make_shared<RealClock>(); }

}  // namespace fu::sys
