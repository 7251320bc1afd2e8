/*
 * Builds the main window's menu bar from the one table that Design returns and sends every item
 * choice back through that table. Each row is created under its parent by name, and each leaf's
 * Click reaches ItemClick with the row's name; ItemClick then shows a window by class name, runs a
 * registered report launcher or runs a command of this window. RefreshMenuStates enables window
 * and report items only while their targets are registered; it runs at load and whenever a submenu
 * opens. The first activation loads the background picture, sets internal pricing from the
 * product's option and may offer the maintenance-due report.
 */
#include "shell/mnuKD.h"

#include <QAction>
#include <QMenu>

#include <optional>
#include <vector>

#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/ImageBox.h"
#include "platform/forms/MenuItem.h"
#include "platform/forms/Screen.h"
#include "platform/forms/Services.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/RuntimeError.h"
#include "shared/GenericDAO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsWindows.h"
#include "shared/KDGlobals.h"
#include "shared/SharedHooks.h"
#include "shared/TollbrakenGlobals.h"
#include "shell/Help.h"

namespace {

using fu::forms::MenuItem;

// What choosing an item does.
enum class Kind {
    Submenu,
    Separator,
    Window,        // shows the window class `target` (modeless unless modal)
    ReportPrompt,  // shows the report's prompt window `target`
    ReportDirect,  // runs the report launcher registered under the item's name
    Command,       // a procedure of this window
};
// Whose pointer shows the hourglass while the item works.
enum Pointer { NoPointer, ScreenPointer, WindowPointer };

// One menu row. Names should be unique, since EntryNamed returns the first match. target, pointer
// and modal are used only by Window and ReportPrompt rows.
struct Entry {
    const char* parent;  // "" for the menu bar
    const char* name;
    const char* caption;
    Kind kind;
    const char* target;
    Pointer pointer;
    bool modal;
};

// The menu bar, top to bottom.
const std::vector<Entry>& Design() {
    // Built once, on the first call, and never changed, so the pointers EntryNamed returns stay
    // valid. Each parent row must come before its children, because BuildMenus looks the parent
    // item up as it goes.
    static const std::vector<Entry> entries{
        {"", "cptFile", "&File", Kind::Submenu, "", NoPointer, false},
        {"cptFile", "KD_Assets", "&Assets", Kind::Window, "frmInventoryList", ScreenPointer, false},
        {"cptFile", "KD_InvPricing", "Internal &Pricing", Kind::Submenu, "", NoPointer, false},
        {"KD_InvPricing", "KD_FuelLog", "&Fuel", Kind::Window, "frmPriceLogList", ScreenPointer, false},
        {"KD_InvPricing", "KD_ProcingLabor", "&Labor and Oil", Kind::Window, "frmPricingList", ScreenPointer, false},
        {"cptFile", "KD_Odometer", "&Odometer Readings", Kind::Window, "frmOdometerList", WindowPointer, false},
        {"cptFile", "KD_Transactions", "&Transactions", Kind::Window, "frmTransactionList", WindowPointer, false},
        {"cptFile", "cptLine1", "-", Kind::Separator, "", NoPointer, false},
        {"cptFile", "cptExit", "E&xit", Kind::Command, "", NoPointer, false},

        {"", "cptReporting", "&Reporting", Kind::Submenu, "", NoPointer, false},
        {"cptReporting", "KD_RptAux", "&Auxiliary Listings", Kind::Submenu, "", NoPointer, false},
        {"KD_RptAux", "KD_RptAssetClasses", "&Asset Classes", Kind::ReportDirect, "", NoPointer, false},
        {"KD_RptAux", "KD_RptDivisionCodes", "&Division Codes", Kind::ReportDirect, "", NoPointer, false},
        {"KD_RptAux", "Rpt_MaintenanceTypes", "&Schedule Types", Kind::ReportDirect, "", NoPointer, false},
        {"cptReporting", "KD_EquipmentCosts", "&Equipment Costs", Kind::Submenu, "", NoPointer, false},
        {"KD_EquipmentCosts", "Rpt_EquipmentCostsByClass", "By &Class", Kind::Submenu, "", NoPointer, false},
        {"Rpt_EquipmentCostsByClass", "KD_RptInvClass", "&All Costs", Kind::ReportPrompt, "frmRptKDR006", ScreenPointer,
         false},
        {"Rpt_EquipmentCostsByClass", "Rpt_ExternalMaintClass", "&External Maintence", Kind::ReportPrompt,
         "frmRptKDR016", ScreenPointer, false},
        {"KD_EquipmentCosts", "KD_RptInvDiv", "By &Division", Kind::ReportPrompt, "frmRptKDR004", ScreenPointer, false},
        {"KD_EquipmentCosts", "KD_RptGasMileage", "&Gas Mileage", Kind::ReportPrompt, "frmRptKDR013", ScreenPointer,
         false},
        {"KD_EquipmentCosts", "KD_RptOilUsage", "&Oil Usage", Kind::ReportPrompt, "frmRptKDR017", WindowPointer, false},
        {"cptReporting", "KD_RptOdometers", "&Odometer Report", Kind::Submenu, "", NoPointer, false},
        {"KD_RptOdometers", "Rpt_OdometerAsset", "&By &Asset", Kind::ReportPrompt, "frmRptKDR009", ScreenPointer,
         false},
        {"KD_RptOdometers", "Rpt_OdometerEntry", "&Entry Form", Kind::ReportDirect, "", NoPointer, false},
        {"cptReporting", "KD_RptCosts", "Origin of &Vehicle Costs", Kind::Submenu, "", NoPointer, false},
        {"KD_RptCosts", "KD_RptCostLTD", "By Class - &LTD", Kind::ReportDirect, "", NoPointer, false},
        {"KD_RptCosts", "KD_RptCostPTD", "By Class - &PTD", Kind::ReportDirect, "", NoPointer, false},
        {"KD_RptCosts", "Rpt_MaintenanceSchedule", "&Maintenance Schedule", Kind::ReportDirect, "", NoPointer, false},
        {"cptReporting", "KD_RptInventoryClass", "Inventory by &Class", Kind::ReportDirect, "", NoPointer, false},
        {"cptReporting", "KD_RptInventory", "&Inventory", Kind::ReportDirect, "", NoPointer, false},
        {"cptReporting", "KD_MaintDueReport", "&Maintenance Due", Kind::Window, "frmMaintenanceDueReport",
         WindowPointer, false},

        {"", "cptAdministration", "&Administration", Kind::Submenu, "", NoPointer, false},
        {"cptAdministration", "KD_ApplicationSetup", "Application &Setup", Kind::Submenu, "", NoPointer, false},
        {"KD_ApplicationSetup", "KD_Options", "&Options", Kind::Window, "frmOptions", WindowPointer, false},
        {"KD_ApplicationSetup", "KD_Lists", "&Lists", Kind::Window, "ListsList", WindowPointer, false},
        {"KD_ApplicationSetup", "KD_Users", "&Users", Kind::Window, "UserList", WindowPointer, false},
        {"KD_ApplicationSetup", "KD_Workstations", "&Workstations", Kind::Window, "WorkstationList", WindowPointer,
         false},
        {"cptAdministration", "KD_AuxiliaryTables", "&Auxiliary Tables", Kind::Submenu, "", NoPointer, false},
        {"KD_AuxiliaryTables", "KD_AssetClasses", "&Asset Classes", Kind::Window, "frmClassList", WindowPointer, false},
        {"KD_AuxiliaryTables", "KD_Divisions", "&Division Codes", Kind::Window, "frmDivisionList", WindowPointer,
         false},
        {"KD_AuxiliaryTables", "KD_Periods", "Fiscal &Periods", Kind::Window, "frmPeriodsList", ScreenPointer, false},
        {"KD_AuxiliaryTables", "KD_FuelTypes", "&Fuel Types", Kind::Window, "frmFuelTypesList", ScreenPointer, false},
        {"KD_AuxiliaryTables", "KD_ScheduleTypes", "&Schedule Types", Kind::Window, "frmScheduleTypesList",
         WindowPointer, false},
        {"cptAdministration", "Utilities", "U&tilities", Kind::Submenu, "", NoPointer, false},
        {"Utilities", "CompactDB", "&Compact/Repair Database", Kind::Command, "", NoPointer, false},
        {"Utilities", "KD_Report", "&Post Transactions", Kind::Window, "frmRePost", NoPointer, true},
        {"Utilities", "KD_UserPasswordChange", "&User Password Change", Kind::Window, "frmChangeUserPassword",
         ScreenPointer, false},
        {"Utilities", "KD_WorkstationNameChange", "&Workstation Name Change", Kind::Window, "frmChangeWorkstationName",
         ScreenPointer, false},

        {"", "cptHelp", "&Help", Kind::Submenu, "", NoPointer, false},
        {"cptHelp", "KD_Contents", "&Contents", Kind::Command, "", NoPointer, false},
        {"cptHelp", "KD_Search", "&Search for Help on ...", Kind::Command, "", NoPointer, false},
        {"cptHelp", "KD_Fill3", "-", Kind::Separator, "", NoPointer, false},
        {"cptHelp", "KD_TechSupport", "&Technical Support", Kind::Window, "TechSupport", WindowPointer, false},
        {"cptHelp", "KD_About", "&About", Kind::Window, "Startup", WindowPointer, false},
    };
    return entries;
}

// The message of a failure while the main window loads.
std::string LoadErrorText(long number, const std::string& description) {
    // For number 5 and description "Bad call" the text starts "Error #5\nBad call\n\n", followed
    // by the fixed advice and the termination notice.
    return "Error #" + std::to_string(number) + "\n" + description +
           "\n\nRecord what you were doing when this error\noccurred and the contents of this message\nfor your "
           "System Administrator.\n\nApplication terminated.";
}

// Linear search of the table by item name; nullptr for an unknown name, which ItemClick ignores.
const Entry* EntryNamed(const std::string& name) {
    for (const auto& e : Design())
        if (name == e.name) return &e;
    return nullptr;
}

}  // namespace

