// The asset window's transaction tab through the real asset and transaction windows on
// the demonstration data: the grid and its filter, the openers, and the removal.
#include <gtest/gtest.h>

#include <algorithm>

#include "AssetLedgerTestSupport.h"
#include "ledger/frmTransactionMaint.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "shared/KDGlobals.h"

namespace asset_child_test {
namespace {

using namespace fu::forms;

// The confirmation asked before every removal; tests answer it Yes or No.
constexpr const char* kSure = "Are you sure you want to remove this entry?";
// Shown in place of opening or removing when the grid has no rows.
constexpr const char* kNoRecords = "There are no records for which to display detail.";

class TransactionTab : public AssetLedgerTest {
protected:
    // The IDs the grid shows, top to bottom.
    static std::string gridIds(DataGrid& grid) {
        // Reading a row moves the selection, so the current row is kept and restored. Callers find
        // the grid where it was.
        const int keep = grid.Row();
        std::string out;
        for (int r = 0; r < grid.RowCount(); ++r) {
            grid.setRow(r);
            // Column 0 holds the transaction ID. Ending each ID with ';' gives the same form
            // rows() produces for a one-column query.
            out += grid.ColumnText(0) + ";";
        }
        grid.setRow(keep);
        return out;
    }
    // Puts the grid on the row of this transaction; false when it is not shown.
    static bool selectTransaction(DataGrid& grid, const std::string& id) {
        // Returns false when the ID is not shown, leaving the grid on its last row.
        for (int r = 0; r < grid.RowCount(); ++r) {
            grid.setRow(r);
            if (grid.ColumnText(0) == id) return true;
        }
        return false;
    }
    // One of PW-101's transactions without task lines, posted or not.
    std::string fuelTransaction(bool posted) {
        // Ordered by ID, so while that row exists repeated calls pick the same transaction. An
        // empty string means none is left, which callers assert against.
        return scalar(mainPath, std::string("SELECT ID FROM [Maintenance Transactions] WHERE [Asset ID] = 'PW-101' "
                                            "AND [When Posted] IS ") +
                                    (posted ? "NOT NULL" : "NULL") +
                                    " AND ID NOT IN (SELECT Maintenance_Entry_ID FROM Maintenance_Performed) "
                                    "ORDER BY ID");
    }
    std::string lifetime(const std::string& field) {
        // One of PW-101's lifetime roll-up totals; the removal tests sum two of these before and
        // after.
        return scalar(mainPath, "SELECT [" + field + "] FROM [Assets Lifetime Costs] WHERE [Asset ID] = 'PW-101'");
    }
    std::string transactionField(const std::string& id, const std::string& field) {
        // Gives an empty string once the row is gone, which the removal tests take as proof of
        // deletion.
        return scalar(mainPath, "SELECT [" + field + "] FROM [Maintenance Transactions] WHERE ID = " + id);
    }
    // PW-101's asset window with this transaction's row selected, once the other
    // workstation holds that row.
    frmInventoryMaint* openHeldElsewhere(fu::test::HelperProcess& other, const std::string& id) {
        // EXPECT and ADD_FAILURE are used because gtest's ASSERT macros only work in void
        // functions. A null window is returned for the caller to assert. The other workstation is
        // pointed at this test's data folder and locks the row before the asset window opens.
        EXPECT_EQ(other.call("data " + dataDir().string()), "ok");
        EXPECT_EQ(other.call("lock Maintenance Transactions " + id), "ok");
        auto* maint = openAsset(idOf("PW-101"));
        if (maint && !selectTransaction(*maint->grdMaintenance, id)) ADD_FAILURE() << id << " is not in the grid";
        return maint;
    }
};

// Checks the grid's count and newest-first order. Ticking the non-fuel box must then show exactly
// the rows the SQL below selects, and the box must keep its state over a trip to the transaction
// window.
TEST_F(TransactionTab, TheGridListsTheAssetsTransactionsNewestFirstAndNonFuelOnlyAsItsQuerySays) {
    // Both fuel costs 0: non-fuel. An empty fuel cost is left out of the non-fuel view, as
    // is any fuel cost other than 0.
    for (const char* costs : {"NULL, 0", "0, 0", "0, 12.5"})
        execute(mainPath,
                std::string("INSERT INTO [Maintenance Transactions] ([Asset ID], [Transaction Date], [Internal Fuel "
                            "Cost], [Outside Fuel Cost]) VALUES ('PW-101', #12/1/2026#, ") +
                    costs + ")");
    auto* maint = openAsset(idOf("PW-101"));
    ASSERT_NE(maint, nullptr);
    // Only used to prove the non-fuel filter narrows the list.
    const std::string all = rows(mainPath,
                                 "SELECT ID FROM [Maintenance Transactions] WHERE [Asset ID] = 'PW-101' ORDER BY "
                                 "[Transaction Date] DESC, ID");
    EXPECT_EQ(maint->grdMaintenance->RowCount(), transactionCount("[Asset ID] = 'PW-101'"));
    // Newest first: the dates never rise down the grid.
    std::string previous = "9999";
    for (int r = 0; r < maint->grdMaintenance->RowCount(); ++r) {
        maint->grdMaintenance->setRow(r);
        const std::string date = transactionField(maint->grdMaintenance->ColumnText(0), "Transaction Date");
        EXPECT_LE(date, previous) << "row " << r;
        previous = date;
    }
    EXPECT_EQ(maint->chkNonFuelOnly->Value(), Unchecked) << "clear when the window opens";
    maint->chkNonFuelOnly->setValue(Checked);
    settle();
    // NULL plus 0 stays NULL and fails "= 0". So a row with an empty fuel cost drops out here, as
    // it does from the non-fuel view.
    const std::string nonFuel = rows(mainPath,
                                     "SELECT ID FROM [Maintenance Transactions] WHERE [Asset ID] = 'PW-101' AND "
                                     "([Internal Fuel Cost] + 0) = 0 AND ([Outside Fuel Cost] + 0) = 0 ORDER BY "
                                     "[Transaction Date] DESC, ID");
    // Strict, because the added rows with a NULL or 12.5 fuel cost must be filtered away.
    ASSERT_LT(nonFuel.size(), all.size());
    std::string shown = gridIds(*maint->grdMaintenance);
    // Compares how many rows are shown by counting separators. The loop below then checks that
    // each shown ID is a non-fuel one.
    EXPECT_EQ(static_cast<long>(std::count(shown.begin(), shown.end(), ';')),
              static_cast<long>(std::count(nonFuel.begin(), nonFuel.end(), ';')));
    for (int r = 0; r < maint->grdMaintenance->RowCount(); ++r) {
        maint->grdMaintenance->setRow(r);
        const std::string id = maint->grdMaintenance->ColumnText(0);
        EXPECT_NE(nonFuel.find(id + ";"), std::string::npos) << id << " is not a non-fuel transaction";
    }
    // The box keeps its state when the asset is read again after a child window.
    press(*maint->grdMaintenance, KeySpace);
    auto* child = Forms::existing<frmTransactionMaint>();
    ASSERT_NE(child, nullptr);
    child->CancelButton_Click();
    settle();
    comeBack(maint);
    EXPECT_EQ(maint->chkNonFuelOnly->Value(), Checked);
    EXPECT_EQ(gridIds(*maint->grdMaintenance), shown);
    maint->chkNonFuelOnly->setValue(Unchecked);
    settle();
    // Clearing the box brings back every transaction of the asset.
    EXPECT_EQ(maint->grdMaintenance->RowCount(), transactionCount("[Asset ID] = 'PW-101'"));
}

// Each opener saves the asset (and lets its row go) before the transaction window opens
// for this asset; back in the asset window the row is read and locked again and the grid
// stands where it was.
TEST_F(TransactionTab, InsertSpaceAndDoubleClickSaveTheAssetThenOpenTheTransactionWindow) {
    // Insert starts a new transaction; Space and a double click open the selected one.
    const struct {
        const char* trigger;
        bool add;
    } cases[] = {{"Insert", true}, {"Space", false}, {"DoubleClick", false}};
    const long asset = idOf("PW-101");
    const long before = transactionCount("[Asset ID] = 'PW-101'");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trigger);
        auto* maint = openAsset(asset);
        ASSERT_NE(maint, nullptr);
        // Row 2, not the first, so the grid's return to its place is visible.
        maint->grdMaintenance->setRow(2);
        const std::string rowId = maint->grdMaintenance->ColumnText(0);
        // An unsaved description change shows whether the opener saved the asset first.
        maint->Text9->setText(std::string("Pickup ") + c.trigger);
        if (std::string(c.trigger) == "DoubleClick") {
            // DblClick is a signal, so emitting it runs whatever handler the window connected to
            // it, as a real double click would.
            emit maint->grdMaintenance->DblClick();
            settle();
        } else {
            press(*maint->grdMaintenance, c.add ? KeyInsert : KeySpace);
        }
        auto* child = Forms::existing<frmTransactionMaint>();
        ASSERT_NE(child, nullptr);
        EXPECT_TRUE(child->isLoaded());
        EXPECT_EQ(child->AssetID, "PW-101");
        // The asset ID box is disabled because the child is tied to this asset.
        EXPECT_FALSE(child->txtAssetID->isEnabled());
        EXPECT_EQ(vehicle(asset, "Description"), std::string("Pickup ") + c.trigger) << "saved first";
        EXPECT_FALSE(maint->HoldsTransaction()) << "the asset row is free while the child window is open";
        EXPECT_EQ(maint->MaintenanceRow, 2);
        // Insert writes a placeholder transaction at once. The other two open the row that was
        // selected.
        if (c.add) {
            EXPECT_EQ(transactionCount("[Asset ID] = 'PW-101'"), before + 1) << "the new transaction's placeholder";
        } else {
            EXPECT_EQ(std::to_string(child->DataID), rowId);
        }
        child->CancelButton_Click();
        settle();
        // Cancelling the child removes any placeholder, so the count is back to its starting
        // value.
        EXPECT_EQ(transactionCount("[Asset ID] = 'PW-101'"), before);
        comeBack(maint);
        EXPECT_TRUE(maint->HoldsTransaction()) << "read again, locked, when the user came back";
        EXPECT_EQ(maint->grdMaintenance->ColumnText(0), rowId) << "the grid stands where it was";
        // Closes the asset window so the next case opens it afresh.
        maint->CancelButton_Click();
        settle();
    }
}

