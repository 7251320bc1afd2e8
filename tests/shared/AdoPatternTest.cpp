/*
 * Drives a division detail window through its add, edit, cancel, failed-save and read-only paths,
 * and checks the stored rows after each. The fixture shows a list form whose grid has three rows.
 * GenericTools::ShowDetailForm then opens frmDivisionAdoMaint for an ID, and that class gives the
 * base window its SQL, its lock field and its field mapping. A helper process named as workstation
 * WS-B opens the same file to see or contend for rows from outside. rowText rereads a row through
 * its own database handle, apart from the window's connection.
 */
#include <gtest/gtest.h>

#include "DaoTestSupport.h"
#include "platform/db/ado/Ado.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/MemoryRowSource.h"
#include "platform/forms/TextBox.h"
#include "platform/system/ComputerName.h"
#include "shared/AdoDetailForm.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsOpeners.h"

namespace shared_test {
namespace {

using namespace fu::forms;
using fu::test::HelperProcess;

// A division's detail window over the ADO-style interface.
class frmDivisionAdoMaint : public AdoDetailForm {
public:
    // SetDetailButtons hands OK and Cancel to the base window; in the read-only case the tests
    // expect OK hidden and Cancel still enabled.
    frmDivisionAdoMaint() : AdoDetailForm("frmDivisionAdoMaint") {
        resize(400, 200);
        txtCode = add<TextBox>("txtCode");
        txtDescription = add<TextBox>("txtDescription");
        chkActive = add<CheckBox>("chkActive");
        OKButton = add<CommandButton>("OKButton");
        CancelButton = add<CommandButton>("CancelButton");
        SetDetailButtons(OKButton, CancelButton);
    }
    TextBox* txtCode;
    TextBox* txtDescription;
    CheckBox* chkActive;
    CommandButton* OKButton;
    CommandButton* CancelButton;

protected:
    // The base window loads one row with this query; id 2 gives "SELECT * FROM [Divisions] WHERE
    // [ID] = 2".
    std::string RecordSql(long id) const override {
        return "SELECT * FROM [Divisions] WHERE [ID] = " + std::to_string(id);
    }
    // The base window checks the lock on this field to decide whether the window opens editable or
    // read-only.
    std::string LockField() const override { return "Description"; }
    // Gives a new placeholder row an empty Division ID instead of Null; the services tests show
    // that an insert with only an ID is refused because Division ID is required.
    void SetNeutralValues(fu::ado::Recordset& rs) override { rs.Fields("Division ID").setValue(fu::db::Variant("")); }
    // A Null field is shown as empty text, because calling toText on Null is not relied on.
    void ShowRecord(fu::ado::Recordset& rs) override {
        const auto code = rs.Fields("Division ID").Value();
        txtCode->setText(code.isNull() ? "" : code.toText());
        const auto d = rs.Fields("Description").Value();
        txtDescription->setText(d.isNull() ? "" : d.toText());
    }
    // Writes only the two text boxes back to the recordset; the base window's save decides when
    // these values are committed.
    void StoreFields(fu::ado::Recordset& rs) override {
        rs.Fields("Division ID").setValue(fu::db::Variant(txtCode->Text()));
        rs.Fields("Description").setValue(fu::db::Variant(txtDescription->Text()));
    }
};

// A list window whose grid holds three in-memory rows; row r shows ID r + 1, so rows 0..2 read
// "1", "2", "3".
class frmAdoList : public Form {
public:
    frmAdoList() : Form("frmAdoList") {
        grdList = add<DataGrid>("grdList");
        grdList->setRowSource(std::make_shared<MemoryRowSource>(
            std::vector<std::string>{"ID"}, 3, [](int r) { return RowValues{std::to_string(r + 1)}; }));
    }
    DataGrid* grdList;
};

class AdoPattern : public DaoSharedTest {
protected:
    // The computer name WS-A is why the roster notices list WS-A after the helper's WS-B.
    void SetUp() override {
        DaoSharedTest::SetUp();
        ASSERT_TRUE(daoHolderRegistered);
        fu::sys::setComputerNameForTests("WS-A");
        list = &Forms::get<frmAdoList>();
        list->Show();
        settle();
    }
    // The computer name is cleared before the base teardown, so later tests do not inherit WS-A.
    void TearDown() override {
        fu::sys::setComputerNameForTests("");
        DaoSharedTest::TearDown();
    }
    // Returns whichever detail window exists after the event loop settles; callers assert it is
    // non-null before using it.
    frmDivisionAdoMaint* open(bool addMode, long id) {
        GenericTools::ShowDetailForm(*list->grdList, Forms::get<frmDivisionAdoMaint>(), addMode, id, row, true);
        settle();
        return Forms::existing<frmDivisionAdoMaint>();
    }
    // Formats six columns as "name=value;" with Null spelled out, for example "Division
    // ID=D2;Description=Renamed;...". It returns an empty string when no row has that ID.
    std::string rowText(long id) {
        auto db = fu::dao::DBEngine().OpenDatabase(path, false, true);
        auto rs =
            db->OpenRecordset("SELECT * FROM Divisions WHERE ID = " + std::to_string(id), fu::dao::dbOpenSnapshot);
        std::string out;
        if (!rs->Eof()) {
            for (const char* f :
                 {"Division ID", "Description", "Created By", "Date Created", "Updated By", "Last Updated"})
                out += std::string(f) + "=" + (rs->value(f).isNull() ? "Null" : rs->value(f).toText()) + ";";
        }
        // The snapshot and database are closed at once, so this read holds nothing that the window
        // or the helper would meet.
        rs->Close();
        db->Close();
        return out;
    }
    frmAdoList* list = nullptr;
    long row = -1;
};

// The placeholder row is committed as soon as the window opens, so the other workstation sees it.
// Cancel must delete it and bring the count back to the three starting rows.
TEST_F(AdoPattern, AddThenCancelLeavesNoRowAsSeenFromAnotherProcess) {
    HelperProcess other("dao holder", "WS-B");
    ASSERT_EQ(other.call("open " + path), "ok");
    auto* maint = open(true, -1);
    ASSERT_NE(maint, nullptr);
    // The three starting rows mean the placeholder gets ID 4.
    EXPECT_EQ(maint->DataID, 4);
    EXPECT_EQ(other.call("exists Divisions 4"), "yes") << "the placeholder was committed";
    EXPECT_TRUE(maint->HoldsTransaction());
    maint->CancelButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmDivisionAdoMaint>(), nullptr);
    EXPECT_EQ(other.call("exists Divisions 4"), "no");
    EXPECT_EQ(other.call("count Divisions"), "3");
}

// Saving a new row stamps Created By and Date Created with the fake clock's time and leaves
// Updated By and Last Updated Null.
TEST_F(AdoPattern, AddThenOKKeepsThePlaceholdersIDAndStampsOnlyTheCreationPair) {
    auto* maint = open(true, -1);
    ASSERT_NE(maint, nullptr);
    const long id = maint->DataID;
    maint->txtCode->setText("NEW");
    maint->txtDescription->setText("New Division");
    maint->OKButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmDivisionAdoMaint>(), nullptr);
    EXPECT_EQ(rowText(id), "Division ID=NEW;Description=New Division;Created By=ann;Date Created=" +
                               fakeClock().now().toIso() + ";Updated By=Null;Last Updated=Null;");
}

