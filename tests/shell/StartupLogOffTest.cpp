// The second half of the road through the real windows and the program's own unload
// hook: the start-up window hands over to the main window, and closing the last window
// logs the user off; a start-up stopped by the checks logs off at once, and one ended by
// a fatal error opening the main database ends the program once.

#include <QEvent>

#include <fstream>

#include "DatabaseProbe.h"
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

// The program's windows as they come onto the screen, by name.
class ShownWindows : public QObject {
public:
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    std::vector<std::string> names;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* form = qobject_cast<fu::forms::Form*>(watched); form && form->isWindow())
                names.push_back(form->Name());
        return false;
    }
};

TEST_F(StartupLogOffTest, AFatalErrorOpeningTheMainDatabaseEndsTheProgramOnceWithNoWindowAfterIt) {
    // A second name of another file planted at the main database's lock file: every
    // open of the main database is refused, the start-up window's first one included.
    const std::filesystem::path data(TollbrakenGlobals::DataPath);
    { std::ofstream(data / "other.txt") << "another file"; }
    std::filesystem::remove(data / "KD.ldb");
    std::filesystem::create_hard_link(data / "other.txt", data / "KD.ldb");
    const auto refusal = fu::test::openRefusal(TollbrakenGlobals::MainDBPath);
    ASSERT_TRUE(refusal);
    ASSERT_EQ(refusal->number(), 3051);
    const std::string desc = refusal->description();
    dialogs->expectMsgBox("Error # 3051 while opening " + TollbrakenGlobals::MainDBPath + " data base.\n" + desc +
                              "\n\nContact your Systems Administrator with the error number shown here.",
                          fu::forms::MbCritical, fu::forms::IdOK);
    dialogs->expectMsgBox("Error #3051 occurred during open\n" + desc + "\nApplication terminated.",
                          fu::forms::MbCritical, fu::forms::IdOK);
    int programEnds = 0;
    Forms::setNoWindowLoadedHandler([&] { ++programEnds; });

    ShownWindows shown;
    const long long sleptBefore = fakeClock().sleptMilliseconds();
    Forms::get<Startup>().Show(fu::forms::Modeless);
    settle();
    // The two messages once, then every window gone: not the main window, nor the
    // log-off's message, nor another open's messages.
    EXPECT_EQ(shown.names, std::vector<std::string>{"Startup"});
    EXPECT_EQ(Forms::loadedCount(), 0);
    EXPECT_EQ(programEnds, 1);
    EXPECT_EQ(Forms::exitStatus(), EXIT_FAILURE);
    EXPECT_EQ(ends, 0);
    // The user is logged off all the same (the log-on row has its time out), without
    // the pause for reading a message that is not shown.
    EXPECT_FALSE(timeOut().isNull());
    EXPECT_LT(fakeClock().sleptMilliseconds() - sleptBefore, 2000);
    EXPECT_FALSE(TollbrakenGlobals::LoggedIn);
    Forms::setNoWindowLoadedHandler({});
}

}  // namespace
}  // namespace shell_test