// A new asset (ID -1, add mode) that has no Asset ID yet refuses Insert with a warning. No child
// opens, the window stays in add mode holding its row, and Created By stays null, so nothing was
// saved.
TEST_F(TransactionTab, InsertOnANewAssetWithoutAnAssetIdSavesNothing) {
    auto* maint = openAsset(-1, true);
    ASSERT_NE(maint, nullptr);
    dialogs->expectMsgBox("You cannot add maintenance items until you assign an Asset ID.", MbExclamation, IdOK);
    press(*maint->grdMaintenance, KeyInsert);
    EXPECT_EQ(Forms::existing<frmTransactionMaint>(), nullptr);
    EXPECT_TRUE(maint->AddMode);
    EXPECT_TRUE(maint->HoldsTransaction());
    EXPECT_EQ(vehicle(maint->DataID, "Created By"), "Null");
}

// On an asset with no transactions, Space still saves the asset, filling Updated By and letting
// the row go, before saying there is nothing to show. Delete gives the same message.
TEST_F(TransactionTab, SpaceOnAnEmptyGridSavesTheAssetAndThenSaysThereIsNothingToShow) {
    execute(mainPath, "INSERT INTO Vehicles ([Asset ID], Description) VALUES ('NEW-1', 'Trailer')");
    const long asset = idOf("NEW-1");
    auto* maint = openAsset(asset);
    ASSERT_NE(maint, nullptr);
    ASSERT_EQ(maint->grdMaintenance->RowCount(), 0);
    dialogs->expectMsgBox(kNoRecords, MbOKOnly, IdOK);
    press(*maint->grdMaintenance, KeySpace);
    EXPECT_EQ(Forms::existing<frmTransactionMaint>(), nullptr);
    EXPECT_EQ(vehicle(asset, "Updated By"), "ann") << "the asset was saved all the same";
    EXPECT_FALSE(maint->HoldsTransaction());
    dialogs->expectMsgBox(kNoRecords, MbOKOnly, IdOK);
    press(*maint->grdMaintenance, KeyDelete);
    EXPECT_TRUE(dialogs->verifyAllShown());
}

