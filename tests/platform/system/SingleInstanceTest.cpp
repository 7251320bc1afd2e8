#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QSocketNotifier>
#include <QTimer>

#include "HelperProcess.h"
#include "TestEnvironment.h"
#include "platform/system/SingleInstance.h"

namespace {

using fu::test::HelperProcess;
namespace SingleInstance = fu::sys::SingleInstance;

// A copy of the program in a helper process: it runs a Qt event loop (as the program
// does) and reads its commands from the test between events.
//   claim KEY    -> "claimed" or "refused"
//   activations  -> how often a later copy asked it to come to the front
const bool instanceRegistered = fu::test::registerHelperMode("instance", [](fu::test::HelperIO& io) {
    int activations = 0;
    QEventLoop loop;
    QSocketNotifier commands(0, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, &loop, [&] {
        const auto line = io.readLine();
        if (!line || *line == "quit") {
            if (line) io.writeLine("bye");
            loop.quit();
            return;
        }
        if (line->rfind("claim ", 0) == 0) {
            const bool mine = SingleInstance::claim(line->substr(6), [&activations] { ++activations; });
            io.writeLine(mine ? "claimed" : "refused");
        } else if (*line == "activations") {
            io.writeLine(std::to_string(activations));
        } else {
            io.writeLine("unknown " + *line);
        }
    });
    loop.exec();
    SingleInstance::release();
    return 0;
});

// A key of this test run only, so parallel test programs never meet.
std::string uniqueKey(const char* name) { return std::string("test ") + name + " " + std::to_string(getpid()); }

TEST(SingleInstance, SecondProcessFindsTheFirstAndAsksItToTheFront) {
    ASSERT_TRUE(instanceRegistered);
    const std::string key = uniqueKey("two processes");
    HelperProcess first("instance", "WS-A");
    HelperProcess second("instance", "WS-A");
    EXPECT_EQ(first.call("claim " + key), "claimed");
    EXPECT_EQ(first.call("activations"), "0");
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
    HelperProcess first("instance", "WS-A");
    EXPECT_EQ(first.call("claim " + key), "claimed");
    first.kill();  // leaves its socket file behind
    HelperProcess second("instance", "WS-A");
    EXPECT_EQ(second.call("claim " + key), "claimed");
    HelperProcess third("instance", "WS-A");
    EXPECT_EQ(third.call("claim " + key), "refused");
    EXPECT_EQ(second.call("activations"), "1");
}

TEST(SingleInstance, ReleasedKeyCanBeClaimedAgain) {
    const std::string key = uniqueKey("released");
    EXPECT_TRUE(SingleInstance::claim(key, [] {}));
    HelperProcess other("instance", "WS-A");
    SingleInstance::release();
    EXPECT_EQ(other.call("claim " + key), "claimed");
    EXPECT_FALSE(SingleInstance::claim(key, [] {}));
    EXPECT_EQ(other.call("activations"), "1");
}

TEST(SingleInstance, DefaultActivationRestoresAndRaisesTheMainWindow) {
    QMainWindow main;
    main.setWindowTitle("Fleet Upkeep");
    main.showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(main.isMinimized());
    SingleInstance::bringMainWindowToFront();
    QApplication::processEvents();
    EXPECT_FALSE(main.isMinimized());
    EXPECT_TRUE(main.isVisible());
}

}  // namespace
