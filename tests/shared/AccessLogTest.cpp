// The access log: the log-on row, the end of a run through the windows' Unload, and
// the log-off that stamps this run's own row.
#include <gtest/gtest.h>

#include <QApplication>

#include <sstream>

#include "HelperProcess.h"
#include "LoginStateSupport.h"
#include "SharedTestSupport.h"
#include "platform/forms/Form.h"
#include "platform/system/ComputerName.h"
#include "platform/system/Settings.h"
#include "shared/AccessLog.h"
#include "shared/TollbrakenGlobals.h"

namespace login_test {
namespace {

namespace G = TollbrakenGlobals;
using namespace fu::forms;

// Records what the wait window showed.
class RecordingWaitWindow final : public SharedHooks::WaitWindow {
public:
    // Each show appends caption|text to shown, so a test can check both the order and the exact
    // wording of every message; open reflects only the latest show or close.
    void show(const std::string& caption, const std::string& text) override {
        shown.push_back(caption + "|" + text);
        open = true;
    }
    void close() override { open = false; }
    std::vector<std::string> shown;
    bool open = false;
};

// Three otherwise empty windows told apart only by their form names, used to load, show and unload
// windows in the combinations the unload handling must cover.
class ListWindow : public Form {
public:
    ListWindow() : Form("frmListProbe") {}
};
class DetailWindow : public Form {
public:
    DetailWindow() : Form("frmDetailProbe") {}
};
class HiddenWindow : public Form {
public:
    HiddenWindow() : Form("frmHiddenProbe") {}
};

// Points the globals at a fresh users database for Ann at her workstation, captures the wait
// window, installs form-unload handling and counts each time no window remains loaded.
class AccessLog : public shared_test::SharedTest {
protected:
    void SetUp() override {
        SharedTest::SetUp();
        data = std::make_unique<LoginData>(dataDir());
        G::IsAccessDB = true;
        G::UsersConnect =
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + data->usersDb + ";Persist Security Info=False";
        G::CurrentUserID = data->annId;
        G::CurrentWorkstationID = data->workstationId;
        G::CurrentUserName = "Ann";
        wait = std::make_shared<RecordingWaitWindow>();
        SharedHooks::installWaitWindow(wait);
        G::InstallFormUnloading();
        // The handler counts program ends, and TearDown clears it because it captures this.
        Forms::setNoWindowLoadedHandler([this] { ++programEnds; });
    }
    void TearDown() override {
        Forms::setNoWindowLoadedHandler({});
        SharedTest::TearDown();
    }
    // Logged on as Ann at WORKSTATION1, as the login leaves it.
    void logOn() {
        // Writing the row leaves AccessLogID holding the new row's ID, or 0 when it could not be
        // written, for LogOff to stamp later.
        G::WriteAccessLog();
        G::LoggedIn = true;
    }
    std::unique_ptr<LoginData> data;
    std::shared_ptr<RecordingWaitWindow> wait;
    int programEnds = 0;
};

TEST_F(AccessLog, TheLogOnRowNamesUserWorkstationAndTimeInAndIsKept) {
    const auto now = fakeClock().now();
    G::WriteAccessLog();
    // Columns are read by position: 0 is the row ID, 1 the user, 2 the workstation, 3 the time in
    // and 4 the time out.
    const auto log = accessLog(data->usersDb);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0][1].toLong(), data->annId);
    EXPECT_EQ(log[0][2].toLong(), data->workstationId);
    EXPECT_EQ(log[0][3].toDate(), now);
    EXPECT_TRUE(log[0][4].isNull());
    EXPECT_EQ(G::AccessLogID, log[0][0].toLong());
    const auto terminated = rows(data->usersDb, "SELECT [Terminated] FROM [Access Log]");
    // A null Terminated counts as not terminated, so the check accepts either null or false.
    EXPECT_FALSE(terminated[0][0].isNull() ? false : terminated[0][0].toBool());
}

