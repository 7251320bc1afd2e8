/*
 * Shows the assets in a read-only grid fed by a hidden data control, and gives the list base its
 * query, requery, row count, detail window and two delete steps. The constructor builds the
 * controls and columns. Form_Load binds the data control to a source that matches no row before
 * the base's own load runs. The in-service box picks which of the two real sources a refresh uses.
 * Deleting runs the guards first (the reserved ID, then the odometer and maintenance rows, each
 * needing a Yes), then hands the removal to the asset removal step along with its messages.
 */
#include "assets/frmInventoryList.h"

#include <memory>

#include "assets/AssetRemoval.h"
#include "assets/frmInventoryMaint.h"
#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Layout.h"
#include "platform/forms/Services.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/KDGlobals.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

// The division name comes through a left join, so an asset whose Division ID has no Divisions row
// still appears, with an empty Description.
const char* const frmInventoryList::kInServiceSource =
    "SELECT Vehicles.*, Divisions.Description FROM Vehicles LEFT JOIN Divisions ON Vehicles.[Division ID] = "
    "Divisions.[Division ID] WHERE No_Longer_In_Service = False ORDER BY Vehicles.[Asset ID]";
const char* const frmInventoryList::kAllAssetsSource =
    "SELECT Vehicles.*, Divisions.Description FROM Vehicles LEFT JOIN Divisions ON Vehicles.[Division ID] = "
    "Divisions.[Division ID] ORDER BY Vehicles.[Asset ID]";
// Used only at load, so the grid is bound to the full column set before any real source is chosen.
const char* const frmInventoryList::kEmptySource =
    "SELECT Vehicles.*, Divisions.Description FROM Vehicles LEFT JOIN Divisions ON Vehicles.[Division ID] = "
    "Divisions.[Division ID] WHERE Vehicles.[ID] = -1";

namespace {

// Currency format for the four life-cost columns and the purchase price.
constexpr const char* kMoney = "\"$\"#,##0.00";

// Their places at the window's design size; the list's resize fits the grid to the
// window and keeps Close at its right edge.
// clang-format off
constexpr Place kPlaces[] = {
    // control        left   top  width height
    {"chkInService",   120,  120,  2400,   300},
    {"InventoryGrid",  120,  540,  9240,  3900},
    {"CloseButton",   8280,   60,  1080,   360},
};
// clang-format on

}  // namespace

frmInventoryList::frmInventoryList() : ListFormBase("frmInventoryList") {
    setCaption("Asset List");
    Move(0, 0, 9600, 5400);
    chkInService = add<CheckBox>("chkInService");
    chkInService->setCaption("In Service Only");
    // The list opens filtered: ListQuery reads this value, so the first refresh shows only assets
    // still in service.
    chkInService->setValue(Checked);
    InventoryGrid = add<DataGrid>("InventoryGrid");
    CloseButton = add<CommandButton>("CloseButton");
    CloseButton->setCaption("Close");
    CloseButton->setCancel(true);
    adoAssets = add<AdoDataControl>("adoAssets");
    adoAssets->setVisible(false);
    setUpGrid();
    SetListControls(InventoryGrid, CloseButton);
    placeControls(*this, kPlaces);
    // A click before the window is loaded does not requery, since the data control has no
    // connection until Form_Load configures it.
    connect(chkInService, &CheckBox::Click, this, [this] {
        if (isLoaded()) RefreshAssetList();
    });
    GenericADO::WatchAdodcErrors(*adoAssets);
}

std::vector<GridColumn> frmInventoryList::ListColumns() {
    struct Col {
        const char* caption;
        const char* field;
        const char* format;
    };
    static const Col cols[] = {{"ID", "ID", ""},
                               {"Asset ID", "Asset ID", ""},
                               {"Vehicles.Description", "Vehicles.Description", ""},
                               {"VIN/Serial Number", "VIN/Serial Number", ""},
                               {"Division", "Division ID", ""},
                               {"Location", "Location ID", ""},
                               {"Class", "Class ID", ""},
                               {"Entry Date", "Entry Date", ""},
                               {"Purchase Date", "Purchase Date", ""},
                               {"Purchase Price", "Purchase Price", kMoney},
                               {"Replace Date", "Replacement Date", ""},
                               {"Fuel Type", "Fuel Type", ""},
                               {"Meter Type", "Meter Type", ""},
                               {"Model Year", "Model Year", ""},
                               {"Life Maint Cost", "Life Maintenance Cost", kMoney},
                               {"Life Oper Cost", "Life Operational Cost", kMoney},
                               {"Life Fuel Cost", "Life Fuel Cost", kMoney},
                               {"Life Usage Cost", "Life Usage Cost", kMoney},
                               {"Notes", "Notes", ""},
                               {"Type", "Type", ""},
                               {"Secondary Asset ID", "Secondary Asset ID", ""},
                               {"Created By", "Created By", ""},
                               {"Date Created", "Date Created", ""},
                               {"Updated By", "Updated By", ""},
                               {"Last Updated", "Last Updated", ""}};
    std::vector<GridColumn> columns;
    for (const Col& c : cols) columns.push_back(GridColumn{c.caption, c.field, c.format, -1, true});
    // The key is in the grid for the openers, practically out of sight.
    columns.front().width = 15;
    return columns;
}

