// The Post Transactions window: the run over the delivered demonstration data, Clear
// First, progress, rows held by this program or by another workstation, and two
// workstations posting at once.

#include <QProgressBar>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LedgerTestSupport.h"
#include "PrivateDesktop.h"
#include "ledger/frmRePost.h"
#include "ledger/frmTransactionMaint.h"
#include "platform/db/Errors.h"
#include "platform/db/Session.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/LateNotices.h"
#include "platform/forms/ProgressBar.h"
#include "platform/print/TextFileWindow.h"
#include "platform/system/DesktopLauncher.h"
#include "platform/system/RuntimeError.h"
#include "rules/Posting.h"
#include "shared/LockWait.h"

namespace ledger_test {
namespace {

using namespace fu::forms;

// Roll-up tables that rollUps() dumps and compares. Names starting with "Fuel" are keyed by [Fuel
// Type ID] and the rest by [Asset ID]. Names without "Lifetime" also sort by [Fiscal Year], and
// names with "Period" also sort by [Period].
const char* const kRollUps[] = {"Assets Period Costs", "Assets Annual Costs", "Assets Lifetime Costs",
                                "Fuel Period Costs", "Fuel Annual Costs"};

// Lets the test act when a box shows (the run is still going while its boxes are up)
// and answer itself the boxes whose text it cannot know in full (an answer); every
// other box goes to the test's script.
using BoxHook = std::function<std::optional<int>(const MsgBoxRequest&)>;

class ActingDialogs : public DialogResponder {
public:
    ActingDialogs(std::shared_ptr<ScriptedDialogs> script, BoxHook onBox)
        : script_(std::move(script)), onBox_(std::move(onBox)) {}
    int msgBox(const MsgBoxRequest& request) override {
        // A hook that returns nullopt only watches the box, for example reading lblStatus while
        // the run is paused on it. The box then still reaches the script, so the script's
        // expectMsgBox entries are still checked against it.
        if (onBox_)
            if (const std::optional<int> answer = onBox_(request)) return *answer;
        return script_->msgBox(request);
    }
    // Input boxes never reach the hook; they always go to the script.
    std::string inputBox(const InputBoxRequest& request) override { return script_->inputBox(request); }

private:
    // Tests pass the fixture's own dialogs object here, so expectMsgBox calls made after
    // actOnBoxes still reach this script.
    std::shared_ptr<ScriptedDialogs> script_;
    BoxHook onBox_;
};

// The "poster" helper process: another workstation posting every unposted transaction
// in ID order with the posting step, on a thread of its own so the test's run goes on
// at the same time, retrying a row another workstation holds.
//   start PATH  -> "ok" at once; the posting begins (stamped 16 June 2026, a day after
//                  the test's own clock)
//   join        -> the number of rows this workstation posted, or "error N"
int servePoster(fu::test::HelperIO& io) {
    // Joined on "join" or, failing that, after serveLines returns. A std::thread that is still
    // joinable when it is destroyed ends the process.
    std::thread worker;
    // Atomic because the worker writes these while the serving thread reads them on "join". An
    // error value of zero means no error was recorded.
    std::atomic<long> posted{0};
    std::atomic<long> error{0};
    const int status = fu::test::serveLines(io, [&](const std::string& line) -> std::string {
        // rfind at position 0 is a prefix test; substr(6) drops the six characters of "start ".
        if (line.rfind("start ", 0) == 0) {
            const std::string path = line.substr(6);
            // path is copied because line does not outlive this call. posted and error are
            // captured by reference, which holds only because the worker is joined before
            // servePoster returns.
            worker = std::thread([&posted, &error, path] {
                try {
                    // A session of its own, so this helper takes row locks as a separate
                    // connection from the test's run.
                    auto session = fu::db::Session::open(path);
                    // The posted flags come from a list read once at the start. A row the test's
                    // run posts later is still tried here, but only a Posted outcome adds to the
                    // count.
                    for (const fu::rules::TransactionState& t : fu::rules::transactionsInIdOrder(*session)) {
                        if (t.posted) continue;
                        // Each row is tried until postTransaction returns any outcome. A lock
                        // conflict sleeps 1 ms and tries the same row again, and any other engine
                        // error is rethrown.
                        for (;;) {
                            try {
                                // The fixed later day is what lets the test count this helper's
                                // rows with [When Posted] >= #6/16/2026#.
                                const auto now = fu::sys::DateTime::fromParts(2026, 6, 16, 9, 30, 0);
                                if (fu::rules::postTransaction(*session, t.id, now).outcome ==
                                    fu::rules::PostingOutcome::Posted)
                                    ++posted;
                                break;
                            } catch (const fu::db::EngineError& e) {
                                if (!e.isLockConflict()) throw;
                                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                            }
                        }
                    }
                } catch (const fu::sys::RuntimeError& e) {
                    // The first RuntimeError stops the whole walk; later rows are left for the
                    // test's run.
                    error = e.number();
                }
            });
            return "ok";
        }
        if (line == "join") {
            if (worker.joinable()) worker.join();
            // A recorded error wins over the count, so the test sees "error N" and never a partial
            // count.
            return error ? "error " + std::to_string(error.load()) : std::to_string(posted.load());
        }
        // Unknown commands are echoed back so the test's assertion message shows what was sent.
        return "unknown " + line;
    });
    if (worker.joinable()) worker.join();
    return status;
}

// Registered during static initialisation, so the mode exists before any test starts this helper.
// The test also asserts this flag before launching it.
const bool posterRegistered = fu::test::registerHelperMode("ledger poster", servePoster);

class PostingRun : public LedgerTest {
protected:
    // Every roll-up row without its surrogate key, in key order: equal texts, equal sums.
    std::string rollUps() {
        std::string out;
        for (const char* table : kRollUps) {
            // Worked example: "Fuel Annual Costs" gives ORDER BY [Fuel Type ID], [Fiscal Year].
            // "Assets Period Costs" gives [Asset ID], [Fiscal Year], [Period]. "Assets Lifetime
            // Costs" gives just [Asset ID].
            std::string keys = std::string(table).rfind("Fuel", 0) == 0 ? "[Fuel Type ID]" : "[Asset ID]";
            std::string sql = std::string("SELECT * FROM [") + table + "] ORDER BY " + keys;
            if (std::string(table).find("Lifetime") == std::string::npos) sql += ", [Fiscal Year]";
            if (std::string(table).find("Period") != std::string::npos) sql += ", [Period]";
            // The parsing below takes rows() text as rows each ending in ';', with fields
            // separated by '|'.
            std::string all = rows(mainPath, sql);
            // Drop each row's leading ID.
            std::string kept;
            for (std::size_t at = 0; at < all.size();) {
                const std::size_t end = all.find(';', at);
                const std::string row = all.substr(at, end - at);
                // Everything up to and including the first '|' is cut, so two rebuilds with
                // different IDs but equal sums compare equal.
                kept += row.substr(row.find('|') + 1) + ";";
                at = end + 1;
            }
            // One line per table, each headed by the table's name, so a failing comparison shows
            // which roll-up differs.
            out += std::string(table) + ": " + kept + "\n";
        }
        return out;
    }
    // The posting stamp and posted fuel type of every transaction in ID order; tests compare it
    // before and after to prove no row's stamp changed.
    std::string stamps() {
        return rows(mainPath,
                    "SELECT ID, [When Posted], [Posted Fuel Type ID] FROM [Maintenance Transactions] ORDER BY ID");
    }
    // Rows still unposted, judged only by a NULL [When Posted].
    long unposted() {
        return std::stol(
            scalar(mainPath, "SELECT COUNT(*) FROM [Maintenance Transactions] WHERE [When Posted] IS NULL"));
    }
    // settle() lets the shown window finish its pending events before the test clicks anything.
    frmRePost& openRun() {
        auto& run = Forms::get<frmRePost>();
        run.Show();
        settle();
        return run;
    }
    // Records the progress bar's values as the run sets them.
    std::vector<int> watchProgress(frmRePost& run) {
        progress.clear();
        // valueChanged fires only when the value changes, so a repeated value is recorded once.
        // Tests read the progress member after the run.
        QObject::connect(run.pnlProgress, &QProgressBar::valueChanged, [this](int v) { progress.push_back(v); });
        return progress;
    }
    // Stays installed for the rest of the test. The hook may capture test locals by reference
    // because the run is driven synchronously from the test body.
    void actOnBoxes(BoxHook onBox) {
        installDialogResponder(std::make_shared<ActingDialogs>(dialogs, std::move(onBox)));
    }
    std::vector<int> progress;
};

TEST_F(PostingRun, OpensIdleWithItsTextsAndClearFirstUnticked) {
    auto& run = openRun();
    EXPECT_EQ(run.Caption(), "Post Transactions ");
    EXPECT_EQ(run.Label1->Caption(),
              "This option lets you post all the transactions on file and optionally rebuilds the asset costs tables.");
    EXPECT_EQ(run.chkClear->Caption(), "Clear First?");
    EXPECT_EQ(run.chkClear->Value(), Unchecked);
    EXPECT_EQ(run.cmdProceed->Caption(), "&Proceed");
    EXPECT_FALSE(run.cmdProceed->Default());
    EXPECT_FALSE(run.cmdCancel->Default());
    EXPECT_EQ(run.lblStatus->Caption(), "");
    EXPECT_FALSE(run.pnlProgress->isVisible());
    // Cancel must close the window and leave every stamp as it was.
    const std::string before = stamps();
    run.cmdCancel_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmRePost>(), nullptr);
    EXPECT_EQ(stamps(), before);
}

// One row of the Percent table: rows visited, rows in total, and the expected whole percent.
struct ProgressCase {
    long long counter;
    long long total;
    int percent;
};

TEST(PostingRunProgress, IsTheTruncatedWholePercentOfRowsVisited) {
    // Worked example: 1 of 3 is 33.3, giving 33, and 2 of 3 is 66.6, giving 66, so the value is
    // truncated, not rounded. 0 of 0 counts as done and gives 100. The 3000000000 case checks that
    // counts beyond the 32-bit range still give 100.
    const ProgressCase cases[] = {{1, 3, 33},  {2, 3, 66},     {3, 3, 100}, {1, 200, 0},
                                  {2, 200, 1}, {199, 200, 99}, {0, 0, 100}, {3000000000LL, 3000000000LL, 100}};
    for (const ProgressCase& c : cases)
        EXPECT_EQ(frmRePost::Percent(c.counter, c.total), c.percent) << c.counter << " of " << c.total;
}

TEST_F(PostingRun, ThreeRowsShowThirtyThreeSixtySixAndAHundredThenTheRunCloses) {
    // Keeps only the three lowest-ID unposted rows and deletes posted rows as well, so the table
    // holds exactly three rows.
    execute(mainPath,
            "DELETE FROM [Maintenance Transactions] WHERE ID NOT IN (SELECT TOP 3 ID FROM "
            "[Maintenance Transactions] WHERE [When Posted] IS NULL ORDER BY ID)");
    ASSERT_EQ(transactions(), 3);
    auto& run = openRun();
    watchProgress(run);
    dialogs->expectMsgBox("Posting is Complete.", MbInformation, IdOK);
    run.cmdProceed_Click();
    settle();
    // One progress value per row visited: 1/3, 2/3 and 3/3.
    EXPECT_EQ(progress, (std::vector<int>{33, 66, 100}));
    EXPECT_EQ(unposted(), 0);
    EXPECT_EQ(Forms::existing<frmRePost>(), nullptr);
}

TEST_F(PostingRun, AnEmptyTableGivesAHundredAndTheMessage) {
    // With no rows, the only progress value is the final 100.
    execute(mainPath, "DELETE FROM [Maintenance Transactions]");
    auto& run = openRun();
    watchProgress(run);
    dialogs->expectMsgBox("Posting is Complete.", MbInformation, IdOK);
    run.cmdProceed_Click();
    settle();
    EXPECT_EQ(progress, (std::vector<int>{100}));
    EXPECT_EQ(Forms::existing<frmRePost>(), nullptr);
}

TEST_F(PostingRun, PostsEveryUnpostedRowOnceAndASecondRunPostsNothing) {
    ASSERT_GT(unposted(), 0);
    dialogs->expectMsgBox("Posting is Complete.", MbInformation, IdOK);
    openRun().cmdProceed_Click();
    settle();
    // Only rows whose asset is gone stay unposted.
    EXPECT_EQ(unposted(), std::stol(scalar(mainPath,
                                           "SELECT COUNT(*) FROM [Maintenance Transactions] WHERE [Asset ID] NOT IN "
                                           "(SELECT [Asset ID] FROM Vehicles)")));
    // Snapshot after the first run; the second run must change neither any roll-up nor any stamp.
    const std::string once = rollUps() + stamps();
    dialogs->expectMsgBox("Posting is Complete.", MbInformation, IdOK);
    openRun().cmdProceed_Click();
    settle();
    EXPECT_EQ(rollUps() + stamps(), once);
}

TEST_F(PostingRun, ClearFirstRebuildsTheSameRollUpsAsPostingEveryRowOnce) {
    // Reference: every row posted by the plain run.
    dialogs->expectMsgBox("Posting is Complete.", MbInformation, IdOK);
    openRun().cmdProceed_Click();
    settle();
    // Reference roll-ups from a plain run, against which the Clear First rebuild is checked.
    const std::string reference = rollUps();
    // Damage the roll-ups; Clear First rebuilds them from the transactions.
    execute(mainPath, "UPDATE [Assets Lifetime Costs] SET [Total Outside Cost] = 123456");
    execute(mainPath, "DELETE FROM [Fuel Annual Costs]");
    auto& run = openRun();
    run.chkClear->setValue(Checked);
    std::string status;
    // Reads the status text at the moment the completion box is up, then lets the box go on to the
    // script.
    actOnBoxes([&](const MsgBoxRequest&) -> std::optional<int> {
        status = run.lblStatus->Caption();
        return std::nullopt;
    });
    dialogs->expectMsgBox("Posting is Complete.", MbInformation, IdOK);
    run.cmdProceed_Click();
    settle();
    EXPECT_EQ(status, "Posting. Please stand by...");
    EXPECT_EQ(rollUps(), reference);
}

TEST_F(PostingRun, ClearFirstAroundARowHeldElsewhereNamesTheHolderAndChangesNothing) {
    // A posted row is chosen because Clear First has to touch rows that were already posted.
    const std::string id =
        scalar(mainPath, "SELECT TOP 1 ID FROM [Maintenance Transactions] WHERE [When Posted] IS NOT NULL ORDER BY ID");
    fu::test::HelperProcess other(fu::test::kRowHolderMode, "WS-B");
    ASSERT_EQ(other.call("open " + mainPath), "ok");
    ASSERT_EQ(other.call("edit Maintenance Transactions|ID = " + id), "ok");
    const std::string before = rollUps() + stamps();
    auto& run = openRun();
    run.chkClear->setValue(Checked);
    std::string shown;
    // Answers the box itself, so no expectMsgBox is set. The icon check runs on every box shown.
    actOnBoxes([&](const MsgBoxRequest& r) -> std::optional<int> {
        EXPECT_EQ(r.icon(), MbCritical);
        shown = r.prompt;
        return IdOK;
    });
    run.cmdProceed_Click();
    settle();
    EXPECT_NE(shown.find("WS-B"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Nothing was cleared or posted."), std::string::npos) << shown;
    // Stamps and roll-ups unchanged, together with the checks below, show the failed attempt left
    // both the data and the window as before.
    EXPECT_EQ(rollUps() + stamps(), before);
    ASSERT_NE(Forms::existing<frmRePost>(), nullptr) << "the window stays for another try";
    EXPECT_TRUE(run.cmdProceed->isEnabled());
    EXPECT_TRUE(run.cmdCancel->isEnabled());
    EXPECT_FALSE(run.Running());
}

TEST_F(PostingRun, ARowOpenInThisProgramsTransactionWindowIsReportedOnceSkippedAndCounted) {
    const std::string id =
        scalar(mainPath,
               "SELECT TOP 1 ID FROM [Maintenance Transactions] WHERE [When Posted] IS NULL AND [Asset ID] IN "
               "(SELECT [Asset ID] FROM Vehicles) ORDER BY ID");
    // The row is opened in this program's own transaction window, so its lock belongs to this
    // program.
    auto& maint = openTransaction(
        scalar(mainPath, "SELECT [Asset ID] FROM [Maintenance Transactions] WHERE ID = " + id), false, std::stol(id));
    ASSERT_TRUE(maint.OKButton->isVisible());
    const long before = unposted();
    dialogs->expectMsgBox(LockWait::kOwnLockMessage, MbExclamation, IdOK);
    // The completion text is built by CompletionText(1, 0) rather than the plain "Posting is
    // Complete.", and it is expected after exactly one own-lock message.
    dialogs->expectMsgBox(frmRePost::CompletionText(1, 0), MbInformation, IdOK);
    auto& run = Forms::get<frmRePost>();
    run.Show();
    settle();
    run.cmdProceed_Click();
    settle();
    // scalar reports a NULL as the text "Null".
    EXPECT_EQ(scalar(mainPath, "SELECT [When Posted] FROM [Maintenance Transactions] WHERE ID = " + id), "Null");
    // Other rows were posted, yet some stay unposted, the held row among them.
    EXPECT_LT(unposted(), before);
    EXPECT_GT(unposted(), 0);
}

TEST_F(PostingRun, TheFrameCannotCloseTheWindowWhileTheRunGoesOn) {
    auto& run = openRun();
    // Starts true, so the check below also fails if no box appears and the hook never runs.
    bool closedDuringRun = true;
    actOnBoxes([&](const MsgBoxRequest&) -> std::optional<int> {
        // The completion box comes while the run is still going, so Running() is true here.
        EXPECT_TRUE(run.Running());
        closedDuringRun = run.Unload(UnloadFromControlMenu);
        return std::nullopt;
    });
    dialogs->expectMsgBox("Posting is Complete.", MbInformation, IdOK);
    run.cmdProceed_Click();
    settle();
    EXPECT_FALSE(closedDuringRun);
    EXPECT_EQ(Forms::existing<frmRePost>(), nullptr) << "the run itself closes it at the end";
}

TEST_F(PostingRun, ARowHeldByAnotherWorkstationIsWaitedOnWithThePeriodicNotice) {
    const std::string id =
        scalar(mainPath,
               "SELECT TOP 1 ID FROM [Maintenance Transactions] WHERE [When Posted] IS NULL AND [Asset ID] IN "
               "(SELECT [Asset ID] FROM Vehicles) ORDER BY ID");
    auto other = std::make_unique<fu::test::HelperProcess>(fu::test::kRowHolderMode, "WS-B");
    ASSERT_EQ(other->call("open " + mainPath), "ok");
    ASSERT_EQ(other->call("edit Maintenance Transactions|ID = " + id), "ok");
    std::string notice;
    actOnBoxes([&](const MsgBoxRequest& r) -> std::optional<int> {
        // The completion box passes on to the script. Every other box is taken as the waiting
        // notice.
        if (r.prompt.rfind("Posting is Complete.", 0) == 0) return std::nullopt;
        EXPECT_EQ(r.icon(), MbInformation);
        notice = r.prompt;
        other.reset();  // the other workstation finishes: its process ends, its lock goes
        return IdOK;
    });
    dialogs->expectMsgBox("Posting is Complete.", MbInformation, IdOK);
    openRun().cmdProceed_Click();
    settle();
    EXPECT_NE(notice.find("WS-B"), std::string::npos) << notice;
    EXPECT_NE(notice.find("Check this person's workstation to make sure they exit their update.Then click OK to "
                          "continue."),
              std::string::npos)
        << notice;
    // The row is posted after the notice's OK, once the holder's process is gone.
    EXPECT_NE(scalar(mainPath, "SELECT [When Posted] FROM [Maintenance Transactions] WHERE ID = " + id), "Null")
        << "posted once the lock was gone";
}

// A late notice that comes while the run goes on (the desktop's program for text files not
// answering the hand-off of the maintenance-due list, through the real xdg-open) waits for
// the run's end, its completion message included: the run ends, its window closes, and
// then the notice shows, once.
TEST_F(PostingRun, ALateNoticeDuringTheRunShowsOnceTheRunHasEnded) {
    fu::test::PrivateDesktop desktop(dataDir() / "desktop");
    desktop.registerHandler("text/plain", "fu-silent-editor", 0, std::chrono::hours(1));
    // The one-second limit is why lateNotice says "1 second"; it is set back to five minutes at
    // the end.
    fu::sys::setHandOffAnswerLimit(std::chrono::seconds(1));
    const std::string list = dataPath("Maintenance Report.Log");
    // The maintenance-due list handed to the desktop's program before the run starts.
    std::ofstream(list) << "Maintenance due by 12/31/2026\r\n";
    const long before = unposted();
    ASSERT_GT(before, 0);
    const std::string lateNotice =
        "The desktop's program for text files has not answered in 1 second, so it is not "
        "known whether it shows \"" +
        list + "\".\r\n\r\nDo you want to see the file in this program's own window?";
    std::vector<std::string> events;
    actOnBoxes([&](const MsgBoxRequest& r) -> std::optional<int> {
        if (r.prompt == "Posting is Complete.") {
            // The desktop answers while the run's last message is on the screen.
            EXPECT_TRUE(fu::test::waitUntil([] { return fu::sys::handOffsWaiting() == 0; }));
            settle();
            events.push_back("run complete");
            return IdOK;
        }
        if (r.prompt == lateNotice) {
            events.push_back(std::string("late notice, ") +
                             (Forms::existing<frmRePost>() ? "the run's window open" : "the run's window closed") +
                             ", " + std::to_string(unposted()) + " unposted");
            // IdNo declines this program's own window, so no text-file window opens.
            return IdNo;
        }
        return std::nullopt;
    });
    fu::print::showTextFile(list);
    openRun().cmdProceed_Click();
    // Recorded only after the click returns, so its place in events shows the late notice did not
    // show inside the click.
    events.push_back("run ended");
    // Waits because the late notice shows only after the run has ended, outside the click.
    ASSERT_TRUE(fu::test::waitUntil([&] { return events.size() == 3; }));
    settle();
    EXPECT_EQ(events, (std::vector<std::string>{"run complete", "run ended",
                                                "late notice, the run's window closed, 0 unposted"}));
    EXPECT_EQ(lateNoticesWaiting(), 0u);
    fu::sys::setHandOffAnswerLimit(std::chrono::minutes(5));
}

TEST_F(PostingRun, TwoWorkstationsPostingAtOnceCountEveryRowOnce) {
    // The reference: every row posted by one run alone, then everything unposted again.
    dialogs->expectMsgBox("Posting is Complete.", MbInformation, IdOK);
    openRun().cmdProceed_Click();
    settle();
    const std::string reference = rollUps();
    // Rows a single run can post: the posted count after the plain run.
    const long postable = transactions() - unposted();
    {
        auto session = fu::db::Session::open(mainPath);
        // Clears every posting so both workstations start from an all-unposted table.
        fu::rules::clearPostings(*session);
    }
    ASSERT_TRUE(posterRegistered);
    fu::test::HelperProcess other("ledger poster", "WS-B");
    // Waits on the other workstation's rows are answered as a user would.
    actOnBoxes([](const MsgBoxRequest& r) -> std::optional<int> {
        // Only the waiting notice is answered here; the completion box goes on to the script.
        if (r.prompt.find("Check this person's workstation") != std::string::npos) return IdOK;
        return std::nullopt;
    });
    dialogs->expectMsgBox("Posting is Complete.", MbInformation, IdOK);
    // Started before the click so the helper's thread posts while this run is going.
    ASSERT_EQ(other.call("start " + mainPath), "ok");
    openRun().cmdProceed_Click();
    settle();
    // Blocks until the helper's thread ends and returns its count, or "error N".
    const std::string theirs = other.call("join");
    ASSERT_EQ(theirs.find("error"), std::string::npos) << theirs;
    // Together the two workstations post exactly as many rows as the single run did.
    EXPECT_EQ(transactions() - unposted(), postable);
    EXPECT_EQ(rollUps(), reference) << "no row counted twice, none left out";
    // Each row carries the stamp of the one workstation that posted it.
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM [Maintenance Transactions] WHERE [When Posted] >= #6/16/2026#"),
              theirs);
}

}  // namespace
}  // namespace ledger_test
