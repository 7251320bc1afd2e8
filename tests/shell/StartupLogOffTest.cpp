// The second half of the road through the real windows and the program's own unload
// hook: the start-up window hands over to the main window, and closing the last window
// logs the user off; a start-up stopped by the checks logs off at once.

#include "StartupTestSupport.h"
#include "platform/db/Cursor.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/MenuItem.h"
#include "shared/AccessLog.h"
#include "shell/Startup.h"
#include "shell/mnuKD.h"

namespace shell_test {
namespace {

using fu::forms::Forms;

class StartupLogOffTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TollbrakenGlobals::UsersConnect = TollbrakenGlobals::JetConnectString(TollbrakenGlobals::UsersDBPath);
        TollbrakenGlobals::CurrentUserID = 1;
        TollbrakenGlobals::CurrentWorkstationID = 1;
        // The road through the windows, not the first-run clearing of the delivered data.
        TollbrakenGlobals::SkipDataInitCheck = true;
        TollbrakenGlobals::InstallFormUnloading();
        TollbrakenGlobals::WriteAccessLog();
        ASSERT_NE(TollbrakenGlobals::AccessLogID, 0);
    }
    // The Time Out of this run's log-on row (Null while logged on).
    fu::db::Variant timeOut() {
        auto session = fu::db::Session::open(TollbrakenGlobals::UsersDBPath, fu::db::OpenOptions{});
        auto cursor = session->query("SELECT [Time Out] FROM [Access Log] WHERE [ID] = ?",
                                     {fu::db::Variant(TollbrakenGlobals::AccessLogID)});
        return cursor.size() ? (*cursor.row(0))[0] : fu::db::Variant();
    }
    void showStartupAndClickOk() {
        auto& w = Forms::get<Startup>();
        w.Show(fu::forms::Modeless);
        settle();
        w.OKButton->click();
        settle();
    }
};

TEST_F(StartupLogOffTest, TheMainWindowOpensAndExitLogsOffAsTheLastWindowCloses) {
    showStartupAndClickOk();
    auto* menu = Forms::existing<mnuKD>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isLoaded());
    EXPECT_EQ(Forms::loadedCount(), 1);
    EXPECT_TRUE(timeOut().isNull()) << "handing over to the main window is no log-off";
    EXPECT_TRUE(TollbrakenGlobals::HelpInitialized);

    const long long sleptBefore = fakeClock().sleptMilliseconds();
    menu->Item("cptExit")->trigger();
    settle();
    // Leaving takes the log-off's pause and the last window's, nothing more.
    EXPECT_LE(fakeClock().sleptMilliseconds() - sleptBefore, 2100);
    EXPECT_EQ(Forms::loadedCount(), 0);
    EXPECT_FALSE(timeOut().isNull());
    EXPECT_FALSE(TollbrakenGlobals::LoggedIn);
    EXPECT_FALSE(TollbrakenGlobals::HelpInitialized);
}

TEST_F(StartupLogOffTest, AStartUpStoppedByTheChecksLogsOffAndEnds) {
    StartupChecks::installDatabaseChecks([](Startup&) {
        fu::forms::MsgBox(
            "The version of the program you are running is out of date. Contact your System Administrator for an "
            "update.",
            fu::forms::MbCritical);
        return StartupChecks::Outcome::Stopped;
    });
    dialogs->expectMsgBox(
        "The version of the program you are running is out of date. Contact your System Administrator for an update.",
        fu::forms::MbCritical, fu::forms::IdOK);
    showStartupAndClickOk();
    EXPECT_EQ(Forms::loadedCount(), 0);
    EXPECT_FALSE(timeOut().isNull());
    EXPECT_FALSE(TollbrakenGlobals::LoggedIn);
}

}  // namespace
}  // namespace shell_test