mnuKD::mnuKD() : PatternForm("mnuKD") {
    setCaption("Fleet Upkeep");
    Move(0, 0, 9600, 7200);
    picture_ = add<fu::forms::ImageBox>("Picture");
    picture_->setStretch(true);
    // Puts the picture behind the other child controls, so it serves as the window's background.
    picture_->lower();
    BuildMenus();
    // Unavailable until the first activation has read the option.
    Item("KD_InvPricing")->setEnabled(false);
}

void mnuKD::BuildMenus() {
    for (const auto& e : Design()) {
        // Rows with an empty parent become menu bar entries; the others are added under the item
        // already made for their parent.
        MenuItem* item = *e.parent ? Item(e.parent)->add(e.name, e.caption) : addMenu(e.name, e.caption);
        // Separators and submenus get no Click handler. The name is copied into a std::string so
        // that the lambda owns its own copy.
        if (e.kind == Kind::Separator) continue;
        if (e.kind == Kind::Submenu) continue;
        const std::string name = e.name;
        connect(item, &MenuItem::Click, this, [this, name] { ItemClick(name); });
    }
    // A window or launcher that registered since the last look shows as soon as a menu opens.
    for (const auto& e : Design()) {
        // Only submenus are hooked, and opening any one of them re-evaluates the whole table, not
        // just that submenu's items.
        if (e.kind != Kind::Submenu) continue;
        if (QMenu* menu = Item(e.name)->submenu())
            connect(menu, &QMenu::aboutToShow, this, [this] { RefreshMenuStates(); });
    }
}

