/*
 * Tests frmAccessMaint, the window that shows one Access Log entry and lets its Terminated flag be
 * set. Each test adds two log-ons for user 1 at computer 1, opens the workstation's detail window
 * from its list through ShowDetailForm, and then opens an entry from the activity grid with
 * ShowAccessDetail. The opener sets DataID and either WorkstationID or UserID before the window
 * loads. OK writes Terminated together with the updating user and time, and Cancel stores nothing.
 * A record locked from another computer hides OK and holds no transaction.
 */
#include <gtest/gtest.h>

#include "UsersTestSupport.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"
#include "shared/GenericToolsOpeners.h"
#include "shell/UserList.h"
#include "shell/UserMaint.h"
#include "shell/WorkstationList.h"
#include "shell/WorkstationMaint.h"
#include "shell/frmAccessMaint.h"

namespace users_test {
namespace {

using namespace fu::forms;

class AccessMaint : public AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        // Two log-ons of Admin at WORKSTATION1; the first never logged off.
        exec(path,
             "INSERT INTO [Access Log] ([User ID], [Computer ID], [Time In], [Terminated]) VALUES "
             "(1, 1, #2026-03-04 10:05:00#, FALSE)");
        exec(path,
             "INSERT INTO [Access Log] ([User ID], [Computer ID], [Time In], [Time Out], [Terminated]) VALUES "
             "(1, 1, #2026-03-03 08:00:00#, #2026-03-03 17:15:00#, FALSE)");
    }
    // Returns the opened workstation window, or null if none is loaded.
    WorkstationMaint* openWorkstation() {
        auto* list = &Forms::get<WorkstationList>();
        list->Show();
        settle();
        long row = 0;
        GenericTools::ShowDetailForm(*list->WorkstationGrid, Forms::get<WorkstationMaint>(), false, 1, row, true);
        settle();
        return Forms::existing<WorkstationMaint>();
    }
    // The grid row chosen decides which entry ShowAccessDetail opens; the result is null if no
    // access window is loaded.
    frmAccessMaint* openEntry(WorkstationMaint* ws, int row) {
        ws->grdActivity->setRow(row);
        ws->ShowAccessDetail();
        settle();
        return Forms::existing<frmAccessMaint>();
    }
    // Reads one column of an entry as text, with a missing value read as "Null".
    std::string entry(long id, const std::string& name) {
        return value(path, "SELECT [" + name + "] FROM [Access Log] WHERE [ID] = " + std::to_string(id));
    }
};

TEST_F(AccessMaint, OKStoresTerminatedWithTheUserAndTheTimeAndTheWorkstationGridShowsItWhenActiveAgain) {
    auto* ws = openWorkstation();
    ASSERT_NE(ws, nullptr);
    ASSERT_EQ(ws->grdActivity->RowCount(), 2);
    auto* access = openEntry(ws, 0);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->DataID, 1);
    EXPECT_EQ(access->WorkstationID, 1);
    // When opened from a workstation, UserID stays 0, and both the user and computer combos are
    // shown but disabled.
    EXPECT_EQ(access->UserID, 0);
    EXPECT_EQ(access->Caption(), "Access Detail");
    EXPECT_EQ(access->DBCombo1->Text(), "Admin");
    EXPECT_EQ(access->DBCombo2->Text(), "WORKSTATION1");
    EXPECT_FALSE(access->DBCombo1->isEnabled());
    EXPECT_FALSE(access->DBCombo2->isEnabled());
    // Time In is shown in short date and time form, and a missing Time Out is shown as empty text.
    EXPECT_EQ(access->Text2->Text(), "3/4/26 10:05 AM");
    EXPECT_EQ(access->Text3->Text(), "") << "a log-on that never logged off";
    EXPECT_FALSE(access->Text2->isEnabled());
    EXPECT_EQ(access->Label1->text().toStdString(), "") << "never updated";
    EXPECT_EQ(access->Label2->text().toStdString(), "");
    EXPECT_EQ(access->Check1->Value(), Unchecked);

    access->Check1->setValue(Checked);
    access->OKButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmAccessMaint>(), nullptr);
    // After OK the window is unloaded. Only Terminated and the two stamps change, and Last Updated
    // equals the test clock's now().
    EXPECT_EQ(entry(1, "Terminated"), "True");
    EXPECT_EQ(entry(1, "Updated By"), "Admin");
    EXPECT_EQ(entry(1, "Last Updated"), now());
    EXPECT_EQ(entry(1, "Time In"), "2026-03-04 10:05:00") << "the times are left as they were";
    EXPECT_EQ(entry(1, "Time Out"), "Null");
    EXPECT_EQ(entry(1, "User ID"), "1");
    EXPECT_EQ(entry(1, "Computer ID"), "1");

    ws->grdActivity->setRow(0);
    // The workstation grid keeps the old value until its window is activated; only then are its
    // rows read again.
    EXPECT_EQ(ws->grdActivity->ColumnText(4), "False") << "not read again before the window is active";
    ws->activateWindow();
    settle();
    ws->grdActivity->setRow(0);
    EXPECT_EQ(ws->grdActivity->ColumnText(4), "True");
}

