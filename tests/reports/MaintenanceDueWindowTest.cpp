// The maintenance-due list's parameter window: its defaults, the usage box's key
// filter, the date box on focus, the refusals of Proceed before anything is opened or
// written, the run without assets in service, the file replaced and Cancel.

#include <QApplication>
#include <filesystem>
#include <fstream>

#include <QPlainTextEdit>
#include <algorithm>

#include "PrivateDesktop.h"
#include "ReportsTestSupport.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"
#include "platform/print/TextFileWindow.h"
#include "reports/frmMaintenanceDueReport.h"

namespace reports_test {
namespace {

using namespace fu::forms;

// Fixture for the parameter window. The tests compare with fixed dates and a fixed time, so they
// rely on the clock the ReportsTest base sets up. They also use its scripted dialogs, recording
// launcher, log path and list of unloaded windows.
class MaintenanceDueWindow : public ReportsTest {
protected:
    // The desktop's answer to the hand-off of the list, and what the program does then.
    static bool waitForTheDesktop() {
        // Polls until no hand-off to the desktop is still pending. False means waitUntil gave up
        // first, and the callers turn that into a failed ASSERT before reading a file that may not
        // be written yet.
        return fu::test::waitUntil([] { return fu::sys::handOffsWaiting() == 0; });
    }
    // Gets the window and settles, so its load has run and the boxes hold their defaults before
    // the caller reads or changes them. The refusal test unloads after each case and calls this
    // again.
    frmMaintenanceDueReport& open() {
        auto& f = Forms::get<frmMaintenanceDueReport>();
        f.Show();
        settle();
        return f;
    }
    // Focus is read from the box's editor widget rather than from the box itself.
    bool hasFocus(TextBox* box) const { return box->editor()->hasFocus(); }
};

// The date default is fourteen days after today. The date-box test below shows today as the
// refill, and the two expected dates differ by exactly fourteen days.
TEST_F(MaintenanceDueWindow, LoadSetsFiveHundredMilesAndTodayPlusFourteenDays) {
    auto& f = open();
    EXPECT_EQ(f.Caption(), "Maintenance Due Report Parameters");
    EXPECT_EQ(f.txtUsage->Text(), "500");
    EXPECT_EQ(f.Text1->Text(), "12/28/2026");
    EXPECT_EQ(f.lblPrompts[0]->text().toStdString(), "Usage");
    EXPECT_EQ(f.lblPrompts[1]->text().toStdString(), "Date");
    EXPECT_EQ(f.cmdProceed->Caption(), "&Proceed");
    EXPECT_EQ(f.cmdCancel->Caption(), "Cancel");
}

// KeyPress hands the key over by reference. The filter lets a key pass by leaving it as it is, and
// refuses it by setting it to 0 and beeping once. 8 is Backspace, which must pass so the user can
// delete.
TEST_F(MaintenanceDueWindow, UsageBoxTakesOnlyDigitsPointAndBackspace) {
    struct Case {
        int key;
        bool passes;
    } cases[] = {{'0', true},  {'9', true},  {'.', true},  {8, true},    {'a', false},
                 {'-', false}, {'+', false}, {' ', false}, {',', false}, {'e', false}};
    auto& f = open();
    for (const auto& c : cases) {
        // Taken before each key, so a refused key must add exactly one beep and a passed key none.
        const int beeps = beepCount();
        int key = c.key;
        emit f.txtUsage->KeyPress(key);
        EXPECT_EQ(key != 0, c.passes) << c.key;
        EXPECT_EQ(beepCount() - beeps, c.passes ? 0 : 1) << c.key;
    }
}

TEST_F(MaintenanceDueWindow, AnEmptiedDateBoxShowsTodayWhenItGetsTheFocusAgain) {
    auto& f = open();
    f.Text1->SetFocus();
    settle();
    EXPECT_EQ(f.Text1->Text(), "12/28/2026");  // a date in the box stays
    // The whole ten-character date is selected when the box gets the focus, so typing replaces it.
    EXPECT_EQ(f.Text1->SelLength(), 10);
    // The box is emptied, then the focus goes away and back. An empty box is refilled with today
    // rather than with the fourteen-days-ahead default.
    f.Text1->setText("");
    f.txtUsage->SetFocus();
    settle();
    f.Text1->SetFocus();
    settle();
    EXPECT_EQ(f.Text1->Text(), "12/14/2026");
    EXPECT_EQ(f.Text1->SelStart(), 0);
    EXPECT_EQ(f.Text1->SelLength(), 10);
}

// Each bad case gets its one message with its own icon. Afterwards the window is still open and
// Proceed is enabled. The focus sits in the box at fault, and neither the old list nor the
// launcher has been touched. "5OO" uses the letter O, as pasted text would, since the key filter
// stops typed letters.
TEST_F(MaintenanceDueWindow, ProceedRefusesBadParametersBeforeOpeningOrWritingAnything) {
    struct Case {
        const char* usage;
        const char* date;
        const char* message;
        int icon;
        bool focusInUsage;
    } cases[] = {
        {"", "12/28/2026", "Usage must be a valid number.", MbInformation, true},
        {"1.2.3", "12/28/2026", "Usage must be a valid number.", MbInformation, true},
        {".", "12/28/2026", "Usage must be a valid number.", MbInformation, true},
        {"5OO", "12/28/2026", "Usage must be a valid number.", MbInformation, true},  // pasted letters
        {"-5", "12/28/2026", "Usage must be a valid number.", MbInformation, true},
        {"500", "", "A date is required for this field.", MbCritical, false},
        {"500", "13/45/2026", "That is not a valid date. Please try again.", MbExclamation, false},
        {"500", "next week", "That is not a valid date. Please try again.", MbExclamation, false},
        {"500", "1/1/1700", "Year cannot be less than 1800. Please try again.", MbExclamation, false},
    };
    // An old list is there: a refusal must leave it as it was.
    { std::ofstream(logPath(), std::ios::binary) << "earlier list\r\n"; }
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.usage) + " | " + c.date);
        auto& f = open();
        f.txtUsage->setText(c.usage);
        f.Text1->setText(c.date);
        // Answered OK; verifyAllShown then checks that the message appeared with that text and
        // icon.
        dialogs->expectMsgBox(c.message, c.icon, IdOK);
        f.cmdProceed_Click();
        settle();
        EXPECT_TRUE(dialogs->verifyAllShown());
        EXPECT_EQ(Forms::existing<frmMaintenanceDueReport>(), &f) << "the window stays open";
        EXPECT_TRUE(f.cmdProceed->isEnabled());
        EXPECT_TRUE(hasFocus(c.focusInUsage ? f.txtUsage : f.Text1));
        // The earlier list is unchanged byte for byte, so the refusal came before the file was
        // opened for writing.
        EXPECT_EQ(readFile(logPath()), "earlier list\r\n");
        EXPECT_TRUE(launcher->opened.empty());
        // Closed so that each case starts from its own opening of the window.
        f.Unload();
        settle();
    }
}

