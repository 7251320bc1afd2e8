/*
 * Tests of the change-password window, run through its form: each test writes a stored password
 * into row 1 of the user list, opens the window, fills the three boxes and clicks OK or Cancel. It
 * then checks the scripted message boxes, whether the window closed and what the stored value now
 * accepts. stored() reads the raw column. accepts() turns the text "Null", which a Null reads back
 * as, into no value before handing it to verify. Each message box must be queued with expectMsgBox
 * before the click that shows it.
 */
#include <gtest/gtest.h>

#include <optional>

#include "UsersTestSupport.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/TextBox.h"
#include "platform/system/PasswordHash.h"
#include "shell/frmChangeUserPassword.h"

namespace users_test {
namespace {

using namespace fu::forms;
using fu::sys::PasswordHash::isHashEntry;
using fu::sys::PasswordHash::verify;

class ChangePassword : public AdminTest {
protected:
    // Forms::get hands back the window, and settle runs pending events so the form is fully shown
    // before anything is typed.
    frmChangeUserPassword* show() {
        auto* w = &Forms::get<frmChangeUserPassword>();
        w->Show();
        settle();
        return w;
    }
    // sqlValue is pasted into the SQL as it is, so callers pass a quoted literal such as "'abc'"
    // or the keyword NULL.
    void store(const std::string& sqlValue) {
        exec(path, "UPDATE [Application User List] SET [Password] = " + sqlValue + " WHERE [ID] = 1");
    }
    std::string stored() { return value(path, "SELECT [Password] FROM [Application User List] WHERE [ID] = 1"); }
    bool accepts(const std::string& typed) {
        const std::string s = stored();
        // A user without a password reaches verify as nullopt rather than as the text "Null".
        return verify(s == "Null" ? std::nullopt : std::optional<std::string>(s), typed);
    }
    // As these tests use them, Text1 holds the current password, Text2 the new one and Text3 its
    // repeat.
    void type(frmChangeUserPassword* w, const std::string& current, const std::string& fresh, const std::string& copy) {
        w->Text1->setText(current);
        w->Text2->setText(fresh);
        w->Text3->setText(copy);
    }
};

TEST_F(ChangePassword, TheCurrentPasswordAsTheLoginComparesItThenTheNewOneAsAHashEntry) {
    // Every case is expected to succeed; they differ only in the stored form and in what is typed.
    const struct {
        const char* name;
        std::string storedSql;  // the stored form before the change
        const char* current;
        const char* fresh;
        const char* copy;
    } cases[] = {
        {"hash entry, typed in another case", "'" + fu::sys::PasswordHash::makeEntry("old") + "'", "OLD", "New1",
         "nEW1"},
        {"legacy clear value", "'abc'", "ABC", "xyz", "xyz"},
        {"no password, empty box", "NULL", "", "first", "FIRST"},
        {"empty new password", "'abc'", "abc", "", ""},
    };
    // Each case first overwrites row 1, and a successful change closes the window, so show() opens
    // a fresh one each time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.storedSql);
        auto* w = show();
        type(w, c.current, c.fresh, c.copy);
        dialogs->expectMsgBox("Your password has been changed.", MbInformation, IdOK);
        w->cmdOK_Click();
        settle();
        EXPECT_TRUE(dialogs->verifyAllShown());
        EXPECT_EQ(Forms::existing<frmChangeUserPassword>(), nullptr);
        // The result is a hash entry whatever the old form was, even a Null or clear value, and
        // even for an empty new password.
        EXPECT_TRUE(isHashEntry(stored()));
        EXPECT_TRUE(accepts(c.fresh));
        EXPECT_TRUE(accepts(c.copy)) << "both copies differ only in case";
        // Makes sure verify does not simply accept anything after the change.
        EXPECT_FALSE(accepts(std::string(c.fresh) + "x"));
    }
}

TEST_F(ChangePassword, AWrongCurrentPasswordKeepsTheWindowWithTheFocusInTheFirstBox) {
    store("'abc'");
    auto* w = show();
    w->activateWindow();
    type(w, "abd", "new", "new");
    // Focus is moved to the third box first, so the check below shows that the refusal moves it
    // back to Text1.
    w->Text3->setFocus();
    settle();
    dialogs->expectMsgBox("That is not your current password. Please try again.", MbInformation, IdOK);
    w->cmdOK_Click();
    settle();
    EXPECT_TRUE(dialogs->verifyAllShown());
    ASSERT_EQ(Forms::existing<frmChangeUserPassword>(), w);
    EXPECT_TRUE(w->Text1->hasFocus());
    EXPECT_EQ(w->Text1->SelText(), "abd") << "the refused password is selected, to be typed over";
    EXPECT_EQ(stored(), "abc");
    // A typed password for a user without one is wrong too. OK from inside the box (as
    // Enter gives it) sends the focus back to where it is: the text is selected again.
    store("NULL");
    // Collapsing the selection proves that the second refusal selects the whole text again.
    w->Text1->setSelStart(1);
    dialogs->expectMsgBox("That is not your current password. Please try again.", MbInformation, IdOK);
    w->cmdOK_Click();
    settle();
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(w->Text1->SelText(), "abd");
    // A refused change leaves the Null untouched.
    EXPECT_EQ(stored(), "Null");
}

TEST_F(ChangePassword, TwoDifferentCopiesKeepTheWindowWithTheFocusInTheNewPassword) {
    store("'abc'");
    auto* w = show();
    w->activateWindow();
    type(w, "abc", "one", "two");
    dialogs->expectMsgBox("Try entering your new password again.\r\rBoth copies must be the same.", MbInformation,
                          IdOK);
    w->cmdOK_Click();
    settle();
    EXPECT_TRUE(dialogs->verifyAllShown());
    ASSERT_EQ(Forms::existing<frmChangeUserPassword>(), w);
    EXPECT_TRUE(w->Text2->hasFocus());
    EXPECT_EQ(stored(), "abc");
}

TEST_F(ChangePassword, AUserRowHeldElsewhereIsReportedAndTheWindowStays) {
    store("'abc'");
    // A second process opens the same file and locks user row 1, so the window's update runs into
    // a held record.
    fu::test::HelperProcess other("users holder", "WS-B");
    ASSERT_EQ(other.call("open " + path), "ok");
    ASSERT_EQ(other.call("lock Application User List 1"), "ok");
    auto* w = show();
    type(w, "abc", "new", "new");
    dialogs->expectMsgBox(
        "This record is apparently being updated elsewhere. You will not be able to change any "
        "information at this time.",
        MbInformation, IdOK);
    // Lists the helper's workstation before this test's own.
    dialogs->expectMsgBox("Current Computers In Use:\nWS-B\nWS-A\n", MbInformation, IdOK);
    w->cmdOK_Click();
    settle();
    EXPECT_TRUE(dialogs->verifyAllShown());
    // ends counts calls to the terminator; zero means the lock did not end the program.
    EXPECT_EQ(ends, 0);
    ASSERT_EQ(Forms::existing<frmChangeUserPassword>(), w);
    EXPECT_EQ(stored(), "abc");
    // Once the other computer lets go, the same OK goes through.
    ASSERT_EQ(other.call("release"), "ok");
    dialogs->expectMsgBox("Your password has been changed.", MbInformation, IdOK);
    w->cmdOK_Click();
    settle();
    // "new" was typed, yet "NEW" is accepted, so the new password is matched without regard to
    // case.
    EXPECT_TRUE(accepts("NEW"));
}

TEST_F(ChangePassword, AUserDeletedMeanwhileEndsTheWindowAfterItsMessage) {
    // No password is typed here; with the user ID set to 7, OK shows only the not-found message
    // and then closes the window.
    TollbrakenGlobals::CurrentUserID = 7;
    auto* w = show();
    dialogs->expectMsgBox("Unable to locate your user record.", MbInformation, IdOK);
    w->cmdOK_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmChangeUserPassword>(), nullptr);
}

TEST_F(ChangePassword, CancelWritesNothing) {
    store("'abc'");
    auto* w = show();
    type(w, "abc", "new", "new");
    // Cancel closes the window, and the stored value is still "abc".
    w->cmdCancel_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmChangeUserPassword>(), nullptr);
    EXPECT_EQ(stored(), "abc");
}

}  // namespace
}  // namespace users_test
