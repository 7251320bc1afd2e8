// The steady reading of the clocks: the time something took is the difference of two.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/system/Clock.h"

namespace {

using fu::sys::FakeClock;
using fu::sys::RealClock;

TEST(Clock, TheRealSteadyReadingMovesWithRealTime) {
    RealClock clock;
    const long long before = clock.steadyMilliseconds();
    clock.sleep(30);
    const long long after = clock.steadyMilliseconds();
    EXPECT_GE(after - before, 30);
    // A minute is far more than any machine's delay here.
    EXPECT_LT(after - before, 60000);
}

TEST(Clock, TheFakeSteadyReadingMovesWithTheFakeTimeOnly) {
    FakeClock clock;
    const long long start = clock.steadyMilliseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(clock.steadyMilliseconds(), start) << "real time passing does not move it";
    clock.sleep(2000);
    EXPECT_EQ(clock.steadyMilliseconds() - start, 2000);
    clock.advanceMilliseconds(150);
    EXPECT_EQ(clock.steadyMilliseconds() - start, 2150);
}

}  // namespace
