/*
 * Tests of the change-workstation window, which edits the workstation name kept in the settings
 * store. SetUp saves WORKSTATION1 before each test so the window starts from a known name;
 * savedName gives "?" if the key is missing. A name on file in any case is saved as typed with no
 * questions. A name not on file leads through up to three yes/no questions whose answers decide
 * whether it is saved and whether a row is added. loginAccepts repeats the next login's lookup in
 * SQL to show that an added row would let that name in.
 */
#include <gtest/gtest.h>

#include "UsersTestSupport.h"
#include "platform/forms/TextBox.h"
#include "platform/system/Settings.h"
#include "platform/system/TextCase.h"
#include "shell/frmChangeWorkstationName.h"

namespace users_test {
namespace {

using namespace fu::forms;

// The three questions, in the order the tests expect them to be asked.
constexpr const char* kNotDefined =
    "That workstation is not defined. Using the new workstation name will keep you from being able to access the "
    "application. \n\nAre you sure you wish to continue?";
constexpr const char* kAdd = "Do you want to add this name to the workstation list?";
constexpr const char* kAnyway = "You will not be able to use this workstation. Continue anyway?";

class ChangeWorkstation : public AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        fu::sys::Settings::save("Tollbraken Software", "Settings", "Workstation Name", "WORKSTATION1");
    }
    frmChangeWorkstationName* show() {
        auto* w = &Forms::get<frmChangeWorkstationName>();
        w->Show();
        settle();
        return w;
    }
    std::string savedName() {
        return fu::sys::Settings::get("Tollbraken Software", "Settings", "Workstation Name", "?");
    }
    // The next login's workstation check: a row of that name, active and allowed.
    bool loginAccepts(const std::string& name) {
        // Both sides are upper-cased, so "LAB BENCH" finds a row stored as "Lab Bench".
        const std::string where =
            " FROM [Application Workstation List] WHERE UCase([Workstation Name]) = '" + fu::sys::upperCase(name) + "'";
        // Counting first keeps the checks below from reading values out of an empty result.
        if (count(path, "SELECT *" + where) < 1) return false;
        return value(path, "SELECT [Active]" + where) == "True" &&
               value(path, "SELECT [Allow Access]" + where) == "True";
    }
};

TEST_F(ChangeWorkstation, TheWindowShowsThisComputersName) {
    EXPECT_EQ(show()->txtWorkstation->Text(), "WORKSTATION1");
}

// The window opens in the name box with the name selected, ready to be typed over.
TEST_F(ChangeWorkstation, OpeningSelectsTheNameToBeTypedOver) {
    auto* w = show();
    w->activateWindow();
    settle();
    // Focus is checked on the box's editor.
    EXPECT_TRUE(w->txtWorkstation->editor()->hasFocus());
    EXPECT_EQ(w->txtWorkstation->SelText(), "WORKSTATION1");
}

TEST_F(ChangeWorkstation, ANameOnFileInAnotherCaseIsTakenAsTyped) {
    auto* w = show();
    w->txtWorkstation->setText("workstation1");
    w->cmdOK_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmChangeWorkstationName>(), nullptr);
    // The name is saved in the case it was typed, and no row is added: the list still has only its
    // one row.
    EXPECT_EQ(savedName(), "workstation1");
    EXPECT_EQ(count(path, "SELECT * FROM [Application Workstation List]"), 1);
    // The current login keeps the name it started with; the change only applies to the next one.
    EXPECT_EQ(TollbrakenGlobals::WorkstationName, "WORKSTATION1") << "the current login keeps its name";
}

TEST_F(ChangeWorkstation, ThreeQuestionsForANameNotOnFile) {
    const struct {
        const char* name;
        int notDefined, add, anyway;  // answers; 0 = not asked
        bool saved;
        bool rowAdded;
    } cases[] = {
        {"yes, add", IdYes, IdYes, 0, true, true},
        {"yes, don't add, continue", IdYes, IdNo, IdYes, true, false},
        {"yes, don't add, stop", IdYes, IdNo, IdNo, false, false},
        {"no", IdNo, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows past ID 1 are deleted and the setting is reset, so the row added by "yes, add" does
        // not put Lab Bench on file for later cases.
        exec(path, "DELETE * FROM [Application Workstation List] WHERE [ID] > 1");
        fu::sys::Settings::save("Tollbraken Software", "Settings", "Workstation Name", "WORKSTATION1");
        auto* w = show();
        w->txtWorkstation->setText("Lab Bench");
        // The first question is always asked; the second only after Yes, and the third only after
        // No to adding. For example, "yes, don't add, stop" answers Yes, No, No and saves nothing.
        dialogs->expectMsgBox(kNotDefined, MbYesNo | MbQuestion, c.notDefined, "Changing Workstation Name");
        if (c.add) dialogs->expectMsgBox(kAdd, MbYesNo | MbQuestion, c.add, "Adding Workstation Name");
        if (c.anyway)
            dialogs->expectMsgBox(kAnyway, MbYesNo | MbQuestion, c.anyway, "Continue with Changing Workstation Name?");
        w->cmdOK_Click();
        settle();
        EXPECT_TRUE(dialogs->verifyAllShown());
        EXPECT_EQ(savedName(), c.saved ? "Lab Bench" : "WORKSTATION1");
        // The window closes exactly when the name is saved.
        EXPECT_EQ(Forms::existing<frmChangeWorkstationName>() == nullptr, c.saved) << "only a saved name closes it";
        EXPECT_EQ(count(path, "SELECT * FROM [Application Workstation List] WHERE [Workstation Name] = 'Lab Bench'"),
                  c.rowAdded ? 1 : 0);
        EXPECT_EQ(loginAccepts("LAB BENCH"), c.rowAdded) << "the next login from the new name";
        if (c.rowAdded) {
            const std::string where = " FROM [Application Workstation List] WHERE [Workstation Name] = 'Lab Bench'";
            // The new row is stamped with the login's user name and the current time.
            EXPECT_EQ(value(path, "SELECT [Created By]" + where), "Admin");
            EXPECT_EQ(value(path, "SELECT [Date Created]" + where), now());
        }
        // A window left open is cancelled, so the next case's show() starts fresh.
        if (auto* open = Forms::existing<frmChangeWorkstationName>()) open->cmdCancel_Click();
        settle();
    }
}

TEST_F(ChangeWorkstation, ANameWithAnApostropheIsLookedUpLikeAnyOther) {
    // The doubled apostrophe stores the name as Bob's PC. No question is queued, so any question
    // shown for the typed form would fail the test.
    exec(path,
         "INSERT INTO [Application Workstation List] ([Workstation Name], [Active], [Allow Access]) VALUES "
         "('Bob''s PC', TRUE, TRUE)");
    auto* w = show();
    w->txtWorkstation->setText("BOB'S pc");
    w->cmdOK_Click();
    settle();
    EXPECT_EQ(savedName(), "BOB'S pc");
}

TEST_F(ChangeWorkstation, CancelWritesNothing) {
    auto* w = show();
    w->txtWorkstation->setText("Other");
    w->cmdCancel_Click();
    settle();
    EXPECT_EQ(savedName(), "WORKSTATION1");
}

}  // namespace
}  // namespace users_test