// Only plain digits with at most one point count: ".5" reads as 0.5 and "12." as 12. An empty
// text, a lone point, two points, an exponent or a leading space give no value.
TEST_F(MaintenanceDueWindow, UsageTextsReadAsMiles) {
    struct Case {
        const char* text;
        std::optional<float> miles;
    } cases[] = {{"500", 500.0F},         {"0", 0.0F},           {"87.5", 87.5F},     {".5", 0.5F},
                 {"12.", 12.0F},          {"", std::nullopt},    {".", std::nullopt}, {"1..2", std::nullopt},
                 {"1.2.3", std::nullopt}, {"1e3", std::nullopt}, {" 5", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(frmMaintenanceDueReport::ParseUsage(c.text), c.miles) << c.text;
}

TEST_F(MaintenanceDueWindow, NoAssetInServiceShowsTheMessageWritesNothingAndCloses) {
    // Marks every vehicle out of service, so the run finds nothing to list.
    execMain("UPDATE Vehicles SET No_Longer_In_Service = True");
    { std::ofstream(logPath(), std::ios::binary) << "earlier list\r\n"; }
    auto& f = open();
    // After this message the window unloads itself once, and nothing is written or handed to the
    // launcher.
    dialogs->expectMsgBox("There are no assets in service to report.", MbInformation, IdOK);
    f.cmdProceed_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmMaintenanceDueReport>(), nullptr);
    EXPECT_EQ(unloaded, std::vector<std::string>{"frmMaintenanceDueReport"});
    EXPECT_EQ(readFile(logPath()), "earlier list\r\n");
    EXPECT_TRUE(launcher->opened.empty());
}

TEST_F(MaintenanceDueWindow, AnEarlierListIsReplacedNotAppendedTo) {
    { std::ofstream(logPath(), std::ios::binary) << "earlier list\r\n"; }
    auto& f = open();
    bool buttonsOffDuringRun = false;
    // onOpen runs when the list is handed over, so it samples both buttons while the run is still
    // under way.
    launcher->onOpen = [&] { buttonsOffDuringRun = !f.cmdProceed->isEnabled() && !f.cmdCancel->isEnabled(); };
    f.cmdProceed_Click();
    settle();
    const std::string text = readFile(logPath());
    // rfind at 0 is a starts-with check: the new file begins with the heading carrying the run's
    // date and time.
    EXPECT_EQ(text.rfind("Maintenance Schedule as of 12/14/2026 10:30:15 AM\r\n", 0), 0u);
    EXPECT_EQ(text.find("earlier list"), std::string::npos);
    EXPECT_EQ(launcher->opened, std::vector<std::string>{logPath().string()});
    EXPECT_EQ(Forms::existing<frmMaintenanceDueReport>(), nullptr);
    // No work file with the .new suffix is left beside the list after the run.
    EXPECT_FALSE(std::filesystem::exists(logPath().string() + ".new"));
    EXPECT_TRUE(buttonsOffDuringRun);
}

// Two passes: a symbolic link is planted first at the work-file name, then at the list's own name,
// both pointing at a file elsewhere. After each run that file keeps its text and the list is a
// regular file holding a new heading. No name containing .part is left in the program directory.
TEST_F(MaintenanceDueWindow, LinksPlantedAtTheListAndItsWorkFileNamesLeaveTheirTargetsUntouched) {
    namespace fs = std::filesystem;
    const fs::path elsewhere = programDir / "elsewhere";
    fs::create_directories(elsewhere);
    const fs::path workName = logPath().string() + ".new";
    for (const fs::path& planted : {workName, logPath()}) {
        SCOPED_TRACE(planted.string());
        const fs::path victim = elsewhere / "victim.txt";
        { std::ofstream(victim, std::ios::binary) << "another user's file"; }
        // Both names are cleared so each pass starts with only its own link present.
        fs::remove(workName);
        fs::remove(logPath());
        fs::create_symlink(victim, planted);
        auto& f = open();
        f.cmdProceed_Click();
        settle();
        EXPECT_EQ(readFile(victim), "another user's file");
        EXPECT_FALSE(fs::is_symlink(logPath()));
        EXPECT_EQ(readFile(logPath()).rfind("Maintenance Schedule as of ", 0), 0u);
        // Counts directory entries whose name contains .part; each match adds one as a bool.
        std::size_t leftOver = 0;
        for (const auto& e : fs::directory_iterator(programDir))
            leftOver += e.path().filename().string().find(".part") != std::string::npos;
        EXPECT_EQ(leftOver, 0u);
    }
}

TEST_F(MaintenanceDueWindow, ADatabaseFailureDuringTheRunIsReportedAndLeavesTheEarlierList) {
    // Dropping a table the run reads makes the run fail partway through.
    execMain("DROP TABLE Maintenance_Performed");
    { std::ofstream(logPath(), std::ios::binary) << "earlier list\r\n"; }
    std::vector<std::string> unexpected;
    // This dialogs script records messages nobody expected instead of failing on them, so the
    // single error box can be read back from shown().
    dialogs = ScriptedDialogs::install([&](const std::string& m) { unexpected.push_back(m); });
    auto& f = open();
    f.cmdProceed_Click();
    settle();
    ASSERT_EQ(dialogs->shown().size(), 1u);
    // Only the start of the box is pinned, its error number line; the rest of its text is left
    // free.
    EXPECT_EQ(dialogs->shown()[0].rfind("MsgBox \"Error #3078\n", 0), 0u) << dialogs->shown()[0];
    EXPECT_EQ(readFile(logPath()), "earlier list\r\n");
    EXPECT_TRUE(launcher->opened.empty());
    EXPECT_EQ(Forms::existing<frmMaintenanceDueReport>(), nullptr);
}

TEST_F(MaintenanceDueWindow, TheWindowGrowsBackToItsDesignSize) {
    auto& f = open();
    // The recorded design size must be large, so that half of it is a clear shrink for the window
    // to undo.
    ASSERT_TRUE(f.DesignSizeRecorded());
    ASSERT_GT(f.DesignWidth(), 1000);
    ASSERT_GT(f.DesignHeight(), 1000);
    f.Move(f.Left(), f.Top(), f.DesignWidth() / 2, f.DesignHeight() / 2);
    settle();
    EXPECT_GE(f.Width(), f.DesignWidth());
    EXPECT_GE(f.Height(), f.DesignHeight());
}

// Through the real xdg-open, on a desktop of the test's own.
TEST_F(MaintenanceDueWindow, TheListReachesTheDesktopsTextEditor) {
    fu::test::PrivateDesktop desktop(dataDir() / "desktop");
    // The handler's arguments end up in the file named by args; its first line is the path it was
    // given.
    const auto args = desktop.registerHandler("text/plain", "fu-editor");
    // nullptr removes the fixture's recording launcher, so the hand-off goes to the private
    // desktop.
    fu::sys::installDesktopLauncher(nullptr);
    auto& f = open();
    f.cmdProceed_Click();
    ASSERT_TRUE(waitForTheDesktop());
    std::ifstream given(args);
    std::string file;
    std::getline(given, file);
    EXPECT_EQ(file, logPath().string());
    // An editor that took the file means no window of the program's own is opened.
    EXPECT_TRUE(fu::print::TextFileWindow::openWindows().empty());
    EXPECT_EQ(Forms::existing<frmMaintenanceDueReport>(), nullptr);
}

// Where the desktop has no program for text, or its program fails, the list is shown in
// the program's own window: never written and left unseen.
TEST_F(MaintenanceDueWindow, WithoutAnEditorTheListIsShownInTheProgramsOwnWindow) {
    fu::test::PrivateDesktop desktop(dataDir() / "desktop");
    fu::sys::installDesktopLauncher(nullptr);
    // The first pass has no handler for text at all; the second registers one that fails. Each
    // pass closes its window, so exactly one is open at a time.
    for (const bool editorFails : {false, true}) {
        SCOPED_TRACE(editorFails ? "an editor that fails" : "no editor");
        if (editorFails) desktop.registerHandler("text/plain", "fu-broken-editor", 1);
        auto& f = open();
        f.cmdProceed_Click();
        ASSERT_TRUE(waitForTheDesktop());
        const auto windows = fu::print::TextFileWindow::openWindows();
        ASSERT_EQ(windows.size(), 1u);
        fu::print::TextFileWindow* w = windows.front();
        EXPECT_EQ(w->windowTitle().toStdString(), "Maintenance Report.Log");
        EXPECT_EQ(w->path(), logPath().string());
        EXPECT_TRUE(w->textView()->isReadOnly());
        EXPECT_TRUE(w->textView()->font().fixedPitch());
        // The text as written, line ends aside.
        std::string shown = w->text().toStdString();
        std::string written = readFile(logPath());
        // The file's lines end in CR LF while the view's text has none, so every CR is removed
        // before comparing.
        written.erase(std::remove(written.begin(), written.end(), '\r'), written.end());
        EXPECT_EQ(shown, written);
        EXPECT_EQ(shown.rfind("Maintenance Schedule as of ", 0), 0u);
        w->close();
        settle();
        EXPECT_EQ(Forms::existing<frmMaintenanceDueReport>(), nullptr);
    }
}

TEST_F(MaintenanceDueWindow, CancelClosesWithoutARun) {
    auto& f = open();
    f.cmdCancel_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmMaintenanceDueReport>(), nullptr);
    EXPECT_EQ(unloaded, std::vector<std::string>{"frmMaintenanceDueReport"});
    // Nothing was written here before, so the list must not exist at all.
    EXPECT_FALSE(std::filesystem::exists(logPath()));
    EXPECT_TRUE(launcher->opened.empty());
}

}  // namespace
}  // namespace reports_test
