// Rename and Unpost of the asset window, through the real window on the demonstration
// data, with another workstation as a second process where rows are held.
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

#include "AssetLedgerTestSupport.h"
#include "assets/AssetRename.h"
#include "platform/db/dao/Dao.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"

namespace asset_child_test {
namespace {

using namespace fu::forms;

// expectInputBox matches this text exactly, so any change to the window's prompt wording fails
// every rename test here.
constexpr const char* kPrompt = "Enter New Asset ID:";

// Starts from AssetLedgerTest's demonstration data plus one extra row for PW-102 in each work
// table, so that a rename has a row to move in every table it rewrites.
class Rename : public AssetLedgerTest {
protected:
    void SetUp() override {
        // The base SetUp must run first: it provides mainPath and the data these inserts add to.
        AssetLedgerTest::SetUp();
        // The work tables hold a row of the asset too.
        execute(mainPath,
                "INSERT INTO [Odometer Entry Work Table] ([User Name], [Asset ID], Mileage, [Date]) VALUES ('ann', "
                "'PW-102', 100, #1/1/2026#)");
        // With these rows, carrying("PW-102") is above zero for every renamed table, which the
        // first test asserts before it renames.
        execute(mainPath, "INSERT INTO [Performed Maintenance Work Table] ([Asset ID]) VALUES ('PW-102')");
        execute(mainPath, "INSERT INTO [Performed Scheduled Maintenance] ([Asset ID]) VALUES ('PW-102')");
    }
    // How many rows of each renamed table carry this Asset ID (compared as text is
    // compared everywhere in the database: without regard to case).
    std::vector<long> carrying(const std::string& assetId) {
        // One count per table, in the order of Assets::RenamedTables(), so two results compare
        // element by element and a failure points at the table by its index.
        std::vector<long> out;
        for (const std::string& table : Assets::RenamedTables())
            out.push_back(std::stol(
                scalar(mainPath, "SELECT COUNT(*) FROM [" + table + "] WHERE [Asset ID] = '" + assetId + "'")));
        return out;
    }
    // Every row of every table a rename could touch (the asset's own audit pair aside,
    // which the save before the question writes).
    std::string everything() {
        // One labelled line per table, so a single string comparison shows that nothing changed
        // anywhere. Vehicles reads only ID and Asset ID because the save before the question still
        // writes that row's other columns.
        std::string out;
        for (const std::string& table : Assets::RenamedTables())
            out += table + ":" +
                   rows(mainPath,
                        table == "Vehicles" ? "SELECT ID, [Asset ID] FROM Vehicles" : "SELECT * FROM [" + table + "]") +
                   "\n";
        // These three tables are not rewritten by a rename, but they are included so that a
        // refusal is shown to leave them alone too.
        for (const char* table : {"Fuel Period Costs", "Fuel Annual Costs", "Maintenance_Performed"})
            out += std::string(table) + ":" + rows(mainPath, std::string("SELECT * FROM [") + table + "]") + "\n";
        return out;
    }
    // The description is changed but not saved, so each test can check that the window saves
    // before it asks for the new ID. A null result is passed on for the caller's ASSERT_NE.
    frmInventoryMaint* openPickup() {
        auto* maint = openAsset(asset);
        if (maint) maint->Text9->setText("Renamed Pickup");
        return maint;
    }
    // The Vehicles row ID stays the same across a rename; the window reads the asset again by this
    // ID, not by the Asset ID.
    const long asset = 3;  // PW-102
};

TEST_F(Rename, EveryTableFollowsTheNewIdAsTypedAndTheWindowReloadsUnderIt) {
    const std::vector<long> before = carrying("PW-102");
    // Every renamed table must carry the asset beforehand; otherwise equal counts afterwards would
    // prove nothing.
    for (std::size_t i = 0; i < before.size(); ++i) ASSERT_GT(before[i], 0) << Assets::RenamedTables()[i];
    // These tables are not keyed on the renamed column, so their rows must come out byte for byte
    // the same.
    const std::string fuel = rows(mainPath, "SELECT * FROM [Fuel Annual Costs]") +
                             rows(mainPath, "SELECT * FROM [Fuel Period Costs]") +
                             rows(mainPath, "SELECT * FROM Maintenance_Performed");
    // The other assets' transactions are captured so the test can show that the rename's updates
    // touch no other asset.
    const std::string others = rows(mainPath, "SELECT * FROM [Maintenance Transactions] WHERE [Asset ID] <> 'PW-102'");
    auto* maint = openPickup();
    ASSERT_NE(maint, nullptr);
    ASSERT_FALSE(maint->cmdRename->isHidden());
    ASSERT_TRUE(maint->cmdRename->isEnabled());
    // Kept so the grid can be compared after the window reads the asset again under its new ID.
    const int transactions = maint->grdMaintenance->RowCount();
    // The answer is in lower case while the old ID is upper case; it must be stored exactly as
    // typed.
    dialogs->expectInputBox(kPrompt, "pw-9x");
    maint->cmdRename->click();
    settle();
    EXPECT_TRUE(dialogs->verifyAllShown());
    // Equal vectors mean each row moved and none was lost or duplicated. For example, a count of 2
    // transactions before must be 2 under pw-9x afterwards.
    EXPECT_EQ(carrying("pw-9x"), before);
    EXPECT_EQ(vehicle(asset, "Asset ID"), "pw-9x") << "stored as typed";
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM [Maintenance Transactions] WHERE [Asset ID] = 'PW-102'"), "0");
    EXPECT_EQ(rows(mainPath, "SELECT * FROM [Fuel Annual Costs]") +
                  rows(mainPath, "SELECT * FROM [Fuel Period Costs]") +
                  rows(mainPath, "SELECT * FROM Maintenance_Performed"),
              fuel);
    // The filter now excludes the new ID, so what remains must be exactly the other assets' rows
    // captured before.
    EXPECT_EQ(rows(mainPath, "SELECT * FROM [Maintenance Transactions] WHERE [Asset ID] <> 'pw-9x'"), others);
    EXPECT_EQ(vehicle(asset, "Description"), "Renamed Pickup") << "saved before the question";
    // Read again by its ID, under the new Asset ID, locked and editable.
    EXPECT_EQ(maint->Caption(), "Detail for Asset ID pw-9x");
    EXPECT_EQ(maint->AssetText->Text(), "pw-9x");
    EXPECT_EQ(maint->grdMaintenance->RowCount(), transactions);
    EXPECT_GT(maint->OdometerGrid->RowCount(), 0);
    EXPECT_GT(maint->grdSchedule->RowCount(), 0);
    // After the rename the window holds its transaction again, sits on the first tab with focus in
    // Text3's editor, and has put the pointer back to the default.
    EXPECT_TRUE(maint->HoldsTransaction());
    EXPECT_EQ(maint->FocusTabIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), maint->Text3->editor());
    EXPECT_EQ(screenPointer(), PointerDefault);
}

TEST_F(Rename, EachRefusalLeavesEveryTableAsItWas) {
    // Each case pairs the typed answer with the one information message that must follow it.
    const struct {
        const char* answer;
        const char* message;
    } cases[] = {
        {"", "Rename cancelled. No new ID given."},
        {"PW-101", "The new Asset ID is already in use."},
        {"pw-102", "The new Asset ID is already in use."},
        {"~~~~~~~~~~~~", "You must assign a unique Asset ID to this entry."},
        {"ABCDEFGHIJKLM", "The new Asset ID is too long. An Asset ID has at most 12 characters."},
        {"TRK-7 ", "The new Asset ID cannot begin or end with a blank."},
        {" TRK-7", "The new Asset ID cannot begin or end with a blank."},
    };
    auto* maint = openPickup();
    ASSERT_NE(maint, nullptr);
    // Taken once before the loop, so each refusal is compared with the original state and changes
    // cannot pile up between passes.
    const std::string unchanged = everything();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        dialogs->expectInputBox(kPrompt, c.answer);
        dialogs->expectMsgBox(c.message, MbInformation, IdOK);
        maint->cmdRename_Click();
        settle();
        // Both the input box and the message must have been used before the next pass queues its
        // own.
        EXPECT_TRUE(dialogs->verifyAllShown());
        EXPECT_EQ(everything(), unchanged);
        EXPECT_EQ(maint->Caption(), "Detail for Asset ID PW-102");
        // Even after a refusal the window shows the old ID and holds its transaction again.
        EXPECT_TRUE(maint->HoldsTransaction()) << "read again and locked again";
    }
    // The save before the question happens whatever the answer is.
    EXPECT_EQ(vehicle(asset, "Description"), "Renamed Pickup") << "the asset was saved all the same";
}

