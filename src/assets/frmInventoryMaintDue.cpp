// The Maintenance Due page: the two-week usage estimate and the report of what falls
// due on the asset by a date or within the extra usage.
#include <cmath>
#include <cstdlib>

#include "assets/MaintenanceDueText.h"
#include "assets/frmInventoryMaint.h"
#include "platform/db/ado/Ado.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/system/NumberRead.h"
#include "platform/system/RuntimeError.h"
#include "rules/DueMaintenanceData.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;
namespace DueMaintenance = fu::rules::DueMaintenance;

namespace {

// A private connection to the main database for the page's reads: they must not see
// the window's own pending edit, and take no lock.
bool openReader(GenericTools::AdoObjects& objects) {
    objects.conn = std::make_shared<fu::ado::Connection>();
    return GenericADO::OpenConnection(objects.conn, TollbrakenGlobals::MainConnect, false);
}

std::optional<float> numberOf(const std::string& text) { return fu::sys::readSingle(text); }

}  // namespace

void frmInventoryMaint::EstimateExtraUsage() {
    const std::string assetId = AssetText->Text();
    // A new asset without an Asset ID has nothing to estimate from.
    if (assetId.empty()) {
        txtUsage->setText("0");
        return;
    }
    GenericTools::AdoObjects objects;
    if (!openReader(objects)) return;
    auto& conn = objects.conn;
    try {
        const DueMaintenance::UsageEstimate estimate = fu::rules::EstimateExtraUsage(conn->session(), assetId);
        txtUsage->setText(std::to_string(estimate.extraUsage));
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
    }
}

void frmInventoryMaint::RecalcMaintenanceDue() {
    HourglassScope hourglass(this);
    txtDue->setText("");
    const std::string assetId = AssetText->Text();
    // A new asset without an Asset ID is not on file yet: nothing to report, and no
    // message about an asset that cannot be found.
    if (assetId.empty()) return;
    // The inputs are checked, with their messages, when the user leaves their boxes (a
    // click on ReCalc leaves one too, so its message has just been shown). One that is
    // still not usable here is not guessed at: the focus goes back to it, without a
    // second message.
    const std::optional<float> usage = numberOf(txtUsage->Text());
    if (!usage) {
        txtUsage->SetFocus();
        return;
    }
    const std::optional<fu::sys::DateTime> dueBy = GenericTools::ParseTypedDate(txtDueBy->Text());
    if (!dueBy) {
        txtDueBy->SetFocus();
        return;
    }
    GenericTools::AdoObjects objects;
    if (!openReader(objects)) return;
    auto& conn = objects.conn;
    try {
        const fu::sys::DateTime now = Now();
        const auto report = fu::rules::AssetMaintenanceDue(conn->session(), assetId, *dueBy, *usage, now.date());
        if (!report) {
            MsgBox("Unable to find asset to report.\r\nThis should never happen.", MbInformation);
        } else {
            txtDue->setText(Assets::MaintenanceDueText(*report, now));
        }
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
    }
}

bool frmInventoryMaint::ValidateDueBy() {
    const bool valid = GenericTools::ValidateDate(txtDueBy->Text(), true);
    if (!valid) txtDueBy->SetFocus();
    return valid;
}

bool frmInventoryMaint::ValidateUsage() {
    if (numberOf(txtUsage->Text())) return true;
    MsgBox("Usage must be a valid number.", MbInformation);
    return false;
}
