/*
 * Lists every odometer reading joined to its vehicle row in a grid fed by an ADO data control,
 * inside the list behaviour that ListFormBase supplies. On load, the control is bound to a query
 * that asks for ID -1, so the grid gets the joined columns before any real query runs. ListQuery
 * then supplies the real query, and RequeryList sets it as the record source and refreshes. If the
 * data control reports an error, that first query is put back. Opening or adding a reading goes to
 * frmOdometerMaint, but only after a one-row probe of Vehicles finds an asset.
 */
#include "assets/frmOdometerList.h"

#include "assets/frmOdometerMaint.h"
#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Layout.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsOpeners.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

namespace {

// Origins shared with ListFormBase; kPlaces sizes the grid from them against a 10000 by 4800
// design extent, so its width is 10000 - kLeft.
constexpr int kLeft = ListFormBase::kGridLeft;
constexpr int kTop = ListFormBase::kGridTop;
constexpr int kButtonTop = ListFormBase::kCloseTop;

// Their places at the window's design size; the list's resize fits the grid to the
// window and keeps Close at its right edge.
// clang-format off
constexpr Place kPlaces[] = {
    // control          left        top          width         height
    {"grdOdometers",   kLeft,      kTop, 10000 - kLeft,  4800 - kTop},
    {"CloseButton",     9000, kButtonTop,         1000,          375},
};
// clang-format on

}  // namespace

frmOdometerList::frmOdometerList() : ListFormBase("frmOdometerList") {
    setCaption("Odometer Readings");
    resize(720, 380);
    adoOdometers = add<AdoDataControl>("adoOdometers");
    grdOdometers = add<DataGrid>("grdOdometers");
    // Both joined tables carry ID and Asset ID, since Vehicles is queried by [ID] and joined on
    // [Asset ID]. The prefix picks the reading's copy under SELECT *.
    grdOdometers->addColumn("ID", "Odometer Entries.ID", "", 45);
    grdOdometers->addColumn("Asset ID", "Odometer Entries.Asset ID");
    grdOdometers->addColumn("Description", "Description");
    grdOdometers->addColumn("VIN/Serial Number", "VIN/Serial Number");
    grdOdometers->addColumn("Model Year", "Model Year");
    grdOdometers->addColumn("Mileage", "Mileage");
    grdOdometers->addColumn("Date", "Date");
    grdOdometers->addColumn("Notes", "Odometer Entries.Notes");
    // The audit columns are taken from the reading's table in the same way, for example "Odometer
    // Entries.Created By".
    for (const char* f : {"Date Created", "Created By", "Last Updated", "Updated By"})
        grdOdometers->addColumn(f, std::string("Odometer Entries.") + f);
    CloseButton = add<CommandButton>("CloseButton");
    CloseButton->setCaption("Close");
    CloseButton->setCancel(true);
    // The grid stays empty until the next activation queries again.
    GenericADO::WatchAdodcErrors(*adoOdometers, [this] { SetEmptySource(); });
    // ListFormBase drives the grid and Close through these two controls.
    SetListControls(grdOdometers, CloseButton);
    placeControls(*this, kPlaces);
}

void frmOdometerList::SetEmptySource() {
    // Uses an INNER JOIN filtered to ID -1, so the control carries the joined columns while asking
    // for a single impossible-looking row.
    GenericADO::ConfigureAdodc(
        *adoOdometers, TollbrakenGlobals::MainConnect,
        "SELECT * FROM [Odometer Entries] INNER JOIN [Vehicles] ON [Odometer Entries].[Asset ID] "
        "= [Vehicles].[Asset ID] WHERE [Odometer Entries].ID = -1",
        3, 10);
}

void frmOdometerList::Form_Load() {
    // The source is configured before the grid is bound to the control, so the grid never binds to
    // an unset control.
    SetEmptySource();
    grdOdometers->setDataSource(adoOdometers);
    // Records the current size as the base from which the list's resize fits the grid and keeps
    // Close at the right edge.
    RecordDesignSize();
}

std::string frmOdometerList::ListQuery() const {
    // Unlike the INNER JOIN of SetEmptySource, this LEFT JOIN keeps a reading with no matching
    // vehicle, leaving its Vehicles columns Null.
    return std::string("SELECT * FROM [Odometer Entries] LEFT JOIN [Vehicles] ") +
           "ON [Odometer Entries].[Asset ID] = [Vehicles].[Asset ID] " +
           "ORDER BY [Odometer Entries].[Asset ID], [Mileage]";
}

void frmOdometerList::RefreshOdometerList() { RequeryList(ListQuery()); }

void frmOdometerList::RequeryList(const std::string& sql) {
    adoOdometers->setRecordSource(sql);
    adoOdometers->Refresh();
}

long frmOdometerList::RecordsUpTo(long limit) const { return adoOdometers->RecordCountUpTo(limit); }

Form& frmOdometerList::DetailWindow() { return Forms::get<frmOdometerMaint>(); }

bool frmOdometerList::DetailPreconditionsMet(bool /*adding*/) {
    bool any = false;
    {
        GenericTools::AdoObjects objects;
        objects.conn = std::make_shared<fu::ado::Connection>();
        // When the connection cannot be opened, false is returned without the asset message below.
        if (!GenericADO::OpenConnection(objects.conn, TollbrakenGlobals::MainConnect, false)) return false;
        objects.rs = std::make_shared<fu::ado::Recordset>();
        // Existence is all that is needed, so one row is read forward-only and read-only.
        objects.rs->Open("SELECT TOP 1 * FROM [Vehicles]", objects.conn, fu::ado::adOpenForwardOnly,
                         fu::ado::adLockReadOnly);
        any = !objects.rs->Eof();
    }
    if (!any) MsgBox("You must first define some Assets.", MbExclamation);
    return any;
}

void frmOdometerList::OpenDetail(bool addMode, long id, bool hasRecords) {
    // An existing reading stays with its asset; a new one may be given any.
    const std::string assetId = addMode ? std::string() : grdOdometers->ColumnText(1);
    GenericTools::ShowAssetDetailForm(*grdOdometers, DetailWindow(), addMode, id, assetId, RowOfGrid, hasRecords);
}