// An asset removed from the list leaves its cost totals under its Asset ID; renaming
// another asset to it is refused in words (the roll-ups' keys would refuse it with the
// database's bare duplicate-value error, or the asset would take those totals over).
TEST_F(Rename, AnIdWhoseRemovedAssetLeftCostTotalsIsRefusedInWords) {
    const std::string removed = "PW-101";
    // Without a totals row for PW-101 the rename would simply succeed, and the test would prove
    // nothing.
    ASSERT_NE(scalar(mainPath, "SELECT COUNT(*) FROM [Assets Lifetime Costs] WHERE [Asset ID] = '" + removed + "'"),
              "0");
    // Only the list rows are removed; the asset's cost totals stay under PW-101, which is the
    // state this refusal looks for.
    execute(mainPath, "DELETE FROM [Odometer Entries] WHERE [Asset ID] = '" + removed + "'");
    execute(mainPath, "DELETE FROM [Maintenance Schedule] WHERE [Asset ID] = '" + removed + "'");
    execute(mainPath, "DELETE FROM Vehicles WHERE [Asset ID] = '" + removed + "'");
    auto* maint = openPickup();
    ASSERT_NE(maint, nullptr);
    // The snapshot is taken after the removal, so it is compared only with the refused rename.
    const std::string unchanged = everything();
    dialogs->expectInputBox(kPrompt, removed);
    dialogs->expectMsgBox("The new Asset ID still has the cost totals of a removed asset. Choose another Asset ID.",
                          MbInformation, IdOK);
    maint->cmdRename_Click();
    settle();
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(everything(), unchanged);
    EXPECT_EQ(maint->Caption(), "Detail for Asset ID PW-102");
}

