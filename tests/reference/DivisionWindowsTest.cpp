/*
 * Drives the division list and maintenance windows through keys, clicks and button handlers, then
 * checks what the windows show and what rows remain in the main database. The fixture seeds three
 * divisions, two of them named by vehicles. Each test opens the list with showList, picks a row
 * with select and sends keys with press, calling settle after each step so the windows have
 * reacted before the checks. Locks held by another workstation come from a HelperProcess. Message
 * boxes are matched against expectations announced on dialogs before the step that raises them.
 */
#include <gtest/gtest.h>

#include "ReferenceTestSupport.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/TextBox.h"
#include "reference/frmDivisionList.h"
#include "reference/frmDivisionMaint.h"

namespace reference_test {
namespace {

using namespace fu::forms;
using fu::test::HelperProcess;

class DivisionWindows : public ReferenceTest {
protected:
    void SetUp() override {
        ReferenceTest::SetUp();
        execute(mainPath, "INSERT INTO Divisions ([Division ID], Description) VALUES ('ab', 'Alpha')");
        // The doubled apostrophe stores the code N'Q, which later tests the asset lookup and the
        // delete guard.
        execute(mainPath, "INSERT INTO Divisions ([Division ID], Description) VALUES ('N''Q', 'Beta')");
        execute(mainPath, "INSERT INTO Divisions ([Division ID], Description) VALUES ('FREE', 'Gamma')");
        // The asset names 'AB' in upper case while the division was stored as 'ab'; FREE is left
        // with no asset so that it can be deleted.
        execute(mainPath, "INSERT INTO Vehicles ([Asset ID], [Division ID]) VALUES ('TRK-1', 'AB')");
        execute(mainPath, "INSERT INTO Vehicles ([Asset ID], [Division ID]) VALUES ('TRK-2', 'N''Q')");
    }
    frmDivisionList& showList() {
        auto& list = Forms::get<frmDivisionList>();
        list.Show();
        settle();
        return list;
    }
    // Column 1 of this grid is the Division ID and column 2 the Description.
    DataGrid& grid(frmDivisionList& list) { return *qobject_cast<DataGrid*>(list.control("grdDivisions")); }
    void press(frmDivisionList& list, int key) {
        int code = key;
        emit grid(list).KeyDown(code, 0);
        settle();
    }
    // Selects the row whose description is given (the list is ordered by description).
    void select(frmDivisionList& list, const std::string& description) {
        // Stops with the matching row current. If none matches, the last row stays current and
        // FAIL ends only this helper, marking the test failed.
        for (int r = 0; r < grid(list).RowCount(); ++r) {
            grid(list).setRow(r);
            if (grid(list).ColumnText(2) == description) return;
        }
        FAIL() << "no row " << description;
    }
};

TEST_F(DivisionWindows, TheListShowsEveryDivisionByDescriptionWithItsColumns) {
    auto& list = showList();
    EXPECT_EQ(list.Caption(), "Divisions");
    ASSERT_EQ(grid(list).RowCount(), 3);
    std::vector<std::string> captions;
    for (int c = 0; c < grid(list).ColumnCount(); ++c) captions.push_back(grid(list).column(c).caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"ID", "Division ID", "Description", "Notes", "Date Created",
                                                  "Created By", "Last Updated", "Updated By"}));
    // Row 2 is Gamma because the rows are ordered by description: Alpha, Beta, Gamma.
    grid(list).setRow(2);
    EXPECT_EQ(grid(list).ColumnText(2), "Gamma");
}

TEST_F(DivisionWindows, InsertAddsADivisionThatOKCompletesWithTheCreationStamp) {
    auto& list = showList();
    press(list, KeyInsert);
    // Insert opens the window with a placeholder row already written, so DataID names a real row.
    auto* maint = Forms::existing<frmDivisionMaint>();
    ASSERT_NE(maint, nullptr);
    // In add mode the window shows no close box, so OK or Cancel must end it.
    EXPECT_FALSE(maint->closeBox());
    const long id = maint->DataID;
    EXPECT_EQ(scalar(mainPath, "SELECT [Division ID] FROM Divisions WHERE ID = " + std::to_string(id)), "")
        << "the placeholder's code is the empty text";
    EXPECT_EQ(maint->Text1->Text(), std::to_string(id));
    maint->Text2->setText("NEW");
    maint->Text3->setText("New Division");
    maint->Text8->setText("some notes");
    maint->OKButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmDivisionMaint>(), nullptr);
    // OK fills the placeholder and stamps creation by the logged-on user ann at the current time,
    // leaving Updated By Null.
    EXPECT_EQ(rows(mainPath,
                   "SELECT [Division ID], Description, Notes, [Created By], [Date Created], [Updated By] "
                   "FROM Divisions WHERE ID = " +
                       std::to_string(id)),
              "NEW|New Division|some notes|ann|" + nowIso() + "|Null;");
}

