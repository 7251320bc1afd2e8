#pragma once

#include <functional>
#include <memory>

#include "platform/system/DateTime.h"

namespace fu::sys {

// The program's one source of "now" and of pauses. Every wait loop sleeps through
// it, so tests run the program's waits on a fake clock and never really sleep.
class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime now() const = 0;
    virtual void sleep(int milliseconds) = 0;
    // A count of milliseconds that only goes forward, from an arbitrary start: the time
    // something took is the difference of two readings.
    virtual long long steadyMilliseconds() const = 0;
};

class RealClock final : public Clock {
public:
    DateTime now() const override;
    void sleep(int milliseconds) override;
    long long steadyMilliseconds() const override;
};

// Time stands still until advanced; sleep advances it at once and counts the pauses.
class FakeClock final : public Clock {
public:
    explicit FakeClock(DateTime start = DateTime::fromParts(2026, 6, 15, 9, 0, 0));
    DateTime now() const override;
    void sleep(int milliseconds) override;
    // The fake time itself: it moves with pauses, advances and settings only.
    long long steadyMilliseconds() const override { return now_ms_; }

    void setNow(DateTime t);
    void advanceMilliseconds(long long ms);
    int sleepCount() const { return sleeps_; }
    long long sleptMilliseconds() const { return slept_ms_; }
    // Called after each pause with the count of pauses so far; a test uses it to
    // act at the Nth pause (release a lock held by another process, say).
    void onSleep(std::function<void(int count)> callback) { on_sleep_ = std::move(callback); }

private:
    long long now_ms_;  // since the epoch of DateTime
    int sleeps_ = 0;
    long long slept_ms_ = 0;
    std::function<void(int)> on_sleep_;
};

// The installed clock (a RealClock until something else is installed).
Clock& clock();
void installClock(std::shared_ptr<Clock> clock);

}  // namespace fu::sys