// A row of the asset held elsewhere makes its table's statement fail: the tables already
// rewritten are rolled back, and the user is told who holds the row.
TEST_F(Rename, ARowHeldElsewhereIsReportedAndNothingOfTheRenameRemains) {
    // A separate process counts as another workstation, so its locks are real database locks held
    // outside this program.
    fu::test::HelperProcess other("workstation", "WS-B");
    ASSERT_EQ(other.call("data " + dataDir().string()), "ok");
    // scalar returns the first row, so this is the lowest-ID odometer reading of PW-102.
    const std::string reading =
        scalar(mainPath, "SELECT ID FROM [Odometer Entries] WHERE [Asset ID] = 'PW-102' ORDER BY ID");
    ASSERT_EQ(other.call("lock Odometer Entries " + reading), "ok");
    auto* maint = openPickup();
    ASSERT_NE(maint, nullptr);
    const std::string unchanged = everything();
    // The count of fake-clock sleeps so far; the rename must report the lock at once, without
    // sleeping and retrying.
    const int sleeps = fakeClock().sleepCount();
    dialogs->expectInputBox(kPrompt, "PW-9X");
    // The message names the holder's user and machine and says that the ID stayed the same.
    dialogs->expectMsgBox(
        "Could not update; currently locked by user 'Admin' on machine 'WS-B'.\n\nThe Asset ID was not changed.",
        MbExclamation, IdOK);
    maint->cmdRename_Click();
    settle();
    EXPECT_TRUE(dialogs->verifyAllShown());
    // Tables earlier in the rename may already have been rewritten before the locked table failed;
    // equality here shows they were rolled back.
    EXPECT_EQ(everything(), unchanged);
    EXPECT_EQ(fakeClock().sleepCount(), sleeps) << "a rename does not wait";
    EXPECT_EQ(maint->Caption(), "Detail for Asset ID PW-102");
    ASSERT_EQ(other.call("release"), "ok");

    // Held by another window of this program.
    auto ws = fu::dao::DBEngine().CreateWorkspace("own", "Admin", "");
    auto db = ws->OpenDatabase(mainPath, false, false);
    auto rs =
        db->OpenRecordset("SELECT * FROM [Maintenance Schedule] WHERE [Asset ID] = 'PW-102'", fu::dao::dbOpenDynaset);
    rs->Edit();
    dialogs->expectInputBox(kPrompt, "PW-9X");
    // ownLock comes from the test support and is the message for a hold by this program.
    dialogs->expectMsgBox(ownLock, MbExclamation, IdOK);
    maint->cmdRename_Click();
    settle();
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(everything(), unchanged);
    // Cancelling the edit and closing everything frees the row for the last attempt.
    rs->CancelUpdate();
    rs->Close();
    db->Close();
    ws->Close();
    dialogs->expectInputBox(kPrompt, "PW-9X");
    maint->cmdRename_Click();
    settle();
    // back() is the last table in RenamedTables; one row there under PW-9X shows the whole rename
    // committed.
    EXPECT_EQ(carrying("PW-9X").back(), 1) << "once the rows are free the rename goes through";
}