// While the window edits row 2, the helper's own edit fails with 3260. The save stamps only the
// update pair and leaves the creation pair Null, and after it the helper can edit the row again.
TEST_F(AdoPattern, TheEditedRowStaysLockedUntilOKCommits) {
    HelperProcess other("dao holder", "WS-B");
    ASSERT_EQ(other.call("open " + path), "ok");
    auto* maint = open(false, 2);
    ASSERT_NE(maint, nullptr);
    EXPECT_EQ(maint->txtCode->Text(), "D2");
    EXPECT_EQ(other.call("edit Divisions 2"), "error 3260") << "the window holds the row";
    maint->txtDescription->setText("Renamed");
    maint->OKButton_Click();
    settle();
    EXPECT_EQ(rowText(2),
              "Division ID=D2;Description=Renamed;Created By=Null;Date Created=Null;Updated By=ann;"
              "Last Updated=" +
                  fakeClock().now().toIso() + ";");
    EXPECT_EQ(other.call("edit Divisions 2"), "ok") << "OK gave the row back";
    // The helper's edit is released so the row is not held at teardown.
    other.call("release");
}

// The helper locks row 1 first, so opening shows two notices in order: the row-held message, then
// the roster of connected computers. The window then opens with its editing controls disabled and
// no transaction.
TEST_F(AdoPattern, ARowHeldByAnotherProcessOpensReadOnlyWithTheNotices) {
    HelperProcess other("dao holder", "WS-B");
    ASSERT_EQ(other.call("open " + path), "ok");
    ASSERT_EQ(other.call("edit Divisions 1"), "ok");
    dialogs->expectMsgBox(
        "This record is apparently being updated elsewhere. You will not be able to change any "
        "information at this time.",
        MbInformation, IdOK);
    dialogs->expectMsgBox("Current Computers In Use:\nWS-B\nWS-A\n", MbInformation, IdOK);
    auto* maint = open(false, 1);
    ASSERT_NE(maint, nullptr);
    EXPECT_TRUE(maint->OKButton->isHidden());
    EXPECT_FALSE(maint->txtCode->isEnabled());
    EXPECT_FALSE(maint->chkActive->isEnabled());
    EXPECT_TRUE(maint->CancelButton->isEnabled());
    EXPECT_FALSE(maint->HoldsTransaction());
    // The row is captured before Cancel to prove that a read-only window writes nothing on close.
    const std::string before = rowText(1);
    maint->CancelButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmDivisionAdoMaint>(), nullptr);
    EXPECT_EQ(rowText(1), before);
}