void mnuKD::RefreshMenuStates() {
    for (const auto& e : Design()) {
        bool enabled = true;
        switch (e.kind) {
            case Kind::Window:
            case Kind::ReportPrompt:
                // A row is enabled only while Forms knows its class; KD_Assets, for example, stays
                // gray until frmInventoryList is registered.
                enabled = fu::forms::Forms::isRegistered(e.target);
                break;
            case Kind::ReportDirect:
                enabled = KDGlobals::IsReportLauncherRegistered(e.name);
                break;
            default:
                // Submenus, separators and commands are skipped. This keeps the administrator
                // setting of KD_ApplicationSetup and the fuel-option setting of KD_InvPricing from
                // being overwritten here.
                continue;
        }
        Item(e.name)->setEnabled(enabled);
    }
}

void mnuKD::Form_Load() {
    try {
        PatternForm::Form_Load();
        // Help is set up once per program through the global flag, not once per window, and is
        // given this window's native handle.
        if (!TollbrakenGlobals::HelpInitialized) {
            ShellHelp::InitHelp(static_cast<long>(winId()));
            TollbrakenGlobals::HelpInitialized = true;
        }
        // A minimized window keeps its position.
        if (!IsMinimized()) placeTopLeft();
        // Options, lookup lists, users and workstations are for administrators only.
        Item("KD_ApplicationSetup")->setEnabled(TollbrakenGlobals::IsAdministrator);
        RefreshMenuStates();
    } catch (const fu::sys::RuntimeError& e) {
        fu::forms::MsgBox(LoadErrorText(e.number(), e.description()), fu::forms::MbCritical);
        GenericTools::TerminateApplication();
    }
}

void mnuKD::Form_Activate() {
    // An unset optional counts as false, so the first activation initializes. Form_Unload sets it
    // false again, so a reloaded main window initializes again.
    if (!KDGlobals::MainWindowActivated.value_or(false)) InitializeMainWindow();
}

