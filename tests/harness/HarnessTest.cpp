/*
 * Checks the test harness itself: each test's private data folder and settings, the fake clock's
 * sleep accounting, and helper processes that answer line commands under another computer name.
 * ExposedFixture opens up the fixture's protected SetUp and TearDown so a test can run them by
 * hand and look in between. The echo mode is registered during static initialisation, before any
 * test starts a helper that asks for it.
 */
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "HelperProcess.h"
#include "TestEnvironment.h"
#include "platform/system/Clock.h"
#include "platform/system/ComputerName.h"
#include "platform/system/Settings.h"

namespace {

using fu::test::FuTest;
using fu::test::HelperProcess;

// Lets a test drive the fixture's own set-up and tear-down.
class ExposedFixture : public FuTest {
public:
    // gtest needs a body to instantiate the fixture; it is only used for its set-up and tear-down.
    void TestBody() override {}
    using FuTest::dataDir;
    using FuTest::SetUp;
    using FuTest::TearDown;
};

TEST(Harness, DataFolderIsPrivateAndRemoved) {
    ExposedFixture f;
    f.SetUp();
    const auto dir = f.dataDir();
    const auto root = dir.parent_path();
    struct stat st {};
    ASSERT_EQ(stat(root.c_str(), &st), 0);
    // Only the permission bits are compared: owner read, write and execute, nothing for group or
    // others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A file left in the folder makes sure tear-down removes a folder that is not empty.
    std::ofstream(dir / "KD.MDB") << "x";
    f.TearDown();
    EXPECT_FALSE(std::filesystem::exists(root));
}

TEST(Harness, EachTestHasItsOwnSettings) {
    // Two fixtures run one after the other, so anything saved under a must not be visible under b.
    ExposedFixture a, b;
    a.SetUp();
    fu::sys::Settings::save("KD", "Data", "KD Data Path", "/somewhere");
    EXPECT_EQ(fu::sys::Settings::get("KD", "Data", "KD Data Path", "default"), "/somewhere");
    const auto aLocation = fu::sys::Settings::location();
    a.TearDown();
    b.SetUp();
    EXPECT_NE(fu::sys::Settings::location(), aLocation);
    EXPECT_EQ(fu::sys::Settings::get("KD", "Data", "KD Data Path", "default"), "default");
    b.TearDown();
}

class FakeClockTest : public FuTest {};

TEST_F(FakeClockTest, SleepAdvancesTimeAtOnceAndCountsPauses) {
    auto& clock = fu::sys::clock();
    const auto before = clock.now();
    int seen = 0;
    fakeClock().onSleep([&](int count) { seen = count; });
    // 3600 pauses of 1000 ms are 3,600,000 ms, one hour. The fake clock moves forward at once, so
    // the loop takes no real time.
    for (int i = 0; i < 3600; ++i) clock.sleep(1000);  // an hour of one-second pauses
    EXPECT_EQ(before.secondsUntil(clock.now()), 3600);
    EXPECT_EQ(fakeClock().sleepCount(), 3600);
    EXPECT_EQ(seen, 3600);
    EXPECT_EQ(fakeClock().sleptMilliseconds(), 3600000);
}

// Held in a bool initialised at load time, so the mode exists before the helper starts and the
// test can assert it was registered.
const bool echoRegistered = fu::test::registerHelperMode("echo", [](fu::test::HelperIO& io) {
    return fu::test::serveLines(io, [](const std::string& line) {
        if (line == "name") return fu::sys::computerName();
        if (line == "pid") return std::to_string(getpid());
        // "quit" is not handled here. The "bye" the test gets back comes from serveLines, not from
        // this echo.
        return "echo " + line;
    });
});

TEST(Harness, SecondProcessRunsCommandsUnderItsOwnComputerName) {
    ASSERT_TRUE(echoRegistered);
    HelperProcess helper("echo", "WS-B");
    EXPECT_EQ(helper.call("hello"), "echo hello");
    EXPECT_EQ(helper.call("name"), "WS-B");
    EXPECT_NE(helper.call("pid"), std::to_string(getpid()));
    EXPECT_NE(fu::sys::computerName(), "WS-B");
    EXPECT_EQ(helper.call("quit"), "bye");
    EXPECT_EQ(helper.wait(), 0);
}

TEST(Harness, KilledHelperEndsBySignal) {
    HelperProcess helper("echo", "WS-C");
    EXPECT_EQ(helper.call("ping"), "echo ping");
    helper.kill();
    // An exit by signal is reported as 128 plus the signal number, so SIGKILL (9) gives 137.
    EXPECT_EQ(helper.wait(), 128 + SIGKILL);
}

}  // namespace