void frmInventoryList::setUpGrid() {
    // Columns are set before the data source, so the grid binds to the captions and formats above
    // rather than to the recordset's own fields.
    InventoryGrid->setColumns(ListColumns());
    InventoryGrid->setDataSource(adoAssets);
}

void frmInventoryList::Form_Load() {
    // The data control starts on the empty source; ListFormBase::Form_Load, called last, is left
    // to choose the real query.
    GenericADO::ConfigureAdodc(*adoAssets, TollbrakenGlobals::MainConnect, kEmptySource, fu::ado::adUseClient, 10);
    adoAssets->setLockType(fu::ado::adLockReadOnly);
    ListFormBase::Form_Load();
}

std::string frmInventoryList::ListQuery() const {
    // Only Checked selects the in-service source; any other value of the box lists all assets.
    return chkInService->Value() == Checked ? kInServiceSource : kAllAssetsSource;
}

void frmInventoryList::RequeryList(const std::string& sql) {
    // The connection string may have changed since Load (data location, options).
    adoAssets->setConnectionString(TollbrakenGlobals::MainConnect);
    adoAssets->setRecordSource(sql);
    adoAssets->Refresh();
}

void frmInventoryList::RefreshAssetList() {
    HourglassScope hourglass;
    RequeryList(ListQuery());
}

// The count is capped at limit by the data control, so the caller learns only whether there are at
// least that many rows.
long frmInventoryList::RecordsUpTo(long limit) const { return adoAssets->RecordCountUpTo(limit); }

Form& frmInventoryList::DetailWindow() { return Forms::get<frmInventoryMaint>(); }

bool frmInventoryList::DeleteGuardsAllow(long id) {
    // The reserved deleted-asset ID is refused before any connection is opened.
    if (id == KDGlobals::GetDeletedInventoryID()) {
        MsgBox("This ID is reserved for deleted assets.\rIt cannot be removed.", MbInformation);
        return false;
    }
    // Column 1 holds the Asset ID (column 0 is the numeric key), and the child tables are searched
    // by that text, not by id.
    const std::string assetId = InventoryGrid->ColumnText(1);
    GenericTools::AdoObjects objects;
    objects.conn = std::make_shared<fu::ado::Connection>();
    // If the connection cannot be opened, the delete stops with no message of its own.
    if (!GenericADO::OpenConnection(objects.conn, TollbrakenGlobals::MainConnect, false)) return false;
    // Each question is asked only when rows exist; a No to either cancels, and with no child rows
    // at all the delete goes ahead unasked.
    if (Assets::AssetHasRows(objects.conn, "Odometer Entries", assetId) &&
        MsgBox("The item has odometer entries. Continue?", MbYesNo | MbQuestion) != IdYes)
        return false;
    if (Assets::AssetHasRows(objects.conn, "Maintenance Transactions", assetId) &&
        MsgBox("The item has maintenance entries. Continue?", MbYesNo | MbQuestion) != IdYes)
        return false;
    return true;
}

// True when the list must be read again: after a commit and after a roll-back alike.
bool frmInventoryList::DeleteRecord(long id) {
    Assets::RemovalNotices notices;
    // Each notice is a callback that RemoveAsset may call at its matching step; this window only
    // supplies the message texts.
    notices.vanished = [] { MsgBox("That ID is no longer on file.", MbExclamation); };
    notices.childRowsKept = [](const std::string& table) {
        const char* what = table == "Odometer Entries"       ? "odometer readings"
                           : table == "Maintenance Schedule" ? "maintenance entries"
                                                             : "scheduled maintenance";
        MsgBox(std::string("Unable to remove asset's ") + what + ". Removal cancelled.", MbInformation);
    };
    notices.beforeAssetRow = [] {
        MsgBox(
            "WARNING: Accumulating rermoved Asset costs into the Deleted Asset in not yet functional. This data "
            "will be permanently lost.",
            MbInformation);
    };
    const Assets::RemovalOutcome outcome = Assets::RemoveAsset(id, notices);
    // Any other outcome leaves the list as it is, without reading it again.
    return outcome == Assets::RemovalOutcome::RolledBack || outcome == Assets::RemovalOutcome::Removed;
}
