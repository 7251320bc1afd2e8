#include "reports/frmMaintenanceDueReport.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "platform/db/ado/Connection.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/print/TextFileWindow.h"
#include "platform/system/Clock.h"
#include "platform/system/NumberRead.h"
#include "platform/system/RuntimeError.h"
#include "platform/system/SharedFiles.h"
#include "reports/MaintenanceDueList.h"
#include "rules/DueMaintenanceReportFile.h"
#include "shared/DetailControls.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

namespace {

// Replaces the list file with the whole text at once: the new list is written under a
// name of its own (never a name someone could have planted a link at) and takes the
// list's name only once complete, so a failed write never leaves half a list behind.
bool WriteListFile(const std::string& path, const std::string& text) {
    return fu::sys::replaceFileContents(path, text);
}

// clang-format off
constexpr Place kPlaces[] = {
    // control          left   top  width height
    {"lblPrompts(0)",    120,   180,   700,   285},
    {"txtUsage",         900,   150,  1500,   315},
    {"lblPrompts(1)",    120,   600,   700,   285},
    {"Text1",            900,   570,  1500,   315},
    {"cmdProceed",      2640,   150,  1100,   375},
    {"cmdCancel",       2640,   570,  1100,   375},
};
// clang-format on

}  // namespace

frmMaintenanceDueReport::frmMaintenanceDueReport() : PatternForm("frmMaintenanceDueReport") {
    setCaption("Maintenance Due Report Parameters");
    lblPrompts[0] = add<Label>("lblPrompts");
    lblPrompts[0]->setIndex(0);
    lblPrompts[0]->setCaption("Usage");
    txtUsage = add<TextBox>("txtUsage");
    lblPrompts[1] = add<Label>("lblPrompts");
    lblPrompts[1]->setIndex(1);
    lblPrompts[1]->setCaption("Date");
    Text1 = add<TextBox>("Text1");
    cmdProceed = add<CommandButton>("cmdProceed");
    cmdProceed->setCaption("&Proceed");
    cmdProceed->setDefault(true);
    cmdCancel = add<CommandButton>("cmdCancel");
    cmdCancel->setCaption("Cancel");
    cmdCancel->setCancel(true);
    Move(Left(), Top(), 4000, 1500);

    // Backspace, "." and the digits pass.
    DetailControls::FilterNumberKeys(txtUsage, DetailControls::NumberKeys::DigitsAndPoint);
    connect(Text1, &TextBox::GotFocus, this, [this] { Text1_GotFocus(); });
    connect(cmdProceed, &CommandButton::Click, this, [this] { cmdProceed_Click(); });
    connect(cmdCancel, &CommandButton::Click, this, [this] { cmdCancel_Click(); });
    placeControls(*this, kPlaces);
}

void frmMaintenanceDueReport::Form_Load() {
    PatternForm::Form_Load();
    txtUsage->setText("500");
    Text1->setText(fu::sys::clock().now().date().addDays(14).toShortDate());
}

void frmMaintenanceDueReport::Text1_GotFocus() {
    if (Text1->Text().empty()) Text1->setText(fu::sys::clock().now().toShortDate());
    GenericTools::SelectAllText(*Text1);
}

std::optional<float> frmMaintenanceDueReport::ParseUsage(const std::string& text) {
    int digits = 0;
    int points = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else
            return std::nullopt;
    }
    if (digits == 0 || points > 1) return std::nullopt;
    return fu::sys::readSingle(text);
}

bool frmMaintenanceDueReport::CheckParameters(float& usage, fu::sys::DateTime& reportDate) {
    const auto miles = ParseUsage(txtUsage->Text());
    if (!miles) {
        MsgBox("Usage must be a valid number.", MbInformation);
        txtUsage->SetFocus();
        GenericTools::SelectAllText(*txtUsage);
        return false;
    }
    // ValidateDate shows its own message for an empty text, a text that is no date and
    // a year before 1800.
    if (!GenericTools::ValidateDate(Text1->Text(), true)) {
        Text1->SetFocus();
        return false;
    }
    const auto date = GenericTools::ParseTypedDate(Text1->Text());
    if (!date) {  // ValidateDate accepted it, so this does not happen; refuse all the same
        Text1->SetFocus();
        return false;
    }
    usage = *miles;
    reportDate = *date;
    return true;
}

void frmMaintenanceDueReport::SetButtonsEnabled(bool enabled) {
    cmdProceed->setEnabled(enabled);
    cmdCancel->setEnabled(enabled);
}

void frmMaintenanceDueReport::cmdProceed_Click() {
    float usage = 0.0F;
    fu::sys::DateTime reportDate;
    if (!CheckParameters(usage, reportDate)) return;
    SetButtonsEnabled(false);
    RunReport(usage, reportDate);
    SetButtonsEnabled(true);
    Unload();
}

void frmMaintenanceDueReport::RunReport(float usage, const fu::sys::DateTime& reportDate) {
    GenericTools::AdoObjects objects;
    auto& conn = objects.conn;
    // A failure to open is reported by OpenConnection; the list file is left as it is.
    if (!GenericADO::OpenConnection(conn, TollbrakenGlobals::MainConnect, false)) return;

    Reports::MaintenanceDueList list;
    try {
        Reports::MaintenanceDueListRequest request;
        request.usageText = txtUsage->Text();
        request.dateText = Text1->Text();
        request.usageWindow = usage;
        request.reportDate = reportDate;
        request.now = fu::sys::clock().now();
        list = Reports::BuildMaintenanceDueList(conn->session(), request);
    } catch (const fu::sys::RuntimeError& e) {
        objects.Close();
        GenericTools::ReportError(e);
        return;
    }
    objects.Close();

    if (list.assets == 0) {
        MsgBox("There are no assets in service to report.", MbInformation);
        return;
    }
    const std::string path = fu::rules::MaintenanceReportLogPath();
    if (path.empty() || !WriteListFile(path, list.text)) {
        MsgBox("Unable to write the maintenance due report to \"" +
                   (path.empty() ? std::string(fu::rules::kMaintenanceReportFileName) : path) + "\".",
               MbExclamation);
        return;
    }
    // In the desktop's editor, or where it has none, in the program's own text window.
    fu::print::showTextFile(path);
}

void frmMaintenanceDueReport::cmdCancel_Click() { Unload(); }
