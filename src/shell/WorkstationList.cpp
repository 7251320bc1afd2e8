/*
 * Lists every application workstation in a grid fed by a hidden ADO data control, with the two
 * yes/no switch columns shown as text. The constructor builds the controls, and Form_Load then
 * binds the grid to a query that matches no row, so the columns exist before any data arrives. The
 * overrides give ListFormBase what it needs to work the list: the ordered query, how to read it
 * again, a capped row count, the detail window, the table rows are deleted from, and the
 * connection string.
 */
#include "shell/WorkstationList.h"

#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Form.h"
#include "shared/GenericADO.h"
#include "shared/GenericToolsGrid.h"
#include "shared/TollbrakenGlobals.h"
#include "shell/WorkstationMaint.h"

using namespace fu::forms;

WorkstationList::WorkstationList() : ListFormBase("WorkstationList") {
    setCaption("Application Workstations");
    resize(760, 360);
    WorkstationData = add<AdoDataControl>("WorkstationData");
    WorkstationData->setVisible(false);
    WorkstationGrid = add<DataGrid>("WorkstationGrid");
    WorkstationGrid->setLeft(120);
    WorkstationGrid->setTop(120);
    WorkstationGrid->setWidth(10900);
    WorkstationGrid->setHeight(4900);
    // Column 0 alone gets a fixed width of 60. The other eight pass -1, and each column keeps its
    // field name as its caption.
    WorkstationGrid->setColumns({{"ID", "ID", "", 60, true},
                                 {"Workstation Name", "Workstation Name", "", -1, true},
                                 {"Allow Access", "Allow Access", "", -1, true},
                                 {"Active", "Active", "", -1, true},
                                 {"Notes", "Notes", "", -1, true},
                                 {"Date Created", "Date Created", "", -1, true},
                                 {"Created By", "Created By", "", -1, true},
                                 {"Last Updated", "Last Updated", "", -1, true},
                                 {"Updated By", "Updated By", "", -1, true}});
    // Column indexes count from zero in the list above, so 2 is "Allow Access" and 3 is "Active".
    GenericTools::ShowYesNoColumn(*WorkstationGrid, 2, "(Not Set)");
    GenericTools::ShowYesNoColumn(*WorkstationGrid, 3, "(Not Set)");
    GenericADO::WatchAdodcErrors(*WorkstationData);
    // The grid is the list control handed to the base class, and no second control is given.
    SetListControls(WorkstationGrid, nullptr);
}

void WorkstationList::Form_Load() {
    InitListData();
    RecordDesignSize();
}

void WorkstationList::InitListData() {
    // A query on [ID] = -1 gives the grid its columns and no rows, until RequeryList loads the
    // real list.
    GenericADO::ConfigureAdodc(*WorkstationData, TollbrakenGlobals::UsersConnect,
                               "SELECT * FROM [Application Workstation List] WHERE [ID] = -1", 3, 10);
    WorkstationGrid->setDataSource(WorkstationData);
}

std::string WorkstationList::ListQuery() const {
    return "SELECT * FROM [Application Workstation List] ORDER BY [Workstation Name]";
}

void WorkstationList::RequeryList(const std::string& sql) {
    // The connection string is set again before each read, so a requery always uses the current
    // value of UsersConnect.
    WorkstationData->setConnectionString(TollbrakenGlobals::UsersConnect);
    WorkstationData->setRecordSource(sql);
    WorkstationData->Refresh();
}

// Counting stops at limit, so the result never goes above it even for a longer list.
long WorkstationList::RecordsUpTo(long limit) const { return WorkstationData->RecordCountUpTo(limit); }

Form& WorkstationList::DetailWindow() { return Forms::get<WorkstationMaint>(); }

// This returns a reference to the shared global, not a copy.
std::string& WorkstationList::ListConnectString() const { return TollbrakenGlobals::UsersConnect; }
