// The roads a user takes through the real windows, from a program that has just
// started on the delivered databases: the login (with the workstation-name prompt of a
// first start), the start-up window and its real database checks, the main window and
// its Exit; then the administration windows whose changes the next login relies on.

#include <unistd.h>

#include <string>
#include <vector>

#include "LoginStateSupport.h"
#include "StartupTestSupport.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/MenuItem.h"
#include "platform/forms/TextBox.h"
#include "platform/system/PasswordHash.h"
#include "platform/system/SingleInstance.h"
#include "shared/AccessLog.h"
#include "shell/AdminWindows.h"
#include "shell/Startup.h"
#include "shell/TBLogon.h"
#include "shell/UserList.h"
#include "shell/UserMaint.h"
#include "shell/WorkstationList.h"
#include "shell/WorkstationMaint.h"
#include "shell/frmChangeWorkstationName.h"
#include "shell/mnuKD.h"

namespace shell_test {
namespace {

using fu::db::Variant;
using fu::forms::Forms;
namespace Catalog = fu::sys::SettingsCatalog;
namespace G = TollbrakenGlobals;
using login_test::accessLog;
using login_test::rows;

// dialogs matches these texts exactly, so any change in the program's wording fails the tests that
// expect them.
const std::string kAskName =
    "Your workstation does not have a Tollbraken name.\n\nYou must provide it a name and report it to your\n"
    "System Administrator before access is allowed.";
const std::string kAskTitle = "Tollbraken for Windows Login Setup";
// The delivered data asks this question at start-up. A No is followed by the kAskedAgain notice.
const std::string kFirstRunQuestion = "Do you wish to initialize your database at this time?";
const std::string kAskedAgain = "You will be asked each time you log on until you initialize the databases.";

// A program that has just started: nobody logged in, no path known, the settings empty
// but for the data folder, which holds the delivered databases; the program's own
// unload hook, windows and checks.
class RoadEndToEnd : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        data = (dataDir() / "data").string();
        // The process id makes the single-instance key differ between test processes that run at
        // the same time.
        TBLogon::setInstanceKey("fleet upkeep road test " + std::to_string(getpid()));
        Shell::registerAdminWindows();
        // Only the data folder is written, so everything else the login needs must be derived from
        // it or asked for.
        Catalog::write(Catalog::DataPath, data);
        programStart();
    }
    // The no-window handler is cleared first because it captures this and reads the users
    // database.
    void TearDown() override {
        Forms::setNoWindowLoadedHandler({});
        ShellTest::TearDown();
        fu::sys::SingleInstance::release();
        G::ResetLoginState();
    }

    // What main() does before the login window, the login state as a new run has it.
    void programStart() {
        // Clearing the login state and the single-instance claim makes each call behave like a new
        // process, so one test can run several program starts.
        G::ResetLoginState();
        fu::sys::SingleInstance::release();
        G::InstallFormUnloading();
        // The program ends here: whether this run's log-on row has its Time Out by then.
        Forms::setNoWindowLoadedHandler([this] {
            ++programEnds;
            const auto log = accessLog(usersDb());
            loggedOffAtEnd.push_back(!log.empty() && !log.back()[4].isNull());
        });
    }

    // The login window loaded, shown and activated, as the program starts.
    TBLogon* startLogin() {
        auto& logon = Forms::get<TBLogon>();
        logon.Show();
        settle();
        // The window is looked up again rather than using the reference, so callers get null if
        // the login is no longer loaded after starting.
        return Forms::existing<TBLogon>();
    }
    static void logIn(TBLogon& logon, const std::string& user, const std::string& password) {
        // Text1 takes the user name and Text2 the password. The OK click then runs the program's
        // own login.
        dynamic_cast<fu::forms::TextBox*>(logon.control("Text1"))->setText(user);
        dynamic_cast<fu::forms::TextBox*>(logon.control("Text2"))->setText(password);
        dynamic_cast<fu::forms::CommandButton*>(logon.control("OKButton"))->click();
        settle();
    }
    // The start-up window's OK, through the program's own checks: the delivered data
    // asks the first-run question, answered No.
    mnuKD* startupOkKeepingTheDemonstrationData() {
        // A null result means the login never reached the start-up window.
        auto* startup = Forms::existing<Startup>();
        if (!startup) return nullptr;
        // Both expectations are queued before the click, question then notice, because both boxes
        // appear during it.
        dialogs->expectMsgBox(kFirstRunQuestion, fu::forms::MbYesNo, fu::forms::IdNo);
        dialogs->expectMsgBox(kAskedAgain, fu::forms::MbInformation, fu::forms::IdOK);
        startup->OKButton->click();
        settle();
        return Forms::existing<mnuKD>();
    }
    // Log-in of Admin (no password) to the main window, the settings naming the workstation.
    mnuKD* adminToMainWindow() {
        TBLogon* logon = startLogin();
        if (!logon) return nullptr;
        logIn(*logon, "Admin", "");
        return startupOkKeepingTheDemonstrationData();
    }
    void exitProgram(mnuKD& menu) {
        // Exit goes through the program's unloading, which writes the Time Out.
        menu.Item("cptExit")->trigger();
        settle();
    }

