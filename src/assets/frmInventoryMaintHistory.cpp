// The asset window's history tabs (transactions, schedule lines, odometer readings):
// opening a row in its own window (after the asset is saved) and removing one.
#include <optional>

#include "assets/frmInventoryMaint.h"

#include "platform/db/TransactionScope.h"
#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/system/NumberRead.h"
#include "platform/system/RuntimeError.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsOpeners.h"
#include "shared/KDGlobals.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

namespace {

// True only when the data control has a recordset that is open and reports at least one row. A
// missing or closed recordset counts as empty, so callers show the no-records message instead of
// reading a grid column.
bool HasRows(AdoDataControl& data) {
    auto rs = data.Recordset();
    return rs && rs->State() == fu::ado::adStateOpen && rs->RecordCount() > 0;
}

// Reads the first column of the grid's current row as a whole number in long range. When
// readWholeNumber gives nothing, the key is 0: "17" gives 17, and text that does not read gives 0.
long KeyOfRow(DataGrid& grid) {
    return static_cast<long>(
        fu::sys::readWholeNumber(grid.ColumnText(0), fu::sys::kLongMin, fu::sys::kLongMax).value_or(0));
}

// Whether task lines refer to the transaction; nothing when the database could not be
// opened (that was reported).
std::optional<bool> HasTaskLines(long transactionId) {
    // Opens its own connection rather than using the window's data controls. A connection that
    // fails to open yields nullopt, which the caller treats as neither answer.
    GenericTools::AdoObjects r;
    r.conn = std::make_shared<fu::ado::Connection>();
    if (!GenericADO::OpenConnection(r.conn, TollbrakenGlobals::MainConnect, false)) return std::nullopt;
    r.rs = std::make_shared<fu::ado::Recordset>();
    // A forward-only, read-only cursor is enough, since only whether a first row exists matters.
    r.rs->Open("SELECT * FROM Maintenance_Performed WHERE Maintenance_Entry_ID = " + std::to_string(transactionId),
               r.conn, fu::ado::adOpenForwardOnly, fu::ado::adLockReadOnly);
    return !r.rs->Eof();
}

}  // namespace

void frmInventoryMaint::connectHistoryOpeners() {
    // Removing a transaction needs no other window; opening one needs the transaction window.
    connect(grdMaintenance, &DataGrid::KeyDown, this, [this](int& keyCode, int) {
        // Zeroing keyCode, which the handler receives by reference, marks a key as handled. Keys
        // reaching default return before that and keep their code. Delete on this grid is not
        // gated by the feature check, unlike Space and Insert.
        switch (keyCode) {
            case KeyDelete:
                RemoveMaintenanceEntry();
                break;
            case KeySpace:
                if (FeatureAvailable(Feature::MaintenanceEntry)) ShowMaintenanceEntry();
                break;
            case KeyInsert:
                if (FeatureAvailable(Feature::MaintenanceEntry)) AddMaintenanceEntry();
                break;
            default:
                return;
        }
        keyCode = 0;
    });
    connect(grdMaintenance, &DataGrid::DblClick, this, [this] {
        if (FeatureAvailable(Feature::MaintenanceEntry)) ShowMaintenanceEntry();
    });
    connect(grdSchedule, &DataGrid::KeyDown, this, [this](int& keyCode, int) {
        // On the schedule grid every key, Delete included, is ignored when the feature is
        // unavailable.
        if (!FeatureAvailable(Feature::ScheduleEntry)) return;
        switch (keyCode) {
            case KeyDelete:
                RemoveScheduleEntry();
                break;
            case KeySpace:
                ShowScheduleEntry();
                break;
            case KeyInsert:
                AddScheduleEntry();
                break;
            default:
                return;
        }
        keyCode = 0;
    });
    connect(grdSchedule, &DataGrid::DblClick, this, [this] {
        if (FeatureAvailable(Feature::ScheduleEntry)) ShowScheduleEntry();
    });
    // Insert is the window's own (AddOdometer with the Asset ID check).
    connect(OdometerGrid, &DataGrid::KeyDown, this, [this](int& keyCode, int) {
        if (!FeatureAvailable(Feature::OdometerEntry)) return;
        // With no Insert case, Insert reaches default and keeps its code for the window.
        switch (keyCode) {
            case KeyDelete:
                RemoveOdometerEntry();
                break;
            case KeySpace:
                ShowOdometerEntry();
                break;
            default:
                return;
        }
        keyCode = 0;
    });
    connect(OdometerGrid, &DataGrid::DblClick, this, [this] {
        if (FeatureAvailable(Feature::OdometerEntry)) ShowOdometerEntry();
    });
}

