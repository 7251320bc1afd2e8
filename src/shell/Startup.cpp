/*
 * Builds and runs the start-up window: it lays out fixed labels, fills the user, organisation and
 * version labels from the settings table, and runs the start-up database checks on OK.
 * Form_Activate loads the settings on each activation until a load succeeds. OK runs the checks
 * and unloads the window, and the unload opens the main menu unless the checks stopped. The build
 * must define the version macros, or this file does not compile.
 */
#include "shell/Startup.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>

#include <memory>

#include "platform/db/dao/Database.h"
#include "platform/db/dao/Recordset.h"
#include "platform/db/dao/Workspace.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/Screen.h"
#include "platform/forms/Services.h"
#include "platform/system/RuntimeError.h"
#include "shared/GenericDAO.h"
#include "shared/GenericTools.h"
#include "shared/KDGlobals.h"
#include "shared/TollbrakenGlobals.h"
#include "shell/mnuKD.h"

#ifndef FU_PROGRAM_VERSION_MAJOR
#error "the program's version comes from the build (FU_PROGRAM_VERSION_MAJOR)"
#endif

namespace {

// Text of a column of the settings row; Null shows as empty text.
std::string textOf(fu::dao::Recordset& rs, const std::string& field) {
    const auto v = rs.value(field);
    return v.isNull() ? std::string() : v.toText();
}

// clang-format off
constexpr fu::forms::Place kPlaces[] = {
    // control              left   top  width height
    {"lblPrompt(0)",         240,   180,  6000,   480},
    {"lblPrompt(1)",         240,   660,  6000,   300},
    {"lblPrompt(2)",         240,   960,  6000,   300},
    {"lblPrompt(3)",         240,  1440,  1500,   300},
    {"lblPrompt(4)",         240,  1860,  1500,   300},
    {"lblCurrentUser",      1800,  1440,  4440,   300},
    {"lblOrganisation(0)",  1800,  1860,  4440,   300},
    {"lblOrganisation(1)",  1800,  2160,  4440,   300},
    {"lblOrganisation(2)",  1800,  2460,  4440,   300},
    {"lblOrganisation(3)",  1800,  2760,  4440,   300},
    {"VersionLabel",         240,  3180,  3000,   300},
    {"lblStatus",            240,  3600,  6000,   300},
    {"OKButton",            5040,  4080,  1200,   375},
};
// clang-format on

}  // namespace

// The window size is in twips, as Form_Load's conversions show. Every control is created under the
// name kPlaces uses, so placeControls must run last, after all of them exist.
Startup::Startup() : PatternForm("Startup") {
    setCaption("About Fleet Upkeep");
    Move(0, 0, 6480, 5160);

    using fu::forms::Label;
    // Each prompt label joins the lblPrompt control array at its index under the one name
    // "lblPrompt", which kPlaces addresses as "lblPrompt(index)".
    auto prompt = [this](int index, const std::string& text) {
        auto* l = lblPrompt.add(index, add<Label>("lblPrompt"));
        l->setCaption(text);
        return l;
    };
    auto* title = prompt(0, "Fleet Upkeep");
    QFont big = title->font();
    // The title is 8 points larger than the default font and bold; for example, 8 pt becomes 16
    // pt.
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    title->setFont(big);
    prompt(1, "Tollbraken for Windows");
    prompt(2, "Tollbraken Software Solutions");
    prompt(3, "Current User:");
    prompt(4, "Licensed to:");

    lblCurrentUser = add<Label>("lblCurrentUser");
    // Indexes 0 to 3 hold the licensee and the three address lines read in LoadParameters.
    for (int i = 0; i <= 3; ++i) lblOrganisation.add(i, add<Label>("lblOrganisation"));
    VersionLabel = add<Label>("VersionLabel");
    lblStatus = add<Label>("lblStatus");

    OKButton = add<fu::forms::CommandButton>("OKButton");
    OKButton->setCaption("&OK");
    OKButton->setDefault(true);
    connect(OKButton, &fu::forms::CommandButton::Click, this, [this] { OKButton_Click(); });
    fu::forms::placeControls(*this, kPlaces);
}

// For example, 3, 1 and 12 give "3.1.12", with no padding.
std::string Startup::VersionText(int major, int minor, int revision) {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(revision);
}

int Startup::ProgramMajor() { return FU_PROGRAM_VERSION_MAJOR; }
int Startup::ProgramMinor() { return FU_PROGRAM_VERSION_MINOR; }
int Startup::ProgramRevision() { return FU_PROGRAM_VERSION_REVISION; }

std::string Startup::ProgramVersionText() { return VersionText(ProgramMajor(), ProgramMinor(), ProgramRevision()); }

void Startup::ShowStatus(const std::string& text) {
    lblStatus->setCaption(text);
    // The repaint shows the new text at once, so the status appears during long checks that do not
    // return to the event loop.
    lblStatus->repaint();
}

