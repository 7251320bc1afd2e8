/*
 * Lists the lookup-list definitions in a grid bound to an ADO data control. The control starts on
 * a query for one fixed name. It is pointed at every definition, ordered by name, on the first
 * activation only. A double-click hands the current row's Name to ListsMaint, and resizing keeps
 * the grid fitted to the window.
 */
#include "reference/ListsList.h"

#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Form.h"
#include "platform/forms/Layout.h"
#include "reference/ListsMaint.h"
#include "shared/GenericADO.h"
#include "shared/GenericToolsGrid.h"
#include "shared/GenericToolsOpeners.h"
#include "shared/GenericToolsWindows.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

namespace {

// Their places at the window's design size; the window's resize fits the grid to the
// window and keeps Close at its right edge.
// clang-format off
constexpr Place kPlaces[] = {
    // control                 left   top  width height
    {"ApplicationListGrid",       0,    0,  9000,  4500},
    {"CloseButton",            8000, 4700,  1000,   375},
};
// clang-format on

}  // namespace

ListsList::ListsList() : PatternForm("ListsList") {
    setCaption("Application Lists");
    resize(640, 360);
    adoLists = add<AdoDataControl>("adoLists");
    ApplicationListGrid = add<DataGrid>("ApplicationListGrid");
    for (const char* c :
         {"Name", "Description", "Type", "User Modifiable", "Date Created", "Created By", "Last Updated", "Updated By"})
        ApplicationListGrid->addColumn(c, c);
    CloseButton = add<CommandButton>("CloseButton");
    CloseButton->setCaption("Close");
    connect(CloseButton, &CommandButton::Click, this, [this] { Unload(); });
    connect(ApplicationListGrid, &DataGrid::DblClick, this, [this] { OpenEntries(); });
    GenericTools::WatchGridFocus(*ApplicationListGrid, false);
    // After a data-control error, the control is configured again from the start.
    GenericADO::WatchAdodcErrors(*adoLists, [this] { setUpDataControl(); });
    placeControls(*this, kPlaces);
}

void ListsList::setUpDataControl() {
    // Until the first activation sets the real record source, the control runs this query on one
    // fixed name.
    GenericADO::ConfigureAdodc(*adoLists, TollbrakenGlobals::ListsConnect,
                               "SELECT * FROM [List Definitions] WHERE [Name] = '~~~~~~'", 3, 10);
}

void ListsList::Form_Load() {
    setUpDataControl();
    ApplicationListGrid->setDataSource(adoLists);
    // The design size recorded here is what KeepDesignSize holds to on resize.
    RecordDesignSize();
}

void ListsList::Form_Activate() {
    // The grid has the focus whenever the window comes back, so its keys work at once.
    ApplicationListGrid->setFocus(Qt::OtherFocusReason);
    // The definitions are read only on the first activation; later activations only move the
    // focus.
    if (activated_) return;
    activated_ = true;
    adoLists->setRecordSource("SELECT * FROM [List Definitions] ORDER BY [Name]");
    adoLists->Refresh();
}

void ListsList::Form_Resize() {
    // A minimized window is skipped, so the grid is fitted only to a real size.
    if (IsMinimized()) return;
    KeepDesignSize();
    GenericTools::ResizeGridToForm(*ApplicationListGrid, *this, CloseButton);
}

void ListsList::OpenEntries() {
    auto rs = adoLists->Recordset();
    // With no recordset or no rows, an empty name is passed and hasRows tells the opener there is
    // no current row.
    const bool hasRows = rs && rs->RecordCount() > 0;
    GenericTools::ShowListDetailForm(*ApplicationListGrid, Forms::get<ListsMaint>(), false,
                                     hasRows ? ApplicationListGrid->ColumnText(0) : std::string(), RowOfGrid, hasRows);
}
