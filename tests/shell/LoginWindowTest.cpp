// The login window as the user meets it: names and passwords, refused users and
// workstations, the hand-over to the start-up window and the end of the run.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "DatabaseProbe.h"
#include "LoginTestSupport.h"
#include "platform/db/ado/Ado.h"
#include "platform/system/Settings.h"
#include "shared/GenericADO.h"

namespace login_test {
namespace {

namespace G = TollbrakenGlobals;
using namespace fu::forms;

// These are the three refusal texts: the user is not on file, the password is wrong, or the user
// or workstation is not allowed.
const std::string kNoSuchUser =
    "Your User Name/Password combination is incorrect.\nPlease re-enter the correct combination or see your\n"
    "System Administrator for assistance.";
const std::string kWrongPassword =
    "Your User Name/Password combination is not authorized.\nSee your System Administrator.";
const std::string kNotAllowed = "Access not allowed.\nSee your System Administrator.";

class LoginWindow : public LoginWindowTest {
protected:
    // OK on a login whose users database does not open: the connection is named, and the
    // program ends once, nobody logged on, with a failure exit status.
    void okEndsTheProgramNamingTheConnection(TBLogon& logon) {
        // The message names G::UsersConnect, the connection string the login built. It is read
        // when the box is queued, so start must already have set it.
        dialogs->expectMsgBox("There is a problem with the registry entry for opening the connection '" +
                                  G::UsersConnect + "'.\nApplication is being terminated.",
                              MbCritical, IdOK);
        clickOK(logon);
        EXPECT_EQ(Forms::loadedCount(), 0);
        EXPECT_FALSE(G::LoggedIn);
        EXPECT_EQ(programEnds, 1);
        // The exit status is EXIT_FAILURE, so this end counts as a failure rather than a normal
        // close.
        EXPECT_EQ(Forms::exitStatus(), EXIT_FAILURE);
    }
};

TEST_F(LoginWindow, TheWindowAsItOpens) {
    TBLogon* logon = start();
    ASSERT_NE(logon, nullptr);
    EXPECT_EQ(logon->Caption(), "Tollbraken for Windows Logon");
    EXPECT_EQ(control<Label>(*logon, "WorkstationLabel")->Caption(), "WORKSTATION1");
    EXPECT_EQ(G::WorkstationName, "WORKSTATION1");
    auto* password = control<TextBox>(*logon, "Text2");
    EXPECT_EQ(password->lineEdit()->echoMode(), QLineEdit::Password);
    // Everything the run needs is prepared; nothing is logged yet.
    EXPECT_EQ(G::DBUserID, "Admin");
    EXPECT_TRUE(G::IsAccessDB);
    // UsersDBPath is the data folder with KD_USERS.MDB appended; data->folder already ends in a
    // separator.
    EXPECT_EQ(G::UsersDBPath, data->folder + "KD_USERS.MDB");
    EXPECT_FALSE(G::SkipDataInitCheck);
    EXPECT_FALSE(G::LoggedIn);
    EXPECT_TRUE(accessLog(data->usersDb).empty());
}

TEST_F(LoginWindow, EachLoginWithItsMessageAndOutcome) {
    enum Outcome { LoggedOn, TryAgain, ProgramEnds };
    struct Case {
        const char* what;
        std::string workstation;
        std::string user, password;
        std::string message;  // "" for none
        Outcome outcome;
        std::string storedName;
    };
    // Each row gives the workstation name to set, what is typed, the expected box (empty for
    // none), the outcome and, for a logon, the name as stored. User and workstation names match in
    // any case. A name containing quotes or SQL is looked up as plain text and not found. A Null
    // Allow Access or Null Active counts as refused.
    const std::vector<Case> cases{
        {"name in another case, Null password, empty box", "WORKSTATION1", "aDMIN", "", "", LoggedOn, "Admin"},
        {"legacy clear password in another case", "WORKSTATION1", "ann", "SECRET", "", LoggedOn, "Ann"},
        {"apostrophe in the name, hash entry", "WORKSTATION1", "o'brien", "pASS", "", LoggedOn, "O'Brien"},
        {"workstation name in another case", "workstation1", "Admin", "", "", LoggedOn, "Admin"},
        {"typed password for a user without one", "WORKSTATION1", "Admin", "x", kWrongPassword, TryAgain, ""},
        {"wrong legacy password", "WORKSTATION1", "Ann", "secrets", kWrongPassword, TryAgain, ""},
        {"wrong hashed password", "WORKSTATION1", "O'Brien", "Pas", kWrongPassword, TryAgain, ""},
        {"unknown user", "WORKSTATION1", "Nobody", "", kNoSuchUser, TryAgain, ""},
        {"a name that is SQL", "WORKSTATION1", "x' OR '1'='1", "", kNoSuchUser, TryAgain, ""},
        {"refused user", "WORKSTATION1", "Refused", "", kNotAllowed, ProgramEnds, ""},
        {"Null Allow Access of the user", "WORKSTATION1", "NullRights", "", kNotAllowed, ProgramEnds, ""},
        {"workstation not active", "INACTIVE", "Admin", "", kNotAllowed, ProgramEnds, ""},
        {"workstation refused", "BARRED", "Admin", "", kNotAllowed, ProgramEnds, ""},
        {"Null Active", "NULLACTIVE", "Admin", "", kNotAllowed, ProgramEnds, ""},
        {"Null Allow Access of the workstation", "NULLACCESS", "Admin", "", kNotAllowed, ProgramEnds, ""},
        {"workstation not on file", "WS-UNKNOWN", "Admin", "", kNotAllowed, ProgramEnds, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // restart unloads every window and clears the login state and the access log, so each case
        // starts from a program that has not run.
        restart();
        // Removing Initialized lets the check below show that each case marks the product as set
        // up, even the cases that end the program.
        fu::sys::Settings::remove("KD", "Control", "Initialized");
        Catalog::write(Catalog::WorkstationName, c.workstation);
        TBLogon* logon = start();
        ASSERT_NE(logon, nullptr);
        type(*logon, c.user, c.password);
        if (!c.message.empty()) dialogs->expectMsgBox(c.message, MbCritical, IdOK);
        clickOK(*logon);
        // verifyAllShown fails the case if a queued box never appeared.
        dialogs->verifyAllShown();
        // The product counts as set up once the login got as far as the workstation name.
        EXPECT_EQ(Catalog::read(Catalog::Initialized), "Yes");
        const auto log = accessLog(data->usersDb);
        switch (c.outcome) {
            case LoggedOn:
                EXPECT_EQ(Forms::existing<TBLogon>(), nullptr);
                ASSERT_NE(Forms::loadedByName("Startup"), nullptr);
                EXPECT_TRUE(Forms::loadedByName("Startup")->isVisible());
                EXPECT_TRUE(G::LoggedIn);
                EXPECT_EQ(G::CurrentUserName, c.storedName);
                // A logon writes one access-log row. Column 0 holds its ID, 1 the user and 2 the
                // workstation, and AccessLogID keeps that row's ID for the log-off.
                ASSERT_EQ(log.size(), 1u);
                EXPECT_EQ(log[0][1].toLong(), G::CurrentUserID);
                EXPECT_EQ(log[0][2].toLong(), data->workstationId);
                EXPECT_EQ(G::CurrentWorkstationID, data->workstationId);
                EXPECT_EQ(G::AccessLogID, log[0][0].toLong());
                EXPECT_EQ(programEnds, 0);
                break;
            case TryAgain: {
                ASSERT_EQ(Forms::existing<TBLogon>(), logon);
                // A refusal adds one failed attempt and leaves the window enabled. The typed name
                // is left selected, so the next typing replaces it.
                EXPECT_EQ(logon->FailedAttempts(), 1);
                auto* name = control<TextBox>(*logon, "Text1");
                EXPECT_TRUE(name->isEnabled());
                EXPECT_TRUE(control<CommandButton>(*logon, "OKButton")->isEnabled());
                EXPECT_EQ(name->SelText(), c.user);  // typed over at once
                EXPECT_TRUE(log.empty());
                EXPECT_FALSE(G::LoggedIn);
                break;
            }
            case ProgramEnds:
                EXPECT_EQ(Forms::existing<TBLogon>(), nullptr);
                EXPECT_EQ(Forms::loadedCount(), 0);
                EXPECT_GT(programEnds, 0);
                EXPECT_FALSE(G::LoggedIn);
                // A refused user or workstation ends the program without writing any access-log
                // row.
                EXPECT_TRUE(log.empty());
                break;
        }
    }
}

TEST_F(LoginWindow, TabOrderAndTheDesignSizeAsTheSmallestSize) {
    TBLogon* logon = start();
    ASSERT_NE(logon, nullptr);
    int order = 0;
    // Tab indexes run 0 to 3 over the name, password, OK and Cancel.
    for (const char* name : {"Text1", "Text2", "OKButton", "Cancel"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(asControl(logon->control(name))->TabIndex(), order++);
    }
    EXPECT_TRUE(control<CommandButton>(*logon, "OKButton")->isDefault());
    ASSERT_TRUE(logon->DesignSizeRecorded());
    // Halving the width and height is undone once events settle, so the design size acts as the
    // smallest size the window takes.
    logon->setWidth(static_cast<int>(logon->DesignWidth() / 2));
    logon->setHeight(static_cast<int>(logon->DesignHeight() / 2));
    fu::test::settle();
    EXPECT_EQ(logon->Width(), logon->DesignWidth());
    EXPECT_EQ(logon->Height(), logon->DesignHeight());
}

// A name already in CurrentUserName is filled in when it names a user on file. With UnknownUser
// the box below stays empty.
TEST_F(LoginWindow, AUserNameKnownAlreadyIsFilledInAndThePasswordIsAskedFor) {
    G::CurrentUserName = "Ann";
    TBLogon* logon = start();
    ASSERT_NE(logon, nullptr);
    EXPECT_EQ(control<TextBox>(*logon, "Text1")->Text(), "Ann");
    restart();
    G::CurrentUserName = "UnknownUser";
    logon = start();
    ASSERT_NE(logon, nullptr);
    EXPECT_EQ(control<TextBox>(*logon, "Text1")->Text(), "");
}

TEST_F(LoginWindow, ALaptopWithoutARemoteFolderLogsOnAtItsLocalFolder) {
    // With Laptop set and no remote folder configured, the users database stays in the local data
    // folder, and Admin logs on there as an administrator.
    Catalog::write(Catalog::Laptop, "Yes");
    TBLogon* logon = start();
    ASSERT_NE(logon, nullptr);
    EXPECT_EQ(G::UsersDBPath, data->folder + "KD_USERS.MDB");
    type(*logon, "Admin", "");
    clickOK(*logon);
    EXPECT_TRUE(G::LoggedIn);
    EXPECT_TRUE(G::IsAdministrator);
    EXPECT_EQ(accessLog(data->usersDb).size(), 1u);
}

TEST_F(LoginWindow, FailuresHaveNoLimitAndTheNextRightLoginSucceeds) {
    TBLogon* logon = start();
    // Three wrong passwords in a row each add one to FailedAttempts without ending the program.
    // The right password on the fourth try logs on and writes a single row.
    for (int i = 1; i <= 3; ++i) {
        type(*logon, "Ann", "nope");
        dialogs->expectMsgBox(kWrongPassword, MbCritical, IdOK);
        clickOK(*logon);
        EXPECT_EQ(logon->FailedAttempts(), i);
    }
    type(*logon, "Ann", "secret");
    clickOK(*logon);
    EXPECT_TRUE(G::LoggedIn);
    EXPECT_EQ(accessLog(data->usersDb).size(), 1u);
}

TEST_F(LoginWindow, CancelEndsTheProgramWithNobodyLoggedOn) {
    TBLogon* logon = start();
    control<CommandButton>(*logon, "Cancel")->click();
    fu::test::settle();
    EXPECT_EQ(Forms::loadedCount(), 0);
    EXPECT_GT(programEnds, 0);
    // Cancel writes no access-log row, because nobody logged on.
    EXPECT_TRUE(accessLog(data->usersDb).empty());
}

TEST_F(LoginWindow, LogOffAfterTheStartUpWindowClosesStampsTimeOutOnceAndEnds) {
    TBLogon* logon = start();
    type(*logon, "Ann", "secret");
    clickOK(*logon);
    Form* startup = Forms::loadedByName("Startup");
    ASSERT_NE(startup, nullptr);
    // The clock moves 90 minutes (5,400,000 ms) so the time out differs from the time in.
    // Unloading the start-up window, the last one, logs off and writes the time out to column 4.
    fakeClock().advanceMilliseconds(90 * 60 * 1000);
    const auto out = fakeClock().now();
    startup->Unload();
    fu::test::settle();
    auto log = accessLog(data->usersDb);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0][4].toDate(), out);
    EXPECT_GT(programEnds, 0);
    EXPECT_EQ(Forms::loadedCount(), 0);
    // Whatever else closes afterwards, the time out stays the first one.
    fakeClock().advanceMilliseconds(60 * 1000);
    // A window closing a minute later must not rewrite column 4.
    auto& again = Forms::get<StartupProbe>();
    again.Show();
    again.Unload();
    EXPECT_EQ(accessLog(data->usersDb)[0][4].toDate(), out);
}

TEST_F(LoginWindow, AMissingUsersDatabaseEndsTheProgramWithItsConnectionShown) {
    std::filesystem::remove(data->usersDb);
    TBLogon* logon = start();
    type(*logon, "Admin", "");
    okEndsTheProgramNamingTheConnection(*logon);
}

TEST_F(LoginWindow, AUsersDatabaseTheEngineRefusesEndsTheProgramOnceWithAFailureStatus) {
    // A second name of another file planted at the users database's lock file.
    const std::filesystem::path usersDb(data->usersDb);
    { std::ofstream(dataDir() / "other.txt") << "another file"; }
    // Any lock file already there is removed before the link is made. openRefusal then confirms
    // the engine refuses the database with 3051 before the login runs.
    std::filesystem::remove(usersDb.parent_path() / "KD_USERS.ldb");
    std::filesystem::create_hard_link(dataDir() / "other.txt", usersDb.parent_path() / "KD_USERS.ldb");
    const auto refusal = fu::test::openRefusal(data->usersDb);
    ASSERT_TRUE(refusal);
    ASSERT_EQ(refusal->number(), 3051);
    TBLogon* logon = start();
    // The users connection's own words for it (the login has built the connection
    // string): its native code and description.
    long native = 0;
    std::string description;
    {
        // The connection is opened directly with the login's connection string to capture the
        // native error and the description the login's box will contain. GetAdoNativeError reads
        // conn inside the catch, while conn is still in scope.
        fu::ado::Connection conn;
        try {
            conn.Open(G::UsersConnect, "", "");
            ADD_FAILURE() << "the users database opened";
        } catch (const fu::sys::RuntimeError& e) {
            native = GenericADO::GetAdoNativeError(conn);
            description = e.description();
        }
    }
    type(*logon, "Admin", "");
    // Two boxes are queued in this order: first the unknown-error box with those words, then the
    // box naming the connection, queued by the helper.
    dialogs->expectMsgBox("Unknown error #" + std::to_string(native) + " trying to open connection.\n\n" + description +
                              "\n\nContact your System Administrator if this continues.",
                          MbCritical, IdOK);
    okEndsTheProgramNamingTheConnection(*logon);
}

TEST_F(LoginWindow, CancellingTheDataLocationEndsTheProgramSilently) {
    // The data path points at a missing folder, so the login asks once for KD.MDB through the
    // locate hook. The hook returns false, which counts as cancelling, and the program ends with
    // no window loaded and no message.
    Catalog::write(Catalog::DataPath, (dataDir() / "nowhere").string());
    int asked = 0;
    SharedHooks::installLocateDataFile([&](const std::string& dbFile) {
        EXPECT_EQ(dbFile, "KD.MDB");
        ++asked;
        return false;
    });
    start();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Forms::loadedCount(), 0);
    EXPECT_GT(programEnds, 0);
}

}  // namespace
}  // namespace login_test