void Startup::Form_Load() {
    PatternForm::Form_Load();
    // Centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // The window is centred within the primary screen in twips, and negative positions are
        // clamped to 0. For example, a screen 28800 twips wide gives left = (28800 - 6480) / 2 =
        // 11160.
        const int left =
            fu::forms::Screen::toTwipsX(area.left()) + (fu::forms::Screen::toTwipsX(area.width()) - Width()) / 2;
        const int top =
            fu::forms::Screen::toTwipsY(area.top()) + (fu::forms::Screen::toTwipsY(area.height()) - Height()) / 2;
        Move(left > 0 ? left : 0, top > 0 ? top : 0);
    }
}

void Startup::Form_Activate() {
    // settingsLoaded_ stays false after a failed load, so each activation tries again until one
    // succeeds.
    if (settingsLoaded_ != true) LoadParameters();
}

void Startup::LoadParameters() {
    // The system folder may have been changed since the log-on (the options window): read
    // again through the data location's setter, so its path and connection string agree.
    TollbrakenGlobals::SetSystemFolderFromSettings(false);

    GenericTools::DaoObjects objects;
    auto& db = objects.db;
    auto& rs = objects.rs;
    // If the database cannot be opened, the labels stay as they were and settingsLoaded_ stays
    // false.
    if (!GenericDAO::OpenDatabaseRetry(TollbrakenGlobals::MainDBPath, false, objects)) return;
    try {
        const std::string query = "SELECT * FROM [Parameters] WHERE [ID] = 1";
        rs = db->OpenRecordset(query, fu::dao::dbOpenDynaset);
        // An empty table gets row ID 1 with empty texts. The query is then reopened so rs shows
        // the stored row; if DaoAddNew failed, the reopened recordset is still at Eof.
        if (rs->Eof()) {
            if (GenericDAO::DaoAddNew(*rs)) {
                rs->Fields("ID") = 1;
                rs->Fields("Licensee") = "";
                rs->Fields("Address Line 1") = "";
                rs->Fields("Address Line 2") = "";
                rs->Fields("Address Line 3") = "";
                GenericDAO::DaoUpdate(*rs);
            }
            GenericTools::CloseObject(rs);
            rs = db->OpenRecordset(query, fu::dao::dbOpenDynaset);
        }

        lblCurrentUser->setCaption(TollbrakenGlobals::CurrentUserName);
        // A row that could not be made leaves the organisation's labels empty.
        const bool haveRow = !rs->Eof();
        lblOrganisation(0)->setCaption(haveRow ? textOf(*rs, "Licensee") : "");
        // The program-wide organisation name is copied from the label, so it is empty when there
        // is no row.
        KDGlobals::OrganisationName = lblOrganisation(0)->Caption();
        lblOrganisation(1)->setCaption(haveRow ? textOf(*rs, "Address Line 1") : "");
        lblOrganisation(2)->setCaption(haveRow ? textOf(*rs, "Address Line 2") : "");
        lblOrganisation(3)->setCaption(haveRow ? textOf(*rs, "Address Line 3") : "");

        KDGlobals::ProgramVersion = ProgramVersionText();
        VersionLabel->setCaption("Version " + KDGlobals::ProgramVersion);
    } catch (const fu::sys::RuntimeError& e) {
        // The DAO objects are closed before the report, and settingsLoaded_ stays false, so the
        // next activation reads the settings again.
        objects.Close();
        GenericTools::ReportError(e);
        return;
    }
    settingsLoaded_ = true;
}

void Startup::OKButton_Click() {
    // This flag is cleared before each run of the checks, which receive this window.
    backupMade_ = false;
    StartupChecks::Outcome outcome = StartupChecks::Outcome::Completed;
    try {
        outcome = StartupChecks::RunDatabaseChecks(*this);
    } catch (const fu::sys::RuntimeError& e) {
        // A failure the checks did not handle stops them there; the start-up goes on
        // no further than a stop would.
        fu::forms::setScreenPointer(fu::forms::PointerDefault);
        GenericTools::ReportError(e);
        // An unhandled error is treated as a stop, so the main menu is not opened afterwards.
        outcome = StartupChecks::Outcome::Stopped;
    }
    if (!isLoaded()) return;  // the checks unloaded the window themselves
    if (outcome == StartupChecks::Outcome::Stopped) {
        // This flag keeps Form_Unload from opening the main menu.
        checksStopped_ = true;
    } else {
        ShowStatus("Checking Complete");
    }
    Unload();
}

void Startup::Form_Unload(bool& /*cancel*/) {
    // After the checks complete, unloading opens the main menu modeless and clears
    // settingsLoaded_, so a later showing of this window reads the settings again.
    if (!checksStopped_) {
        settingsLoaded_ = false;
        fu::forms::Forms::get<mnuKD>().Show(fu::forms::Modeless);
    }
}
