/*
 * Tests of the workstation list and maintenance windows on the delivered users database from
 * AdminTest, where workstation 1 is WORKSTATION1. The fixture helpers mirror the user tests: open
 * the list, open a record's detail through the list's call, read one field as text, and insert
 * Access Log rows as log-ons that are not terminated. The tests cover add, edit and delete with
 * their audit fields; cancel and OK without a name; duplicate names that differ in case; the
 * activity grid's order and filtering; read-only opening while another process holds the lock; and
 * Yes/No display in the grids.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QStyledItemDelegate>

#include "UsersTestSupport.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/TextBox.h"
#include "shared/GenericToolsOpeners.h"
#include "shell/UserList.h"
#include "shell/WorkstationList.h"
#include "shell/WorkstationMaint.h"

namespace users_test {
namespace {

using namespace fu::forms;

class Workstations : public AdminTest {
protected:
    WorkstationList* showList() {
        auto* list = &Forms::get<WorkstationList>();
        list->Show();
        settle();
        return list;
    }
    WorkstationMaint* edit(WorkstationList* list, long id) {
        long row = 0;
        GenericTools::ShowDetailForm(*list->WorkstationGrid, Forms::get<WorkstationMaint>(), false, id, row, true);
        settle();
        return Forms::existing<WorkstationMaint>();
    }
    std::string field(long id, const std::string& name) {
        return value(path,
                     "SELECT [" + name + "] FROM [Application Workstation List] WHERE [ID] = " + std::to_string(id));
    }
    // timeIn is written as "YYYY-MM-DD hh:mm:ss" and wrapped in # as a Jet date literal, for
    // example #2026-03-04 09:00:00#.
    void logOn(long user, long computer, const std::string& timeIn) {
        exec(path, "INSERT INTO [Access Log] ([User ID], [Computer ID], [Time In], [Terminated]) VALUES (" +
                       std::to_string(user) + ", " + std::to_string(computer) + ", #" + timeIn + "#, FALSE)");
    }
};

// The first added workstation gets ID 2, after the delivered workstation 1. Notes keep their line
// break, and an edit sets only the update audit fields. Deleting the workstation after a log-on on
// it leaves that Access Log row in place.
TEST_F(Workstations, AddEditAndDelete) {
    auto* list = showList();
    list->Add();
    settle();
    auto* maint = Forms::existing<WorkstationMaint>();
    ASSERT_NE(maint, nullptr);
    EXPECT_EQ(maint->DataID, 2);
    maint->Text2->setText("Shop Floor");
    maint->Check1->setValue(Checked);
    maint->Check2->setValue(Checked);
    maint->Text3->setText("By the lift\nsecond line");
    maint->OKButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<WorkstationMaint>(), nullptr);
    EXPECT_EQ(field(2, "Workstation Name"), "Shop Floor");
    EXPECT_EQ(field(2, "Allow Access"), "True");
    EXPECT_EQ(field(2, "Active"), "True");
    EXPECT_EQ(field(2, "Notes"), "By the lift\nsecond line");
    EXPECT_EQ(field(2, "Created By"), "Admin");
    EXPECT_EQ(field(2, "Date Created"), now());

    maint = edit(list, 2);
    ASSERT_NE(maint, nullptr);
    EXPECT_EQ(maint->Text2->Text(), "Shop Floor");
    maint->Text2->setText("Shop Office");
    maint->Check2->setValue(Unchecked);
    maint->OKButton_Click();
    settle();
    EXPECT_EQ(field(2, "Workstation Name"), "Shop Office");
    EXPECT_EQ(field(2, "Active"), "False");
    EXPECT_EQ(field(2, "Updated By"), "Admin");
    EXPECT_EQ(field(2, "Last Updated"), now());

    logOn(1, 2, "2026-03-04 09:00:00");
    list->activateWindow();
    settle();
    // Row 0 is confirmed to be Shop Office before the delete, so a different grid order fails here
    // instead of deleting WORKSTATION1.
    list->WorkstationGrid->setRow(0);
    ASSERT_EQ(list->WorkstationGrid->ColumnText(1), "Shop Office");
    dialogs->expectMsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion, IdYes);
    list->Delete();
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(field(2, "Workstation Name"), "none");
    EXPECT_EQ(count(path, "SELECT * FROM [Access Log] WHERE [Computer ID] = 2"), 1) << "its log-ons stay";
    EXPECT_EQ(list->WorkstationGrid->RowCount(), 1);
}

// Cancel removes the placeholder, leaving one workstation. OK with nothing typed keeps the new row
// with a Null name and both Allow Access and Active False.
TEST_F(Workstations, CancelLeavesNoRowAndOKWithoutANameKeepsAnUnusableWorkstation) {
    auto* list = showList();
    list->Add();
    settle();
    auto* maint = Forms::existing<WorkstationMaint>();
    ASSERT_NE(maint, nullptr);
    maint->CancelButton_Click();
    settle();
    EXPECT_EQ(count(path, "SELECT * FROM [Application Workstation List]"), 1);
    list->Add();
    settle();
    maint = Forms::existing<WorkstationMaint>();
    ASSERT_NE(maint, nullptr);
    const long id = maint->DataID;
    maint->OKButton_Click();
    settle();
    EXPECT_EQ(field(id, "Workstation Name"), "Null");
    EXPECT_EQ(field(id, "Allow Access"), "False");
    EXPECT_EQ(field(id, "Active"), "False");
}

// "workstation1" matches the delivered WORKSTATION1 ignoring case, so OK is refused and the window
// stays. A different name then saves to the same record.
TEST_F(Workstations, OKRefusesANameAnotherWorkstationHasWithoutRegardToCase) {
    auto* list = showList();
    list->Add();
    settle();
    auto* maint = Forms::existing<WorkstationMaint>();
    ASSERT_NE(maint, nullptr);
    maint->Text2->setText("workstation1");
    dialogs->expectMsgBox("That name is already on file. Please enter another.", MbInformation, IdOK);
    maint->OKButton_Click();
    settle();
    EXPECT_TRUE(dialogs->verifyAllShown());
    ASSERT_EQ(Forms::existing<WorkstationMaint>(), maint);
    maint->Text2->setText("Workstation2");
    // The window is released when it closes: its record's ID is read while it is open.
    const long id = maint->DataID;
    maint->OKButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<WorkstationMaint>(), nullptr);
    EXPECT_EQ(field(id, "Workstation Name"), "Workstation2");
}

// Of five log-ons, three are user 1 on workstation 1. User 99 has no row in the user list and the
// fourth log-on is on workstation 2, so the grid shows three rows, newest first, each naming
// Admin.
TEST_F(Workstations, TheActivityGridShowsTheLogOnsNewestFirstWithoutThoseOfDeletedUsers) {
    logOn(1, 1, "2026-03-03 09:00:00");
    logOn(1, 1, "2026-03-05 10:00:00");
    logOn(99, 1, "2026-03-06 11:00:00");  // a user deleted since
    logOn(1, 2, "2026-03-07 08:00:00");   // another workstation
    logOn(1, 1, "2026-03-04 14:30:00");
    auto* maint = edit(showList(), 1);
    ASSERT_NE(maint, nullptr);
    auto* grid = maint->grdActivity;
    ASSERT_EQ(grid->RowCount(), 3);
    // Times are shown as month/day/year with a 12-hour clock, so 14:30 on the fourth reads
    // "3/4/2026 2:30:00 PM".
    const char* expected[] = {"3/5/2026 10:00:00 AM", "3/4/2026 2:30:00 PM", "3/3/2026 9:00:00 AM"};
    for (int r = 0; r < 3; ++r) {
        grid->setRow(r);
        EXPECT_EQ(grid->ColumnText(2), expected[r]);
        EXPECT_EQ(grid->ColumnText(1), "Admin");
    }
    // Yes/No columns read "Yes", "No" and "(Not Set)".
    auto* terminated = qobject_cast<QStyledItemDelegate*>(grid->itemDelegateForColumn(4));
    ASSERT_NE(terminated, nullptr);
    EXPECT_EQ(terminated->displayText(QString("True"), QLocale()), "Yes");
    EXPECT_EQ(terminated->displayText(QString("False"), QLocale()), "No");
    EXPECT_EQ(terminated->displayText(QString(), QLocale()), "(Not Set)");
    maint->CancelButton_Click();
}

// The helper locks workstation 1's row from WS-B, so the same two notices appear and the window
// opens read-only. Cancel leaves Updated By Null.
TEST_F(Workstations, AWorkstationOpenOnAnotherComputerOpensReadOnly) {
    fu::test::HelperProcess other("users holder", "WS-B");
    ASSERT_EQ(other.call("open " + path), "ok");
    ASSERT_EQ(other.call("lock Application Workstation List 1"), "ok");
    auto* list = showList();
    dialogs->expectMsgBox(
        "This record is apparently being updated elsewhere. You will not be able to change any "
        "information at this time.",
        MbInformation, IdOK);
    dialogs->expectMsgBox("Current Computers In Use:\nWS-B\nWS-A\n", MbInformation, IdOK);
    auto* maint = edit(list, 1);
    ASSERT_NE(maint, nullptr);
    EXPECT_TRUE(maint->OKButton->isHidden());
    EXPECT_FALSE(maint->Text2->isEnabled());
    EXPECT_FALSE(maint->Text3->isEnabled());
    EXPECT_FALSE(maint->Check1->isEnabled());
    maint->CancelButton_Click();
    settle();
    EXPECT_EQ(field(1, "Updated By"), "Null");
    other.call("release");
}

// UserList columns 2 and 3 show stored True as Yes and an empty value as (Not Set), while
// ColumnText still returns the stored "True" for the current row.
TEST_F(Workstations, ListsShowYesNoColumnsAsYesAndNo) {
    auto* users = &Forms::get<UserList>();
    users->Show();
    settle();
    for (int column : {2, 3}) {
        auto* d = qobject_cast<QStyledItemDelegate*>(users->UserGrid->itemDelegateForColumn(column));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->displayText(QString("True"), QLocale()), "Yes");
        EXPECT_EQ(d->displayText(QString(), QLocale()), "(Not Set)");
    }
    EXPECT_EQ(users->UserGrid->ColumnText(2), "True") << "the stored value behind the shown Yes";
}

}  // namespace
}  // namespace users_test
