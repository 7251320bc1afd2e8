// Task lines through the transaction window's grid and the task-line window.
#include <gtest/gtest.h>

#include "LedgerTestSupport.h"
#include "ledger/frmMaintTaskMaint.h"
#include "ledger/frmTransactionMaint.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/TextBox.h"

namespace ledger_test {
namespace {

using namespace fu::forms;

// Expected when Space or Delete is pressed on the grid while the transaction has no task lines;
// both checks in the empty-grid test use it.
const char* const kNoRecords = "There are no records for which to display detail.";

// Fixture for task-line tests: its helpers drive the transaction window's grdTasks grid by key and
// count a transaction's rows in Maintenance_Performed.
class TaskLines : public LedgerTest {
protected:
    // Sends a key to the grid the way a key press would, then calls settle() so the handlers, and
    // any window they open, have run before the test checks anything.
    void press(frmTransactionMaint& maint, int key) {
        int code = key;
        // The second argument is the shift state, so 0 means no modifier is held.
        emit maint.grdTasks->KeyDown(code, 0);
        settle();
    }
    // The user comes back to the transaction window from the line window.
    void backTo(frmTransactionMaint& maint) {
        // Activating the transaction window stands for the user's return to it, and settle() lets
        // its activation handling run before the grid and focus are checked.
        maint.activateWindow();
        settle();
    }
    long lines(long transaction) {
        // Lines are matched by Maintenance_Entry_ID. The count includes the placeholder row that
        // the line window inserts in add mode, which is why it reads 1 before that window's OK.
        return std::stol(scalar(mainPath, "SELECT COUNT(*) FROM [Maintenance_Performed] WHERE Maintenance_Entry_ID = " +
                                              std::to_string(transaction)));
    }
    // A new, saved transaction of the first fuelled asset, open in its window.
    frmTransactionMaint& newTransaction() {
        // The arguments are the asset, add mode on, and -1 for no existing record. The window
        // still carries a DataID, and the tests later look the saved row up by it.
        auto& maint = openTransaction(fuelledAsset(), true, -1);
        return maint;
    }
};

// Insert on a new transaction's grid saves the transaction first, then opens the line window in
// add mode over a placeholder row. That window's OK then completes the line with type 0 and cost
// 0.
TEST_F(TaskLines, InsertSavesTheTransactionFirstAndANewLineKeepsTypeAndCostZero) {
    auto& maint = newTransaction();
    // Read before Insert: the save keeps this ID, so the row is found under it afterwards.
    const long id = maint.DataID;
    // A work order number, so that the first save can be seen in the row.
    maint.Text9->setText("WO-1");
    press(maint, KeyInsert);
    auto* line = Forms::existing<frmMaintTaskMaint>();
    ASSERT_NE(line, nullptr);
    // The transaction was saved as a first save, and its window is in edit mode now.
    EXPECT_EQ(rows(mainPath, "SELECT [Work Order Number], [Created By] FROM [Maintenance Transactions] WHERE ID = " +
                                 std::to_string(id)),
              "WO-1|ann;");
    // AddMode is off but IsNewTransaction is on: the window now edits the row it saved, yet still
    // knows that the row began as new in this window.
    EXPECT_FALSE(maint.AddMode);
    EXPECT_TRUE(maint.IsNewTransaction());
    EXPECT_TRUE(line->AddMode);
    // MaintenanceID ties the line window to its parent transaction.
    EXPECT_EQ(line->MaintenanceID, id);
    EXPECT_EQ(line->windowTitle().toStdString(), "New Recurring Maintenance Performed Detail");
    EXPECT_EQ(lines(id), 1);  // the placeholder
    // The placeholder's ID, so the finished line can be found after OK.
    const long lineId = line->DataID;
    line->OKButton_Click();
    settle();
    // Expected values are the parent ID, type 0, cost 0, created by ann at nowIso(), an empty
    // Updated_By and a Null Last_Updated. Completing the placeholder counts as a creation, not an
    // update.
    EXPECT_EQ(rows(mainPath,
                   "SELECT Maintenance_Entry_ID, Maintenance_Type_ID, Cost, Created_By, Date_Created, Updated_By, "
                   "Last_Updated FROM Maintenance_Performed WHERE ID = " +
                       std::to_string(lineId)),
              std::to_string(id) + "|0|0|ann|" + nowIso() + "||Null;");
    // Back in the transaction window: read and locked again, the grid shows the line.
    backTo(maint);
    // A visible OK shows that the window is editable again, not the read-only view.
    EXPECT_TRUE(maint.OKButton->isVisible());
    EXPECT_EQ(maint.grdTasks->RowCount(), 1);
    // Column 0 of the grid holds the line's ID.
    EXPECT_EQ(maint.grdTasks->ColumnText(0), std::to_string(lineId));
    // Cancel now keeps the transaction: it has been saved.
    maint.CancelButton_Click();
    settle();
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM [Maintenance Transactions] WHERE ID = " + std::to_string(id)),
              "1");
}

// The line window was opened from the grid: when it closes, the focus is back in the grid,
// wherever it was in the window before (the notes box, left last), so the grid's keys work
// at once.
TEST_F(TaskLines, WhenTheLineWindowClosesTheFocusIsBackInTheGrid) {
    auto& maint = newTransaction();
    // The window is activated first so that the focus moves below happen inside an active window.
    maint.activateWindow();
    settle();
    // leave() moves the focus from the notes box Text2 to the grid, so Insert is pressed with the
    // grid focused, as the assertion confirms.
    leave(maint.Text2, maint.grdTasks);
    ASSERT_TRUE(maint.grdTasks->hasFocus());
    press(maint, KeyInsert);
    auto* line = Forms::existing<frmMaintTaskMaint>();
    ASSERT_NE(line, nullptr);
    // Activating the line window takes the focus out of the transaction window before OK.
    line->activateWindow();
    settle();
    line->OKButton_Click();
    settle();
    backTo(maint);
    EXPECT_TRUE(maint.grdTasks->hasFocus());
    maint.CancelButton_Click();
    settle();
}

// A date before the close-out date is refused both at the save that Insert triggers and, once a
// line exists and AddMode is off, at OK.
TEST_F(TaskLines, TheCloseOutDateGuardsANewTransactionAlsoAfterALineWasAdded) {
    auto& maint = newTransaction();
    // This date lies before the close-out date, as the expected message shows; 6/1/2026 further
    // down passes.
    maint.Text8->setText("12/31/2025");
    dialogs->expectMsgBox("That date is before the transaction close out date.", MbCritical, IdOK);
    press(maint, KeyInsert);  // the save before the line window is refused too
    EXPECT_TRUE(dialogs->verifyAllShown());
    // No line window opens, because the refused save stops Insert.
    EXPECT_EQ(Forms::existing<frmMaintTaskMaint>(), nullptr);
    maint.Text8->setText("6/1/2026");
    press(maint, KeyInsert);
    auto* line = Forms::existing<frmMaintTaskMaint>();
    ASSERT_NE(line, nullptr);
    // Cancelling the line leaves the transaction saved with AddMode off, so the guard must now
    // hold on a transaction that is new but in edit mode.
    line->CancelButton_Click();
    settle();
    backTo(maint);
    EXPECT_FALSE(maint.AddMode);
    ASSERT_TRUE(maint.IsNewTransaction());
    maint.Text8->setText("12/31/2025");
    dialogs->expectMsgBox("That date is before the transaction close out date.", MbCritical, IdOK);
    maint.OKButton_Click();
    settle();
    EXPECT_TRUE(dialogs->verifyAllShown());
    // After the refusal the transaction window stays open.
    EXPECT_NE(Forms::existing<frmTransactionMaint>(), nullptr);
}

// With an empty asset ID the transaction fails its own checks before any save, so no line window
// opens and the window stays in add mode.
TEST_F(TaskLines, ALineWindowIsNotOpenedWhenTheTransactionFailsItsChecks) {
    auto& maint = openTransaction("", true, -1);
    dialogs->expectMsgBox("You must specify an Asset ID", MbCritical, IdOK);
    press(maint, KeyInsert);
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(Forms::existing<frmMaintTaskMaint>(), nullptr);
    EXPECT_TRUE(maint.AddMode);
}

// Space and Delete on an empty grid save the transaction first and then report that there are no
// records. A double-click on the empty grid adds a line instead.
TEST_F(TaskLines, SpaceAndDeleteWithoutLinesSaySoAndADoubleClickAddsALine) {
    auto& maint = newTransaction();
    const long id = maint.DataID;
    dialogs->expectMsgBox(kNoRecords, MbOKOnly, IdOK);
    press(maint, KeySpace);  // saves first, then finds no line
    EXPECT_TRUE(dialogs->verifyAllShown());
    // Created By is already set, which shows that the save came before the message.
    EXPECT_EQ(scalar(mainPath, "SELECT [Created By] FROM [Maintenance Transactions] WHERE ID = " + std::to_string(id)),
              "ann");
    // No line window took over: the window holds the saved row again at once.
    EXPECT_TRUE(maint.record() != nullptr);
    dialogs->expectMsgBox(kNoRecords, MbOKOnly, IdOK);
    press(maint, KeyDelete);
    EXPECT_TRUE(dialogs->verifyAllShown());
    // A double-click on the empty grid opens the line window in add mode, as Insert does.
    emit maint.grdTasks->DblClick();
    settle();
    auto* line = Forms::existing<frmMaintTaskMaint>();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->AddMode);
    line->CancelButton_Click();
    settle();
    // Cancelling a new line removes its placeholder, so 0 lines remain.
    EXPECT_EQ(lines(id), 0);
}

