// Removing an asset without the asset list: the rows that go with it, the turns at which
// the caller is told, and the roll-back when a row cannot go.
#include <gtest/gtest.h>

#include "AssetTestSupport.h"
#include "HelperProcess.h"
#include "assets/AssetRemoval.h"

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