TEST_F(AccessLog, LogOffStampsTimeOutOnceWithTheWaitWindowShowing) {
    logOn();
    // One hour on, so the stamped time out cannot be mistaken for the time in.
    fakeClock().advanceMilliseconds(3600 * 1000);
    const auto out = fakeClock().now();
    G::HelpInitialized = true;
    G::LogOff();
    auto log = accessLog(data->usersDb);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0][4].toDate(), out);
    EXPECT_EQ(wait->shown, (std::vector<std::string>{"Tollbraken for Windows|Logging Off..."}));
    EXPECT_FALSE(wait->open);
    EXPECT_FALSE(G::HelpInitialized);
    EXPECT_FALSE(G::LoggedIn);
    // A later window closing finds nobody logged in: the row keeps its first time out.
    fakeClock().advanceMilliseconds(60 * 1000);
    // With LoggedIn already false, unloading this last visible window must neither stamp the row
    // again nor show the wait window a second time.
    auto& w = Forms::get<ListWindow>();
    w.Show();
    w.Unload();
    EXPECT_EQ(accessLog(data->usersDb)[0][4].toDate(), out);
    EXPECT_EQ(wait->shown.size(), 1u);
}

TEST_F(AccessLog, LogOffWithoutItsRowOrWithItsRowStampedAlready) {
    struct Case {
        const char* what;
        std::string sql;
        std::string message;
    };
    const std::string user = "User #" + std::to_string(data->annId) + " cannot be found in Application User List.";
    // In the first case the row is deleted and the message gains the at-beginning line. In the
    // second, a time out is already set and only the user line appears. Either way the log must
    // stay exactly as it was.
    for (const Case& c : {Case{"row gone", "DELETE * FROM [Access Log]", user + "\nAt beginning of access log."},
                          Case{"stamped", "UPDATE [Access Log] SET [Time Out] = #1/2/2026#", user}}) {
        SCOPED_TRACE(c.what);
        // Emptying the log first gives each case a single fresh row, since logOn in the previous
        // case left one behind.
        execute(data->usersDb, "DELETE * FROM [Access Log]");
        logOn();
        execute(data->usersDb, c.sql);
        const auto before = accessLog(data->usersDb);
        dialogs->expectMsgBox(c.message, MbCritical, IdOK);
        G::LogOff();
        dialogs->verifyAllShown();
        EXPECT_EQ(accessLog(data->usersDb), before);
    }
}

TEST_F(AccessLog, AUsersDatabaseGoneMeanwhileLeavesTheRowUnwrittenAndTheRunGoesOn) {
    std::filesystem::remove(data->usersDb);
    int asked = 0;
    // Every request to locate the users database is declined; the test expects two requests across
    // log-on and log-off together.
    SharedHooks::installLocateDataFile([&](const std::string& dbFile) {
        EXPECT_EQ(dbFile, "KD_USERS.MDB");
        ++asked;
        return false;
    });
    logOn();
    EXPECT_EQ(G::AccessLogID, 0);
    G::LogOff();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(G::LoggedIn);
    // Declining must not recreate the users database file.
    EXPECT_FALSE(std::filesystem::exists(data->usersDb));
}

TEST_F(AccessLog, ClosingADetailWindowWhileItsListStaysOpenDoesNotLogOff) {
    logOn();
    auto& list = Forms::get<ListWindow>();
    list.Show();
    auto& detail = Forms::get<DetailWindow>();
    detail.Show();
    detail.Unload();
    // Unload releases the window instance, so existing returns null afterwards.
    EXPECT_EQ(Forms::existing<DetailWindow>(), nullptr);  // released
    EXPECT_TRUE(accessLog(data->usersDb)[0][4].isNull());
    EXPECT_TRUE(G::LoggedIn);
    EXPECT_EQ(programEnds, 0);

    // Closing the list, the last loaded window, stamps the time out, clears LoggedIn and reports
    // the end of the run exactly once.
    list.Unload();
    EXPECT_FALSE(accessLog(data->usersDb)[0][4].isNull());
    EXPECT_FALSE(G::LoggedIn);
    EXPECT_EQ(programEnds, 1);
}

TEST_F(AccessLog, ClosingTheLastWindowWithNobodyLoggedInEndsQuietly) {
    auto& w = Forms::get<ListWindow>();
    w.Show();
    w.Unload();
    EXPECT_TRUE(wait->shown.empty());
    EXPECT_TRUE(accessLog(data->usersDb).empty());
    EXPECT_EQ(programEnds, 1);
}

