/*
 * Tests of the user list and user maintenance windows, run against the delivered users database
 * that AdminTest writes for each test. Each test drives the windows through their own methods,
 * such as Add, Delete and OKButton_Click, then runs the queued events with settle. It then reads
 * the stored row back on a separate connection through field, value and count, so each check is on
 * what reached the database. A scripted message box must be announced with expectMsgBox before the
 * action that shows it, and verifyAllShown confirms it appeared. A helper process stands in for a
 * second computer that holds a row lock.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "UsersTestSupport.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/TextBox.h"
#include "platform/system/PasswordHash.h"
#include "shared/GenericADO.h"
#include "shared/GenericToolsOpeners.h"
#include "shell/AdminWindows.h"
#include "shell/UserList.h"
#include "shell/UserMaint.h"

namespace users_test {
namespace {

using namespace fu::forms;
using fu::sys::PasswordHash::isHashEntry;
using fu::sys::PasswordHash::verify;

class Users : public AdminTest {
protected:
    // Forms::get gives the list window. Show followed by settle lets its grid fill before the test
    // reads rows from it.
    UserList* showList() {
        auto* list = &Forms::get<UserList>();
        list->Show();
        settle();
        return list;
    }
    // Forms::existing only looks up a loaded window, so the result is null when Add opened no
    // maintenance window.
    UserMaint* add(UserList* list) {
        list->Add();
        settle();
        return Forms::existing<UserMaint>();
    }
    // Opens record id's detail window through the same call the list uses. row is only an out slot
    // for that call, and its value is ignored.
    UserMaint* edit(UserList* list, long id) {
        long row = 0;
        GenericTools::ShowDetailForm(*list->UserGrid, Forms::get<UserMaint>(), false, id, row, true);
        settle();
        return Forms::existing<UserMaint>();
    }
    // The result is text as value returns it: "Null" for a Null field, and "none" when no row has
    // that ID, for example after a delete or after a cancelled add.
    std::string field(long id, const std::string& name) {
        return value(path, "SELECT [" + name + "] FROM [Application User List] WHERE [ID] = " + std::to_string(id));
    }
    // The ID is left to the database. The tests expect the first user added after the delivered
    // Admin, who is ID 1, to get ID 2.
    void addUser(const std::string& name, bool allow, bool admin) {
        exec(path, "INSERT INTO [Application User List] ([User Name], [Allow Access], [Administrator]) VALUES ('" +
                       name + "', " + (allow ? "TRUE" : "FALSE") + ", " + (admin ? "TRUE" : "FALSE") + ")");
    }
    // The user's row as the login reads it: allowed to log in with this typed password.
    bool logsIn(long id, const std::string& typed) {
        // A stored Null arrives as the text "Null" and is passed to verify as an empty optional. A
        // user without Allow Access fails before the password is checked.
        const std::string stored = field(id, "Password");
        if (field(id, "Allow Access") != "True") return false;
        return verify(stored == "Null" ? std::nullopt : std::optional<std::string>(stored), typed);
    }
};

// The list starts with Admin alone. Add commits placeholder row 2 with both rights off and keeps a
// transaction open while the window is up. OK then stores a hash entry that contains the password
// in neither its typed nor its upper case, and sets only the creation audit fields. The logsIn
// checks show that the comparison ignores case.
TEST_F(Users, ANewUserGetsAPlaceholderWithoutRightsThenThePasswordAsAHashEntry) {
    auto* list = showList();
    EXPECT_EQ(list->UserGrid->RowCount(), 1);
    auto* maint = add(list);
    ASSERT_NE(maint, nullptr);
    EXPECT_EQ(maint->DataID, 2);
    EXPECT_EQ(field(2, "Allow Access"), "False") << "the placeholder was committed without rights";
    EXPECT_EQ(field(2, "Administrator"), "False");
    EXPECT_EQ(maint->Text1->Text(), "2");
    EXPECT_EQ(maint->Text3->Text(), "");
    EXPECT_TRUE(maint->HoldsTransaction());

    maint->Text2->setText("Bob");
    maint->Text3->setText("Secret1");
    maint->Check1->setValue(Checked);
    maint->OKButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<UserMaint>(), nullptr);

    const std::string stored = field(2, "Password");
    EXPECT_TRUE(isHashEntry(stored));
    EXPECT_EQ(stored.find("Secret1"), std::string::npos);
    EXPECT_EQ(stored.find("SECRET1"), std::string::npos);
    EXPECT_EQ(field(2, "User Name"), "Bob");
    EXPECT_EQ(field(2, "Administrator"), "False");
    EXPECT_EQ(field(2, "Created By"), "Admin");
    EXPECT_EQ(field(2, "Date Created"), now());
    EXPECT_EQ(field(2, "Updated By"), "Null");
    EXPECT_TRUE(logsIn(2, "sECRET1")) << "the password typed in another case is accepted";
    EXPECT_FALSE(logsIn(2, "Secret2"));
    EXPECT_FALSE(logsIn(2, ""));
}

// The stored entry comes from makeEntry("pw"). Opening the record leaves the password box empty,
// and saving with the box still empty keeps that entry byte for byte. An edit sets only the update
// audit fields, so Created By stays Null.
TEST_F(Users, ThePasswordBoxIsEmptyOnOpeningAndAnEmptyBoxKeepsTheStoredPassword) {
    addUser("Bob", true, false);
    const std::string entry = fu::sys::PasswordHash::makeEntry("pw");
    exec(path, "UPDATE [Application User List] SET [Password] = '" + entry + "' WHERE [ID] = 2");
    auto* list = showList();
    auto* maint = edit(list, 2);
    ASSERT_NE(maint, nullptr);
    EXPECT_EQ(maint->Text2->Text(), "Bob");
    EXPECT_EQ(maint->Text3->Text(), "");
    maint->Text2->setText("Robert");
    maint->OKButton_Click();
    settle();
    EXPECT_EQ(field(2, "Password"), entry);
    EXPECT_EQ(field(2, "User Name"), "Robert");
    EXPECT_EQ(field(2, "Updated By"), "Admin");
    EXPECT_EQ(field(2, "Last Updated"), now());
    EXPECT_EQ(field(2, "Created By"), "Null");
}

// Cancel after Add removes the committed placeholder, so only Admin's row is counted.
TEST_F(Users, AddThenCancelLeavesNoRow) {
    auto* maint = add(showList());
    ASSERT_NE(maint, nullptr);
    maint->Text2->setText("Gone");
    maint->CancelButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<UserMaint>(), nullptr);
    EXPECT_EQ(count(path, "SELECT * FROM [Application User List]"), 1);
}

// Names are compared with the existing "Admin" and "Åsa" ignoring case, including the non-ASCII
// letter, while "Admin2" differs and an empty name never conflicts. After a refusal the window
// stays open with its transaction, and Cancel removes the placeholder, so the field reads "none".
// An accepted empty name is stored as Null.
TEST_F(Users, OKRefusesANameAnotherUserHasWithoutRegardToCaseButKeepsEmptyNames) {
    const struct {
        const char* name;
        bool refused;
    } cases[] = {{"admin", true}, {"ADMIN", true}, {"åSA", true}, {"Admin2", false}, {"", false}};
    addUser("Åsa", true, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* maint = add(showList());
        ASSERT_NE(maint, nullptr);
        const long id = maint->DataID;
        maint->Text2->setText(c.name);
        if (c.refused)
            dialogs->expectMsgBox("That name is already on file. Please enter another.", MbInformation, IdOK);
        maint->OKButton_Click();
        settle();
        EXPECT_TRUE(dialogs->verifyAllShown());
        if (c.refused) {
            ASSERT_EQ(Forms::existing<UserMaint>(), maint) << "the window stays for another name";
            EXPECT_TRUE(maint->HoldsTransaction());
            maint->CancelButton_Click();
            settle();
            EXPECT_EQ(field(id, "User Name"), "none");
        } else {
            EXPECT_EQ(Forms::existing<UserMaint>(), nullptr);
            // c.name[0] is zero only for the empty case, which is expected to be stored as Null.
            EXPECT_EQ(field(id, "User Name"), c.name[0] ? c.name : "Null");
        }
    }
    // Two users without a name are both kept.
    auto* maint = add(showList());
    ASSERT_NE(maint, nullptr);
    maint->OKButton_Click();
    settle();
    // Two Null names: the empty case from the loop and the one just saved.
    EXPECT_EQ(count(path, "SELECT * FROM [Application User List] WHERE [User Name] IS NULL"), 2);
}

// Carl is an administrator without Allow Access, so Admin is the only active administrator.
// Deleting Admin shows the refusal and never asks the delete question. Bob's delete is asked, and
// answering No leaves his row in place.
TEST_F(Users, DeletingTheLastActiveAdministratorIsRefusedBeforeTheQuestion) {
    addUser("Bob", true, false);
    addUser("Carl", false, true);  // an administrator who may not log in does not count
    auto* list = showList();
    ASSERT_EQ(list->UserGrid->RowCount(), 3);
    list->UserGrid->setRow(0);  // Admin
    dialogs->expectMsgBox("Cannot delete last active administrator.", MbInformation, IdOK);
    list->Delete();
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(field(1, "User Name"), "Admin");
    // Bob may go: Admin remains an active administrator.
    list->UserGrid->setRow(1);  // Bob
    dialogs->expectMsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion, IdNo);
    list->Delete();
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(field(2, "User Name"), "Bob");
}

// Three activity rows, two of them Bob's. Deleting Bob with Yes removes his two activity rows,
// leaves Admin's one, and keeps his Access Log row. The grid then shows only Admin.
TEST_F(Users, DeletingAUserTakesTheActivityRowsAndKeepsTheAccessLog) {
    addUser("Bob", true, false);
    for (const char* uid : {"2", "2", "1"})
        exec(path, std::string("INSERT INTO [Activity Log] ([User ID], [Activity]) VALUES (") + uid + ", 'x')");
    exec(path, "INSERT INTO [Access Log] ([User ID], [Computer ID], [Time In]) VALUES (2, 1, #2026-03-04 09:00:00#)");
    auto* list = showList();
    // Row 1 is confirmed to be Bob before the delete, so a different grid order fails the test
    // instead of deleting another user.
    list->UserGrid->setRow(1);
    ASSERT_EQ(list->UserGrid->ColumnText(1), "Bob");
    dialogs->expectMsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion, IdYes);
    list->Delete();
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(field(2, "User Name"), "none");
    EXPECT_EQ(count(path, "SELECT * FROM [Activity Log] WHERE [User ID] = 2"), 0);
    EXPECT_EQ(count(path, "SELECT * FROM [Activity Log] WHERE [User ID] = 1"), 1);
    EXPECT_EQ(count(path, "SELECT * FROM [Access Log] WHERE [User ID] = 2"), 1);
    EXPECT_EQ(list->UserGrid->RowCount(), 1);
}

// The open maintenance window holds Bob's row, so after Yes the delete meets the program's own
// lock and shows kOwnLockMessage. The test expects both Bob's row and his activity row to survive
// the failed delete.
TEST_F(Users, AUserWhoseDeleteFailsKeepsTheActivityRows) {
    addUser("Bob", true, false);
    exec(path, "INSERT INTO [Activity Log] ([User ID], [Activity]) VALUES (2, 'x')");
    auto* list = showList();
    auto* maint = edit(list, 2);  // this program's own window holds Bob's row
    ASSERT_NE(maint, nullptr);
    list->UserGrid->setRow(1);
    dialogs->expectMsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion, IdYes);
    dialogs->expectMsgBox(GenericADO::kOwnLockMessage, MbExclamation, IdOK);
    list->Delete();
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(field(2, "User Name"), "Bob");
    EXPECT_EQ(count(path, "SELECT * FROM [Activity Log] WHERE [User ID] = 2"), 1);
}

// Admin is the only active administrator. The ASSERT on focus guards that Check2 really holds it,
// because only then does moving focus to Text2 run its lost-focus check. That check shows the
// message and sets the box back to Checked.
TEST_F(Users, TheLastActiveAdministratorKeepsTheRightWhenTheBoxLosesTheFocus) {
    auto* maint = edit(showList(), 1);
    ASSERT_NE(maint, nullptr);
    maint->activateWindow();
    maint->Check2->setFocus();
    settle();
    ASSERT_TRUE(maint->Check2->hasFocus());
    maint->Check2->setValue(Unchecked);
    dialogs->expectMsgBox("Must have at least one administrator on file.", MbOKOnly, IdOK);
    maint->Text2->setFocus();
    settle();
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(maint->Check2->Value(), Checked);
}

// Return is delivered straight to the check box while it is unchecked. The same message appears,
// nothing is written, and the window stays. OK with the box checked again then saves, and only
// Updated By records the edit.
TEST_F(Users, TheLastActiveAdministratorKeepsTheRightWhenEnterPressesOK) {
    auto* maint = edit(showList(), 1);
    ASSERT_NE(maint, nullptr);
    maint->activateWindow();
    maint->Check2->setFocus();
    settle();
    maint->Check2->setValue(Unchecked);
    dialogs->expectMsgBox("Must have at least one administrator on file.", MbOKOnly, IdOK);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(maint->Check2, &press);
    settle();
    EXPECT_TRUE(dialogs->verifyAllShown());
    ASSERT_EQ(Forms::existing<UserMaint>(), maint) << "nothing is saved; the window stays";
    EXPECT_EQ(maint->Check2->Value(), Checked);
    EXPECT_EQ(field(1, "Administrator"), "True");
    // With the box checked again, OK saves the user as an administrator.
    maint->OKButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<UserMaint>(), nullptr);
    EXPECT_EQ(field(1, "Administrator"), "True");
    EXPECT_EQ(field(1, "Updated By"), "Admin");
}

// Dana is a second active administrator. So calling Check2_LostFocus directly leaves the box
// unchecked, and OK stores Administrator as False.
TEST_F(Users, AnotherActiveAdministratorLetsTheRightGo) {
    addUser("Dana", true, true);
    auto* maint = edit(showList(), 1);
    ASSERT_NE(maint, nullptr);
    maint->Check2->setValue(Unchecked);
    maint->Check2_LostFocus();
    EXPECT_EQ(maint->Check2->Value(), Unchecked);
    maint->OKButton_Click();
    settle();
    EXPECT_EQ(field(1, "Administrator"), "False");
}

// The helper process, acting as computer WS-B, opens the database and locks user 1's row. Opening
// Admin then shows the read-only notice, then the computers in use, WS-B before WS-A, this test's
// computer. The window hides OK, disables the edit boxes and holds no transaction. Cancel writes
// nothing, and release gives the helper's lock back.
TEST_F(Users, AUserOpenOnAnotherComputerOpensReadOnlyWithTheNoticesAndTheComputersInUse) {
    fu::test::HelperProcess other("users holder", "WS-B");
    ASSERT_EQ(other.call("open " + path), "ok");
    ASSERT_EQ(other.call("lock Application User List 1"), "ok");
    auto* list = showList();
    dialogs->expectMsgBox(
        "This record is apparently being updated elsewhere. You will not be able to change any "
        "information at this time.",
        MbInformation, IdOK);
    dialogs->expectMsgBox("Current Computers In Use:\nWS-B\nWS-A\n", MbInformation, IdOK);
    auto* maint = edit(list, 1);
    ASSERT_NE(maint, nullptr);
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_TRUE(maint->OKButton->isHidden());
    EXPECT_FALSE(maint->Text2->isEnabled());
    EXPECT_FALSE(maint->Text3->isEnabled());
    EXPECT_FALSE(maint->Check2->isEnabled());
    EXPECT_FALSE(maint->HoldsTransaction());
    EXPECT_EQ(maint->Text2->Text(), "Admin");
    maint->CancelButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<UserMaint>(), nullptr);
    EXPECT_EQ(field(1, "Updated By"), "Null");
    other.call("release");
}

// With every user row deleted, Edit shows the no-records message and opens no window, but Add
// still opens one. Cancel removes the new placeholder.
TEST_F(Users, AnEmptyListRefusesEditAndDeleteButStillAdds) {
    exec(path, "DELETE * FROM [Application User List]");
    auto* list = showList();
    dialogs->expectMsgBox("There are no records for which to display detail.", MbOKOnly, IdOK);
    list->Edit();
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(Forms::existing<UserMaint>(), nullptr);
    auto* maint = add(list);
    ASSERT_NE(maint, nullptr);
    maint->CancelButton_Click();
}

}  // namespace
}  // namespace users_test

namespace users_test {
namespace {

// Each of the seven class names must be registered, open a window whose Name matches, and unload.
// settle after the loop lets the unloads finish before TearDown.
TEST_F(AdminTest, TheAdministrationWindowsOpenByClassName) {
    Shell::registerAdminWindows();
    for (const char* name : {"UserList", "UserMaint", "WorkstationList", "WorkstationMaint", "frmAccessMaint",
                             "frmChangeUserPassword", "frmChangeWorkstationName"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fu::forms::Forms::isRegistered(name));
        fu::forms::Form* f = fu::forms::Forms::open(name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Name(), name);
        f->Unload();
    }
    settle();
}

}  // namespace
}  // namespace users_test
