// The program itself on a desktop (Xvfb with openbox), worked from the keyboard by
// fu-desktop-user: a log-on on the delivered data as far as the main window, then its close
// box. The user is logged off, and the program has ended within the log-off's pause (2 s,
// after the closing window's 100 ms) and a second to spare, counted from the close; the
// log-off's message is on the screen, painted, during the pause.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "DesktopSession.h"
#include "LoginStateSupport.h"
#include "TestEnvironment.h"

namespace app_test {
namespace {

class LeavingTheProgram : public fu::test::FuTest {};

TEST_F(LeavingTheProgram, TheProgramEndsWithinTheLogOffPauseAfterItsLastWindowCloses) {
    if (const std::string missing = DesktopSession::missing(); !missing.empty()) FAIL() << missing;
    const DesktopSession session(dataDir());
    const std::size_t logOnsBefore = login_test::accessLog(session.usersDb()).size();

    auto steps = DesktopSession::logOn();
    steps.push_back("close=Fleet Upkeep");
    const auto [out, status] = session.run(steps);
    if (status == 77) GTEST_SKIP() << out;
    ASSERT_EQ(status, 0) << out;
    const auto at = out.find("closed-to-exit ");
    ASSERT_NE(at, std::string::npos) << out;
    std::istringstream in(out.substr(at));
    std::string word;
    long long ms = -1;
    int exitStatus = -1;
    in >> word >> ms >> word >> exitStatus;
    ASSERT_TRUE(in) << out;

    EXPECT_EQ(exitStatus, 0) << out;
    EXPECT_LE(ms, 2000 + 100 + 1000) << out;
    // The close logged the user off: this run's log-on row has its time out.
    const auto log = login_test::accessLog(session.usersDb());
    ASSERT_EQ(log.size(), logOnsBefore + 1);
    EXPECT_FALSE(log.back().at(4).isNull());
}

TEST_F(LeavingTheProgram, TheLogOffMessageIsPaintedDuringThePause) {
    if (const std::string missing = DesktopSession::missing(); !missing.empty()) FAIL() << missing;
    const DesktopSession session(dataDir());
    auto steps = DesktopSession::logOn();
    for (const char* step : {"closing=Fleet Upkeep", "painted=Tollbraken for Windows", "ended"}) steps.push_back(step);
    const auto [out, status] = session.run(steps);
    if (status == 77) GTEST_SKIP() << out;
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("ended status 0"), std::string::npos) << out;
}

}  // namespace
}  // namespace app_test
