/*
 * Gives list windows their shared behaviour: keys and double-clicks on the grid call Add, Edit and
 * Delete, which consult the window's hooks before opening the detail window or deleting. Opening a
 * detail sets returnToRow_, so the next Form_Activate rereads the list and brings RowOfGrid back
 * into view. Deletion opens its own connection and deletes either the one row or, with
 * DependentRows, those rows and then the row in one transaction.
 */
#include "shared/ListFormBase.h"

#include <algorithm>

#include "platform/db/TransactionScope.h"
#include "platform/db/ado/Ado.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Services.h"
#include "platform/system/NumberRead.h"
#include "platform/system/RuntimeError.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsGrid.h"
#include "shared/GenericToolsOpeners.h"
#include "shared/GenericToolsWindows.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

void ListFormBase::SetListControls(DataGrid* grid, CommandButton* closeButton) {
    grid_ = grid;
    close_ = closeButton;
    // SetListControls must run before the list is used, because Edit, Delete and CurrentKey
    // dereference grid_ without a check.
    GenericTools::WatchGridFocus(*grid_, true);
    connect(grid_, &DataGrid::DblClick, this, [this] { Edit(); });
    connect(grid_, &DataGrid::KeyDown, this, [this](int& keyCode, int) {
        switch (keyCode) {
            case KeySpace:
                Edit();
                break;
            case KeyInsert:
                Add();
                break;
            case KeyDelete:
                Delete();
                break;
            default:
                return;
        }
        // Only the three keys handled above are consumed, so the grid does not act on them a
        // second time; other keys keep their code.
        keyCode = 0;
    });
    if (close_) connect(close_, &CommandButton::Click, this, [this] { Unload(); });
}

void ListFormBase::refreshList() {
    HourglassScope hourglass;
    RequeryList(ListQuery());
}

void ListFormBase::Form_Activate() {
    if (IsMinimized()) return;
    if (!returnToRow_ || !grid_) {
        refreshList();
    } else {
        // Back from a detail window opened here: the list is read again and the row the
        // user opened comes back into view, current.
        returnToRow_ = false;
        // For RowOfGrid 40 with 20 visible rows, the count below stops at 61.
        bool reposition = true;
        // Placing the row needs the rows up to a page past it, not all of them.
        GenericTools::GridRefreshKeepRow(
            *grid_, [this] { refreshList(); }, [this] { return RecordsUpTo(RowOfGrid + grid_->VisibleRows() + 1); },
            false, reposition, RowOfGrid, false);
    }
    // The list's keys (Insert, Space, Delete) work at once: the grid has the focus.
    if (grid_ && grid_->isEnabled() && grid_->isVisibleTo(this)) grid_->setFocus(Qt::OtherFocusReason);
}

void ListFormBase::Form_Resize() {
    if (IsMinimized()) return;
    KeepDesignSize();
    // close_ may be null; the grid is sized to the form with or without it.
    if (grid_) GenericTools::ResizeGridToForm(*grid_, *this, close_);
}

void ListFormBase::OpenDetail(bool addMode, long id, bool hasRecords) {
    GenericTools::ShowDetailForm(*grid_, DetailWindow(), addMode, id, RowOfGrid, hasRecords);
}

long ListFormBase::CurrentKey() const {
    // Text that is not a whole number within long's range gives 0.
    return static_cast<long>(
        fu::sys::readWholeNumber(grid_->ColumnText(KeyColumn()), fu::sys::kLongMin, fu::sys::kLongMax).value_or(0));
}

void ListFormBase::Add() {
    if (!DetailPreconditionsMet(true)) return;
    // -1 stands for no row in add mode; returnToRow_ is set only after the detail window has been
    // opened.
    OpenDetail(true, -1, HasRecords());
    returnToRow_ = true;
}

void ListFormBase::Edit() {
    if (!DetailPreconditionsMet(false)) return;
    if (!HasRecords()) {
        GenericTools::ShowNoRecordsMessage();
        return;
    }
    OpenDetail(false, CurrentKey(), true);
    returnToRow_ = true;
}

void ListFormBase::Delete() {
    // Every way out of here gives the pointer back.
    HourglassScope hourglass(this);
    const int row = grid_->Row();
    if (!HasRecords()) {
        GenericTools::ShowNoRecordsMessage();
        return;
    }
    const long id = CurrentKey();
    bool deleted = false;
    // A failure in the guards or in the delete is reported and counts as nothing deleted.
    try {
        if (DeleteGuardsAllow(id) &&
            MsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion) == IdYes)
            deleted = DeleteRecord(id);
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
    }
    // With no deletion and no requery wanted, the list and its current row stay as they were.
    if (!deleted && !RequeriesAfterEveryDelete()) return;
    try {
        refreshList();
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
        return;
    }
    // The old position is clamped to the rows left: deleting row 5 of six leaves five rows, so row
    // 4 becomes current.
    if (row >= 0 && grid_->RowCount() > 0) grid_->setRow(std::min(row, grid_->RowCount() - 1));
}

std::string& ListFormBase::ListConnectString() const { return TollbrakenGlobals::MainConnect; }

bool ListFormBase::DeleteRecord(long id) { return deleteRow(id, nullptr); }

bool ListFormBase::DeleteWithDependentRows(long id, const DependentRows& dependents) {
    return deleteRow(id, &dependents);
}

bool ListFormBase::deleteRow(long id, const DependentRows* dependents) {
    const bool jet = TollbrakenGlobals::IsAccessDB;
    GenericTools::AdoObjects objects;
    auto& conn = objects.conn;
    auto& rs = objects.rs;
    conn = std::make_shared<fu::ado::Connection>();
    if (!GenericADO::OpenConnection(conn, ListConnectString(), false)) return false;
    rs = std::make_shared<fu::ado::Recordset>();
    rs->Open("SELECT * FROM [" + DeleteTable() + "] WHERE [ID] = " + std::to_string(id), conn, fu::ado::adOpenKeyset,
             fu::ado::adLockPessimistic);
    if (rs->Eof()) {
        MsgBox("That ID is no longer on file.", MbExclamation);
        // A plain delete never asks for a requery of a vanished row; with dependent rows,
        // vanishedRowRequeries decides.
        return dependents && dependents->vanishedRowRequeries;
    }
    if (!dependents) {
        const bool deleted = GenericADO::AdoDelete(*rs, false, jet);
        // The Jet cache is refreshed whether or not the delete succeeded.
        GenericADO::RefreshJetCache(conn, jet);
        return deleted;
    }
    fu::db::TransactionScope transaction(*conn);
    // A nonzero result is the failure's number, reported with the dependents' failure text;
    // returning here leaves the transaction uncommitted.
    if (const long failed = dependents->remove(*conn, id)) {
        GenericTools::ReportError(fu::sys::RuntimeError(failed, dependents->failure));
        return false;
    }
    if (!GenericADO::AdoDelete(*rs, dependents->refreshInDelete, jet)) return false;
    // Committed only once both the dependent rows and the row itself are deleted.
    transaction.commit();
    GenericADO::RefreshJetCache(conn, jet);
    return true;
}