// A transaction referenced by Maintenance_Performed is kept. The only box expected is the
// recurring-entries notice, and the grid stays on the same row.
TEST_F(TransactionTab, ATransactionWithTaskLinesIsNotRemovedAndTheGridKeepsItsRow) {
    const std::string id = scalar(mainPath,
                                  "SELECT ID FROM [Maintenance Transactions] WHERE [Asset ID] = 'PW-101' AND ID IN "
                                  "(SELECT Maintenance_Entry_ID FROM Maintenance_Performed) ORDER BY ID");
    // The demonstration data must hold such a transaction; scalar gives an empty string if not.
    ASSERT_NE(id, "");
    auto* maint = openAsset(idOf("PW-101"));
    ASSERT_NE(maint, nullptr);
    ASSERT_TRUE(selectTransaction(*maint->grdMaintenance, id));
    const int row = maint->grdMaintenance->Row();
    dialogs->expectMsgBox("That Maintenance Entry has recurring maintenance entries which must be removed first.",
                          MbInformation, IdOK);
    press(*maint->grdMaintenance, KeyDelete);
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(transactionField(id, "ID"), id);
    EXPECT_EQ(maint->grdMaintenance->Row(), row);
    EXPECT_EQ(maint->grdMaintenance->ColumnText(0), id);
    // Neither the screen nor the window is left with a non-default pointer after the refusal.
    EXPECT_EQ(screenPointer(), PointerDefault);
    EXPECT_EQ(maint->mousePointer(), PointerDefault);
}