// Opens the schedule window in add mode with key -1, passing whether the grid has rows. Unlike
// AddMaintenanceEntry, it checks no Asset ID here and saves nothing first.
void frmInventoryMaint::AddScheduleEntry() {
    // The asset's checks refuse an empty Asset ID when it is saved.
    OpenChildWindow("frmSchedMaintAsset", *grdSchedule, true, -1, ScheduleRow, HasRows(*adoSchedule));
}

void frmInventoryMaint::ShowScheduleEntry() {
    if (!HasRows(*adoSchedule)) {
        GenericTools::ShowNoRecordsMessage();
        return;
    }
    // Schedule lines open without SaveAndReset, unlike the transaction and odometer openers that
    // go through showGridEntry.
    const long id = KeyOfRow(*grdSchedule);
    OpenChildWindow("frmSchedMaintAsset", *grdSchedule, false, id, ScheduleRow, true);
}

void frmInventoryMaint::ShowOdometerEntry() {
    showGridEntry("frmOdometerMaint", *OdometerGrid, *adoOdometers, OdometerRow);
}

void frmInventoryMaint::AddMaintenanceEntry() {
    // The same empty Asset ID refusal is not applied to schedule lines or odometer readings.
    if (AssetText->Text().empty()) {
        MsgBox("You cannot add maintenance items until you assign an Asset ID.", MbExclamation);
        return;
    }
    OpenChildWindow("frmTransactionMaint", *grdMaintenance, true, -1, MaintenanceRow, HasRows(*adoMaintenance));
}

void frmInventoryMaint::ShowMaintenanceEntry() {
    showGridEntry("frmTransactionMaint", *grdMaintenance, *adoMaintenance, MaintenanceRow);
}

// The edit openers of the transaction and odometer grids save the asset first and only
// then find the grid empty: the asset is saved all the same.
void frmInventoryMaint::showGridEntry(const std::string& className, DataGrid& grid, AdoDataControl& data,
                                      long& rowSlot) {
    // A save that fails stops here, before the empty-grid check, so nothing opens.
    if (!SaveAndReset()) return;
    if (!HasRows(data)) {
        GenericTools::ShowNoRecordsMessage();
        return;
    }
    const long id = KeyOfRow(grid);
    Form* child = Forms::open(className);
    // A class name Forms::open cannot create ends the call before focusTabIndex_ is touched.
    if (!child) return;
    // Records the grid's TabIndex before the child window is shown.
    focusTabIndex_ = grid.TabIndex();
    GenericTools::ShowAssetDetailForm(grid, *child, false, id, AssetText->Text(), rowSlot, true);
}

// A transaction with task lines is refused: its lines are removed in the transaction
// window. A posted one leaves the cost roll-ups in the same database transaction that
// removes it.
void frmInventoryMaint::RemoveMaintenanceEntry() {
    HourglassScope hourglass(this);
    // The row is remembered before anything is removed, so the refresh below can return to it.
    MaintenanceRow = grdMaintenance->Row();
    if (!HasRows(*adoMaintenance)) {
        GenericTools::ShowNoRecordsMessage();
    } else {
        const long id = KeyOfRow(*grdMaintenance);
        try {
            const std::optional<bool> taskLines = HasTaskLines(id);
            // nullopt fails both tests: no question is asked and nothing is removed, because the
            // connection failure was already reported.
            if (taskLines && *taskLines) {
                MsgBox(KDGlobals::kTaskLinesFirst, MbInformation);
            } else if (taskLines &&
                       MsgBox("Are you sure you want to remove this entry?", MbYesNo | MbQuestion) == IdYes) {
                // Runs only after a Yes, on a transaction with no task lines.
                KDGlobals::RemoveTransaction(id, false);
            }
        } catch (const fu::sys::RuntimeError& e) {
            GenericTools::ReportError(e);
        }
    }
    // The refresh runs on every path, including no rows, a refusal, a No answer or a caught error,
    // as long as the recordset is open. LoadDone decides whether the grid is repositioned to
    // MaintenanceRow.
    if (auto rs = adoMaintenance->Recordset(); rs && rs->State() == fu::ado::adStateOpen) {
        bool reposition = LoadDone();
        GenericADO::AdoGridRefreshKeepRow(*grdMaintenance, *rs, reposition, MaintenanceRow, false);
    }
}

