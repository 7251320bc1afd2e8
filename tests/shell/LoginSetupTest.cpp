// What the login's first activation prepares on this computer: the system folder's
// legacy values, the workstation name, the product's set-up mark; and a second start of
// the program, which hands over to the first.
#include <gtest/gtest.h>

#include "HelperProcess.h"
#include "LoginTestSupport.h"
#include "RunningCopyMode.h"
#include "platform/system/Settings.h"

namespace login_test {
namespace {

namespace G = TollbrakenGlobals;
namespace Settings = fu::sys::Settings;
using namespace fu::forms;

// kAskName and kAskTitle are the prompt and title of the workstation-name input box; kTooLong is
// shown when the typed name is longer than 20 characters.
const std::string kAskName =
    "Your workstation does not have a Tollbraken name.\n\nYou must provide it a name and report it to your\n"
    "System Administrator before access is allowed.";
const std::string kAskTitle = "Tollbraken for Windows Login Setup";
const std::string kTooLong = "The workstation name should be 20 characters or less. Please re-enter.";

class LoginSetup : public LoginWindowTest {};

// A system folder saved under the product's Data section wins over the one under its QJ section.
// It moves to the suite's QJ/Data key, both product keys are removed, and SystemDBPath becomes
// that folder plus TBSYS.MDB.
TEST_F(LoginSetup, TheSystemFolderKeptUnderTheProductMovesToTheSuite) {
    Settings::save("KD", "Data", "QJ Data Path", "/srv/tollbraken/qj");
    Settings::save("KD", "QJ", "QJ Data Path", "/old/qj");
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(Settings::get("QJ", "Data", "QJ Data Path"), "/srv/tollbraken/qj");
    EXPECT_FALSE(Settings::exists("KD", "Data", "QJ Data Path"));
    EXPECT_FALSE(Settings::exists("KD", "QJ", "QJ Data Path"));
    EXPECT_EQ(G::SystemDBPath, "/srv/tollbraken/qj/TBSYS.MDB");
}

// When the product and the suite hold different folders, the suite's folder is kept. The message
// lists the product's folder first and the suite's second.
TEST_F(LoginSetup, TwoDifferentSystemFoldersKeepTheSuitesAfterTheFourLineMessage) {
    Settings::save("KD", "Data", "QJ Data Path", "/old/qj");
    Settings::save("QJ", "Data", "QJ Data Path", "/srv/qj");
    // The box is queued before start because the login shows it during its first activation.
    dialogs->expectMsgBox(
        "You had two different locations for TBSYS.MDB database.\n1) /old/qj\n2) /srv/qj (assumed "
        "correct).\nPlease correct if the was not the correct assumption under "
        "Administration|Application Setup|Options.",
        MbInformation, IdOK);
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(Settings::get("QJ", "Data", "QJ Data Path"), "/srv/qj");
    EXPECT_FALSE(Settings::exists("KD", "Data", "QJ Data Path"));
}

// With the same folder in both places, only the product's key is removed; no box is queued, so any
// message would be unexpected.
TEST_F(LoginSetup, TheSameSystemFolderTwiceGoesWithoutAMessage) {
    Settings::save("KD", "Data", "QJ Data Path", "/srv/qj");
    Settings::save("QJ", "Data", "QJ Data Path", "/srv/qj");
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(Settings::get("QJ", "Data", "QJ Data Path"), "/srv/qj");
    EXPECT_FALSE(Settings::exists("KD", "Data", "QJ Data Path"));
}

TEST_F(LoginSetup, AWorkstationNameIsAskedForUntilItFits) {
    Settings::remove("Tollbraken Software", "Settings", "Workstation Name");
    Settings::remove("KD", "Control", "Initialized");
    // Twenty characters are accepted and twenty-one are not. The first answer has an extra X, so
    // it gets the too-long box and the question again.
    const std::string twenty = "WORKSTATION-TWENTY-1";
    ASSERT_EQ(twenty.size(), 20u);
    dialogs->expectInputBox(kAskName, twenty + "X", kAskTitle);
    dialogs->expectMsgBox(kTooLong, MbInformation, IdOK);
    dialogs->expectInputBox(kAskName, twenty, kAskTitle);
    TBLogon* logon = start();
    ASSERT_NE(logon, nullptr);
    EXPECT_EQ(Settings::get("Tollbraken Software", "Settings", "Workstation Name"), twenty);
    EXPECT_EQ(control<Label>(*logon, "WorkstationLabel")->Caption(), twenty);
    EXPECT_EQ(G::WorkstationName, twenty);
    // Initialized becomes "Yes" once the workstation name has been accepted.
    EXPECT_EQ(Catalog::read(Catalog::Initialized), "Yes");
    // The new name is not on file yet: the administrator must add it first.
    type(*logon, "Admin", "");
    // The name was only saved on this computer and is not in the users database, so the logon is
    // refused and the program ends.
    dialogs->expectMsgBox("Access not allowed.\nSee your System Administrator.", MbCritical, IdOK);
    clickOK(*logon);
    EXPECT_EQ(Forms::loadedCount(), 0);
}

TEST_F(LoginSetup, NoWorkstationNameEndsTheProgramSilently) {
    Settings::remove("Tollbraken Software", "Settings", "Workstation Name");
    Settings::remove("KD", "Control", "Initialized");
    dialogs->expectInputBox(kAskName, "", kAskTitle);  // Cancel
    start();
    EXPECT_EQ(Forms::loadedCount(), 0);
    EXPECT_GT(programEnds, 0);
    EXPECT_FALSE(Settings::exists("Tollbraken Software", "Settings", "Workstation Name"));
    // Not as far as the workstation name: not marked as set up.
    EXPECT_EQ(Catalog::read(Catalog::Initialized), "No");
    // SkipDataInitCheck is set when the program ends before the set-up is done.
    EXPECT_TRUE(G::SkipDataInitCheck);
}

TEST_F(LoginSetup, ASecondStartHandsOverToTheRunningCopyAndEnds) {
    // The key includes this process's ID. The helper process claims it first and so acts as the
    // copy that is already running.
    const std::string key = "fleet upkeep second start " + std::to_string(getpid());
    TBLogon::setInstanceKey(key);
    fu::test::HelperProcess running(fu::test::kRunningCopyMode);
    ASSERT_EQ(running.call("claim " + key), "claimed");

    auto& logon = Forms::get<TBLogon>();
    // Showing this copy throws ProgramEnded before the window becomes visible.
    EXPECT_THROW(logon.Show(), ProgramEnded);
    EXPECT_EQ(ends, 1);
    // This copy showed nothing and prepared nothing (in production it has left already).
    EXPECT_FALSE(logon.isVisible());
    EXPECT_TRUE(G::UsersConnect.empty());
    std::string n;
    // The hand-over reaches the other process asynchronously, so its activation count is polled up
    // to 50 times, 20 ms apart, about one second in all.
    for (int i = 0; i < 50 && (n = running.call("activations")) == "0"; ++i) usleep(20000);
    EXPECT_EQ(n, "1");
    // quit and wait stop the helper so it does not outlive the test.
    running.call("quit");
    running.wait();
}

}  // namespace
}  // namespace login_test