// A posted transaction leaves the roll-ups with its row, in the same database
// transaction; an unposted one leaves them as they are. No keeps the row.
TEST_F(TransactionTab, RemovingATransactionTakesItsPostedAmountsOutOfTheRollUps) {
    // Runs once for a posted and once for an unposted transaction without task lines.
    for (const bool posted : {true, false}) {
        SCOPED_TRACE(posted ? "posted" : "unposted");
        const std::string id = fuelTransaction(posted);
        ASSERT_NE(id, "");
        const double total = std::stod(lifetime("Total Outside Cost")) + std::stod(lifetime("Total Internal Cost"));
        // The amount the roll-ups should lose is the transaction's outside plus internal totals
        // when posted, 0 when not. For example, lifetime totals summing to 500 and a posted
        // transaction of 30 plus 20 must leave 450.
        const double amount = posted ? std::stod(transactionField(id, "Total Outside Cost")) +
                                           std::stod(transactionField(id, "Total Internal Cost"))
                                     : 0.0;
        // A posted amount of 0 would let the check pass with no change, so it must be positive.
        ASSERT_TRUE(!posted || amount > 0);
        auto* maint = openAsset(idOf("PW-101"));
        ASSERT_NE(maint, nullptr);
        ASSERT_TRUE(selectTransaction(*maint->grdMaintenance, id));
        const long shown = maint->grdMaintenance->RowCount();
        // No first: the row must survive. Yes afterwards removes it.
        dialogs->expectMsgBox(kSure, MbYesNo | MbQuestion, IdNo);
        press(*maint->grdMaintenance, KeyDelete);
        EXPECT_EQ(transactionField(id, "ID"), id) << "No keeps it";
        // Selected again so the second Delete acts on the same transaction.
        ASSERT_TRUE(selectTransaction(*maint->grdMaintenance, id));
        dialogs->expectMsgBox(kSure, MbYesNo | MbQuestion, IdYes);
        press(*maint->grdMaintenance, KeyDelete);
        EXPECT_TRUE(dialogs->verifyAllShown());
        EXPECT_EQ(transactionField(id, "ID"), "");
        // The grid is read again without the removed row, one fewer than before.
        EXPECT_EQ(maint->grdMaintenance->RowCount(), shown - 1);
        // The 1e-6 tolerance absorbs floating-point rounding in the sums.
        EXPECT_NEAR(std::stod(lifetime("Total Outside Cost")) + std::stod(lifetime("Total Internal Cost")),
                    total - amount, 1e-6);
        EXPECT_TRUE(maint->HoldsTransaction()) << "a removal does not save or reset the asset";
        maint->CancelButton_Click();
        settle();
    }
}

