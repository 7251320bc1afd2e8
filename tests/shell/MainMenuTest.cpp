// The main window: its menu tree item by item against the design, which items are
// available to whom and when, what choosing them does, the maintenance-due question,
// the background picture, the minimum size and leaving the program.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "StartupTestSupport.h"
#include "platform/db/Session.h"
#include "platform/forms/ImageBox.h"
#include "platform/forms/MenuItem.h"
#include "platform/forms/Screen.h"
#include "shell/TechSupport.h"
#include "shell/mnuKD.h"

namespace shell_test {
namespace {

using fu::forms::Forms;
using fu::forms::MenuItem;

// Chooses which availability rule a design row is checked against: Window rows depend on their
// target class being registered, Launcher rows on a registered report launcher, and Submenu and
// Command rows are expected present in every setup. Separator rows are compared in the menu-tree
// walk but skipped by the availability checks.
enum class Does { Submenu, Separator, Window, Launcher, Command };

// One menu item as designed. An empty parent marks an entry on the menu bar itself. The name is
// the one w.Item looks up, and the caption keeps its & accelerators because it is compared with
// the action text character for character.
struct Row {
    const char* parent;
    const char* name;
    const char* caption;
    Does does;
    const char* target;  // the window class a Window item opens
    bool adminOnly;      // reachable only for an administrator
};

// The menu bar as designed, top to bottom.
const std::vector<Row> kDesign{
    {"", "cptFile", "&File", Does::Submenu, "", false},
    {"cptFile", "KD_Assets", "&Assets", Does::Window, "frmInventoryList", false},
    {"cptFile", "KD_InvPricing", "Internal &Pricing", Does::Submenu, "", false},
    {"KD_InvPricing", "KD_FuelLog", "&Fuel", Does::Window, "frmPriceLogList", false},
    {"KD_InvPricing", "KD_ProcingLabor", "&Labor and Oil", Does::Window, "frmPricingList", false},
    {"cptFile", "KD_Odometer", "&Odometer Readings", Does::Window, "frmOdometerList", false},
    {"cptFile", "KD_Transactions", "&Transactions", Does::Window, "frmTransactionList", false},
    {"cptFile", "cptLine1", "", Does::Separator, "", false},
    {"cptFile", "cptExit", "E&xit", Does::Command, "", false},
    {"", "cptReporting", "&Reporting", Does::Submenu, "", false},
    {"cptReporting", "KD_RptAux", "&Auxiliary Listings", Does::Submenu, "", false},
    {"KD_RptAux", "KD_RptAssetClasses", "&Asset Classes", Does::Launcher, "", false},
    {"KD_RptAux", "KD_RptDivisionCodes", "&Division Codes", Does::Launcher, "", false},
    {"KD_RptAux", "Rpt_MaintenanceTypes", "&Schedule Types", Does::Launcher, "", false},
    {"cptReporting", "KD_EquipmentCosts", "&Equipment Costs", Does::Submenu, "", false},
    {"KD_EquipmentCosts", "Rpt_EquipmentCostsByClass", "By &Class", Does::Submenu, "", false},
    {"Rpt_EquipmentCostsByClass", "KD_RptInvClass", "&All Costs", Does::Window, "frmRptKDR006", false},
    {"Rpt_EquipmentCostsByClass", "Rpt_ExternalMaintClass", "&External Maintence", Does::Window, "frmRptKDR016", false},
    {"KD_EquipmentCosts", "KD_RptInvDiv", "By &Division", Does::Window, "frmRptKDR004", false},
    {"KD_EquipmentCosts", "KD_RptGasMileage", "&Gas Mileage", Does::Window, "frmRptKDR013", false},
    {"KD_EquipmentCosts", "KD_RptOilUsage", "&Oil Usage", Does::Window, "frmRptKDR017", false},
    {"cptReporting", "KD_RptOdometers", "&Odometer Report", Does::Submenu, "", false},
    {"KD_RptOdometers", "Rpt_OdometerAsset", "&By &Asset", Does::Window, "frmRptKDR009", false},
    {"KD_RptOdometers", "Rpt_OdometerEntry", "&Entry Form", Does::Launcher, "", false},
    {"cptReporting", "KD_RptCosts", "Origin of &Vehicle Costs", Does::Submenu, "", false},
    {"KD_RptCosts", "KD_RptCostLTD", "By Class - &LTD", Does::Launcher, "", false},
    {"KD_RptCosts", "KD_RptCostPTD", "By Class - &PTD", Does::Launcher, "", false},
    {"KD_RptCosts", "Rpt_MaintenanceSchedule", "&Maintenance Schedule", Does::Launcher, "", false},
    {"cptReporting", "KD_RptInventoryClass", "Inventory by &Class", Does::Launcher, "", false},
    {"cptReporting", "KD_RptInventory", "&Inventory", Does::Launcher, "", false},
    {"cptReporting", "KD_MaintDueReport", "&Maintenance Due", Does::Window, "frmMaintenanceDueReport", false},
    {"", "cptAdministration", "&Administration", Does::Submenu, "", false},
    {"cptAdministration", "KD_ApplicationSetup", "Application &Setup", Does::Submenu, "", true},
    {"KD_ApplicationSetup", "KD_Options", "&Options", Does::Window, "frmOptions", true},
    {"KD_ApplicationSetup", "KD_Lists", "&Lists", Does::Window, "ListsList", true},
    {"KD_ApplicationSetup", "KD_Users", "&Users", Does::Window, "UserList", true},
    {"KD_ApplicationSetup", "KD_Workstations", "&Workstations", Does::Window, "WorkstationList", true},
    {"cptAdministration", "KD_AuxiliaryTables", "&Auxiliary Tables", Does::Submenu, "", false},
    {"KD_AuxiliaryTables", "KD_AssetClasses", "&Asset Classes", Does::Window, "frmClassList", false},
    {"KD_AuxiliaryTables", "KD_Divisions", "&Division Codes", Does::Window, "frmDivisionList", false},
    {"KD_AuxiliaryTables", "KD_Periods", "Fiscal &Periods", Does::Window, "frmPeriodsList", false},
    {"KD_AuxiliaryTables", "KD_FuelTypes", "&Fuel Types", Does::Window, "frmFuelTypesList", false},
    {"KD_AuxiliaryTables", "KD_ScheduleTypes", "&Schedule Types", Does::Window, "frmScheduleTypesList", false},
    {"cptAdministration", "Utilities", "U&tilities", Does::Submenu, "", false},
    {"Utilities", "CompactDB", "&Compact/Repair Database", Does::Command, "", false},
    {"Utilities", "KD_Report", "&Post Transactions", Does::Window, "frmRePost", false},
    {"Utilities", "KD_UserPasswordChange", "&User Password Change", Does::Window, "frmChangeUserPassword", false},
    {"Utilities", "KD_WorkstationNameChange", "&Workstation Name Change", Does::Window, "frmChangeWorkstationName",
     false},
    {"", "cptHelp", "&Help", Does::Submenu, "", false},
    {"cptHelp", "KD_Contents", "&Contents", Does::Command, "", false},
    {"cptHelp", "KD_Search", "&Search for Help on ...", Does::Command, "", false},
    {"cptHelp", "KD_Fill3", "", Does::Separator, "", false},
    {"cptHelp", "KD_TechSupport", "&Technical Support", Does::Window, "TechSupport", false},
    {"cptHelp", "KD_About", "&About", Does::Window, "Startup", false},
};

// The window classes the shell itself registers.
bool shellWindow(const std::string& cls) { return cls == "TechSupport" || cls == "Startup"; }

// The tests open the real main window. Window classes the menu needs are added to others, and
// every report launcher run is recorded in launched, so each test decides exactly what the menu
// can find.
class MainMenuTest : public ShellTest {
protected:
    // Registers every window class and report launcher the menu names.
    void registerEverything() {
        // TechSupport and Startup are left out because shellWindow names them as the shell's own
        // classes. Every other Window target is registered here.
        for (const auto& r : kDesign) {
            if (r.does == Does::Window && !shellWindow(r.target)) others.add(r.target);
            if (r.does == Does::Launcher) {
                const std::string name = r.name;
                // The name is copied into a local string so each lambda holds its own copy.
                // Running the launcher appends that name, which lets a test compare the launch
                // order with the design order.
                KDGlobals::RegisterReportLauncher(name, [this, name] { launched.push_back(name); });
            }
        }
    }
    // The settle after Show lets queued activation work run before the test looks at the menu.
    // This includes the maintenance-due question and MainWindowActivated.
    mnuKD& openMainWindow() {
        auto& w = Forms::get<mnuKD>();
        w.Show(fu::forms::Modeless);
        settle();
        return w;
    }
    // The item can be chosen: it and every submenu above it are enabled and visible.
    static bool usable(mnuKD& w, const std::string& name) {
        // The loop climbs from the item through its parents. qobject_cast yields null once the
        // parent is no longer a MenuItem, which ends the loop. For example, KD_Options can be
        // enabled itself yet not usable when KD_ApplicationSetup above it is disabled.
        for (MenuItem* item = w.Item(name); item; item = qobject_cast<MenuItem*>(item->parent()))
            if (!item->Enabled() || !item->Visible()) return false;
        return true;
    }
    // Window classes registered for this test only. Together with launched, this is per-test state
    // that registerEverything fills.
    OtherWindows others;
    std::vector<std::string> launched;
};

// Every action of a menu, depth first, as (parent, name, caption, separator).
void walk(QList<QAction*> actions, const std::string& parent, std::vector<std::string>& out) {
    // The action's parent is the MenuItem that owns it, and the name comes from there. Each output
    // line has the same "parent > name = caption" shape built from kDesign, so the two vectors can
    // be compared directly.
    for (QAction* a : actions) {
        auto* item = qobject_cast<MenuItem*>(a->parent());
        const std::string name = item ? item->Name() : "(no name)";
        // Separators print an empty caption whatever their text is, matching the "" captions of
        // the Separator rows.
        out.push_back(parent + " > " + name + " = " + (a->isSeparator() ? "" : a->text().toStdString()));
        // The recursion passes this item's name as the parent, so nested items come out depth
        // first, right after their submenu, as kDesign lists them.
        if (item && item->submenu()) walk(item->submenu()->actions(), name, out);
    }
}

// Comparing whole vectors makes any missing, extra, renamed, re-captioned or reordered item fail,
// and the failure message prints both lists.
TEST_F(MainMenuTest, TheMenuBarHoldsExactlyTheDesignedItemsInOrder) {
    auto& w = openMainWindow();
    std::vector<std::string> actual;
    walk(w.menuBar()->actions(), "", actual);
    std::vector<std::string> expected;
    for (const auto& r : kDesign) expected.push_back(std::string(r.parent) + " > " + r.name + " = " + r.caption);
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(w.Caption(), "Fleet Upkeep");
}

TEST_F(MainMenuTest, AvailabilityByRightsAndByRegisteredWindows) {
    struct Setup {
        bool administrator;
        bool everythingRegistered;
    };
    // All four combinations of administrator rights and registration run against one fixture. Each
    // pass opens a new main window.
    for (const Setup s : {Setup{true, false}, Setup{false, false}, Setup{true, true}, Setup{false, true}}) {
        SCOPED_TRACE(std::string(s.administrator ? "administrator" : "user") +
                     (s.everythingRegistered ? ", every window registered" : ", only the shell's windows"));
        TollbrakenGlobals::IsAdministrator = s.administrator;
        // Clearing MainWindowActivated makes this opening count as a first activation, as it would
        // be at log-on.
        KDGlobals::MainWindowActivated.reset();
        if (s.everythingRegistered) {
            registerEverything();
            // Registering everything includes frmMaintenanceDueReport, which makes opening the
            // window ask the maintenance question. Answering No keeps the report window from
            // opening in the middle of the checks.
            dialogs->expectMsgBox("Would you like to see a Maintenance Due report now?", fu::forms::MbYesNo,
                                  fu::forms::IdNo);
        }
        auto& w = openMainWindow();
        for (const auto& r : kDesign) {
            if (r.does == Does::Separator) continue;
            SCOPED_TRACE(r.name);
            bool present = true;
            // Window items depend on registration unless their target belongs to the shell.
            // Launchers depend only on registration. Submenus and commands stay present.
            if (r.does == Does::Window) present = s.everythingRegistered || shellWindow(r.target);
            if (r.does == Does::Launcher) present = s.everythingRegistered;
            // Only KD_ApplicationSetup's own Enabled state depends on rights. Its children keep
            // theirs. For a user with everything registered, KD_Options is Enabled yet not usable,
            // because usable fails at its disabled parent.
            EXPECT_EQ(w.Item(r.name)->Enabled(),
                      present && (std::string(r.name) != "KD_ApplicationSetup" || s.administrator));
            EXPECT_EQ(usable(w, r.name), present && (!r.adminOnly || s.administrator));
        }
        // Releasing every form unloads this main window, so the next setup opens a fresh one. The
        // settle lets the unload finish first.
        Forms::releaseAll();
        settle();
    }
}

TEST_F(MainMenuTest, AnItemTurnsAvailableOnceItsWindowRegistersAndTheMenuOpens) {
    auto& w = openMainWindow();
    // Nothing beyond the shell's windows is registered yet, so the item starts unavailable.
    ASSERT_FALSE(w.Item("KD_Assets")->Enabled());
    others.add("frmInventoryList");
    // Emitting aboutToShow stands in for the user opening the File menu. Availability is
    // re-evaluated at that moment, not when the class is registered.
    emit w.Item("cptFile")->submenu()->aboutToShow();
    EXPECT_TRUE(w.Item("KD_Assets")->Enabled());
    KDGlobals::RegisterReportLauncher("KD_RptInventory", [] {});
    emit w.Item("cptReporting")->submenu()->aboutToShow();
    EXPECT_TRUE(w.Item("KD_RptInventory")->Enabled());
    // KD_RptCostLTD stays disabled because only KD_RptInventory's launcher was registered. The
    // check is made item by item.
    EXPECT_FALSE(w.Item("KD_RptCostLTD")->Enabled());
}

TEST_F(MainMenuTest, InternalPricingFollowsTheSettingsRowAtFirstActivation) {
    struct Case {
        const char* what;
        const char* prepare;  // SQL run before the main window opens
        bool offered;
    };
    const std::vector<Case> cases{
        {"internal fuel on", "UPDATE [Parameters] SET [Internal_Fuel_Available] = 1", true},
        {"internal fuel off", "UPDATE [Parameters] SET [Internal_Fuel_Available] = 0", false},
        {"option empty", "UPDATE [Parameters] SET [Internal_Fuel_Available] = NULL", false},
        {"no settings row", "DELETE FROM [Parameters]", false},
    };
    // Both pricing windows are registered, so only the Parameters setting can decide whether
    // Internal Pricing is offered.
    others.add("frmPriceLogList");
    others.add("frmPricingList");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        execMain(c.prepare);
        // A reset makes the next opening a first activation, the moment the setting is read.
        KDGlobals::MainWindowActivated.reset();
        auto& w = openMainWindow();
        EXPECT_EQ(w.Item("KD_InvPricing")->Enabled(), c.offered);
        EXPECT_EQ(usable(w, "KD_FuelLog"), c.offered);
        if (c.offered) {
            // Both items are triggered before a single settle, and both windows are then expected
            // loaded and visible.
            w.Item("KD_FuelLog")->trigger();
            w.Item("KD_ProcingLabor")->trigger();
            settle();
            for (const char* cls : {"frmPriceLogList", "frmPricingList"}) {
                auto* opened = Forms::loadedByName(cls);
                ASSERT_NE(opened, nullptr) << cls;
                EXPECT_TRUE(opened->Visible()) << cls;
            }
        }
        // The option is read once per opening: a change now shows only next time.
        execMain("UPDATE [Parameters] SET [Internal_Fuel_Available] = 1");
        w.activateWindow();
        settle();
        // The expected value stays c.offered even though the setting is now 1. For example,
        // "internal fuel off" remains disabled after this re-activation.
        EXPECT_EQ(w.Item("KD_InvPricing")->Enabled(), c.offered);
        Forms::releaseAll();
        settle();
    }
}

TEST_F(MainMenuTest, EveryWindowItemOpensItsWindowAndEveryLauncherRuns) {
    registerEverything();
    // Administrator rights make the Application Setup items usable, so their windows can be
    // triggered too.
    TollbrakenGlobals::IsAdministrator = true;
    dialogs->expectMsgBox("Would you like to see a Maintenance Due report now?", fu::forms::MbYesNo, fu::forms::IdNo);
    auto& w = openMainWindow();
    std::vector<std::string> expectedLaunches;
    for (const auto& r : kDesign) {
        SCOPED_TRACE(r.name);
        if (r.does == Does::Launcher) {
            w.Item(r.name)->trigger();
            expectedLaunches.push_back(r.name);
            continue;
        }
        if (r.does != Does::Window) continue;
        // Only the timer callback can set this, and it runs while the modal window is up.
        bool sawModal = false;
        if (std::string(r.name) == "KD_Report") {
            // Post Transactions is modal: the menu waits until it closes.
            QTimer::singleShot(0, [&] {
                // The zero-delay timer is queued before the trigger, so it fires inside the modal
                // window's wait. If nothing closed frmRePost there, the trigger would not return.
                if (auto* post = Forms::loadedByName("frmRePost")) {
                    sawModal = post->isVisible() && post->isModal();
                    // Unloading the modal window ends the wait and lets the trigger return to the
                    // test.
                    post->Unload();
                }
            });
        }
        w.Item(r.name)->trigger();
        settle();
        // frmRePost was already unloaded inside the timer, so the loaded-window checks below are
        // skipped for it.
        if (std::string(r.name) == "KD_Report") {
            EXPECT_TRUE(sawModal);
            continue;
        }
        auto* opened = Forms::loadedByName(r.target);
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(opened->Visible());
        // Both the screen pointer and the window's pointer must be back to default once the window
        // is open.
        EXPECT_EQ(fu::forms::screenPointer(), fu::forms::PointerDefault);
        EXPECT_EQ(w.mousePointer(), fu::forms::PointerDefault);
        // Each window is unloaded before the next item, so loadedByName only ever meets the window
        // just opened.
        opened->Unload();
        settle();
    }
    // Each launcher ran exactly once, in design order.
    EXPECT_EQ(launched, expectedLaunches);
    EXPECT_TRUE(w.isLoaded());
}

TEST_F(MainMenuTest, TheMaintenanceDueQuestionWaitsForItsWindow) {
    // Not part of the program yet: no question (an unexpected box fails the test).
    auto& first = openMainWindow();
    // MainWindowActivated is an optional: reset means never activated, true while the window is
    // open, and false after it unloads.
    EXPECT_EQ(KDGlobals::MainWindowActivated, std::optional<bool>(true));
    first.Unload();
    settle();
    EXPECT_EQ(KDGlobals::MainWindowActivated, std::optional<bool>(false));

    // Registering the report class is what makes the question appear. Without it, the first
    // opening above asked nothing.
    others.add("frmMaintenanceDueReport");
    // Answering Yes is expected to open and show the report window during the opening.
    dialogs->expectMsgBox("Would you like to see a Maintenance Due report now?", fu::forms::MbYesNo, fu::forms::IdYes);
    auto& w = openMainWindow();
    auto* due = Forms::loadedByName("frmMaintenanceDueReport");
    ASSERT_NE(due, nullptr);
    EXPECT_TRUE(due->Visible());
    EXPECT_EQ(w.mousePointer(), fu::forms::PointerDefault);

    // Later activations of the same window do not ask again.
    due->activateWindow();
    settle();
    w.activateWindow();
    settle();
    // This confirms the main window really was re-activated, so the absence of a second question
    // means something.
    ASSERT_EQ(Forms::lastActive(), &w);
    EXPECT_EQ(dialogs->pending(), 0u);

    // A new opening of the main window asks again; No shows nothing.
    due->Unload();
    w.Unload();
    settle();
    dialogs->expectMsgBox("Would you like to see a Maintenance Due report now?", fu::forms::MbYesNo, fu::forms::IdNo);
    openMainWindow();
    // After No, no report window is loaded.
    EXPECT_EQ(Forms::loadedByName("frmMaintenanceDueReport"), nullptr);
}

TEST_F(MainMenuTest, TheBackgroundPictureComesFromTheProgramFolder) {
    // writeBackground, from the shared fixture, places the picture this test expects to be 64 by
    // 48.
    writeBackground();
    auto& w = openMainWindow();
    ASSERT_TRUE(w.Picture()->hasPicture());
    EXPECT_EQ(w.Picture()->picture().size(), QSize(64, 48));
    // The picture box geometry equals the client area, so the picture is stretched to the whole
    // window.
    EXPECT_EQ(w.Picture()->geometry(), w.client()->rect()) << "the picture fills the window";
}

TEST_F(MainMenuTest, AMissingPictureLeavesAPlainWindowWithoutAMessage) {
    auto& w = openMainWindow();
    // No background was written, and no message box is expected, so the window opens plain.
    EXPECT_FALSE(w.Picture()->hasPicture());
    EXPECT_TRUE(w.isLoaded());
}

TEST_F(MainMenuTest, ShrinkingBelowTheDesignSizeRestoresItAtTheTopLeft) {
    auto& w = openMainWindow();
    const long designW = w.DesignWidth(), designH = w.DesignHeight();
    // A design width above 3000 guarantees the 3000 by 2000 resize below is smaller than the
    // design.
    ASSERT_GT(designW, 3000);
    w.Move(3000, 3000);
    settle();
    // The tolerance allows for rounding when positions go through pixels.
    ASSERT_GE(w.Left(), 2900);
    // The user drags the frame smaller.
    w.resize(fu::forms::Screen::toPixelsX(3000), fu::forms::Screen::toPixelsY(2000));
    settle();
    // The 15-unit margins absorb the same pixel rounding when checking that the design size and
    // the top-left position are restored.
    EXPECT_GE(w.Width(), designW - 15);
    EXPECT_GE(w.Height(), designH - 15);
    EXPECT_LT(w.Left(), 15);
    EXPECT_LT(w.Top(), 15);
}

TEST_F(MainMenuTest, ExitAndTheCloseBoxBothUnloadThroughFormUnloading) {
    for (const bool byExit : {true, false}) {
        SCOPED_TRACE(byExit ? "Exit" : "close box");
        // unloaded collects the name of each form that goes through form unloading. It is cleared
        // so each pass sees only its own unload.
        unloaded.clear();
        auto& w = openMainWindow();
        if (byExit)
            w.Item("cptExit")->trigger();
        else
            w.close();
        settle();
        EXPECT_EQ(Forms::loadedCount(), 0);
        // A single "mnuKD" entry shows that each path unloads the window exactly once through the
        // same unloading.
        EXPECT_EQ(unloaded, std::vector<std::string>{"mnuKD"});
        EXPECT_EQ(KDGlobals::MainWindowActivated, std::optional<bool>(false));
    }
}

TEST_F(MainMenuTest, HelpIsSetUpOncePerLogOnByTheFirstMainWindow) {
    auto& w = openMainWindow();
    EXPECT_TRUE(TollbrakenGlobals::HelpInitialized);
    // The help file path is the program folder followed by "/kd.HLP", and the owner is the main
    // window's handle.
    EXPECT_EQ(KDGlobals::HelpFile, programDir.string() + "/kd.HLP");
    EXPECT_EQ(KDGlobals::HelpOwner, static_cast<long>(w.winId()));
    w.Unload();
    settle();
    // A marker value set before the second opening survives it, which shows the help set-up is not
    // repeated while HelpInitialized stays set.
    KDGlobals::HelpFile = "set earlier in this log-on";
    openMainWindow();
    EXPECT_EQ(KDGlobals::HelpFile, "set earlier in this log-on");
}

TEST_F(MainMenuTest, CompactRepairCompactsTheMainDatabaseUnderTheWaitWindow) {
    // Replaces the real wait window and records each show and close call as text, so the order of
    // calls can be compared.
    struct Recorder : SharedHooks::WaitWindow {
        std::vector<std::string> calls;
        void show(const std::string& caption, const std::string& text) override {
            calls.push_back("show " + caption + " / " + text);
        }
        void close() override { calls.push_back("close"); }
    };
    auto& w = openMainWindow();
    auto recorder = std::make_shared<Recorder>();
    SharedHooks::installWaitWindow(recorder);
    // The vehicle count before compacting, which must be unchanged afterwards.
    const auto before = queryMain("SELECT COUNT(*) FROM [Vehicles]");

    // The expected box is queued before the trigger because it appears during the trigger itself.
    dialogs->expectMsgBox("Compacting complete.", fu::forms::MbInformation, fu::forms::IdOK);
    w.Item("CompactDB")->trigger();
    // The wait window shows with its caption and text, then closes, in that order.
    EXPECT_EQ(recorder->calls,
              (std::vector<std::string>{"show Compacting Fleet Upkeep Data Base / Please wait...", "close"}));
    EXPECT_EQ(queryMain("SELECT COUNT(*) FROM [Vehicles]")[0][0].toLong(), before[0][0].toLong());
    EXPECT_EQ(fu::forms::screenPointer(), fu::forms::PointerDefault);

    // In use elsewhere: refused with its message, and the wait window still closes.
    recorder->calls.clear();
    // A second open session on the main database is held for the rest of the test, so compacting
    // finds it in use.
    auto other = fu::db::Session::open(TollbrakenGlobals::MainDBPath, fu::db::OpenOptions{});
    dialogs->expectMsgBox("Cannot compact at this time. Currently in use.", fu::forms::MbInformation, fu::forms::IdOK);
    w.Item("CompactDB")->trigger();
    // The show and close pair is the same on refusal, and the pointer is restored.
    EXPECT_EQ(recorder->calls,
              (std::vector<std::string>{"show Compacting Fleet Upkeep Data Base / Please wait...", "close"}));
    EXPECT_EQ(fu::forms::screenPointer(), fu::forms::PointerDefault);
}

}  // namespace
}  // namespace shell_test