// Lines are added, edited and deleted. The saved transaction shows only the 10 typed as unleaded
// cost, as Internal Fuel Cost, and 0 for parts, outside and total internal cost.
TEST_F(TaskLines, LinesAreEditedAndDeletedAndTheirCostsNeverReachTheAmounts) {
    auto& maint = newTransaction();
    const long id = maint.DataID;
    maint.edtUnleadedCost->setText("10");
    press(maint, KeyInsert);
    auto* line = Forms::existing<frmMaintTaskMaint>();
    ASSERT_NE(line, nullptr);
    // The types are listed by description; the chosen one's ID is stored.
    ASSERT_GT(line->DBCombo1->ListCount(), 1);
    // Items 0 and 1 in ascending order show that the combo is sorted by description.
    EXPECT_LE(line->DBCombo1->itemText(0).toStdString(), line->DBCombo1->itemText(1).toStdString());
    // The type whose description sorts last, so the choice is not simply the first item in the
    // list.
    const std::string type = scalar(mainPath, "SELECT TOP 1 ID FROM [Maintenance Types] ORDER BY Description DESC");
    // setBoundText picks by the bound ID, not by the shown description.
    line->DBCombo1->setBoundText(type);
    line->mskCost->setText("99.5");
    const long lineId = line->DataID;
    line->OKButton_Click();
    settle();
    backTo(maint);
    ASSERT_EQ(maint.grdTasks->RowCount(), 1);
    // Column 2 shows the description looked up through the stored type ID.
    EXPECT_EQ(maint.grdTasks->ColumnText(2),
              scalar(mainPath, "SELECT Description FROM [Maintenance Types] WHERE ID = " + type));
    // Space opens the current line; a second line window is refused.
    press(maint, KeySpace);
    line = Forms::existing<frmMaintTaskMaint>();
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->AddMode);
    EXPECT_EQ(line->DataID, lineId);
    EXPECT_EQ(line->windowTitle().toStdString(), "Recurring Maintenance Performed Detail");
    backTo(maint);
    // Insert while the line window holds another record is refused with this message instead of
    // opening a second window.
    dialogs->expectMsgBox("That window is already open with another record.", MbInformation, IdOK);
    press(maint, KeyInsert);
    EXPECT_TRUE(dialogs->verifyAllShown());
    // A cost that is not a number is refused on OK, and the window stays open.
    line->mskCost->setText("12x");
    dialogs->expectMsgBox("That is not a valid cost.", MbInformation, IdOK);
    line->OKButton_Click();
    settle();
    EXPECT_TRUE(dialogs->verifyAllShown());
    line->mskCost->setText("");
    line->OKButton_Click();  // an empty cost becomes 0.00
    settle();
    // The cost is 0, and Updated_By and Last_Updated are now filled because this was an edit of an
    // existing line.
    EXPECT_EQ(rows(mainPath, "SELECT Cost, Updated_By, Last_Updated FROM Maintenance_Performed WHERE ID = " +
                                 std::to_string(lineId)),
              "0|ann|" + nowIso() + ";");
    backTo(maint);
    maint.OKButton_Click();
    settle();
    EXPECT_EQ(rows(mainPath,
                   "SELECT [Internal Fuel Cost], [Parts Cost], [Outside Cost], [Total Internal Cost] FROM "
                   "[Maintenance Transactions] WHERE ID = " +
                       std::to_string(id)),
              "10|0|0|0;");

    // Delete: asks, deletes the line and leaves the transaction unsaved.
    auto& again = openTransaction(fuelledAsset(), false, id);
    // Last Updated is read before the delete, to show afterwards that the transaction row was not
    // written.
    const std::string updated =
        scalar(mainPath, "SELECT [Last Updated] FROM [Maintenance Transactions] WHERE ID = " + std::to_string(id));
    // This notes change is left unsaved; Notes is still Null after the delete, so deleting a line
    // does not save the transaction.
    again.Text2->setText("not saved");
    // The first answer is No, which keeps the line.
    dialogs->expectMsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion, IdNo);
    press(again, KeyDelete);
    EXPECT_EQ(lines(id), 1);
    dialogs->expectMsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion, IdYes);
    press(again, KeyDelete);
    EXPECT_EQ(lines(id), 0);
    // The grid drops the deleted line at once.
    EXPECT_EQ(again.grdTasks->RowCount(), 0);
    EXPECT_EQ(rows(mainPath,
                   "SELECT [Notes], [Last Updated] FROM [Maintenance Transactions] WHERE ID = " + std::to_string(id)),
              "Null|" + updated + ";");
}

