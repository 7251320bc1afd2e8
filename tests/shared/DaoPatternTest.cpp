/*
 * Tests the detail-and-list window pattern. frmDivisionList, built on ListFormBase, lists
 * Divisions in a grid and opens frmDivisionMaint, a DaoDetailForm, to add, edit or delete a row.
 * The two subclasses supply only the queries, the grid refresh, the table to delete from, a delete
 * guard and the mapping between columns and boxes. The tests check what the bases do with them:
 * placeholder rows for Add, lock handling, creation and update stamps, the single-window rule,
 * pointer restoring, focus behaviour and window placement. A helper process running as WS-B sees
 * the file as another user would, and rowText reads a row back as text.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QMouseEvent>

#include "DaoTestSupport.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/MemoryRowSource.h"
#include "platform/forms/Screen.h"
#include "platform/forms/TextBox.h"
#include "shared/DaoDetailForm.h"
#include "shared/GenericDAO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsWindows.h"
#include "shared/ListFormBase.h"

namespace shared_test {
namespace {

using namespace fu::forms;
using fu::test::HelperProcess;

// The detail window of a division, as a window of the program is written on the base.
class frmDivisionMaint : public DaoDetailForm {
public:
    frmDivisionMaint() : DaoDetailForm("frmDivisionMaint") {
        resize(400, 200);
        txtCode = add<TextBox>("txtCode");
        txtDescription = add<TextBox>("txtDescription");
        txtNotes = add<TextBox>("txtNotes", nullptr);
        OKButton = add<CommandButton>("OKButton");
        CancelButton = add<CommandButton>("CancelButton");
        // Tells the base which buttons are OK and Cancel, so it can hide OK for a read-only row
        // and switch the default button.
        SetDetailButtons(OKButton, CancelButton);
        // A watched text field gets its whole text selected on focus, while the notes box takes
        // the default away from OK during its focus.
        WatchTextField(txtCode);
        WatchTextField(txtDescription);
        WatchNotesBox(txtNotes);
    }
    TextBox* txtNotes;
    TextBox* txtCode;
    TextBox* txtDescription;
    CommandButton* OKButton;
    CommandButton* CancelButton;

protected:
    // The base reads the row at DataID through this query; if no row comes back, it shows the
    // "Unable to re-read record" message.
    std::string RecordSql(long id) const override {
        return "SELECT * FROM [Divisions] WHERE [ID] = " + std::to_string(id);
    }
    // The values written into a new placeholder row, here an empty division code.
    void SetNeutralValues(fu::dao::Recordset& rs) override { rs.Fields("Division ID").setValue(fu::db::Variant("")); }
    void ShowRecord(fu::dao::Recordset& rs) override {
        // Null columns show as empty text.
        txtCode->setText(rs.value("Division ID").isNull() ? "" : rs.value("Division ID").toText());
        txtDescription->setText(rs.value("Description").isNull() ? "" : rs.value("Description").toText());
    }
    // Returning false keeps the window open and writes nothing, with the focus left on the box
    // that failed.
    bool ValidateFields() override {
        if (txtCode->Text().empty()) {
            MsgBox("A division code is required.", MbCritical);
            txtCode->SetFocus();
            return false;
        }
        return true;
    }
    // Copies the boxes back into the row; saving it is left to the base.
    void StoreFields(fu::dao::Recordset& rs) override {
        rs.Fields("Division ID").setValue(fu::db::Variant(txtCode->Text()));
        rs.Fields("Description").setValue(fu::db::Variant(txtDescription->Text()));
    }
};

// The list of divisions; its grid shows a snapshot read through the DAO interface.
class frmDivisionList : public ListFormBase {
public:
    frmDivisionList() : ListFormBase("frmDivisionList") {
        resize(500, 300);
        grdDivisions = add<DataGrid>("grdDivisions");
        CloseButton = add<CommandButton>("CloseButton");
        grdDivisions->Move(120, 120, 4000, 2500);
        // The grid reads from an in-memory row source that RequeryList fills, not from the
        // database directly.
        rows = std::make_shared<MemoryRowSource>(std::vector<std::string>{"ID", "Division ID", "Description"});
        grdDivisions->setRowSource(rows);
        SetListControls(grdDivisions, CloseButton);
    }
    DataGrid* grdDivisions;
    CommandButton* CloseButton;
    std::shared_ptr<MemoryRowSource> rows;
    // Counts RequeryList calls, so tests can tell when the list was refreshed.
    int queries = 0;
    // An optional delete guard; when it is empty, deletes are allowed.
    std::function<bool(long)> guard;

protected:
    // Ordered by code, so grid rows 0, 1 and 2 are D1, D2 and D3.
    std::string ListQuery() const override { return "SELECT * FROM Divisions ORDER BY [Division ID]"; }
    void RequeryList(const std::string& sql) override {
        ++queries;
        // Opens a separate connection for each query and closes it after copying the rows, so the
        // grid keeps no recordset open.
        auto db = fu::dao::DBEngine().OpenDatabase(TollbrakenGlobals::MainDBPath, false, true);
        auto rs = db->OpenRecordset(sql, fu::dao::dbOpenSnapshot);
        std::vector<RowValues> r;
        for (; !rs->Eof(); rs->MoveNext())
            r.push_back({rs->value("ID").toText(), rs->value("Division ID").toText(),
                         rs->value("Description").isNull() ? "" : rs->value("Description").toText()});
        rs->Close();
        db->Close();
        rows->setRows(r);
        grdDivisions->Refresh();
    }
    // The number of rows the list holds, capped at limit; zero means there is nothing to show
    // detail for.
    long RecordsUpTo(long limit) const override { return std::min<long>(rows->rowCount(), limit); }
    // The base opens this window for both Add and Edit.
    Form& DetailWindow() override { return Forms::get<frmDivisionMaint>(); }
    // Asked before a delete; a guard that returns false stops it.
    bool DeleteGuardsAllow(long id) override { return guard ? guard(id) : true; }
    std::string DeleteTable() const override { return "Divisions"; }
};

class DaoDetailAndListPattern : public DaoSharedTest {
protected:
    void SetUp() override {
        DaoSharedTest::SetUp();
        ASSERT_TRUE(daoHolderRegistered);
    }
    // Shows the list and lets its first query run.
    frmDivisionList& showList() {
        auto& list = Forms::get<frmDivisionList>();
        list.Show();
        settle();
        return list;
    }
    // The row of the table as text, "" when it is not there.
    std::string rowText(long id) {
        // Uses a connection of its own, so it reads what is on file and not what a window holds; a
        // result looks like "Division ID=D2;Description=Renamed;...;".
        auto db = fu::dao::DBEngine().OpenDatabase(path, false, true);
        auto rs =
            db->OpenRecordset("SELECT * FROM Divisions WHERE ID = " + std::to_string(id), fu::dao::dbOpenSnapshot);
        std::string out;
        if (!rs->Eof()) {
            for (const char* f :
                 {"Division ID", "Description", "Created By", "Date Created", "Updated By", "Last Updated"})
                out += std::string(f) + "=" + (rs->value(f).isNull() ? "Null" : rs->value(f).toText()) + ";";
        }
        rs->Close();
        db->Close();
        return out;
    }
    void pressKey(frmDivisionList& list, int key) {
        // Raises the grid's KeyDown with no shift state, then lets the resulting windows open.
        emit list.grdDivisions->KeyDown(key, 0);
        settle();
    }
};

TEST_F(DaoDetailAndListPattern, AddThenCancelLeavesNoRowAsSeenFromAnotherProcess) {
    HelperProcess other("dao holder", "WS-B");
    ASSERT_EQ(other.call("open " + path), "ok");
    auto& list = showList();
    // Insert in the grid starts Add, which writes a placeholder row at once.
    pressKey(list, KeyInsert);
    auto* maint = Forms::existing<frmDivisionMaint>();
    ASSERT_NE(maint, nullptr);
    ASSERT_TRUE(maint->isLoaded());
    const long placeholder = maint->DataID;
    // The fixture holds three rows, so the placeholder takes the next ID.
    EXPECT_EQ(placeholder, 4) << "the placeholder row gave the window its ID";
    EXPECT_EQ(other.call("exists Divisions 4"), "yes") << "other workstations see the placeholder meanwhile";
    EXPECT_FALSE(maint->closeBox());
    // Cancel deletes the placeholder row and closes the window.
    maint->CancelButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmDivisionMaint>(), nullptr);
    EXPECT_EQ(other.call("exists Divisions 4"), "no");
    // Back to three rows, as the helper counts them.
    EXPECT_EQ(other.call("count Divisions"), "3");
}

TEST_F(DaoDetailAndListPattern, AddThenOKKeepsThePlaceholdersIDAndStampsOnlyTheCreationPair) {
    auto& list = showList();
    const int queriesBefore = list.queries;
    // Add on the list does what the Insert key does.
    list.Add();
    settle();
    auto* maint = Forms::existing<frmDivisionMaint>();
    ASSERT_NE(maint, nullptr);
    const long id = maint->DataID;
    maint->txtCode->setText("NEW");
    maint->txtDescription->setText("New Division");
    maint->OKButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmDivisionMaint>(), nullptr);
    // Reactivating the list re-runs its query.
    list.activateWindow();  // the user comes back to the list
    settle();
    // Only the creation pair is filled in, with the user's name and the fake clock's time; the
    // update pair stays Null.
    EXPECT_EQ(rowText(id), "Division ID=NEW;Description=New Division;Created By=ann;Date Created=" +
                               fakeClock().now().toIso() + ";Updated By=Null;Last Updated=Null;");
    EXPECT_GT(list.queries, queriesBefore) << "returning to the list re-runs its query";
    EXPECT_EQ(rowCount(path, "Divisions"), 4);
}

TEST_F(DaoDetailAndListPattern, EditThenOKStampsOnlyTheUpdatePair) {
    auto& list = showList();
    list.grdDivisions->setRow(1);  // D2, ID 2
    pressKey(list, KeySpace);
    auto* maint = Forms::existing<frmDivisionMaint>();
    ASSERT_NE(maint, nullptr);
    EXPECT_EQ(maint->DataID, 2);
    EXPECT_EQ(maint->txtCode->Text(), "D2");
    // The list remembers the grid row it opened the window for.
    EXPECT_EQ(list.RowOfGrid, 1);
    maint->txtDescription->setText("Renamed");
    maint->OKButton_Click();
    settle();
    // An edit stamps only the update pair, and the creation pair of a seeded row stays Null.
    EXPECT_EQ(rowText(2),
              "Division ID=D2;Description=Renamed;Created By=Null;Date Created=Null;Updated By=ann;"
              "Last Updated=" +
                  fakeClock().now().toIso() + ";");
}

TEST_F(DaoDetailAndListPattern, ARowHeldByAnotherWorkstationOpensReadOnly) {
    HelperProcess other("dao holder", "WS-B");
    ASSERT_EQ(other.call("open " + path), "ok");
    ASSERT_EQ(other.call("edit Divisions 1"), "ok");
    auto& list = showList();
    // First the prompt-style lock report, then the notice that the window opens read-only.
    dialogs->expectMsgBox("Record is currently locked elsewhere.", MbInformation, IdOK);
    dialogs->expectMsgBox(
        "This record is currently being updated elsewhere.\nYou will not be able to change this "
        "record now.",
        MbExclamation, IdOK);
    list.Edit();
    settle();
    auto* maint = Forms::existing<frmDivisionMaint>();
    ASSERT_NE(maint, nullptr);
    // OK is hidden, which leaves only Cancel.
    EXPECT_TRUE(maint->OKButton->isHidden());
    EXPECT_EQ(maint->txtCode->Text(), "D1") << "the row is shown for reading";
    const std::string before = rowText(1);
    // Typing in a read-only window changes only the box; Cancel writes nothing.
    maint->txtDescription->setText("typed anyway");
    maint->CancelButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmDivisionMaint>(), nullptr);
    EXPECT_EQ(rowText(1), before);
    // Reporting the lock involves no waiting on it.
    EXPECT_EQ(fakeClock().sleepCount(), 0);
}

TEST_F(DaoDetailAndListPattern, ASecondCopyOfTheDetailWindowIsRefused) {
    auto& list = showList();
    list.Edit();
    settle();
    ASSERT_NE(Forms::existing<frmDivisionMaint>(), nullptr);
    const long open = Forms::existing<frmDivisionMaint>()->DataID;
    // A different row is picked while the window is still open.
    list.grdDivisions->setRow(2);
    dialogs->expectMsgBox("That window is already open with another record.", MbInformation, IdOK);
    list.Edit();
    dialogs->expectMsgBox("That window is already open with another record.", MbInformation, IdOK);
    list.Add();
    // Both refusals leave the open window on its first record.
    EXPECT_EQ(Forms::existing<frmDivisionMaint>()->DataID, open);
    EXPECT_EQ(rowCount(path, "Divisions"), 3) << "no placeholder was written";
}

TEST_F(DaoDetailAndListPattern, AFailedSaveKeepsTheWindowOpenWithTheEdits) {
    auto& list = showList();
    list.grdDivisions->setRow(2);  // D3, which no vehicle uses
    list.Edit();
    settle();
    auto* maint = Forms::existing<frmDivisionMaint>();
    ASSERT_NE(maint, nullptr);
    // D2 is the unique code of row 2, so the save fails on the unique index.
    maint->txtCode->setText("D2");  // the code of another row
    maint->txtDescription->setText("Mine");
    dialogs->expectMsgBox(
        "Unknown error #3022 during record update.The changes you requested to the table were not successful "
        "because they would create duplicate values in the index, primary key, or relationship. Change the data in "
        "the field or fields that contain duplicate data, remove the index, or redefine the index to permit "
        "duplicate entries and try again.\n\n** Update Failed **\nContact your System Administrator if this "
        "continues.",
        MbCritical, IdOK);
    // Shown with the same framing that DaoUpdate uses.
    maint->OKButton_Click();
    settle();
    ASSERT_NE(Forms::existing<frmDivisionMaint>(), nullptr) << "the window stays";
    EXPECT_EQ(maint->txtDescription->Text(), "Mine");
    // The first 15 characters, "Division ID=D3;", show that row 3 kept its code.
    EXPECT_EQ(rowText(3).substr(0, 15), "Division ID=D3;") << "nothing was written";
    maint->txtCode->setText("D9");
    maint->OKButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmDivisionMaint>(), nullptr);
    // 31 characters cover "Division ID=D9;" and "Description=Mine".
    EXPECT_EQ(rowText(3).substr(0, 31), "Division ID=D9;Description=Mine");
}

TEST_F(DaoDetailAndListPattern, AValidationFailureWritesNothing) {
    auto& list = showList();
    list.Edit();
    settle();
    auto* maint = Forms::existing<frmDivisionMaint>();
    const std::string before = rowText(1);
    // An empty code fails ValidateFields before anything is written.
    maint->txtCode->setText("");
    dialogs->expectMsgBox("A division code is required.", MbCritical, IdOK);
    maint->OKButton_Click();
    settle();
    EXPECT_NE(Forms::existing<frmDivisionMaint>(), nullptr);
    EXPECT_EQ(rowText(1), before);
}

TEST_F(DaoDetailAndListPattern, ARowThatVanishedBeforeItWasReadIsReportedAndTheWindowCloses) {
    auto& maint = Forms::get<frmDivisionMaint>();
    maint.Load();
    // No row has ID 77, so Show fails to read it, reports the failure and unloads the window.
    maint.DataID = 77;
    dialogs->expectMsgBox("Internal Error: Unable to re-read record #77.", MbInformation, IdOK);
    maint.Show();
    settle();
    EXPECT_EQ(Forms::existing<frmDivisionMaint>(), nullptr);
}

TEST_F(DaoDetailAndListPattern, CancelSetsTheCancellingFlagWhenThePointerGoesDown) {
    auto& list = showList();
    list.Edit();
    settle();
    auto* maint = Forms::existing<frmDivisionMaint>();
    ASSERT_NE(maint, nullptr);
    EXPECT_FALSE(maint->Cancelling());
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, maint->CancelButton->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Only the press is sent, so Cancelling() can be read before the release completes the click.
    QCoreApplication::sendEvent(maint->CancelButton, &press);
    EXPECT_TRUE(maint->Cancelling()) << "set before the focus could move";
    QMouseEvent release(QEvent::MouseButtonRelease, at, maint->CancelButton->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(maint->CancelButton, &release);
    settle();
    EXPECT_EQ(Forms::existing<frmDivisionMaint>(), nullptr) << "the click cancels";
}

TEST_F(DaoDetailAndListPattern, EveryExitOfDeleteRestoresThePointer) {
    auto& list = showList();
    // Reads the list's own pointer after each path through Delete.
    const auto pointerAfter = [&] { return list.mousePointer(); };

    // No.
    list.grdDivisions->setRow(2);
    // Row 2 is D3, ID 3; answering No deletes nothing.
    dialogs->expectMsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion, IdNo);
    pressKey(list, KeyDelete);
    EXPECT_EQ(rowCount(path, "Divisions"), 3);
    EXPECT_EQ(pointerAfter(), PointerDefault);

    // A guard refuses.
    list.guard = [](long id) {
        MsgBox("Division " + std::to_string(id) + " is in use.", MbExclamation);
        return false;
    };
    dialogs->expectMsgBox("Division 3 is in use.", MbExclamation, IdOK);
    list.Delete();
    EXPECT_EQ(pointerAfter(), PointerDefault);
    list.guard = {};

    // The row went since the list was shown.
    {
        auto db = fu::dao::DBEngine().OpenDatabase(path);
        // Deleted behind the list's back, so the grid still shows ID 3 at row 2.
        db->Execute("DELETE FROM Divisions WHERE ID = 3");
        db->Close();
    }
    const int queries = list.queries;
    dialogs->expectMsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion, IdYes);
    dialogs->expectMsgBox("That ID is no longer on file.", MbExclamation, IdOK);
    list.Delete();
    // A row that is missing leads to no requery.
    EXPECT_EQ(list.queries, queries) << "the list is left as it was";
    EXPECT_EQ(pointerAfter(), PointerDefault);

    // Deleted: the list is queried again.
    list.grdDivisions->setRow(1);
    dialogs->expectMsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion, IdYes);
    // Row 1 is D2, ID 2; after the delete only D1 is left, and the list re-queries once.
    list.Delete();
    EXPECT_EQ(rowCount(path, "Divisions"), 1);
    EXPECT_EQ(list.rows->rowCount(), 1);
    EXPECT_EQ(list.queries, queries + 1);
    EXPECT_EQ(pointerAfter(), PointerDefault);

    // Nothing left to delete.
    {
        auto db = fu::dao::DBEngine().OpenDatabase(path);
        // Vehicles is emptied before Divisions, the table on the other side of the
        // DivisionsVehicles relation.
        db->Execute("DELETE FROM Vehicles");
        db->Execute("DELETE FROM Divisions");
        db->Close();
    }
    // Unloading the list and showing it again runs its query on the now-empty table.
    list.Unload();
    auto& again = showList();
    // With no rows, Delete and Space both get this message instead of opening anything.
    dialogs->expectMsgBox("There are no records for which to display detail.", MbOKOnly, IdOK);
    pressKey(again, KeyDelete);
    dialogs->expectMsgBox("There are no records for which to display detail.", MbOKOnly, IdOK);
    pressKey(again, KeySpace);
    EXPECT_EQ(again.mousePointer(), PointerDefault);
    // Insert still opens an empty detail window in add mode.
    pressKey(again, KeyInsert);
    ASSERT_NE(Forms::existing<frmDivisionMaint>(), nullptr);
    EXPECT_TRUE(Forms::existing<frmDivisionMaint>()->AddMode);
}

TEST_F(DaoDetailAndListPattern, FocusServicesOfTheGridTheTextFieldsAndTheNotesBox) {
    auto& list = showList();
    emit list.grdDivisions->GotFocus();
    // The grid's heading is bold only while the grid has the focus.
    EXPECT_TRUE(list.grdDivisions->HeadFontBold());
    emit list.grdDivisions->LostFocus();
    EXPECT_FALSE(list.grdDivisions->HeadFontBold());

    list.Edit();
    settle();
    auto* maint = Forms::existing<frmDivisionMaint>();
    ASSERT_NE(maint, nullptr);
    // Puts the caret inside "D1"; GotFocus must select from 0 with length 2.
    maint->txtCode->setSelStart(1);
    emit maint->txtCode->GotFocus();
    EXPECT_EQ(maint->txtCode->SelStart(), 0);
    EXPECT_EQ(maint->txtCode->SelLength(), 2) << "typing replaces the whole code";
    EXPECT_TRUE(maint->OKButton->Default());
    emit maint->txtNotes->GotFocus();
    EXPECT_FALSE(maint->OKButton->Default()) << "Enter makes a new line in the notes";
    emit maint->txtNotes->LostFocus();
    // Leaving the notes box makes OK the default again.
    EXPECT_TRUE(maint->OKButton->Default());
}

TEST_F(DaoDetailAndListPattern, AWindowKeepsItsDesignSizeAndTheDetailWindowItsCorner) {
    auto& list = showList();
    const int w = list.Width(), h = list.Height();
    // Shrinks the list to half its size; it springs back to the size it was designed with.
    list.Move(list.Left(), list.Top(), w / 2, h / 2);
    settle();
    // The window frame's pixels round on the way through twips: a few pixels of slack.
    EXPECT_NEAR(list.Width(), w, 75);
    EXPECT_NEAR(list.Height(), h, 75);

    // A detail window goes back to the work area's bottom-right corner after a resize.
    list.Edit();
    settle();
    auto* maint = Forms::existing<frmDivisionMaint>();
    ASSERT_NE(maint, nullptr);
    // Moved away to the top-left, so that a resize by the user has to send it back to the corner.
    maint->Move(0, 0);
    settle();
    maint->resize(maint->QWidget::width() + 20, maint->QWidget::height() + 20);  // the user drags it larger
    settle();
    // The corner worked out from the work area, the window's Width and Height, and the
    // twips-per-pixel scale.
    const QPoint corner = GenericTools::BottomRightPosition(Screen::workArea(), maint->Width(), maint->Height(),
                                                            Screen::twipsPerPixelX(), Screen::twipsPerPixelY());
    // A slack of 30 allows for pixel rounding.
    EXPECT_NEAR(maint->Left(), corner.x(), 30);
    EXPECT_NEAR(maint->Top(), corner.y(), 30);
}

}  // namespace
}  // namespace shared_test
