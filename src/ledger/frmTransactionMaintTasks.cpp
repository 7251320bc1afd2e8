// The transaction window's task grid: Insert, Space, Delete and a double-click open,
// add and delete the transaction's task lines. A line window works on a saved
// transaction, so opening one saves the transaction first and lets its lock go; the
// window reads and locks it again when it becomes active again.
#include "ledger/frmMaintTaskMaint.h"
#include "ledger/frmTransactionMaint.h"
#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/Services.h"
#include "platform/system/NumberRead.h"
#include "platform/system/RuntimeError.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsGrid.h"
#include "shared/GenericToolsOpeners.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

namespace {

// Said when the task grid's Insert or Delete meets the read-only view.
constexpr const char* kViewOnlyLines =
    "This transaction is being changed elsewhere, so its task lines can only be looked at now.";

}  // namespace

void frmTransactionMaint::ConnectTaskGrid() {
    GenericTools::WatchGridFocus(*grdTasks, false);
    connect(grdTasks, &DataGrid::LostFocus, this, [this] { RememberTab(grdTasks->TabIndex()); });
    connect(grdTasks, &DataGrid::KeyDown, this, [this](int& keyCode, int) {
        switch (keyCode) {
            case KeySpace:
                EditTask();
                break;
            case KeyInsert:
                AddTask();
                break;
            case KeyDelete:
                DeleteTask();
                break;
            default:
                return;
        }
        keyCode = 0;
    });
    // A double-click adds a line, as Insert does; in the read-only view it opens the
    // current one for reading.
    connect(grdTasks, &DataGrid::DblClick, this, [this] {
        if (okUsable())
            AddTask();
        else
            ViewTask();
    });
}

bool frmTransactionMaint::TaskRowsShown() const {
    auto rs = adoSchedule->Recordset();
    return rs && rs->State() == fu::ado::adStateOpen && rs->RecordCount() > 0;
}

long frmTransactionMaint::CurrentTaskId() const {
    return static_cast<long>(
        fu::sys::readWholeNumber(grdTasks->ColumnText(0), fu::sys::kLongMin, fu::sys::kLongMax).value_or(0));
}

bool frmTransactionMaint::SaveForTask() {
    if (!SaveRecord()) return false;
    // The save gave the lock up: the next activation reads and locks the row again and
    // re-queries the grid. From now on the row exists, so Cancel keeps it.
    reloadPending_ = true;
    AddMode = false;
    return true;
}

void frmTransactionMaint::AddTask() {
    if (!okUsable()) {
        MsgBox(kViewOnlyLines, MbOKOnly);
        return;
    }
    if (!SaveForTask()) return;
    if (!ShowTaskDetail(true, -1, TaskRowsShown(), false)) ReloadNow();
}

void frmTransactionMaint::EditTask() {
    if (!okUsable()) {
        ViewTask();
        return;
    }
    if (!SaveForTask()) return;
    if (!TaskRowsShown()) {
        GenericTools::ShowNoRecordsMessage();
        ReloadNow();
        return;
    }
    if (!ShowTaskDetail(false, CurrentTaskId(), true, false)) ReloadNow();
}

void frmTransactionMaint::ReloadNow() {
    // No line window opened, so this window stays active and no activation will come
    // to read and lock the saved row again: that is done at once.
    if (!reloadPending_) return;
    reloadPending_ = false;
    setRecordLoaded(true);
    FirstActivation();
    if (RecordLoaded()) RefreshChildGrids();
}

void frmTransactionMaint::ViewTask() {
    if (!TaskRowsShown()) {
        GenericTools::ShowNoRecordsMessage();
        return;
    }
    ShowTaskDetail(false, CurrentTaskId(), true, true);
}

bool frmTransactionMaint::ShowTaskDetail(bool addMode, long dataId, bool hasRows, bool viewOnly) {
    if (Forms::loadedByName("frmMaintTaskMaint")) {
        MsgBox("That window is already open with another record.", MbInformation);
        return false;
    }
    TaskRow = grdTasks->Row();
    // The focus comes back to the grid when the line window closes.
    RememberTab(grdTasks->TabIndex());
    if (!addMode && !hasRows) {
        GenericTools::ShowNoRecordsMessage();
        return false;
    }
    HourglassScope hourglass;
    auto& line = Forms::get<frmMaintTaskMaint>();
    line.Load();
    line.setDataID(addMode ? -1 : dataId);
    line.setMaintenanceID(DataID);
    line.setAddMode(addMode);
    line.ViewOnly = viewOnly;
    line.Show(Modeless);
    return true;
}

void frmTransactionMaint::DeleteTask() {
    if (!okUsable()) {
        MsgBox(kViewOnlyLines, MbOKOnly);
        return;
    }
    // The transaction itself is neither checked nor saved here.
    HourglassScope hourglass(this);
    if (!TaskRowsShown()) {
        GenericTools::ShowNoRecordsMessage();
        return;
    }
    if (MsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion) != IdYes) return;
    const long id = CurrentTaskId();
    bool deleted = false;
    Reported([&] {
        GenericTools::AdoObjects objects;
        objects.conn = std::make_shared<fu::ado::Connection>();
        if (!GenericADO::OpenConnection(objects.conn, TollbrakenGlobals::MainConnect, false)) return false;
        objects.rs = std::make_shared<fu::ado::Recordset>();
        objects.rs->Open("SELECT * FROM [Maintenance_Performed] WHERE [ID] = " + std::to_string(id), objects.conn,
                         fu::ado::adOpenKeyset, fu::ado::adLockPessimistic);
        if (objects.rs->Eof()) {
            MsgBox("That ID is no longer on file.", MbExclamation);
            return false;
        }
        // A line open in the line window of this program is reported once, not waited on.
        deleted = GenericADO::AdoDelete(*objects.rs, true, TollbrakenGlobals::IsAccessDB);
        return deleted;
    });
    if (!deleted) return;
    Reported([this] {
        if (auto rs = adoSchedule->Recordset()) {
            bool reposition = true;
            GenericADO::AdoGridRefreshKeepRow(*grdTasks, *rs, reposition, TaskRow, true);
        }
        return true;
    });
}