void frmInventoryMaint::RemoveOdometerEntry() {
    // The window's own pointer shows the hourglass while a removal runs.
    HourglassScope hourglass(this);
    OdometerRow = OdometerGrid->Row();
    if (!HasRows(*adoOdometers)) {
        GenericTools::ShowNoRecordsMessage();
        return;
    }
    // The question comes before any connection is opened, so a No touches no database.
    if (MsgBox("Are you sure you want to remove this entry?", MbYesNo | MbQuestion) != IdYes) return;
    const long id = KeyOfRow(*OdometerGrid);
    try {
        GenericTools::AdoObjects r;
        r.conn = std::make_shared<fu::ado::Connection>();
        // A connection that fails to open ends the removal with no refresh.
        if (!GenericADO::OpenConnection(r.conn, TollbrakenGlobals::MainConnect, false)) return;
        r.rs = std::make_shared<fu::ado::Recordset>();
        // A keyset cursor with pessimistic locking over just this ID's row, which AdoDelete
        // removes.
        r.rs->Open("SELECT * FROM [Odometer Entries] WHERE [ID] = " + std::to_string(id), r.conn, fu::ado::adOpenKeyset,
                   fu::ado::adLockPessimistic);
        // The row may have been removed elsewhere since the grid was loaded.
        if (r.rs->Eof()) {
            MsgBox("That ID is no longer on file.", MbExclamation);
            return;
        }
        {
            // The braces end the transaction scope before the Jet cache refresh and the grid
            // reload. Those two steps run whether or not the delete succeeded.
            fu::db::TransactionScope transaction(*r.conn);
            // A delete that failed has changed nothing: its message has been shown.
            if (GenericADO::AdoDelete(*r.rs, true, true)) transaction.commit();
        }
        GenericADO::RefreshJetCache(r.conn, true);
        // The reload is a plain Refresh and does not use OdometerRow, unlike the other two grids'
        // keep-row refresh.
        adoOdometers->Refresh();
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
    }
}

void frmInventoryMaint::RemoveScheduleEntry() {
    HourglassScope hourglass(this);
    ScheduleRow = grdSchedule->Row();
    if (!HasRows(*adoSchedule)) {
        GenericTools::ShowNoRecordsMessage();
        return;
    }
    if (MsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion) != IdYes) return;
    const long id = KeyOfRow(*grdSchedule);
    // Stays false on a failed connection, a missing row, a failed delete or a caught error. Each
    // of these skips the grid refresh below.
    bool deleted = false;
    try {
        GenericTools::AdoObjects r;
        r.conn = std::make_shared<fu::ado::Connection>();
        if (!GenericADO::OpenConnection(r.conn, TollbrakenGlobals::MainConnect, false)) return;
        r.rs = std::make_shared<fu::ado::Recordset>();
        r.rs->Open("SELECT * FROM [Maintenance Schedule] WHERE [ID] = " + std::to_string(id), r.conn,
                   fu::ado::adOpenDynamic, fu::ado::adLockPessimistic);
        if (r.rs->Eof())
            MsgBox("That ID is no longer on file.", MbExclamation);
        else
            deleted = GenericADO::AdoDelete(*r.rs, true, TollbrakenGlobals::IsAccessDB);
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
    }
    if (!deleted) return;
    // Unlike the transaction grid, this refresh checks only that a recordset exists, not that it
    // is open.
    if (auto rs = adoSchedule->Recordset()) {
        bool reposition = LoadDone();
        GenericADO::AdoGridRefreshKeepRow(*grdSchedule, *rs, reposition, ScheduleRow, true);
    }
}