// Code D2 clashes with row 2, so the first save fails with the critical message. The window, its
// transaction and its typed text all survive, and the row still reads D3. Retrying with D9 then
// commits. The prefix lengths 15 and 31 cover exactly "Division ID=D3;" and "Division
// ID=D9;Description=Mine".
TEST_F(AdoPattern, AFailedSaveCommitsNothingAndKeepsTheWindow) {
    HelperProcess other("dao holder", "WS-B");
    ASSERT_EQ(other.call("open " + path), "ok");
    auto* maint = open(false, 3);
    ASSERT_NE(maint, nullptr);
    maint->txtCode->setText("D2");
    maint->txtDescription->setText("Mine");
    dialogs->expectMsgBox(
        "Unknown error #-2147217873 during record update.The changes you requested to the table were not successful "
        "because they would create duplicate values in the index, primary key, or relationship. Change the data in "
        "the field or fields that contain duplicate data, remove the index, or redefine the index to permit "
        "duplicate entries and try again.\n\n** Update Failed **\nContact your System Administrator if this "
        "continues.",
        MbCritical, IdOK);
    maint->OKButton_Click();
    settle();
    ASSERT_NE(Forms::existing<frmDivisionAdoMaint>(), nullptr);
    EXPECT_TRUE(maint->HoldsTransaction()) << "nothing was committed";
    EXPECT_EQ(maint->txtDescription->Text(), "Mine");
    EXPECT_EQ(rowText(3).substr(0, 15), "Division ID=D3;");
    maint->txtCode->setText("D9");
    maint->OKButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmDivisionAdoMaint>(), nullptr);
    EXPECT_EQ(rowText(3).substr(0, 31), "Division ID=D9;Description=Mine");
}

// Cancel in edit mode discards the typed description and releases the lock, so the helper's edit
// succeeds afterwards.
TEST_F(AdoPattern, CancelInEditModeGivesTheEditUpAndTheRowBack) {
    HelperProcess other("dao holder", "WS-B");
    ASSERT_EQ(other.call("open " + path), "ok");
    auto* maint = open(false, 2);
    ASSERT_NE(maint, nullptr);
    const std::string before = rowText(2);
    maint->txtDescription->setText("Thrown away");
    maint->CancelButton_Click();
    settle();
    EXPECT_EQ(rowText(2), before);
    EXPECT_EQ(other.call("edit Divisions 2"), "ok");
    other.call("release");
}

}  // namespace
}  // namespace shared_test