    std::string usersDb() const { return data + "/KD_USERS.MDB"; }
    long scalar(const std::string& db, const std::string& sql) {
        // Takes the first column of the first row. at() throws if the query returns nothing.
        return static_cast<long>(rows(db, sql).at(0).at(0).toLong());
    }

    std::string data;
    int programEnds = 0;
    std::vector<bool> loggedOffAtEnd;
};

TEST_F(RoadEndToEnd, FirstStartNamesTheWorkstationLogsInAdminKeepsTheDataAndExitLogsOff) {
    // A fresh settings store has no workstation name, which is what triggers the naming prompt.
    ASSERT_EQ(Catalog::read(Catalog::WorkstationName), "");
    const long vehicles = scalar(data + "/KD.MDB", "SELECT COUNT(*) FROM [Vehicles]");
    ASSERT_GT(vehicles, 0);

    // The input box is answered with WORKSTATION1 under the setup title.
    dialogs->expectInputBox(kAskName, "WORKSTATION1", kAskTitle);
    TBLogon* logon = startLogin();
    ASSERT_NE(logon, nullptr);
    ASSERT_TRUE(logon->isLoaded());
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(Catalog::read(Catalog::WorkstationName), "WORKSTATION1");
    EXPECT_EQ(G::WorkstationName, "WORKSTATION1");
    // Both database paths are derived from the data folder written in SetUp.
    EXPECT_EQ(G::UsersDBPath, data + "/KD_USERS.MDB");
    EXPECT_EQ(G::MainDBPath, data + "/KD.MDB");

    logIn(*logon, "Admin", "");
    EXPECT_TRUE(G::LoggedIn);
    EXPECT_EQ(G::CurrentUserName, "Admin");
    EXPECT_TRUE(G::IsAdministrator);
    EXPECT_EQ(Forms::existing<TBLogon>(), nullptr);
    auto* startup = Forms::existing<Startup>();
    ASSERT_NE(startup, nullptr);
    EXPECT_TRUE(startup->isLoaded());
    EXPECT_TRUE(startup->isVisible());
    // The login has unloaded, so the start-up window is the only one loaded.
    EXPECT_EQ(Forms::loadedCount(), 1);
    auto log = accessLog(usersDb());
    ASSERT_EQ(log.size(), 1u);
    // Column 1 holds the user id and column 2 the workstation id. Column 4, the Time Out, stays
    // null while the user is logged in.
    EXPECT_EQ(log[0][1].toLong(), G::CurrentUserID);
    EXPECT_EQ(log[0][2].toLong(), G::CurrentWorkstationID);
    EXPECT_TRUE(log[0][4].isNull());

    mnuKD* menu = startupOkKeepingTheDemonstrationData();
    EXPECT_TRUE(dialogs->verifyAllShown());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isLoaded());
    EXPECT_EQ(Forms::loadedCount(), 1) << "the main window is the one window left";
    EXPECT_EQ(Forms::loadedByName("Startup"), nullptr);
    EXPECT_EQ(scalar(data + "/KD.MDB", "SELECT COUNT(*) FROM [Vehicles]"), vehicles) << "No keeps the data";
    EXPECT_FALSE(
        rows(data + "/KD.MDB", "SELECT [Data Initialized] FROM [Parameters] WHERE [ID] = 1").at(0).at(0).toBool())
        << "the question comes again at the next start";
    EXPECT_TRUE(accessLog(usersDb())[0][4].isNull()) << "handing over to the main window is no log-off";
    // The end-of-program handler has not run while the main window is loaded.
    EXPECT_EQ(programEnds, 0);

    exitProgram(*menu);
    EXPECT_EQ(Forms::loadedCount(), 0);
    ASSERT_EQ(programEnds, 1) << "the last window closed ends the program, once";
    EXPECT_TRUE(loggedOffAtEnd.front()) << "the program ends only after the Time Out is written";
    EXPECT_FALSE(G::LoggedIn);
    log = accessLog(usersDb());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_FALSE(log[0][4].isNull()) << "Exit records the Time Out";
    // ends, from the shared fixture, stays 0 after a normal Exit.
    EXPECT_EQ(ends, 0);
}