TEST_F(AccessMaint, CancelChangesNothing) {
    auto* ws = openWorkstation();
    ASSERT_NE(ws, nullptr);
    auto* access = openEntry(ws, 1);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->DataID, 2);
    EXPECT_EQ(access->Text3->Text(), "3/3/26 5:15 PM");
    // The window holds a transaction while editing; after Cancel, neither the flag nor the stamp
    // is stored.
    EXPECT_TRUE(access->HoldsTransaction());
    access->Check1->setValue(Checked);
    access->CancelButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmAccessMaint>(), nullptr);
    EXPECT_EQ(entry(2, "Terminated"), "False");
    EXPECT_EQ(entry(2, "Updated By"), "Null");
}

TEST_F(AccessMaint, AChangedEntryShowsWhenAndByWhomAsTheProgramShowsItsStamps) {
    exec(path,
         "UPDATE [Access Log] SET [Updated By] = 'Supervisor', [Last Updated] = #2026-03-05 09:30:00# "
         "WHERE [ID] = 2");
    auto* ws = openWorkstation();
    ASSERT_NE(ws, nullptr);
    auto* access = openEntry(ws, 1);
    ASSERT_NE(access, nullptr);
    ASSERT_EQ(access->DataID, 2);
    // Last Updated is shown in the long form, with seconds and a four-digit year, unlike the short
    // form of the times.
    EXPECT_EQ(access->Label1->text().toStdString(), "3/5/2026 9:30:00 AM");
    EXPECT_EQ(access->Label2->text().toStdString(), "Supervisor");
    access->CancelButton_Click();
    settle();
}

// A second request returns the same window. The opener sets DataID to 2, but the window still
// shows and saves entry 1, and entry 2 is left unchanged.
TEST_F(AccessMaint, ASecondRequestKeepsTheWindowOnTheEntryItLoaded) {
    auto* ws = openWorkstation();
    ASSERT_NE(ws, nullptr);
    auto* access = openEntry(ws, 0);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(openEntry(ws, 1), access) << "the same window, brought forward";
    EXPECT_EQ(access->DataID, 2) << "the opener set its properties again";
    EXPECT_EQ(access->Text2->Text(), "3/4/26 10:05 AM") << "but it shows the entry it loaded";
    access->Check1->setValue(Checked);
    access->OKButton_Click();
    settle();
    EXPECT_EQ(entry(1, "Terminated"), "True");
    EXPECT_EQ(entry(2, "Terminated"), "False");
}

// When opened from the user window, UserID is 1, WorkstationID is 0, and DataID is the ID in
// column 0 of the chosen row.
TEST_F(AccessMaint, TheUsersWindowOpensItsLogOnsWithTheUser) {
    auto* list = &Forms::get<UserList>();
    list->Show();
    settle();
    long row = 0;
    GenericTools::ShowDetailForm(*list->UserGrid, Forms::get<UserMaint>(), false, 1, row, true);
    settle();
    auto* user = Forms::existing<UserMaint>();
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(user->grdAccessLog->RowCount(), 2);
    user->grdAccessLog->setRow(1);
    const std::string id = user->grdAccessLog->ColumnText(0);
    user->ShowAccessDetail();
    settle();
    auto* access = Forms::existing<frmAccessMaint>();
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(std::to_string(access->DataID), id);
    EXPECT_EQ(access->UserID, 1);
    EXPECT_EQ(access->WorkstationID, 0);
    access->CancelButton_Click();
}

// A helper process on computer WS-B locks entry 1. Opening the entry then shows two boxes, the
// record in use and the computers in use, hides OK and leaves no transaction held.
TEST_F(AccessMaint, AnEntryHeldOnAnotherComputerCannotBeSaved) {
    fu::test::HelperProcess other("users holder", "WS-B");
    ASSERT_EQ(other.call("open " + path), "ok");
    ASSERT_EQ(other.call("lock Access Log 1"), "ok");
    auto* ws = openWorkstation();
    ASSERT_NE(ws, nullptr);
    dialogs->expectMsgBox(
        "This record is apparently being updated elsewhere. You will not be able to change any "
        "information at this time.",
        MbInformation, IdOK);
    dialogs->expectMsgBox("Current Computers In Use:\nWS-B\nWS-A\n", MbInformation, IdOK);
    auto* access = openEntry(ws, 0);
    ASSERT_NE(access, nullptr);
    EXPECT_TRUE(access->OKButton->isHidden());
    EXPECT_FALSE(access->HoldsTransaction());
    access->CancelButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmAccessMaint>(), nullptr);
    other.call("release");
}

}  // namespace
}  // namespace users_test
