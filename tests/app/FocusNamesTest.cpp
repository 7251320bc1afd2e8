// The name of the control that has the focus, which the desktop test tool waits for before
// it types, is written into the program's windows only when the tool asks for it: the
// program started without asking writes none, also once a window of it has taken the focus
// and a box has opened over it.
#include <gtest/gtest.h>

#include "DesktopSession.h"
#include "TestEnvironment.h"

namespace app_test {
namespace {

class FocusNames : public fu::test::FuTest {};

TEST_F(FocusNames, AreWrittenOnlyForTheToolThatAsksForThem) {
    if (const std::string missing = DesktopSession::missing(); !missing.empty()) FAIL() << missing;
    const DesktopSession session(dataDir());
    // The log-on as in the other desktop tests, but waiting for the windows alone: the main
    // window has had the focus once the box its activation opens is up.
    const auto [out, status] =
        session.run({"active=Tollbraken for Windows Logon", "type=Admin", "key=Return", "active=About Fleet Upkeep",
                     "key=Return", "dialog=Fleet Upkeep", "no-focus-name=Fleet Upkeep", "key=n"},
                    false);
    if (status == 77) GTEST_SKIP() << out;
    EXPECT_EQ(status, 0) << out;
}

}  // namespace
}  // namespace app_test