// Every helper reads PW-101's figures from the database, so a test can compare totals before and
// after an unpost.
class Unpost : public AssetLedgerTest {
protected:
    double sum(const std::string& sql) {
        const std::string v = scalar(mainPath, sql);
        // A SUM over no rows, or a missing row, reads as "Null" or as an empty string; both count
        // as 0.0 so the subtractions below still work.
        return v == "Null" || v.empty() ? 0.0 : std::stod(v);
    }
    double transactions(const std::string& field, const std::string& where) {
        // The caller's condition is joined with AND to the asset filter, so it must be a complete
        // SQL condition.
        return sum("SELECT SUM([" + field + "]) FROM [Maintenance Transactions] WHERE [Asset ID] = 'PW-101' AND " +
                   where);
    }
    double lifetime(const std::string& field) {
        return sum("SELECT [" + field + "] FROM [Assets Lifetime Costs] WHERE [Asset ID] = 'PW-101'");
    }
    double fuel(const std::string& field) {
        return sum("SELECT SUM([" + field + "]) FROM [Fuel Annual Costs] WHERE [Fuel Type ID] = 1");
    }
    std::string otherAssets() {
        return rows(mainPath, "SELECT * FROM [Assets Lifetime Costs] WHERE [Asset ID] <> 'PW-101'") +
               rows(mainPath, "SELECT * FROM [Assets Period Costs] WHERE [Asset ID] <> 'PW-101'") +
               rows(mainPath, "SELECT * FROM [Maintenance Transactions] WHERE [Asset ID] <> 'PW-101'");
    }
    // All five roll-up tables are read in a fixed order, so one comparison shows that a second
    // press changed none of them.
    std::string rollUps() {
        std::string out;
        for (const char* t : {"Assets Period Costs", "Assets Annual Costs", "Assets Lifetime Costs",
                              "Fuel Period Costs", "Fuel Annual Costs"})
            out += rows(mainPath, std::string("SELECT * FROM [") + t + "]");
        return out;
    }
    long posted() { return transactionCount("[Asset ID] = 'PW-101' AND [When Posted] IS NOT NULL"); }
    // Ascending IDs, in rows' ';'-terminated form, which the loop in the first test splits apart.
    std::string postedIds() {
        return rows(mainPath,
                    "SELECT ID FROM [Maintenance Transactions] WHERE [Asset ID] = 'PW-101' AND [When Posted] IS NOT "
                    "NULL ORDER BY ID");
    }
};