TEST_F(RoadEndToEnd, AUserAddedWithAPasswordLogsInTypingItInAnotherCase) {
    // With the name already on file, the login asks no naming question.
    Catalog::write(Catalog::WorkstationName, "WORKSTATION1");
    mnuKD* menu = adminToMainWindow();
    ASSERT_NE(menu, nullptr);

    menu->Item("KD_Users")->trigger();
    settle();
    auto* list = Forms::existing<UserList>();
    ASSERT_NE(list, nullptr);
    list->Add();
    settle();
    auto* maint = Forms::existing<UserMaint>();
    ASSERT_NE(maint, nullptr);
    // The new record's id, compared with CurrentUserID when this user logs in later.
    const long id = maint->DataID;
    maint->Text2->setText("Bob");
    maint->Text3->setText("Secret1");
    maint->Check1->setValue(fu::forms::Checked);
    maint->OKButton_Click();
    settle();
    ASSERT_EQ(Forms::existing<UserMaint>(), nullptr);
    list->Unload();
    settle();
    exitProgram(*menu);
    ASSERT_EQ(Forms::loadedCount(), 0);

    // The next run: each case of typing is one start of the program.
    const struct {
        const char* user;
        const char* password;
        bool admitted;
    } cases[] = {
        {"Bob", "sECRET1", true},
        {"BOB", "secret1", true},
        {"bob", "Secret2", false},
        {"bob", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " / " + c.password);
        programStart();
        TBLogon* logon = startLogin();
        ASSERT_NE(logon, nullptr);
        // Only refused cases expect the critical message box.
        if (!c.admitted)
            dialogs->expectMsgBox(
                "Your User Name/Password combination is not authorized.\nSee your System Administrator.",
                fu::forms::MbCritical, fu::forms::IdOK);
        logIn(*logon, c.user, c.password);
        EXPECT_TRUE(dialogs->verifyAllShown());
        EXPECT_EQ(G::LoggedIn, c.admitted);
        if (c.admitted) {
            // The name is reported as stored, "Bob", even when it was typed "BOB".
            EXPECT_EQ(G::CurrentUserName, "Bob") << "the name as stored";
            EXPECT_EQ(G::CurrentUserID, id);
            EXPECT_FALSE(G::IsAdministrator);
            EXPECT_NE(Forms::existing<Startup>(), nullptr);
            EXPECT_EQ(Forms::existing<TBLogon>(), nullptr);
            const auto log = accessLog(usersDb());
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.back()[1].toLong(), id);
        } else {
            EXPECT_EQ(Forms::existing<Startup>(), nullptr);
            EXPECT_EQ(Forms::existing<TBLogon>(), logon) << "the login stays for another try";
        }
        // Ends this run without its log-off: the next case starts the program anew.
        Forms::setUnloadHook({});
        Forms::releaseAll();
        settle();
    }
}

TEST_F(RoadEndToEnd, AChangedWorkstationNameOnFileIsTheOneTheNextLoginUses) {
    Catalog::write(Catalog::WorkstationName, "WORKSTATION1");
    mnuKD* menu = adminToMainWindow();
    ASSERT_NE(menu, nullptr);

    menu->Item("KD_Workstations")->trigger();
    settle();
    auto* list = Forms::existing<WorkstationList>();
    ASSERT_NE(list, nullptr);
    list->Add();
    settle();
    auto* maint = Forms::existing<WorkstationMaint>();
    ASSERT_NE(maint, nullptr);
    // The id of the new workstation record, which the next login must resolve "Shop Floor" to.
    const long id = maint->DataID;
    maint->Text2->setText("Shop Floor");
    maint->Check1->setValue(fu::forms::Checked);
    maint->Check2->setValue(fu::forms::Checked);
    maint->OKButton_Click();
    settle();
    ASSERT_EQ(Forms::existing<WorkstationMaint>(), nullptr);
    list->Unload();
    settle();

    menu->Item("KD_WorkstationNameChange")->trigger();
    settle();
    auto* change = Forms::existing<frmChangeWorkstationName>();
    ASSERT_NE(change, nullptr);
    // The change window starts with the name currently on file.
    EXPECT_EQ(change->txtWorkstation->Text(), "WORKSTATION1");
    change->txtWorkstation->setText("Shop Floor");
    change->cmdOK_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmChangeWorkstationName>(), nullptr);
    EXPECT_EQ(Catalog::read(Catalog::WorkstationName), "Shop Floor");
    // Only the stored setting changes. The running session keeps the name it logged on with.
    EXPECT_EQ(G::WorkstationName, "WORKSTATION1") << "the current run keeps its name";
    exitProgram(*menu);
    ASSERT_EQ(Forms::loadedCount(), 0);

    // The next run reads the renamed setting at login.
    programStart();
    TBLogon* logon = startLogin();
    ASSERT_NE(logon, nullptr);
    logIn(*logon, "Admin", "");
    EXPECT_TRUE(G::LoggedIn);
    EXPECT_EQ(G::WorkstationName, "Shop Floor");
    EXPECT_EQ(G::CurrentWorkstationID, id);
    EXPECT_NE(Forms::existing<Startup>(), nullptr);
    const auto log = accessLog(usersDb());
    ASSERT_EQ(log.size(), 2u);
    // The first row comes from WORKSTATION1 with id 1, and the second from the new record.
    EXPECT_EQ(log[0][2].toLong(), 1);
    EXPECT_EQ(log[1][2].toLong(), id) << "the log-on is recorded from the new name";
    EXPECT_TRUE(log[1][4].isNull());
}

}  // namespace
}  // namespace shell_test
