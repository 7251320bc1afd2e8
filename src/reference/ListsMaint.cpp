/*
 * Shows the entries of one list, named by DataID, in a grid bound to an ADO data control, and
 * opens ListEntryDetail to add or edit one. The record source is set on the first activation.
 * Every activation while not minimized refreshes the grid and restores the remembered row, which
 * is how changes from the detail window or RemoveIt appear. RemoveIt deletes through its own DAO
 * connection and leaves the grid untouched until that refresh.
 */
#include "reference/ListsMaint.h"

#include "platform/db/ado/Ado.h"
#include "platform/db/dao/Dao.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Layout.h"
#include "platform/forms/Services.h"
#include "platform/system/NumberRead.h"
#include "platform/system/RuntimeError.h"
#include "reference/ListEntryDetail.h"
#include "shared/GenericADO.h"
#include "shared/GenericDAO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsGrid.h"
#include "shared/GenericToolsOpeners.h"
#include "shared/GenericToolsWindows.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

namespace {
// This is the index of "Position" among the columns added in the constructor (Table Name 0 through
// Position 4), so it must change with that list.
constexpr int kPositionColumn = 4;

// Their places at the window's design size; the window's resize fits the grid to the
// window and keeps Close at its right edge.
// clang-format off
constexpr Place kPlaces[] = {
    // control                 left   top  width height
    {"ListEntriesGrid",           0,    0,  9000,  4500},
    {"CloseButton",            8000, 4700,  1000,   375},
};
// clang-format on
}  // namespace

ListsMaint::ListsMaint() : PatternForm("ListsMaint") {
    setCaption("Application List Entries");
    resize(640, 360);
    adoListData = add<AdoDataControl>("adoListData");
    ListEntriesGrid = add<DataGrid>("ListEntriesGrid");
    for (const char* c : {"Table Name", "Value", "Description", "Abbreviation", "Position"})
        ListEntriesGrid->addColumn(c, c);
    CloseButton = add<CommandButton>("CloseButton");
    CloseButton->setCaption("Close");
    connect(CloseButton, &CommandButton::Click, this, [this] { Unload(); });
    connect(ListEntriesGrid, &DataGrid::DblClick, this, [this] { EditEntry(); });
    connect(ListEntriesGrid, &DataGrid::KeyDown, this, [this](int& keyCode, int) {
        // Only Insert and Delete are handled, and the key code is zeroed for those two; other keys
        // return and keep their code.
        if (keyCode == KeyInsert) {
            AddEntry();
        } else if (keyCode == KeyDelete) {
            RemoveIt();
        } else {
            return;
        }
        keyCode = 0;
    });
    GenericTools::WatchGridFocus(*ListEntriesGrid, false);
    GenericADO::WatchAdodcErrors(*adoListData, [this] { setUpDataControl(); });
    placeControls(*this, kPlaces);
}

void ListsMaint::setUpDataControl() {
    // Until the first activation names a list, the control runs this query on Value -1.
    GenericADO::ConfigureAdodc(*adoListData, TollbrakenGlobals::ListsConnect,
                               "SELECT * FROM [Lists] WHERE [Value] = -1", 3, 10);
}

void ListsMaint::Form_Load() {
    setUpDataControl();
    ListEntriesGrid->setDataSource(adoListData);
    RecordDesignSize();
}

void ListsMaint::Form_Activate() {
    if (!activated_) {
        activated_ = true;
        // DataID must be set before the first activation; later changes to it are not read again.
        adoListData->setRecordSource("SELECT * FROM [Lists] WHERE [Table Name] = '" + GenericTools::SqlQuote(DataID) +
                                     "'");
        adoListData->Refresh();
    }
    // While minimized the refresh is skipped, so it happens at the next activation that is not
    // minimized.
    if (IsMinimized()) return;
    auto rs = adoListData->Recordset();
    // loaded_ and row_ are passed through so the grid returns to the row last used.
    if (rs) GenericADO::AdoGridRefreshKeepRow(*ListEntriesGrid, *rs, loaded_, row_, true);
}

void ListsMaint::Form_Resize() {
    if (IsMinimized()) return;
    KeepDesignSize();
    GenericTools::ResizeGridToForm(*ListEntriesGrid, *this, CloseButton);
}

long ListsMaint::recordCount() const {
    auto rs = adoListData->Recordset();
    // No recordset counts as no rows.
    return rs ? static_cast<long>(rs->RecordCount()) : 0;
}

void ListsMaint::EditEntry() {
    const bool hasRows = recordCount() > 0;
    int position = 0;
    if (hasRows) {
        // An empty or unreadable Position cell gives position 0.
        position = static_cast<int>(
            fu::sys::readWholeNumber(ListEntriesGrid->ColumnText(kPositionColumn), fu::sys::kLongMin, fu::sys::kLongMax)
                .value_or(0));
    }
    GenericTools::ShowListEntryDetailForm(*ListEntriesGrid, Forms::get<ListEntryDetail>(), false, DataID, position,
                                          row_, hasRows);
}

void ListsMaint::AddEntry() {
    // Position -1 goes with add mode, and the detail window picks the next position itself.
    GenericTools::ShowListEntryDetailForm(*ListEntriesGrid, Forms::get<ListEntryDetail>(), true, DataID, -1, row_,
                                          recordCount() > 0);
}

void ListsMaint::RemoveIt() {
    HourglassScope hourglass(this);
    // The row is remembered first, so the next refresh returns to it even when the removal stops
    // early.
    row_ = ListEntriesGrid->Row();
    if (recordCount() < 1) {
        GenericTools::ShowNoRecordsMessage();
        return;
    }
    if (MsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion) != IdYes) return;
    // The entry is found by list name and the position shown in the grid; a cell that does not
    // read as a whole number ends here.
    const auto pos =
        fu::sys::readWholeNumber(ListEntriesGrid->ColumnText(kPositionColumn), fu::sys::kLongMin, fu::sys::kLongMax);
    if (!pos) {
        MsgBox("That ID is no longer on file.", MbExclamation);
        return;
    }
    GenericTools::DaoObjects objects;
    auto& db = objects.db;
    auto& rs = objects.rs;
    try {
        // A database that does not open ends the removal without a message here.
        if (!GenericDAO::OpenDatabaseRetry(TollbrakenGlobals::ListsDBPath, false, objects)) return;
        rs = db->OpenRecordset("SELECT * FROM [Lists] WHERE [Table Name] = '" + GenericTools::SqlQuote(DataID) +
                                   "' AND [Position] = " + std::to_string(*pos),
                               fu::dao::dbOpenDynaset);
        // The row may have been removed since the grid was read; in that case the user is told.
        if (rs->Eof())
            MsgBox("That ID is no longer on file.", MbExclamation);
        else
            GenericDAO::DaoDelete(*rs);
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
    } catch (const std::exception&) {
        MsgBox("That ID is no longer on file.", MbExclamation);
    }
}