// Exactly the posted transactions leave the asset's and its fuel type's roll-ups, each
// marked unposted by this user now; a second press changes nothing.
TEST_F(Unpost, ThePostedTransactionsLeaveTheRollUpsExactlyOnce) {
    const std::string wasPosted = postedIds();
    ASSERT_GT(posted(), 0);
    // Some transactions must stay unposted, so the test can show their stamps are not touched.
    const long unpostedBefore = transactionCount("[Asset ID] = 'PW-101' AND [When Posted] IS NULL");
    ASSERT_GT(unpostedBefore, 0);
    const std::string unpostedStamps =
        rows(mainPath,
             "SELECT ID, [Updated By], [Last Updated] FROM [Maintenance Transactions] WHERE [Asset ID] = 'PW-101' AND "
             "[When Posted] IS NULL");
    const double totalOutside = lifetime("Total Outside Cost");
    const double totalInternal = lifetime("Total Internal Cost");
    const double postedOutside = transactions("Total Outside Cost", "[When Posted] IS NOT NULL");
    const double postedInternal = transactions("Total Internal Cost", "[When Posted] IS NOT NULL");
    const double fuelOutside = fuel("Outside Cost");
    const double postedFuel = transactions("Outside Fuel Cost", "[When Posted] IS NOT NULL");
    const double fuelInternal = fuel("Internal Cost");
    const double postedInternalFuel = transactions("Internal Fuel Cost", "[When Posted] IS NOT NULL");
    // Both fuel and cost amounts must have been posted, or the roll-up checks below would hold
    // even if nothing were taken out.
    ASSERT_GT(postedFuel + postedInternalFuel, 0);
    ASSERT_GT(postedOutside + postedInternal, 0);
    const std::string others = otherAssets();

    auto* maint = openAsset(idOf("PW-101"));
    ASSERT_NE(maint, nullptr);
    ASSERT_TRUE(maint->cmdUnpost->isEnabled());
    maint->cmdUnpost->click();
    settle();
    EXPECT_EQ(posted(), 0);
    std::string stamped;
    std::string idList;
    // Splits the ID list on ';' into the expected stamp rows and a comma list for IN. For example,
    // "4;7;" gives "4|ann|T;7|ann|T;" with T as nowIso(), and gives "4,7".
    for (std::size_t from = 0, end; (end = wasPosted.find(';', from)) != std::string::npos; from = end + 1) {
        const std::string id = wasPosted.substr(from, end - from);
        stamped += id + "|ann|" + nowIso() + ";";
        idList += (idList.empty() ? "" : ",") + id;
    }
    EXPECT_EQ(rows(mainPath, "SELECT ID, [Updated By], [Last Updated] FROM [Maintenance Transactions] WHERE ID IN (" +
                                 idList + ") ORDER BY ID"),
              stamped);
    EXPECT_EQ(rows(mainPath,
                   "SELECT ID, [Updated By], [Last Updated] FROM [Maintenance Transactions] WHERE [Asset ID] = "
                   "'PW-101' AND ID NOT IN (" +
                       idList + ")"),
              unpostedStamps)
        << "the unposted ones are not touched";
    // Each lifetime total drops by exactly the posted sum; the 1e-6 tolerance allows for
    // floating-point rounding.
    EXPECT_NEAR(lifetime("Total Outside Cost"), totalOutside - postedOutside, 1e-6);
    EXPECT_NEAR(lifetime("Total Internal Cost"), totalInternal - postedInternal, 1e-6);
    EXPECT_NEAR(fuel("Outside Cost"), fuelOutside - postedFuel, 1e-6);
    EXPECT_NEAR(fuel("Internal Cost"), fuelInternal - postedInternalFuel, 1e-6);
    EXPECT_EQ(otherAssets(), others);
    // The grid shows the cleared stamps; the window keeps its edit.
    for (int r = 0; r < maint->grdMaintenance->RowCount(); ++r) {
        maint->grdMaintenance->setRow(r);
        // Column 16 must be empty on every row, not only on the rows that were posted.
        EXPECT_EQ(maint->grdMaintenance->ColumnText(16), "") << "row " << r;
    }
    EXPECT_TRUE(maint->HoldsTransaction());
    EXPECT_EQ(screenPointer(), PointerDefault);

    const std::string after = rollUps();
    // The button stays enabled, but nothing posted is left, so a second press leaves every roll-up
    // as it was.
    EXPECT_TRUE(maint->cmdUnpost->isEnabled()) << "until the asset is read again";
    maint->cmdUnpost->click();
    settle();
    EXPECT_EQ(rollUps(), after);
}

// A transaction another workstation holds is waited for, with the notice meanwhile, and
// unposted once it is let go.
TEST_F(Unpost, ATransactionHeldByAnotherWorkstationIsUnpostedOnceItIsLetGo) {
    fu::test::HelperProcess other("workstation", "WS-B");
    ASSERT_EQ(other.call("data " + dataDir().string()), "ok");
    // scalar returns the first row, so this is the highest-ID posted transaction.
    const std::string held =
        scalar(mainPath,
               "SELECT ID FROM [Maintenance Transactions] WHERE [Asset ID] = 'PW-101' AND [When Posted] IS NOT NULL "
               "ORDER BY ID DESC");
    ASSERT_EQ(other.call("lock Maintenance Transactions " + held), "ok");
    const double totalOutside = lifetime("Total Outside Cost");
    const double postedOutside = transactions("Total Outside Cost", "[When Posted] IS NOT NULL");
    auto* maint = openAsset(idOf("PW-101"));
    ASSERT_NE(maint, nullptr);
    const int sleepsBefore = fakeClock().sleepCount();
    // Releases the lock from inside the 15th sleep since the press, so the unpost has to wait
    // through those sleeps and then succeed.
    fakeClock().onSleep([&](int count) {
        if (count - sleepsBefore == 15) {
            EXPECT_EQ(other.call("release"), "ok");
        }
    });
    // The notice must appear exactly once, however many times the unpost retries.
    dialogs->expectMsgBox(unpostNotice, MbInformation, IdOK);
    maint->cmdUnpost_Click();
    settle();
    EXPECT_TRUE(dialogs->verifyAllShown());
    // Exactly 15 sleeps show that the retry stopped as soon as the row was let go.
    EXPECT_EQ(fakeClock().sleepCount() - sleepsBefore, 15);
    EXPECT_EQ(posted(), 0);
    EXPECT_NEAR(lifetime("Total Outside Cost"), totalOutside - postedOutside, 1e-6);
}

