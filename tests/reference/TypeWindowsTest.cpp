/*
 * Drives the class, maintenance schedule type and fuel type list and detail windows, and checks
 * what each writes to the main database. Each test shows a list with showList, fetches its grid by
 * name and presses keys on it. Insert and Space open the matching detail window, and Delete asks
 * about or refuses a delete. selectId walks the grid until column 0 matches an ID and leaves that
 * row current for the next key. Message boxes are queued on dialogs in the order the code should
 * raise them, and the database is read back to check values and audit columns.
 */
#include <gtest/gtest.h>

#include "ReferenceTestSupport.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/TextBox.h"
#include "reference/frmClassList.h"
#include "reference/frmClassMaint.h"
#include "reference/frmFuelTypeMaint.h"
#include "reference/frmFuelTypesList.h"
#include "reference/frmScheduleTypeMaint.h"
#include "reference/frmScheduleTypesList.h"

namespace reference_test {
namespace {

using namespace fu::forms;

class TypeWindows : public ReferenceTest {
protected:
    // Returns the form itself, not a grid, because these lists name their grids differently and
    // the tests also need the form to bring it forward again.
    template <class List>
    List& showList() {
        auto& list = Forms::get<List>();
        list.Show();
        settle();
        return list;
    }
    // name must be that of a DataGrid on the form, since the cast result is dereferenced straight
    // away.
    DataGrid& grid(Form& list, const std::string& name) { return *qobject_cast<DataGrid*>(list.control(name)); }
    void press(DataGrid& g, int key) {
        int code = key;
        emit g.KeyDown(code, 0);
        settle();
    }
    // Makes the row whose first column is id the current one.
    void selectId(DataGrid& g, long id) {
        for (int r = 0; r < g.RowCount(); ++r) {
            g.setRow(r);
            if (g.ColumnText(0) == std::to_string(id)) return;
        }
        // Reached only when no row matched. FAIL records the failure and returns from this helper
        // only, so the calling test goes on.
        FAIL() << "no row " << id;
    }
    // The confirmation every list here asks before a delete it allows.
    const std::string yesNo = "Are you sure you want to delete this record?";
};

TEST_F(TypeWindows, ClassesAreAddedWithABlankCodeEditedAndDeleted) {
    auto& list = showList<frmClassList>();
    auto& g = grid(list, "grdClasses");
    press(g, KeyInsert);
    auto* maint = Forms::existing<frmClassMaint>();
    ASSERT_NE(maint, nullptr);
    const std::string id = std::to_string(maint->DataID);
    maint->Text3->setText("Trailers");
    maint->OKButton_Click();  // a blank code is stored
    settle();
    EXPECT_EQ(rows(mainPath, "SELECT [Class ID], Description, [Created By] FROM [Inventory Classes] WHERE ID = " + id),
              "|Trailers|ann;");
    list.activateWindow();
    settle();
    // The list has been read again, so the new row is found by its ID, not by its position.
    selectId(g, std::stol(id));
    press(g, KeySpace);
    maint = Forms::existing<frmClassMaint>();
    ASSERT_NE(maint, nullptr);
    maint->Text2->setText("TR");
    maint->OKButton_Click();
    settle();
    EXPECT_EQ(rows(mainPath, "SELECT [Class ID], [Updated By] FROM [Inventory Classes] WHERE ID = " + id), "TR|ann;");
    list.activateWindow();
    settle();
    selectId(g, std::stol(id));
    dialogs->expectMsgBox(yesNo, MbYesNo | MbQuestion, IdYes);
    press(g, KeyDelete);
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM [Inventory Classes]"), "0");
}

TEST_F(TypeWindows, AClassNamedByAnAssetIsRefusedWhateverTheCaseOfItsCode) {
    // The class code is stored lower case and the vehicle's copy upper case, so the in-use check
    // matches codes without regard to case.
    execute(mainPath, "INSERT INTO [Inventory Classes] ([Class ID], Description) VALUES ('van', 'Vans')");
    execute(mainPath, "INSERT INTO Vehicles ([Asset ID], [Class ID]) VALUES ('V-1', 'VAN')");
    auto& list = showList<frmClassList>();
    dialogs->expectMsgBox("This class is being used by assets. Cannot remove.", MbInformation, IdOK);
    press(grid(list, "grdClasses"), KeyDelete);
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM [Inventory Classes]"), "1");
}

TEST_F(TypeWindows, MaintenanceTypeGuardsRunAfterTheConfirmationAndTheScheduleComesFirst) {
    execute(mainPath, "INSERT INTO [Maintenance Types] (Description) VALUES ('Both')");    // 1
    execute(mainPath, "INSERT INTO [Maintenance Types] (Description) VALUES ('Legacy')");  // 2
    execute(mainPath, "INSERT INTO [Maintenance Types] (Description) VALUES ('Unused')");  // 3
    execute(mainPath, "INSERT INTO [Maintenance Types] (Description) VALUES ('Task')");    // 4
    // Type 4 is used only in Maintenance_Performed, yet it is refused with the same Maintenance
    // Transactions message as type 2.
    execute(mainPath, "INSERT INTO [Maintenance_Performed] (Maintenance_Entry_ID, Maintenance_Type_ID) VALUES (7, 4)");
    // Type 1 is in both the schedule and the transactions; only the schedule refusal appears, so
    // that check runs first.
    execute(mainPath, "INSERT INTO [Maintenance Schedule] ([Asset ID], [Type ID]) VALUES ('A', 1)");
    execute(mainPath, "INSERT INTO [Maintenance Transactions] ([Asset ID], Type_ID) VALUES ('A', 1)");
    execute(mainPath, "INSERT INTO [Maintenance Transactions] ([Asset ID], Type_ID) VALUES ('A', 2)");
    auto& list = showList<frmScheduleTypesList>();
    EXPECT_EQ(list.Caption(), "Maintenance Schedule Types");
    auto& g = grid(list, "grdTypes");
    struct Case {
        long id;
        std::string refusal;
    } cases[] = {{1, "This maintenance type is in use in Maintenance Schedule items."},
                 {2, "This type is in use in Maintenance Transactions."},
                 {4, "This type is in use in Maintenance Transactions."}};
    for (const auto& c : cases) {
        selectId(g, c.id);
        // For maintenance types the Yes/No comes first, and usage is checked only after Yes.
        dialogs->expectMsgBox(yesNo, MbYesNo | MbQuestion, IdYes);
        dialogs->expectMsgBox(c.refusal, MbInformation, IdOK);
        press(g, KeyDelete);
    }
    // Type 3 is unused: answering No keeps all four types, and answering Yes then removes it.
    selectId(g, 3);
    dialogs->expectMsgBox(yesNo, MbYesNo | MbQuestion, IdNo);
    press(g, KeyDelete);
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM [Maintenance Types]"), "4");
    selectId(g, 3);
    dialogs->expectMsgBox(yesNo, MbYesNo | MbQuestion, IdYes);
    press(g, KeyDelete);
    EXPECT_EQ(rows(mainPath, "SELECT ID FROM [Maintenance Types] ORDER BY ID"), "1;2;4;");
    // The grid is read again after the delete and shows the three remaining types.
    EXPECT_EQ(g.RowCount(), 3);
}

TEST_F(TypeWindows, AMaintenanceTypeIsAddedWithCapitalisedWordsAndCancelledAddsLeaveNothing) {
    auto& list = showList<frmScheduleTypesList>();
    auto& g = grid(list, "grdTypes");
    press(g, KeyInsert);
    auto* maint = Forms::existing<frmScheduleTypeMaint>();
    ASSERT_NE(maint, nullptr);
    EXPECT_EQ(maint->Caption(), "Maintenance Schedule Type");
    maint->Text1->setText("oil change");
    // The text is changed as it is set, giving each word a capital initial.
    EXPECT_EQ(maint->Text1->Text(), "Oil Change");
    maint->CancelButton_Click();
    settle();
    // Cancelling an add removes the row Insert stored, so the table is empty again.
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM [Maintenance Types]"), "0");
    list.activateWindow();
    settle();
    press(g, KeyInsert);
    maint = Forms::existing<frmScheduleTypeMaint>();
    ASSERT_NE(maint, nullptr);
    maint->Text1->setText("tire rotation");
    maint->OKButton_Click();
    settle();
    EXPECT_EQ(rows(mainPath, "SELECT Description, [Created By] FROM [Maintenance Types]"), "Tire Rotation|ann;");
    list.activateWindow();
    settle();
    press(g, KeySpace);
    maint = Forms::existing<frmScheduleTypeMaint>();
    ASSERT_NE(maint, nullptr);
    EXPECT_EQ(maint->Text1->Text(), "Tire Rotation");
    maint->Text3->setText("every 6000 miles");
    maint->OKButton_Click();
    settle();
    EXPECT_EQ(rows(mainPath, "SELECT Notes, [Updated By] FROM [Maintenance Types]"), "every 6000 miles|ann;");
}

TEST_F(TypeWindows, AFuelTypeAnAssetRunsOnIsRefusedAndAFreeOneDeleted) {
    execute(mainPath, "INSERT INTO [Fuel Types] (Description) VALUES ('Diesel')");    // 1
    execute(mainPath, "INSERT INTO [Fuel Types] (Description) VALUES ('Unleaded')");  // 2
    execute(mainPath, "INSERT INTO Vehicles ([Asset ID], [Fuel Type]) VALUES ('T-1', 1)");
    auto& list = showList<frmFuelTypesList>();
    auto& g = grid(list, "grdFuelTypes");
    selectId(g, 1);
    // A fuel type in use is refused outright, without the Yes/No that maintenance types ask first.
    dialogs->expectMsgBox("This fuel type is being used by Assets. You cannot delete it.", MbCritical, IdOK);
    press(g, KeyDelete);
    selectId(g, 2);
    dialogs->expectMsgBox(yesNo, MbYesNo | MbQuestion, IdYes);
    press(g, KeyDelete);
    EXPECT_EQ(rows(mainPath, "SELECT Description FROM [Fuel Types]"), "Diesel;");
}

TEST_F(TypeWindows, AnEmptyFuelTypeListAnswersDeleteWithNoRecords) {
    auto& list = showList<frmFuelTypesList>();
    dialogs->expectMsgBox("There are no records for which to display detail.", MbOKOnly, IdOK);
    press(grid(list, "grdFuelTypes"), KeyDelete);
}

TEST_F(TypeWindows, AFuelTypeIsEditedAndClosingItsWindowByTheFrameInAddModeLeavesNoRow) {
    execute(mainPath, "INSERT INTO [Fuel Types] (Description) VALUES ('Diesel')");
    auto& list = showList<frmFuelTypesList>();
    auto& g = grid(list, "grdFuelTypes");
    press(g, KeySpace);
    auto* maint = Forms::existing<frmFuelTypeMaint>();
    ASSERT_NE(maint, nullptr);
    EXPECT_TRUE(maint->closeBox()) << "the fuel-type window keeps its close box";
    maint->Text1->setText("Bio Diesel");
    maint->OKButton_Click();
    settle();
    EXPECT_EQ(rows(mainPath, "SELECT Description, [Updated By] FROM [Fuel Types]"), "Bio Diesel|ann;");

    list.activateWindow();
    settle();
    press(g, KeyInsert);
    maint = Forms::existing<frmFuelTypeMaint>();
    ASSERT_NE(maint, nullptr);
    // Insert stores a row before anything is typed, so the count is already 2.
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM [Fuel Types]"), "2");
    maint->Text1->setText("Propane");
    maint->OKButton_Click();
    settle();
    // Only the added row carries a creator; the edited Diesel row keeps Null there.
    EXPECT_EQ(rows(mainPath, "SELECT Description, [Created By] FROM [Fuel Types] ORDER BY ID"),
              "Bio Diesel|Null;Propane|ann;");

    list.activateWindow();
    settle();
    press(g, KeyInsert);
    maint = Forms::existing<frmFuelTypeMaint>();
    ASSERT_NE(maint, nullptr);
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM [Fuel Types]"), "3");
    maint->Text1->setText("Hydrogen");
    maint->close();  // the window manager's close request
    settle();
    EXPECT_EQ(Forms::existing<frmFuelTypeMaint>(), nullptr);
    // Closing from the frame in add mode removes the stored row, so Hydrogen never appears and two
    // rows remain.
    EXPECT_EQ(rows(mainPath, "SELECT Description FROM [Fuel Types] ORDER BY ID"), "Bio Diesel;Propane;");
}

TEST_F(TypeWindows, ClosingAnEditedFuelTypeByTheFrameWritesNothing) {
    execute(mainPath, "INSERT INTO [Fuel Types] (Description) VALUES ('Diesel')");
    auto& list = showList<frmFuelTypesList>();
    press(grid(list, "grdFuelTypes"), KeySpace);
    auto* maint = Forms::existing<frmFuelTypeMaint>();
    ASSERT_NE(maint, nullptr);
    maint->Text1->setText("Changed");
    maint->close();
    settle();
    // Closing by the frame during an edit keeps the old description and leaves the update stamp
    // empty.
    EXPECT_EQ(rows(mainPath, "SELECT Description, [Updated By] FROM [Fuel Types]"), "Diesel|Null;");
}

TEST_F(TypeWindows, EachDetailWindowNamesItsOwnVanishedRow) {
    // open loads a detail window and sets DataID and AddMode before Show, in the order a list
    // would. With no row 42, showing must report the missing record under that window's own name
    // and unload.
    auto open = [&](auto& w, const std::string& message) {
        w.Load();
        w.DataID = 42;
        w.AddMode = false;
        dialogs->expectMsgBox(message, MbOKOnly, IdOK);
        w.Show();
        settle();
    };
    open(Forms::get<frmClassMaint>(), "Internal Error. Unable to re-read Class #42's record.");
    EXPECT_EQ(Forms::existing<frmClassMaint>(), nullptr);
    open(Forms::get<frmScheduleTypeMaint>(), "Internal Error. Unable to re-read Maintenance Type #42's record.");
    EXPECT_EQ(Forms::existing<frmScheduleTypeMaint>(), nullptr);
    open(Forms::get<frmFuelTypeMaint>(), "Internal Error. Unable to re-read Fuel Type #42's record.");
    EXPECT_EQ(Forms::existing<frmFuelTypeMaint>(), nullptr);
}

}  // namespace
}  // namespace reference_test