void mnuKD::InitializeMainWindow() {
    fu::forms::setScreenPointer(fu::forms::PointerHourglass);
    // A missing or unreadable picture leaves the plain window.
    std::string folder = fu::sys::programFolder();
    // Makes sure exactly one slash comes before the file name: "C:/App" becomes "C:/App/KD.BMP",
    // and "C:/App/" is left as it is.
    if (folder.empty() || folder.back() != '/') folder += "/";
    picture_->loadPicture(folder + "KD.BMP");
    picture_->setGeometry(client()->rect());
    // Replaces the disabled state set in the constructor with the product's option.
    Item("KD_InvPricing")->setEnabled(KDGlobals::IsInternalFuelAvailable());
    fu::forms::setScreenPointer(fu::forms::PointerDefault);
    // Set before the question below, so an activation while the question is open finds the window
    // already initialized.
    KDGlobals::MainWindowActivated = true;

    // The question is offered only once the maintenance-due window is part of the program.
    if (!fu::forms::Forms::isRegistered("frmMaintenanceDueReport")) return;
    if (fu::forms::MsgBox("Would you like to see a Maintenance Due report now?", fu::forms::MbYesNo) ==
        fu::forms::IdYes)
        ShowWindowByName("frmMaintenanceDueReport", WindowPointer, false);
}

void mnuKD::Form_Resize() {
    picture_->setGeometry(client()->rect());
    // Acts only in the normal state and once the design size is known. A height or width below the
    // design size is raised to it, and the window is kept at position 1,1.
    if (WindowState() != fu::forms::StateNormal || !DesignSizeRecorded()) return;
    if (Height() < DesignHeight()) setHeight(DesignHeight());
    if (Width() < DesignWidth()) setWidth(DesignWidth());
    if (Left() != 1 || Top() != 1) Move(1, 1);
}

void mnuKD::Form_Unload(bool& /*cancel*/) { KDGlobals::MainWindowActivated = false; }

void mnuKD::ShowWindowByName(const std::string& className, int pointer, bool modal) {
    // The hourglass lasts until this method returns, so it covers opening and showing the window.
    // NoPointer leaves the pointer alone; ScreenPointer sets it for the whole screen,
    // WindowPointer only over this window.
    std::optional<fu::forms::HourglassScope> hourglass;
    if (pointer == ScreenPointer) hourglass.emplace();
    if (pointer == WindowPointer) hourglass.emplace(this);
    // When open returns null, nothing is shown and nothing is reported.
    if (fu::forms::Form* window = fu::forms::Forms::open(className)) {
        if (modal) {
            window->Show(fu::forms::Modal);
        } else {
            window->Show(fu::forms::Modeless);
        }
    }
}

void mnuKD::ItemClick(const std::string& name) {
    const Entry* e = EntryNamed(name);
    // A name missing from the table does nothing.
    if (!e) return;
    try {
        switch (e->kind) {
            case Kind::Window:
            case Kind::ReportPrompt:
                ShowWindowByName(e->target, e->pointer, e->modal);
                break;
            case Kind::ReportDirect:
                KDGlobals::RunReportLauncher(name);
                break;
            case Kind::Command:
                // Commands are chosen by name; a Command row whose name is not listed here does
                // nothing.
                if (name == "cptExit") {
                    Unload();
                } else if (name == "CompactDB") {
                    CompactDB_Click();
                } else if (name == "KD_Contents" || name == "KD_Search") {
                    fu::forms::HourglassScope hourglass;
                    if (name == "KD_Contents")
                        ShellHelp::ShowHelpContents();
                    else
                        ShellHelp::ShowHelpSearch();
                }
                break;
            default:
                break;
        }
    } catch (const fu::sys::RuntimeError& err) {
        // Both pointers go back to the default before the report, whichever one the failing item
        // had set.
        fu::forms::setScreenPointer(fu::forms::PointerDefault);
        setMousePointer(fu::forms::PointerDefault);
        GenericTools::ReportError(err);
    }
}

void mnuKD::CompactDB_Click() {
    fu::forms::HourglassScope hourglass;
    // Closed again in every case, also when the compaction fails.
    SharedHooks::WaitMessage wait("Compacting " + fu::forms::programTitle() + " Data Base", "Please wait...");
    // Compacts the database at the main DB path, passing the product code; the wait window stays
    // up for the whole call.
    GenericDAO::CompactDb(TollbrakenGlobals::MainDBPath, KDGlobals::ProductCode);
}