// The row is deleted from the database after it was selected. Confirming Yes then reports that the
// ID is no longer on file.
TEST_F(TransactionTab, ATransactionGoneMeanwhileIsNoLongerOnFile) {
    const std::string id = fuelTransaction(false);
    auto* maint = openAsset(idOf("PW-101"));
    ASSERT_NE(maint, nullptr);
    ASSERT_TRUE(selectTransaction(*maint->grdMaintenance, id));
    execute(mainPath, "DELETE FROM [Maintenance Transactions] WHERE ID = " + id);
    dialogs->expectMsgBox(kSure, MbYesNo | MbQuestion, IdYes);
    dialogs->expectMsgBox("That ID is no longer on file.", MbExclamation, IdOK);
    press(*maint->grdMaintenance, KeyDelete);
    EXPECT_TRUE(dialogs->verifyAllShown());
}

// The task lines are looked at again under the row's lock: a line another workstation
// added while the removal waited for the row keeps the transaction, and the line keeps
// its transaction.
TEST_F(TransactionTab, ATaskLineAddedElsewhereWhileTheRemovalWaitsKeepsTheTransaction) {
    fu::test::HelperProcess other("workstation", "WS-B");
    const std::string id = fuelTransaction(false);
    auto* maint = openHeldElsewhere(other, id);
    ASSERT_NE(maint, nullptr);
    // Sleeps are counted from here. The fake clock's hook runs on every sleep of the removal's
    // wait for the row.
    const int sleepsBefore = fakeClock().sleepCount();
    fakeClock().onSleep([&](int count) {
        // On the first sleep of the wait, a task line is added for the transaction and the other
        // workstation lets go. The removal, checking again under the lock, must find that line.
        if (count - sleepsBefore == 1) {
            execute(mainPath, "INSERT INTO Maintenance_Performed (Maintenance_Entry_ID, Maintenance_Type_ID) VALUES (" +
                                  id + ", 1)");
            EXPECT_EQ(other.call("release"), "ok");
        }
    });
    dialogs->expectMsgBox(kSure, MbYesNo | MbQuestion, IdYes);
    dialogs->expectMsgBox(KDGlobals::kTaskLinesFirst, MbInformation, IdOK);
    press(*maint->grdMaintenance, KeyDelete);
    // Clears the hook so later sleeps run nothing.
    fakeClock().onSleep({});
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(transactionField(id, "ID"), id);
    // Exactly the one added line remains: neither it nor its transaction was deleted.
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM Maintenance_Performed WHERE Maintenance_Entry_ID = " + id), "1");
}

