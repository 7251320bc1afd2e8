/*
 * Tests SingleInstance::claim, which lets one process hold a key. A later claim of the same key is
 * refused, and the holder's activation callback runs. Helper processes in the running-copy mode
 * answer "claim KEY", "activations" and "quit", so claims made in separate processes can be
 * compared. Keys carry this process's id so that test programs running in parallel never meet.
 */
#include <unistd.h>

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include "HelperProcess.h"
#include "RunningCopyMode.h"
#include "TestEnvironment.h"
#include "platform/system/SingleInstance.h"

namespace {

using fu::test::HelperProcess;
using fu::test::kRunningCopyMode;
namespace SingleInstance = fu::sys::SingleInstance;

// A key of this test run only, so parallel test programs never meet.
std::string uniqueKey(const char* name) { return std::string("test ") + name + " " + std::to_string(getpid()); }

TEST(SingleInstance, SecondProcessFindsTheFirstAndAsksItToTheFront) {
    const std::string key = uniqueKey("two processes");
    HelperProcess first(kRunningCopyMode, "WS-A");
    HelperProcess second(kRunningCopyMode, "WS-A");
    EXPECT_EQ(first.call("claim " + key), "claimed");
    EXPECT_EQ(first.call("activations"), "0");
    // A refused claim counts as one activation of the process that holds the key.
    EXPECT_EQ(second.call("claim " + key), "refused");
    EXPECT_EQ(first.call("activations"), "1") << "the running copy was asked to come to the front";
    EXPECT_EQ(second.call("claim " + key), "refused");
    EXPECT_EQ(first.call("activations"), "2");
    // Another key is another program: no conflict.
    EXPECT_EQ(second.call("claim " + key + " other"), "claimed");
    EXPECT_EQ(first.call("quit"), "bye");
    EXPECT_EQ(second.call("quit"), "bye");
}

TEST(SingleInstance, ACopyThatDiedHoldsNothing) {
    const std::string key = uniqueKey("died");
    HelperProcess first(kRunningCopyMode, "WS-A");
    EXPECT_EQ(first.call("claim " + key), "claimed");
    // The killed holder leaves its socket file behind; the next claim must succeed anyway.
    first.kill();  // leaves its socket file behind
    HelperProcess second(kRunningCopyMode, "WS-A");
    EXPECT_EQ(second.call("claim " + key), "claimed");
    HelperProcess third(kRunningCopyMode, "WS-A");
    EXPECT_EQ(third.call("claim " + key), "refused");
    // The third process's refusal activated the second one exactly once.
    EXPECT_EQ(second.call("activations"), "1");
}

TEST(SingleInstance, ReleasedKeyCanBeClaimedAgain) {
    const std::string key = uniqueKey("released");
    // This process holds the key first and then releases it, so the helper's claim succeeds. Then
    // this process's own claim is refused and activates the helper.
    EXPECT_TRUE(SingleInstance::claim(key, [] {}));
    HelperProcess other(kRunningCopyMode, "WS-A");
    SingleInstance::release();
    EXPECT_EQ(other.call("claim " + key), "claimed");
    EXPECT_FALSE(SingleInstance::claim(key, [] {}));
    EXPECT_EQ(other.call("activations"), "1");
}

TEST(SingleInstance, DefaultActivationRestoresAndRaisesTheMainWindow) {
    QMainWindow main;
    main.setWindowTitle("Fleet Upkeep");
    // processEvents lets the minimize, and later the restore, take effect before the window state
    // is checked.
    main.showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(main.isMinimized());
    SingleInstance::bringMainWindowToFront();
    QApplication::processEvents();
    EXPECT_FALSE(main.isMinimized());
    EXPECT_TRUE(main.isVisible());
}

}  // namespace
