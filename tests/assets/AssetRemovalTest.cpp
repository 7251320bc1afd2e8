// Removing an asset without the asset list: the rows that go with it, the turns at which
// the caller is told, and the roll-back when a row cannot go.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>

#include "AssetTestSupport.h"
#include "HelperProcess.h"
#include "PrivateDesktop.h"
#include "assets/AssetRemoval.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/LateNotices.h"
#include "platform/print/TextFileWindow.h"
#include "platform/system/DesktopLauncher.h"

namespace assets_test {
namespace {

class AssetRemoval : public AssetTest {
protected:
    long idOf(const std::string& assetId) {
        return std::stol(valueOf("SELECT * FROM Vehicles WHERE [Asset ID] = '" + assetId + "'", "ID"));
    }
    long rowsOf(const std::string& table, const std::string& assetId) {
        return countOf("SELECT * FROM [" + table + "] WHERE [Asset ID] = '" + assetId + "'");
    }
    // Notices that write down what they were told, in order.
    Assets::RemovalNotices recording() {
        Assets::RemovalNotices n;
        n.vanished = [this] { told.push_back("vanished"); };
        n.childRowsKept = [this](const std::string& table) { told.push_back("kept " + table); };
        n.beforeAssetRow = [this] { told.push_back("asset row"); };
        return n;
    }
    std::vector<std::string> told;
};

TEST_F(AssetRemoval, TheAssetGoesWithItsChildRowsAndTheCallerIsToldBeforeTheCommit) {
    execute("INSERT INTO [Performed Scheduled Maintenance] ([Asset ID]) VALUES ('PW-102')");
    const long transactions = rowsOf("Maintenance Transactions", "PW-102");
    ASSERT_GT(transactions, 0);
    ASSERT_GT(rowsOf("Odometer Entries", "PW-102"), 0);
    auto notices = recording();
    long readingsSeenMeanwhile = -1;
    notices.beforeAssetRow = [&] {
        told.push_back("asset row");
        // Another session still sees them: nothing is committed yet.
        readingsSeenMeanwhile = rowsOf("Odometer Entries", "PW-102");
    };
    EXPECT_EQ(Assets::RemoveAsset(idOf("PW-102"), notices), Assets::RemovalOutcome::Removed);
    EXPECT_EQ(told, std::vector<std::string>{"asset row"});
    EXPECT_GT(readingsSeenMeanwhile, 0);
    EXPECT_EQ(rowsOf("Vehicles", "PW-102"), 0);
    for (const std::string& table : Assets::RemovedChildTables()) EXPECT_EQ(rowsOf(table, "PW-102"), 0) << table;
    EXPECT_EQ(rowsOf("Maintenance Transactions", "PW-102"), transactions) << "transactions stay behind";
    EXPECT_GT(rowsOf("Odometer Entries", "PW-101"), 0) << "other assets keep theirs";
}

TEST_F(AssetRemoval, AChildRowHeldElsewhereIsNamedAndEverythingIsRolledBack) {
    fu::test::HelperProcess other("workstation", "WS-B");
    ASSERT_EQ(other.call("data " + folder), "ok");
    const std::string lineId = valueOf("SELECT * FROM [Maintenance Schedule] WHERE [Asset ID] = 'PW-201'", "ID");
    ASSERT_EQ(other.call("lock Maintenance Schedule " + lineId), "ok");
    const long readings = rowsOf("Odometer Entries", "PW-201");
    EXPECT_EQ(Assets::RemoveAsset(idOf("PW-201"), recording()), Assets::RemovalOutcome::RolledBack);
    EXPECT_EQ(told, std::vector<std::string>{"kept Maintenance Schedule"});
    EXPECT_EQ(rowsOf("Vehicles", "PW-201"), 1);
    EXPECT_EQ(rowsOf("Odometer Entries", "PW-201"), readings) << "the readings deleted first came back";
    other.call("release");
}

// Boxes answered by the test as they come, so that it can act while the program is inside
// the work that showed them.
class ActingDialogs final : public fu::forms::DialogResponder {
public:
    explicit ActingDialogs(std::function<int(const fu::forms::MsgBoxRequest&)> onBox) : onBox_(std::move(onBox)) {}
    int msgBox(const fu::forms::MsgBoxRequest& request) override { return onBox_(request); }
    std::string inputBox(const fu::forms::InputBoxRequest&) override {
        ADD_FAILURE() << "no input box expected";
        return "";
    }

private:
    std::function<int(const fu::forms::MsgBoxRequest&)> onBox_;
};

// A late notice that comes while the removal waits, inside its transaction, for a row
// another workstation (another process) holds: the desktop's program for text files not
// answering the hand-off of the maintenance-due list, through the real xdg-open. The wait
// and the removal end first, committed; then the notice shows, once.
TEST_F(AssetRemoval, ALateNoticeDuringTheLockWaitShowsOnceTheRemovalHasEnded) {
    fu::test::PrivateDesktop desktop(dataDir() / "desktop");
    desktop.registerHandler("text/plain", "fu-silent-editor", 0, std::chrono::hours(1));
    fu::sys::setHandOffAnswerLimit(std::chrono::seconds(1));
    const std::string list = dataPath("Maintenance Report.Log");
    std::ofstream(list) << "Maintenance due by 12/31/2026\r\n";
    fu::test::HelperProcess other("workstation", "WS-B");
    ASSERT_EQ(other.call("data " + folder), "ok");
    const long id = idOf("PW-102");
    ASSERT_EQ(other.call("lock Vehicles " + std::to_string(id)), "ok");

    std::vector<std::string> events;
    const std::string lateNotice =
        "The desktop's program for text files has not answered in 1 second, so it is not "
        "known whether it shows \"" +
        list + "\".\r\n\r\nDo you want to see the file in this program's own window?";
    fu::forms::installDialogResponder(std::make_shared<ActingDialogs>([&](const fu::forms::MsgBoxRequest& r) {
        if (r.prompt == lateNotice) {
            events.push_back(std::string("late notice, the asset ") +
                             (rowsOf("Vehicles", "PW-102") ? "there" : "gone"));
            return fu::forms::IdNo;
        }
        if (r.prompt.find("Then click OK to continue.") != std::string::npos) {
            events.push_back("lock notice");
            // The desktop answers while the wait goes on, its notice on the screen.
            EXPECT_TRUE(fu::test::waitUntil([] { return fu::sys::handOffsWaiting() == 0; }));
            fu::test::settle();
            other.call("release");
            return fu::forms::IdOK;
        }
        ADD_FAILURE() << "unexpected box: " << r.prompt;
        return fu::forms::IdOK;
    }));
    fu::print::showTextFile(list);
    EXPECT_EQ(Assets::RemoveAsset(id, recording()), Assets::RemovalOutcome::Removed);
    events.push_back("removal ended");
    ASSERT_TRUE(fu::test::waitUntil([&] { return events.size() == 3; }));
    fu::test::settle();
    EXPECT_EQ(events, (std::vector<std::string>{"lock notice", "removal ended", "late notice, the asset gone"}));
    EXPECT_EQ(told, std::vector<std::string>{"asset row"});
    fu::sys::setHandOffAnswerLimit(std::chrono::minutes(5));
}

TEST_F(AssetRemoval, AnAssetNoLongerOnFileBeginsNothing) {
    EXPECT_EQ(Assets::RemoveAsset(999999, recording()), Assets::RemovalOutcome::Vanished);
    EXPECT_EQ(told, std::vector<std::string>{"vanished"});
}

TEST_F(AssetRemoval, TheListsQuestionsAskWhetherTheAssetHasRowsOfATable) {
    auto conn = std::make_shared<fu::ado::Connection>();
    conn->Open(TollbrakenGlobals::MainConnect);
    EXPECT_TRUE(Assets::AssetHasRows(conn, "Odometer Entries", "PW-102"));
    EXPECT_FALSE(Assets::AssetHasRows(conn, "Odometer Entries", "NO-SUCH"));
    EXPECT_FALSE(Assets::AssetHasRows(conn, "Odometer Entries", "x' OR '1'='1"));
    conn->Close();
}

}  // namespace
}  // namespace assets_test