TEST_F(DivisionWindows, CancelInAddModeLeavesNoRow) {
    auto& list = showList();
    list.Add();
    settle();
    auto* maint = Forms::existing<frmDivisionMaint>();
    ASSERT_NE(maint, nullptr);
    // The count is 4 while the window is open, because the placeholder exists from the moment Add
    // runs.
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM Divisions"), "4");
    maint->Text2->setText("XX");
    maint->CancelButton_Click();
    settle();
    // Cancel in add mode deletes the placeholder even though a code was typed.
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM Divisions"), "3");
}

TEST_F(DivisionWindows, ABlankCodeIsRefusedAndThePlaceholderStays) {
    auto& list = showList();
    list.Add();
    settle();
    auto* maint = Forms::existing<frmDivisionMaint>();
    ASSERT_NE(maint, nullptr);
    // A blank code keeps the window open and the placeholder in the table after the announced box.
    dialogs->expectMsgBox("Division Code cannot be blank.", MbOKOnly | MbQuestion, IdOK);
    maint->OKButton_Click();
    settle();
    EXPECT_NE(Forms::existing<frmDivisionMaint>(), nullptr);
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM Divisions"), "4");
    // Cancel removes the placeholder, as in the add-mode test above.
    maint->CancelButton_Click();
    settle();
}

TEST_F(DivisionWindows, SpaceEditsTheCurrentDivisionAndOKStampsTheUpdate) {
    auto& list = showList();
    select(list, "Gamma");
    press(list, KeySpace);
    auto* maint = Forms::existing<frmDivisionMaint>();
    ASSERT_NE(maint, nullptr);
    // The window reads the current row, so Gamma opens with code FREE.
    EXPECT_EQ(maint->Text2->Text(), "FREE");
    maint->Text3->setText("Gamma Two");
    maint->OKButton_Click();
    settle();
    // An edit stamps only the update fields; Created By stays Null because the seeded row never
    // had one.
    EXPECT_EQ(rows(mainPath,
                   "SELECT Description, [Created By], [Updated By], [Last Updated] FROM Divisions "
                   "WHERE [Division ID] = 'FREE'"),
              "Gamma Two|Null|ann|" + nowIso() + ";");
}

// Back in the list after a detail window, the list is read again and the row the user
// opened is current again.
TEST_F(DivisionWindows, TheListComesBackOnTheRowThatWasOpened) {
    auto& list = showList();
    select(list, "Beta");
    ASSERT_EQ(grid(list).Row(), 1);
    press(list, KeySpace);
    auto* maint = Forms::existing<frmDivisionMaint>();
    ASSERT_NE(maint, nullptr);
    maint->CancelButton_Click();
    settle();
    // Activating the list reads it again; RowOfGrid kept the opened row, 1, and the grid returns
    // to it.
    list.activateWindow();
    settle();
    EXPECT_EQ(list.RowOfGrid, 1);
    EXPECT_EQ(grid(list).Row(), 1);
    EXPECT_EQ(grid(list).ColumnText(2), "Beta");
}

TEST_F(DivisionWindows, TheAssetGridShowsTheDivisionsAssetsEvenWithAnApostropheInTheCode) {
    auto& list = showList();
    select(list, "Beta");
    list.Edit();
    settle();
    auto* maint = Forms::existing<frmDivisionMaint>();
    ASSERT_NE(maint, nullptr);
    // grdInventory lists the vehicles of the current division; for N'Q only TRK-2 matches, so the
    // apostrophe did not break the lookup.
    auto* assets = qobject_cast<DataGrid*>(maint->control("grdInventory"));
    ASSERT_EQ(assets->RowCount(), 1);
    assets->setRow(0);
    EXPECT_EQ(assets->ColumnText(1), "TRK-2");
    maint->CancelButton_Click();
    settle();
}