TEST_F(AccessLog, HiddenWindowsLeftBehindTheLastVisibleOneAreShownAndUnloaded) {
    logOn();
    auto& hidden = Forms::get<HiddenWindow>();
    // Load without Show leaves these windows loaded but not visible, so list is the last visible
    // window.
    hidden.Load();
    auto& detail = Forms::get<DetailWindow>();
    detail.Load();
    auto& list = Forms::get<ListWindow>();
    list.Show();
    list.Unload();
    EXPECT_EQ(Forms::loadedCount(), 0);
    EXPECT_GT(programEnds, 0);
    // The run ends without a log-off, its row keeps an empty time out.
    EXPECT_TRUE(accessLog(data->usersDb)[0][4].isNull());
    EXPECT_TRUE(wait->shown.empty());
}

TEST_F(AccessLog, AForcedLogOffLogsOffEvenWithAHiddenWindowLeft) {
    logOn();
    auto& hidden = Forms::get<HiddenWindow>();
    hidden.Load();
    auto& list = Forms::get<ListWindow>();
    list.Show();
    // With the unload hook off, Unload alone triggers no log-off. FormUnloading is then called
    // directly with true, and it must log off and unload the hidden window as well.
    list.setCallsUnloadHook(false);
    list.Unload();
    G::FormUnloading(list, true);
    EXPECT_EQ(Forms::loadedCount(), 0);
    EXPECT_FALSE(accessLog(data->usersDb)[0][4].isNull());
}

// Another workstation with the same users database: "logon PATH USER WORKSTATION"
// writes its log-on row and answers its ID; "logoff" stamps it and answers the boxes
// shown ("none" when there was none).
const bool otherWorkstationRegistered =
    fu::test::registerHelperMode("access log workstation", [](fu::test::HelperIO& io) {
        fu::forms::setProgramTitle("Fleet Upkeep");
        std::vector<std::string> failures;
        // Boxes are collected into failures instead of being displayed. logoff answers the first
        // one and clears the list, so each call reports only its own boxes.
        auto boxes = ScriptedDialogs::install([&failures](const std::string& m) { failures.push_back(m); });
        return fu::test::serveLines(io, [&](const std::string& line) -> std::string {
            std::istringstream in(line);
            std::string cmd;
            in >> cmd;
            if (cmd == "logon") {
                std::string path;
                // A missing or non-numeric field leaves user or station at 0 after extraction.
                long user = 0, station = 0;
                in >> path >> user >> station;
                G::IsAccessDB = true;
                G::UsersConnect =
                    "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";Persist Security Info=False";
                G::CurrentUserID = user;
                G::CurrentWorkstationID = station;
                G::WriteAccessLog();
                G::LoggedIn = true;
                return std::to_string(G::AccessLogID);
            }
            if (cmd == "logoff") {
                G::LogOff();
                std::string shown = failures.empty() ? "none" : failures.front();
                failures.clear();
                return shown;
            }
            // Unrecognised commands answer unknown rather than stopping the helper.
            return "unknown";
        });
    });

TEST_F(AccessLog, TheSameUserAtTwoWorkstationsStampsEachItsOwnRow) {
    ASSERT_TRUE(otherWorkstationRegistered);
    // The helper logs on under this second workstation's ID in the same users database, as the
    // same user.
    const long otherStation = addWorkstation(data->usersDb, "WS-B", Variant(true), Variant(true));
    fu::test::HelperProcess other("access log workstation", "WS-B");
    logOn();
    const long mine = G::AccessLogID;
    const std::string theirs =
        other.call("logon " + data->usersDb + " " + std::to_string(data->annId) + " " + std::to_string(otherStation));
    // Distinct IDs show that the helper wrote a second row rather than reusing this one.
    ASSERT_NE(theirs, std::to_string(mine));

    // This workstation closes first: only its own row gets a time out, not the newer one.
    G::LogOff();
    auto log = accessLog(data->usersDb);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0][0].toLong(), mine);
    EXPECT_FALSE(log[0][4].isNull());
    // Compared as text because the helper answers its ID as a string.
    EXPECT_EQ(log[1][0].toText(), theirs);
    EXPECT_TRUE(log[1][4].isNull());

    EXPECT_EQ(other.call("logoff"), "none");
    log = accessLog(data->usersDb);
    EXPECT_FALSE(log[1][4].isNull());
    // quit and wait let the helper process exit before the fixture tears down the database.
    other.call("quit");
    other.wait();
}

}  // namespace
}  // namespace login_test