// Another workstation's hold is waited out a second at a time with the notice after
// every eleventh conflict; a hold of another window of this program is reported at once.
TEST_F(TransactionTab, AHeldTransactionIsWaitedForOnlyWhenAnotherWorkstationHoldsIt) {
    fu::test::HelperProcess other("workstation", "WS-B");
    const std::string id = fuelTransaction(true);
    auto* maint = openHeldElsewhere(other, id);
    ASSERT_NE(maint, nullptr);
    const int sleepsBefore = fakeClock().sleepCount();
    // The release comes on the 12th sleep, after the eleventh conflict. So heldNotice is shown
    // once, and the total sleep count is exactly 12.
    fakeClock().onSleep([&](int count) {
        if (count - sleepsBefore == 12) {
            EXPECT_EQ(other.call("release"), "ok");
        }
    });
    dialogs->expectMsgBox(kSure, MbYesNo | MbQuestion, IdYes);
    dialogs->expectMsgBox(heldNotice, MbInformation, IdOK);
    press(*maint->grdMaintenance, KeyDelete);
    fakeClock().onSleep({});
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(fakeClock().sleepCount() - sleepsBefore, 12);
    EXPECT_EQ(transactionField(id, "ID"), "") << "removed once the other workstation let go";

    // Opened in this program's transaction window and left open there.
    const std::string open = fuelTransaction(true);
    ASSERT_TRUE(selectTransaction(*maint->grdMaintenance, open));
    press(*maint->grdMaintenance, KeySpace);
    ASSERT_NE(Forms::existing<frmTransactionMaint>(), nullptr);
    comeBack(maint);
    ASSERT_TRUE(selectTransaction(*maint->grdMaintenance, open));
    // The count taken here shows that a hold by this program's own window causes no sleep at all.
    const int sleeps = fakeClock().sleepCount();
    dialogs->expectMsgBox(kSure, MbYesNo | MbQuestion, IdYes);
    dialogs->expectMsgBox(ownLock, MbExclamation, IdOK);
    press(*maint->grdMaintenance, KeyDelete);
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(fakeClock().sleepCount(), sleeps) << "no wait on a window of this program";
    // The transaction held by this program's window is still on file.
    EXPECT_EQ(transactionField(open, "ID"), open);
}

// A window whose asset row another workstation holds changes nothing of it: Rename and
// Unpost are off, and the openers only reset before the transaction window opens.
TEST_F(TransactionTab, AReadOnlyWindowOffersNoRenameOrUnpostAndOpensWithoutSaving) {
    fu::test::HelperProcess other("workstation", "WS-B");
    ASSERT_EQ(other.call("data " + dataDir().string()), "ok");
    const long asset = idOf("PW-101");
    // The other workstation holds the vehicle row itself, so the asset window opens read-only. It
    // shows the notice and the list of workstations in use.
    ASSERT_EQ(other.call("lock Vehicles " + std::to_string(asset)), "ok");
    dialogs->expectMsgBox(
        "This record is apparently being updated elsewhere. You will not be able to change any information at this "
        "time.",
        MbInformation, IdOK);
    // Lists both workstations, this test's WS-A and the helper WS-B.
    dialogs->expectMsgBox("Current Computers In Use:\nWS-A\nWS-B\n", MbInformation, IdOK);
    auto* maint = openAsset(asset);
    ASSERT_NE(maint, nullptr);
    ASSERT_TRUE(maint->ReadOnly());
    // Rename stays visible but disabled.
    EXPECT_FALSE(maint->cmdRename->isHidden());
    EXPECT_FALSE(maint->cmdRename->isEnabled());
    EXPECT_FALSE(maint->cmdUnpost->isEnabled()) << "posted transactions, but not this window's to unpost";
    // Snapshot of Last Updated, to show Space opened the child without writing the asset.
    const std::string updated = vehicle(asset, "Last Updated");
    press(*maint->grdMaintenance, KeySpace);
    auto* child = Forms::existing<frmTransactionMaint>();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(vehicle(asset, "Last Updated"), updated) << "nothing of the asset was written";
    child->CancelButton_Click();
    settle();
    // Once the hold is released, coming back reads the asset again and turns Rename and Unpost on.
    ASSERT_EQ(other.call("release"), "ok");
    comeBack(maint);
    EXPECT_FALSE(maint->ReadOnly());
    EXPECT_TRUE(maint->cmdRename->isEnabled());
    EXPECT_TRUE(maint->cmdUnpost->isEnabled());
}

}  // namespace
}  // namespace asset_child_test