// A transaction open in another window of this program is reported once and stays
// posted with its amounts in the roll-ups; a roll-up row that is missing is reported and
// the transaction is unposted all the same.
TEST_F(Unpost, AnOwnHoldIsReportedOnceAndAMissingRollUpRowDoesNotStopTheUnposting) {
    // kept is the highest posted ID and first is the lowest; kept is held, and first loses its
    // period roll-up row.
    const std::string kept =
        scalar(mainPath,
               "SELECT ID FROM [Maintenance Transactions] WHERE [Asset ID] = 'PW-101' AND [When Posted] IS NOT NULL "
               "ORDER BY ID DESC");
    const std::string first =
        scalar(mainPath,
               "SELECT ID FROM [Maintenance Transactions] WHERE [Asset ID] = 'PW-101' AND [When Posted] IS NOT NULL "
               "ORDER BY ID");
    const std::string period = scalar(mainPath, "SELECT Period FROM [Maintenance Transactions] WHERE ID = " + first);
    // With one posted transaction in that period, the missing roll-up row is reported once.
    ASSERT_EQ(transactionCount("[Asset ID] = 'PW-101' AND [When Posted] IS NOT NULL AND Period = " + period), 1)
        << "one transaction of that period, so one message";
    // Deleting the period row makes unposting first fail to find its roll-up, which must not stop
    // the unpost.
    execute(mainPath, "DELETE FROM [Assets Period Costs] WHERE [Asset ID] = 'PW-101' AND Period = " + period);
    const double totalOutside = lifetime("Total Outside Cost");
    const double postedOutside = transactions("Total Outside Cost", "[When Posted] IS NOT NULL");
    // The held transaction's amount has to stay in the lifetime total, so it is added back in the
    // check below.
    const double keptOutside = transactions("Total Outside Cost", "ID = " + kept);

    auto ws = fu::dao::DBEngine().CreateWorkspace("own", "Admin", "");
    auto db = ws->OpenDatabase(mainPath, false, false);
    auto rs = db->OpenRecordset("SELECT * FROM [Maintenance Transactions] WHERE ID = " + kept, fu::dao::dbOpenDynaset);
    rs->Edit();
    auto* maint = openAsset(idOf("PW-101"));
    ASSERT_NE(maint, nullptr);
    const int sleeps = fakeClock().sleepCount();
    // The messages come in this order: the missing roll-up row, then the hold and its failure.
    dialogs->expectMsgBox("Could not find Asset Period Cost record.", MbCritical, IdOK);
    dialogs->expectMsgBox(ownLock, MbExclamation, IdOK);
    dialogs->expectMsgBox("Unable to unpost transaction.", MbCritical, IdOK);
    maint->cmdUnpost_Click();
    settle();
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(fakeClock().sleepCount(), sleeps) << "no wait on a window of this program";
    EXPECT_EQ(posted(), 1);
    EXPECT_NE(scalar(mainPath, "SELECT [When Posted] FROM [Maintenance Transactions] WHERE ID = " + kept), "Null");
    EXPECT_EQ(scalar(mainPath, "SELECT [When Posted] FROM [Maintenance Transactions] WHERE ID = " + first), "Null");
    // The total loses every posted amount except that of the held transaction.
    EXPECT_NEAR(lifetime("Total Outside Cost"), totalOutside - postedOutside + keptOutside, 1e-6);
    rs->CancelUpdate();
    rs->Close();
    db->Close();
    ws->Close();
}

}  // namespace
}  // namespace asset_child_test
