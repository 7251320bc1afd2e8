// The transaction list: every field in the table's order, rows by asset and date, the
// asset guard of adding and editing, and the delete that takes a transaction's task
// lines and posted amounts with it.
#include <gtest/gtest.h>

#include "LedgerTestSupport.h"
#include "ledger/frmTransactionList.h"
#include "ledger/frmTransactionMaint.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/KeyCodes.h"

namespace ledger_test {
namespace {

using namespace fu::forms;

// Every delete from the list asks this first; each test answers No or Yes.
const char* const kAskDelete = "Are you sure you want to delete this record?";

// Fixture for the transaction list: it presses keys on grdTransactions, selects a row by ID and
// reads an asset's lifetime roll-up.
class TransactionList : public LedgerTest {
protected:
    // Sends a key to the list's grid with no modifier, then calls settle() so its handlers have
    // run.
    void press(frmTransactionList& list, int key) {
        int code = key;
        emit list.grdTransactions->KeyDown(code, 0);
        settle();
    }
    // Makes each row current in turn until column 0 equals id, which leaves that row selected.
    void selectId(DataGrid& g, const std::string& id) {
        for (int r = 0; r < g.RowCount(); ++r) {
            g.setRow(r);
            if (g.ColumnText(0) == id) return;
        }
        // FAIL() returns only from this helper; the calling test carries on past it.
        FAIL() << "no row " << id;
    }
    // The four rolled-up amounts of one asset, as text, compared before and after a delete.
    std::string lifetime(const std::string& asset) {
        return rows(mainPath,
                    "SELECT [Internal Fuel Cost], [Outside Parts Cost], [Total Internal Cost], [Total Outside Cost] "
                    "FROM [Assets Lifetime Costs] WHERE [Asset ID] = '" +
                        asset + "'");
    }
};

TEST_F(TransactionList, EveryFieldInTableOrderAndRowsByAssetAndDate) {
    auto& list = showList();
    auto& g = *list.grdTransactions;
    // The expected captions in column order, which is the table's field order.
    const char* const fields[] = {"ID",
                                  "Asset ID",
                                  "Transaction Date",
                                  "Work Order Number",
                                  "Mileage",
                                  "Time",
                                  "Internal Fuel Units",
                                  "Internal Fuel Cost",
                                  "Outside Cost",
                                  "Outside Fuel Units",
                                  "Outside Fuel Cost",
                                  "Outside Oil Cost",
                                  "Oil Cost",
                                  "Internal Time Cost",
                                  "Notes",
                                  "Period",
                                  "Year",
                                  "When Posted",
                                  "Parts Cost",
                                  "Total Internal Cost",
                                  "Total Outside Cost",
                                  "Created By",
                                  "Date Created",
                                  "Updated By",
                                  "Last Updated",
                                  "Type_ID",
                                  "Outside Oil Units",
                                  "Oil"};
    ASSERT_EQ(g.ColumnCount(), static_cast<int>(std::size(fields)));
    for (int c = 0; c < g.ColumnCount(); ++c) EXPECT_EQ(g.column(c).caption, fields[c]) << c;
    // transactions() counts the table's rows, so every row must be listed.
    ASSERT_EQ(g.RowCount(), transactions());
    // At least two rows, so that the order check below compares something.
    EXPECT_GT(g.RowCount(), 1);
    // Starts empty, which sorts before any key.
    std::string lastKey;
    for (int r = 0; r < g.RowCount(); ++r) {
        g.setRow(r);
        const std::string id = g.ColumnText(0);
        // Each row's asset and date as text; each must be no smaller than the previous row's, so
        // rows run by asset and then by date.
        const std::string key = rows(mainPath,
                                     "SELECT [Asset ID], [Transaction Date] FROM [Maintenance Transactions] "
                                     "WHERE ID = " +
                                         id);
        EXPECT_LE(lastKey, key) << "row " << r;
        lastKey = key;
    }
}

TEST_F(TransactionList, WithoutAssetsNothingOpensButDeleteStillWorks) {
    // Removes every asset.
    execute(mainPath, "DELETE FROM [Vehicles]");
    auto& list = showList();
    // Insert and Space both need an asset before a transaction window can open.
    for (int key : {KeyInsert, KeySpace}) {
        dialogs->expectMsgBox("You must first define some Assets.", MbExclamation, IdOK);
        press(list, key);
        EXPECT_TRUE(dialogs->verifyAllShown());
        EXPECT_EQ(Forms::existing<frmTransactionMaint>(), nullptr);
    }
    // An unposted transaction goes without its asset.
    execute(mainPath, "UPDATE [Maintenance Transactions] SET [When Posted] = NULL WHERE ID = 1");
    list.activateWindow();
    settle();
    // Row 1 is selected by ID for the delete below.
    selectId(*list.grdTransactions, "1");
    dialogs->expectMsgBox(kAskDelete, MbYesNo | MbQuestion, IdYes);
    press(list, KeyDelete);
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM [Maintenance Transactions] WHERE ID = 1"), "0");
}

// Without assets the asset check comes first, also on an empty list: Insert, Space and a
// double-click all say so, never that there are no records.
TEST_F(TransactionList, OnAnEmptyListWithoutAssetsEveryOpenerAsksForAssetsFirst) {
    // Empties the lines, the transactions and the assets, so the list opens with no rows and no
    // assets.
    execute(mainPath, "DELETE FROM [Maintenance_Performed]");
    execute(mainPath, "DELETE FROM [Maintenance Transactions]");
    execute(mainPath, "DELETE FROM [Vehicles]");
    auto& list = showList();
    // For each of the three openers the message must be the asset one, not the no-records one.
    for (const char* how : {"Insert", "Space", "double-click"}) {
        SCOPED_TRACE(how);
        dialogs->expectMsgBox("You must first define some Assets.", MbExclamation, IdOK);
        // The double-click is emitted directly, while the two keys go through press.
        if (std::string(how) == "double-click")
            emit list.grdTransactions->DblClick();
        else
            press(list, std::string(how) == "Insert" ? KeyInsert : KeySpace);
        settle();
        EXPECT_TRUE(dialogs->verifyAllShown());
        EXPECT_EQ(Forms::existing<frmTransactionMaint>(), nullptr);
    }
}

// The grid has the focus when the list opens and whenever it comes back, so its keys work
// at once; Close stands clear of the grid and of its scroll bars, however large the window.
TEST_F(TransactionList, TheGridHasTheFocusAndCloseStandsClearOfItsScrollBars) {
    auto& list = showList();
    list.activateWindow();
    settle();
    EXPECT_TRUE(list.grdTransactions->hasFocus());
    // Checked once at the opening size and once 300 wider and 200 taller, so the layout is tested
    // after a resize too.
    for (const QSize size : {list.size(), list.size() + QSize(300, 200)}) {
        list.resize(size);
        settle();
        const QRect grid = list.grdTransactions->geometry();
        // Close must not overlap the grid.
        EXPECT_FALSE(grid.intersects(list.CloseButton->geometry()));
        // right() and bottom() are the last pixels inside the grid, so comparing them with
        // width()-1 and height()-1 keeps the grid and its scroll bars inside the client area.
        EXPECT_LE(grid.right(), list.client()->width() - 1);
        EXPECT_LE(grid.bottom(), list.client()->height() - 1);
    }
    // Back from a transaction opened with Space, the grid has the focus again.
    press(list, KeySpace);
    auto* maint = Forms::existing<frmTransactionMaint>();
    ASSERT_NE(maint, nullptr);
    maint->activateWindow();
    settle();
    // The focus has moved to the transaction window.
    EXPECT_FALSE(list.grdTransactions->hasFocus());
    maint->CancelButton_Click();
    settle();
    list.activateWindow();
    settle();
    EXPECT_TRUE(list.grdTransactions->hasFocus());
}

TEST_F(TransactionList, DeleteAsksThenTakesTheLinesAndThePostedAmountsWithIt) {
    // A posted transaction with task lines.
    const std::string id =
        scalar(mainPath,
               "SELECT TOP 1 t.ID FROM [Maintenance Transactions] AS t INNER JOIN "
               "Maintenance_Performed AS p ON p.Maintenance_Entry_ID = t.ID WHERE t.[When Posted] "
               "IS NOT NULL AND (t.[Internal Fuel Cost] <> 0 OR t.[Outside Cost] <> 0) ORDER BY t.ID");
    ASSERT_NE(id, "");
    const std::string asset = scalar(mainPath, "SELECT [Asset ID] FROM [Maintenance Transactions] WHERE ID = " + id);
    // The roll-up before the delete.
    const std::string before = lifetime(asset);
    auto& list = showList();
    const long rowsBefore = list.grdTransactions->RowCount();
    selectId(*list.grdTransactions, id);
    // The first answer is No, which leaves the row count unchanged.
    dialogs->expectMsgBox(kAskDelete, MbYesNo | MbQuestion, IdNo);
    press(list, KeyDelete);
    EXPECT_EQ(transactions(), rowsBefore);
    // The row is selected again before the second try.
    selectId(*list.grdTransactions, id);
    dialogs->expectMsgBox(kAskDelete, MbYesNo | MbQuestion, IdYes);
    press(list, KeyDelete);
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM [Maintenance Transactions] WHERE ID = " + id), "0");
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM Maintenance_Performed WHERE Maintenance_Entry_ID = " + id), "0");
    EXPECT_EQ(list.grdTransactions->RowCount(), rowsBefore - 1);
    // Its amounts are out of the asset's roll-up: posting what is left gives the same.
    EXPECT_NE(lifetime(asset), before);
    // Sums over the asset's remaining posted transactions, in the same column order as lifetime();
    // an equal roll-up holds exactly these.
    const std::string sums = rows(mainPath,
                                  "SELECT SUM([Internal Fuel Cost]), SUM([Outside Cost]), SUM([Total Internal Cost]), "
                                  "SUM([Total Outside Cost]) FROM [Maintenance Transactions] WHERE [Asset ID] = '" +
                                      asset + "' AND [When Posted] IS NOT NULL");
    EXPECT_EQ(lifetime(asset), sums);
}

// For a transaction open in its window, Delete from the list answered Yes reports that it is in
// use at once, with no waits, and the row stays.
TEST_F(TransactionList, ATransactionOpenInItsWindowIsNotDeletedAndThatIsSaidAtOnce) {
    auto& list = showList();
    // Row 0 is opened with Space, and its ID is found again in the list for the delete.
    list.grdTransactions->setRow(0);
    const std::string id = list.grdTransactions->ColumnText(0);
    press(list, KeySpace);
    ASSERT_NE(Forms::existing<frmTransactionMaint>(), nullptr);
    list.activateWindow();
    settle();
    selectId(*list.grdTransactions, id);
    const int sleeps = fakeClock().sleepCount();
    dialogs->expectMsgBox(kAskDelete, MbYesNo | MbQuestion, IdYes);
    dialogs->expectMsgBox("That record is open in another window of this program. Close it and try again.",
                          MbExclamation, IdOK);
    press(list, KeyDelete);
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(fakeClock().sleepCount(), sleeps);
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM [Maintenance Transactions] WHERE ID = " + id), "1");
}

// A row deleted from the table behind the list: the delete, answered Yes, reports that the ID is
// gone.
TEST_F(TransactionList, ARowGoneMeanwhileIsNoLongerOnFile) {
    auto& list = showList();
    list.grdTransactions->setRow(0);
    const std::string id = list.grdTransactions->ColumnText(0);
    // Deleted straight in the table, while the grid still shows the row.
    execute(mainPath, "DELETE FROM [Maintenance Transactions] WHERE ID = " + id);
    dialogs->expectMsgBox(kAskDelete, MbYesNo | MbQuestion, IdYes);
    dialogs->expectMsgBox("That ID is no longer on file.", MbExclamation, IdOK);
    press(list, KeyDelete);
    EXPECT_TRUE(dialogs->verifyAllShown());
}

}  // namespace
}  // namespace ledger_test
