// The start-up window: the settings row it shows (and creates when missing), the
// program's version, the system data path it refreshes, its OK around the database
// checks, and its Unload that opens the main window.

#include <QCloseEvent>

#include "StartupTestSupport.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Label.h"
#include "platform/forms/MenuItem.h"
#include "platform/system/Settings.h"
#include "shell/Startup.h"
#include "shell/TechSupport.h"
#include "shell/mnuKD.h"

namespace shell_test {
namespace {

using fu::forms::Forms;

// Fixture for the start-up window. showStartup shows the single instance modelessly and settles,
// so the load has read the parameters row before assertions run.
class StartupTest : public ShellTest {
protected:
    Startup& showStartup() {
        auto& window = Forms::get<Startup>();
        window.Show(fu::forms::Modeless);
        settle();
        return window;
    }
    std::vector<std::string> organisationLabels(Startup& w) {
        std::vector<std::string> out;
        for (int i = 0; i <= 3; ++i) out.push_back(w.lblOrganisation(i)->Caption());
        return out;
    }
};

// The seeded data: user "ann", row 1 with a licensee and two address lines, and an empty third
// line.
TEST_F(StartupTest, ShowsTheUserTheOrganisationAndTheProgramVersion) {
    auto& w = showStartup();
    EXPECT_EQ(w.Caption(), "About Fleet Upkeep");
    EXPECT_EQ(w.lblCurrentUser->Caption(), "ann");
    EXPECT_EQ(organisationLabels(w),
              (std::vector<std::string>{"Demonstration Fleet Services", "1200 Service Center Road",
                                        "Springfield, ST 00000", ""}));
    EXPECT_EQ(KDGlobals::OrganisationName, "Demonstration Fleet Services");
    EXPECT_EQ(w.VersionLabel->Caption(), "Version 2.12.5");
    EXPECT_EQ(KDGlobals::ProgramVersion, "2.12.5");
    // SettingsLoaded is an optional; true means the row was found and shown.
    EXPECT_EQ(w.SettingsLoaded(), std::optional<bool>(true));
    EXPECT_EQ(w.lblStatus->Caption(), "");
    EXPECT_EQ(w.lblPrompt(0)->Caption(), "Fleet Upkeep");
    EXPECT_EQ(w.lblPrompt(1)->Caption(), "Tollbraken for Windows");
    EXPECT_EQ(w.lblPrompt(2)->Caption(), "Tollbraken Software Solutions");
    EXPECT_EQ(w.lblPrompt(3)->Caption(), "Current User:");
    EXPECT_EQ(w.OKButton->Caption(), "&OK");
}

TEST_F(StartupTest, AParametersTableWithoutARowGainsRowOneWithEmptyTexts) {
    // With the table emptied, the load inserts row 1. The left-over organisation name shows that
    // the global is overwritten, here with "".
    execMain("DELETE FROM [Parameters]");
    KDGlobals::OrganisationName = "left over";
    auto& w = showStartup();

    const auto rows =
        queryMain("SELECT [ID], [Licensee], [Address Line 1], [Address Line 2], [Address Line 3] FROM [Parameters]");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toLong(), 1);
    for (int c = 1; c <= 4; ++c) {
        // The inserted texts are empty strings, not Null.
        EXPECT_FALSE(rows[0][c].isNull()) << "column " << c;
        EXPECT_EQ(rows[0][c].toText(), "") << "column " << c;
    }
    EXPECT_EQ(organisationLabels(w), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(KDGlobals::OrganisationName, "");
    EXPECT_EQ(w.VersionLabel->Caption(), "Version 2.12.5");
}

TEST_F(StartupTest, NullNameAndAddressShowAsEmptyLabels) {
    execMain("UPDATE [Parameters] SET [Licensee] = NULL, [Address Line 2] = NULL WHERE [ID] = 1");
    auto& w = showStartup();
    EXPECT_EQ(organisationLabels(w), (std::vector<std::string>{"", "1200 Service Center Road", "", ""}));
    EXPECT_EQ(KDGlobals::OrganisationName, "");
}

// The settings may name another system folder than at the log-on (the options window
// changed it): the window reads it again through the data location's setter, so the
// folder, the database path and its connection string all follow, and an empty setting
// leaves the location as it was.
TEST_F(StartupTest, TheSystemFolderIsReadAgainWholeFromTheSettings) {
    namespace G = TollbrakenGlobals;
    const auto jet = [](const std::string& path) { return G::JetConnectString(path); };
    struct Case {
        const char* stored;  // nullptr: no value stored
        bool hasSystemPath;
        std::string folder;
    };
    // A folder without a trailing separator gains "/"; one ending in a backslash is kept as it is;
    // an empty or missing setting keeps "/kept/" and clears HasSystemPath.
    const std::vector<Case> cases{
        {"/srv/tollbraken/QJ", true, "/srv/tollbraken/QJ/"},
        {"/srv/tollbraken/QJ\\", true, "/srv/tollbraken/QJ\\"},
        {"", false, "/kept/"},
        {nullptr, false, "/kept/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        if (c.stored)
            fu::sys::Settings::save("QJ", "Data", "QJ Data Path", c.stored);
        else
            fu::sys::Settings::remove("QJ", "Data", "QJ Data Path");
        // Each case resets the location first, so a case that changes nothing shows "/kept/".
        G::SetSystemFolder("/kept/", G::FileNameCase::Capitals, false);
        showStartup();
        EXPECT_EQ(G::HasSystemPath, c.hasSystemPath);
        EXPECT_EQ(G::SystemDataPath, c.folder);
        EXPECT_EQ(G::SystemDBPath, c.folder + "TBSYS.MDB");
        EXPECT_EQ(G::SystemConnect, jet(c.folder + "TBSYS.MDB"));
        // All windows are released so the next case gets a fresh instance that reads the settings
        // again.
        Forms::releaseAll();
        settle();
    }
}

TEST_F(StartupTest, ComingBackToTheWindowDoesNotReadTheRowAgain) {
    auto& w = showStartup();
    // The row is changed after the load; activating the window again must not read it, so the
    // label keeps the first licensee.
    execMain("UPDATE [Parameters] SET [Licensee] = 'Changed Meanwhile' WHERE [ID] = 1");
    auto& other = Forms::get<TechSupport>();
    other.Show(fu::forms::Modeless);
    settle();
    ASSERT_EQ(Forms::lastActive(), &other);
    w.activateWindow();
    settle();
    ASSERT_EQ(Forms::lastActive(), &w);
    EXPECT_EQ(w.lblOrganisation(0)->Caption(), "Demonstration Fleet Services");
}

TEST_F(StartupTest, OkRunsTheChecksThenOpensTheMainWindow) {
    int runs = 0;
    bool backupMadeAtStart = true;
    // The checks record BackupMade at their start and set a status line, which OK then replaces
    // with "Checking Complete".
    StartupChecks::installDatabaseChecks([&](Startup& w) {
        ++runs;
        backupMadeAtStart = w.BackupMade();
        w.ShowStatus("Checking for [Major Version Number] Field in Parameters");
        return StartupChecks::Outcome::Completed;
    });
    std::string statusAtUnload;
    // The hook records each unloaded form and the start-up window's status at that moment.
    Forms::setUnloadHook([&](fu::forms::Form& f) {
        unloaded.push_back(f.Name());
        if (f.Name() == "Startup") statusAtUnload = static_cast<Startup&>(f).lblStatus->Caption();
    });
    auto& w = showStartup();
    // A backup flag left set must be cleared by the click before the checks run.
    w.setBackupMade(true);  // left from an earlier click
    w.OKButton->click();
    settle();

    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(backupMadeAtStart) << "every click starts without a backup";
    EXPECT_EQ(statusAtUnload, "Checking Complete");
    EXPECT_EQ(Forms::loadedByName("Startup"), nullptr);
    auto* menu = Forms::loadedByName("mnuKD");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->Visible());
    // Only the start-up window unloads; the main window is shown, not reloaded.
    EXPECT_EQ(unloaded, std::vector<std::string>{"Startup"}) << "the window's Unload went through FormUnloading";
}

TEST_F(StartupTest, ChecksThatStopTheStartUpOpenNoMainWindow) {
    // A Stopped outcome unloads the start-up window and opens no main window, leaving nothing
    // loaded.
    StartupChecks::installDatabaseChecks([&](Startup&) {
        fu::forms::MsgBox("Cannot find parameters. This should never happen.", fu::forms::MbCritical);
        return StartupChecks::Outcome::Stopped;
    });
    dialogs->expectMsgBox("Cannot find parameters. This should never happen.", fu::forms::MbCritical, fu::forms::IdOK);
    auto& w = showStartup();
    w.OKButton->click();
    settle();
    EXPECT_EQ(Forms::loadedByName("Startup"), nullptr);
    EXPECT_EQ(Forms::loadedByName("mnuKD"), nullptr);
    EXPECT_EQ(Forms::loadedCount(), 0);
    EXPECT_EQ(unloaded, std::vector<std::string>{"Startup"});
}

TEST_F(StartupTest, AFailureTheChecksDidNotHandleIsReportedAndStopsTheStartUp) {
    // An exception escaping the checks is shown as "Error #" + number + newline + description, and
    // the start-up stops.
    StartupChecks::installDatabaseChecks([&](Startup&) -> StartupChecks::Outcome {
        throw fu::sys::RuntimeError(3044, "'/gone/' is not a valid path.");
    });
    dialogs->expectMsgBox("Error #3044\n'/gone/' is not a valid path.", fu::forms::MbCritical, fu::forms::IdOK);
    auto& w = showStartup();
    w.OKButton->click();
    settle();
    EXPECT_EQ(Forms::loadedByName("mnuKD"), nullptr);
    EXPECT_EQ(Forms::loadedCount(), 0);
}

TEST_F(StartupTest, ClosingByTheFrameOpensTheMainWindowWithoutTheChecks) {
    int runs = 0;
    StartupChecks::installDatabaseChecks([&](Startup&) {
        ++runs;
        return StartupChecks::Outcome::Completed;
    });
    auto& w = showStartup();
    // Closing by the frame skips the checks but still hands over to the main window.
    w.close();
    settle();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(Forms::loadedByName("Startup"), nullptr);
    auto* menu = Forms::loadedByName("mnuKD");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->Visible());
}

TEST_F(StartupTest, AboutRunsTheChecksAgainAndReturnsToTheMainWindow) {
    int runs = 0;
    StartupChecks::installDatabaseChecks([&](Startup&) {
        ++runs;
        return StartupChecks::Outcome::Completed;
    });
    // With the maintenance-due window in the program, the main window asks once.
    OtherWindows others;
    // With the maintenance-due window present, the main window asks its question once; the test
    // answers No.
    others.add("frmMaintenanceDueReport");
    dialogs->expectMsgBox("Would you like to see a Maintenance Due report now?", fu::forms::MbYesNo, fu::forms::IdNo);

    showStartup().OKButton->click();
    settle();
    auto* menu = Forms::existing<mnuKD>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isLoaded());

    // The row is renamed before About, so the new start-up instance shows "Renamed Fleet"; OK runs
    // the checks a second time and returns to the same main window.
    execMain("UPDATE [Parameters] SET [Licensee] = 'Renamed Fleet' WHERE [ID] = 1");
    menu->Item("KD_About")->trigger();
    settle();
    auto* about = Forms::existing<Startup>();
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(about->isLoaded());
    EXPECT_EQ(about->lblOrganisation(0)->Caption(), "Renamed Fleet") << "a fresh instance reads the row again";
    about->OKButton->click();
    settle();

    EXPECT_EQ(runs, 2);
    EXPECT_EQ(Forms::loadedByName("Startup"), nullptr);
    EXPECT_EQ(Forms::existing<mnuKD>(), menu) << "the same main window comes back";
    EXPECT_TRUE(menu->isLoaded());
    EXPECT_TRUE(menu->Visible());
    EXPECT_EQ(Forms::lastActive(), menu);
}

}  // namespace
}  // namespace shell_test