// The guard compares codes without regard to case: "ab" is named by an asset of "AB".
TEST_F(DivisionWindows, ADivisionNamedByAnAssetIsNotDeleted) {
    // Alpha is guarded across a case difference ('ab' against 'AB') and Beta despite its
    // apostrophe. Each delete shows the exclamation box, and the count stays 3.
    for (const char* description : {"Alpha", "Beta"}) {
        auto& list = showList();
        select(list, description);
        dialogs->expectMsgBox("Cannot delete a division ID assigned inventory.", MbExclamation, IdOK);
        press(list, KeyDelete);
        EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM Divisions"), "3") << description;
    }
}

TEST_F(DivisionWindows, AFreeDivisionIsDeletedOnlyAfterYes) {
    auto& list = showList();
    select(list, "Gamma");
    dialogs->expectMsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion, IdNo);
    // Answering No keeps FREE in the table.
    press(list, KeyDelete);
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM Divisions WHERE [Division ID] = 'FREE'"), "1");
    select(list, "Gamma");
    dialogs->expectMsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion, IdYes);
    press(list, KeyDelete);
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM Divisions WHERE [Division ID] = 'FREE'"), "0");
    // After Yes the list is read at once and holds 2 rows, while the entries grid of the lists
    // window waits for the next activation.
    EXPECT_EQ(grid(list).RowCount(), 2) << "the list is read again at once";
}

TEST_F(DivisionWindows, AnEmptyListAnswersEditAndDeleteWithNoRecordsAndInsertStillOpens) {
    execute(mainPath, "DELETE FROM Vehicles");
    execute(mainPath, "DELETE FROM Divisions");
    auto& list = showList();
    // With no rows, Space and Delete each answer with the no-records box and open nothing; a
    // double-click does the same.
    for (int key : {KeySpace, KeyDelete}) {
        dialogs->expectMsgBox("There are no records for which to display detail.", MbOKOnly, IdOK);
        press(list, key);
    }
    dialogs->expectMsgBox("There are no records for which to display detail.", MbOKOnly, IdOK);
    emit grid(list).DblClick();
    settle();
    EXPECT_EQ(Forms::existing<frmDivisionMaint>(), nullptr);
    // Insert needs no current row, so it still opens the window; Cancel then removes its
    // placeholder, leaving 0 rows.
    press(list, KeyInsert);
    ASSERT_NE(Forms::existing<frmDivisionMaint>(), nullptr);
    Forms::existing<frmDivisionMaint>()->CancelButton_Click();
    settle();
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM Divisions"), "0");
}

TEST_F(DivisionWindows, ADivisionHeldByAnotherWorkstationOpensForReadingOnly) {
    // A second process posing as workstation WS-B opens the main database and starts an edit on
    // FREE, holding that row while the test runs.
    HelperProcess other(fu::test::kRowHolderMode, "WS-B");
    ASSERT_EQ(other.call("open " + mainPath), "ok");
    ASSERT_EQ(other.call("edit Divisions|[Division ID] = 'FREE'"), "ok");
    auto& list = showList();
    select(list, "Gamma");
    // Edit on the held row raises both boxes in this order: first the lock notice, then the
    // read-only warning.
    dialogs->expectMsgBox("Record is currently locked elsewhere.", MbInformation, IdOK);
    dialogs->expectMsgBox(
        "This record is currently being updated elsewhere.\nYou will not be able to change this record now.",
        MbExclamation, IdOK);
    list.Edit();
    settle();
    auto* maint = Forms::existing<frmDivisionMaint>();
    ASSERT_NE(maint, nullptr);
    // OK is hidden, so the typed text can only be thrown away by Cancel, and the description stays
    // Gamma.
    EXPECT_TRUE(maint->OKButton->isHidden());
    EXPECT_EQ(maint->Text2->Text(), "FREE");
    maint->Text3->setText("typed anyway");
    maint->CancelButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmDivisionMaint>(), nullptr);
    EXPECT_EQ(scalar(mainPath, "SELECT Description FROM Divisions WHERE [Division ID] = 'FREE'"), "Gamma");
}

TEST_F(DivisionWindows, ARowGoneBeforeTheWindowReadsItClosesItWithTheRereadMessage) {
    // The window is driven by hand: it is loaded, then given an ID with no row (99) in edit mode
    // before Show, since Show is when the row is read.
    auto& maint = Forms::get<frmDivisionMaint>();
    maint.Load();
    maint.DataID = 99;
    maint.AddMode = false;
    dialogs->expectMsgBox("Internal Error. Unable to re-read Division #99's record.", MbOKOnly, IdOK);
    maint.Show();
    settle();
    // After the message the window has unloaded itself.
    EXPECT_EQ(Forms::existing<frmDivisionMaint>(), nullptr);
}

}  // namespace
}  // namespace reference_test