// A line that is open in the line window cannot be deleted from the grid. After Yes, the in-use
// message comes at once and the line stays.
TEST_F(TaskLines, DeletingALineOpenInTheLineWindowIsReportedOnceAtOnce) {
    auto& maint = newTransaction();
    press(maint, KeyInsert);
    auto* line = Forms::existing<frmMaintTaskMaint>();
    ASSERT_NE(line, nullptr);
    line->OKButton_Click();
    settle();
    backTo(maint);
    press(maint, KeySpace);
    ASSERT_NE(Forms::existing<frmMaintTaskMaint>(), nullptr);
    backTo(maint);
    // The sleep count before the delete; the same count afterwards means no waits or retries were
    // made.
    const int sleeps = fakeClock().sleepCount();
    dialogs->expectMsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion, IdYes);
    dialogs->expectMsgBox("That record is open in another window of this program. Close it and try again.",
                          MbExclamation, IdOK);
    press(maint, KeyDelete);
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(fakeClock().sleepCount(), sleeps);
    EXPECT_EQ(lines(maint.DataID), 1);
}

// In the read-only view, where another workstation holds the row, Insert and Delete are refused
// and Space or a double-click opens the line view-only. The transaction row stays byte for byte
// the same.
TEST_F(TaskLines, InTheReadOnlyViewLinesAreOnlyLookedAt) {
    // A posted demonstration transaction with a task line, held by another workstation.
    const std::string id = scalar(mainPath,
                                  "SELECT TOP 1 Maintenance_Entry_ID FROM Maintenance_Performed ORDER BY "
                                  "Maintenance_Entry_ID");
    // Needs demonstration data with at least one task line.
    ASSERT_NE(id, "");
    // A helper process acting as workstation WS-B takes an edit hold on the transaction row.
    fu::test::HelperProcess other(fu::test::kRowHolderMode, "WS-B");
    ASSERT_EQ(other.call("open " + mainPath), "ok");
    ASSERT_EQ(other.call("edit Maintenance Transactions|ID = " + id), "ok");
    const std::string asset = scalar(mainPath, "SELECT [Asset ID] FROM [Maintenance Transactions] WHERE ID = " + id);
    // Opening a held row shows two notices in this order: the lock message, then lockedNotice.
    dialogs->expectMsgBox("Record is currently locked elsewhere.", MbInformation, IdOK);
    dialogs->expectMsgBox(lockedNotice, MbExclamation, IdOK);
    auto& maint = openTransaction(asset, false, std::stol(id));
    ASSERT_TRUE(dialogs->verifyAllShown());
    EXPECT_TRUE(maint.OKButton->isHidden());
    ASSERT_GT(maint.grdTasks->RowCount(), 0);
    // A full snapshot of the row, compared at the end.
    const std::string before = rows(mainPath, "SELECT * FROM [Maintenance Transactions] WHERE ID = " + id);
    const std::string refusal =
        "This transaction is being changed elsewhere, so its task lines can only be looked at now.";
    // Both keys get the same refusal.
    for (int key : {KeyInsert, KeyDelete}) {
        dialogs->expectMsgBox(refusal, MbOKOnly, IdOK);
        press(maint, key);
        EXPECT_TRUE(dialogs->verifyAllShown());
    }
    // Way 0 uses Space and way 1 a double-click; both must open the current line view-only.
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "Space" : "double-click");
        if (way == 0)
            press(maint, KeySpace);
        else {
            emit maint.grdTasks->DblClick();
            settle();
        }
        auto* line = Forms::existing<frmMaintTaskMaint>();
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->ViewOnly);
        EXPECT_TRUE(line->OKButton->isHidden());
        // The line shown is the grid's current row, matched by the ID in column 0.
        EXPECT_EQ(line->DataID, std::stol(maint.grdTasks->ColumnText(0)));
        line->CancelButton_Click();
        settle();
    }
    EXPECT_EQ(rows(mainPath, "SELECT * FROM [Maintenance Transactions] WHERE ID = " + id), before);
}

}  // namespace
}  // namespace ledger_test
