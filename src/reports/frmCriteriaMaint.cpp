/*
 * Edits one saved query on AdoDetailForm. QueryData holds the query's row under a pessimistic
 * lock, and SelectData and SortData show its selection and sort lines in two grids, filtered by
 * DataID. Keys and double-clicks on a grid open frmSelectMaint or frmSortMaint for one line, or
 * delete a line in a transaction of its own. The static EditorOpenFor and LineEditorOpenFor let
 * the list and this window refuse actions that would leave an editor working on a query that is
 * gone. created_ records that this window added the row, so Cancel deletes the new query's lines
 * inside the row's transaction before the base class undoes the row.
 */
#include "reports/frmCriteriaMaint.h"

#include "platform/db/TransactionScope.h"
#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/system/NumberRead.h"
#include "platform/system/RuntimeError.h"
#include "reports/ReportRequest.h"
#include "reports/SavedQueries.h"
#include "reports/frmSelectMaint.h"
#include "reports/frmSortMaint.h"
#include "shared/DetailControls.h"
#include "shared/FieldTable.h"
#include "shared/FieldValues.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsGrid.h"
#include "shared/GenericToolsOpeners.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;
using namespace DetailControls;
using FieldValues::EmptyBox;

namespace {

// Shown by both OK and Cancel while a line editor holds a line of this query.
constexpr const char* kLineOpenMessage =
    "A line of this query is open in another window of this program. Close it and try again.";

std::string queryId(long id) { return std::to_string(id); }

// The grids below the fields, each under its caption.
constexpr int kSelectTop = RowTop(3) + 120;
// The selection grid starts at kSelectTop + 300 and is 2100 high, so it ends at kSelectTop + 2400;
// 2520 leaves 120 before the sort caption.
constexpr int kSortTop = kSelectTop + 2520;

// clang-format off
constexpr FieldLine kFields[] = {
    // control  column          kind
    // The query's row is read by its ID: the box shows the window's DataID.
    {"Text2",   "ID",           FieldKind::Shown()},
    {"Text1",   "Description",  FieldKind::Text(EmptyBox::EmptyText)},
    {"Check1",  "Permanent",    FieldKind::Flag()},
};

// The grids start at 120 and are 11000 wide, inside the 11400 width the constructor gives the
// window; the buttons stand at 9000, to the right of the fields.
constexpr Place kPlaces[] = {
    // control           left      top               width  height
    TabStop("Text2"),
    TabStop("Text1"),
    {"Check1",         kBoxLeft, RowTop(2),           3600,   300},
    {"OKButton",       9000,     kTop,                1100,   375},
    {"CancelButton",   9000,     kTop + 480,          1100,   375},
    {"lblSelectGrid",  120,      kSelectTop,          3000,   280},
    {"SelectGrid",     120,      kSelectTop + 300,   11000,  2100},
    {"lblSortGrid",    120,      kSortTop,            3000,   280},
    {"SortGrid",       120,      kSortTop + 300,     11000,  1800},
};
// clang-format on

}  // namespace

frmCriteriaMaint::frmCriteriaMaint() : AdoDetailForm("frmCriteriaMaint") {
    setCaption("Select and Sort Criteria");
    Text2 = AddRowBox(*this, "Text2", "Database ID", 0, 0, 1200);
    // The ID is only shown and never typed.
    Text2->setEnabled(false);
    Text1 = AddRowBox(*this, "Text1", "Description", 1, 50, 4500);
    Check1 = add<CheckBox>("Check1");
    Check1->setCaption("Keep this Query Permanently");
    CreateButtons(*this, OKButton, CancelButton);

    auto* selectCaption = add<Label>("lblSelectGrid");
    selectCaption->setCaption("Selection Criteria");
    SelectGrid = add<DataGrid>("SelectGrid");
    SelectGrid->setColumns({{"ID", "ID", "", -1, true},
                            {"Line", "Line Number", "", -1, true},
                            {"", "Open Parentheses", "", -1, true},
                            {"Table Name", "Table Name", "", -1, true},
                            {"Field Name", "Field Name", "", -1, true},
                            {"Operator", "Comparison Operator", "", -1, true},
                            {"Value", "Value", "", -1, true},
                            {"Get Value at Runtime", "Get Value at Runtime", "", -1, true},
                            {"Runtime Value Prompt", "Runtime Value Prompt", "", -1, true},
                            {"", "Close Parentheses", "", -1, true},
                            {"Connector", "Connector", "", -1, true},
                            {"Created By", "Created By", "", -1, true},
                            {"Date Created", "Date Created", "", -1, true},
                            {"Updated By", "Updated By", "", -1, true},
                            {"Last Updated", "Last Updated", "", -1, true}});
    // Counting from ID at 0, column 7 is Get Value at Runtime; it is shown as yes/no, with "(Not
    // Set)" passed for the remaining case.
    GenericTools::ShowYesNoColumn(*SelectGrid, 7, "(Not Set)");
    auto* sortCaption = add<Label>("lblSortGrid");
    sortCaption->setCaption("Sort Criteria");
    SortGrid = add<DataGrid>("SortGrid");
    SortGrid->setColumns({{"ID", "ID", "", -1, true},
                          {"Line", "Line Number", "", -1, true},
                          {"Table Name", "Table Name", "", -1, true},
                          {"Field Name", "Field Name", "", -1, true},
                          {"A/D?", "Ascending or Descending", "", -1, true},
                          {"Created By", "Created By", "", -1, true},
                          {"Date Created", "Date Created", "", -1, true},
                          {"Updated By", "Updated By", "", -1, true},
                          {"Last Updated", "Last Updated", "", -1, true}});
    // The client area plus the window's frame.
    Move(Left(), Top(), 11400, kSortTop + 2600);

    QueryData = add<AdoDataControl>("QueryData");
    SelectData = add<AdoDataControl>("SelectData");
    SortData = add<AdoDataControl>("SortData");
    // All three controls are hidden data sources, and each one on error falls back to a source of
    // its own table.
    for (AdoDataControl* data : {QueryData, SelectData, SortData}) {
        data->setVisible(false);
        // The control that failed goes back to its empty source.
        GenericADO::WatchAdodcErrors(*data, [this, data] {
            // The captured control pointer chooses the table, so one handler body serves all three
            // controls.
            const char* table = data == QueryData    ? "Select and Sort Queries"
                                : data == SelectData ? "Selection Criteria"
                                                     : "Sort Criteria";
            data->setRecordSource(std::string("SELECT * FROM [") + table + "] WHERE [ID] = -1");
        });
    }
    // Binds the ID, Description and Permanent boxes to their columns as kFields lists them.
    SetFields(kFields);
    placeControls(*this, kPlaces);

    SetDetailButtons(OKButton, CancelButton);
    WatchTextField(Text1);
    // Capitalizes the description's words on every change.
    connect(Text1, &TextBox::Change, this, [this] { GenericTools::CapitalizeWords(*Text1); });
    ConnectLineGrid(SelectGrid, true);
    ConnectLineGrid(SortGrid, false);
}

// Wires one grid; the selection flag picks the selection line handlers or the sort line handlers,
// so both grids behave alike.
void frmCriteriaMaint::ConnectLineGrid(DataGrid* grid, bool selection) {
    GenericTools::WatchGridFocus(*grid, true);
    connect(grid, &DataGrid::DblClick, this, [this, selection] {
        // Reported catches and reports an error from opening the editor instead of letting it
        // leave the event.
        Reported([&] {
            selection ? UpdateSelect() : UpdateSort();
            return true;
        });
    });
    connect(grid, &DataGrid::KeyDown, this, [this, selection](int& keyCode, int) {
        const int key = keyCode;
        // Every other key goes on to the grid unchanged.
        if (key != KeySpace && key != KeyDelete && key != KeyInsert) return;
        // Clearing the key code through the reference takes the key from the grid, so Delete and
        // Insert act only through the handlers below.
        keyCode = 0;
        Reported([&] {
            if (key == KeySpace) selection ? UpdateSelect() : UpdateSort();
            if (key == KeyDelete) selection ? RemoveItSelect() : RemoveItSort();
            if (key == KeyInsert) selection ? AddSelect() : AddSort();
            return true;
        });
    });
}

void frmCriteriaMaint::Form_Initialize() {
    // Read at initialization, so a new query records the request's primary table in
    // SetNeutralValues.
    primaryTable_ = ReportRequest::PrimaryTable();
    created_ = false;
}

void frmCriteriaMaint::Form_Load() {
    // The base load runs first; the line sources are then given their placeholders, and the grids
    // are bound after that.
    AdoDetailForm::Form_Load();
    InitData();
    SelectGrid->setDataSource(SelectData);
    SortGrid->setDataSource(SortData);
}

void frmCriteriaMaint::Form_Resize() { AdoDetailForm::Form_Resize(); }

void frmCriteriaMaint::InitData() {
    // Only the query's row is opened with a pessimistic lock; the line controls keep
    // ConfigureAdodc's settings.
    GenericADO::ConfigureAdodc(*QueryData, TollbrakenGlobals::QueriesConnect,
                               "SELECT * FROM [Select and Sort Queries] WHERE [ID] = -1", 2, 1);
    QueryData->setLockType(fu::ado::adLockPessimistic);
    GenericADO::ConfigureAdodc(*SelectData, TollbrakenGlobals::QueriesConnect,
                               "SELECT * FROM [Selection Criteria] WHERE [ID] = -1", 3, 10);
    GenericADO::ConfigureAdodc(*SortData, TollbrakenGlobals::QueriesConnect,
                               "SELECT * FROM [Sort Criteria] WHERE [ID] = -1", 3, 10);
}

std::string frmCriteriaMaint::RecordSql(long id) const {
    return "SELECT * FROM [Select and Sort Queries] WHERE [ID] = " + queryId(id);
}

std::string& frmCriteriaMaint::ConnectString() const { return TollbrakenGlobals::QueriesConnect; }

// Only the query row is read here. The line sources are set by DataID but read only when
// RefreshChildGrids refreshes them, and a failed read returns null.
std::shared_ptr<fu::ado::Recordset> frmCriteriaMaint::OpenRecordSource(const std::string& sql) {
    HourglassScope hourglass;
    QueryData->setConnectionString(TollbrakenGlobals::QueriesConnect);
    QueryData->setRecordSource(sql);
    const bool read = QueryData->Refresh();
    SelectData->setRecordSource("SELECT * FROM [Selection Criteria] WHERE [Query ID] = " + queryId(DataID) +
                                " ORDER BY [Line Number]");
    SortData->setRecordSource("SELECT * FROM [Sort Criteria] WHERE [Query ID] = " + queryId(DataID) +
                              " ORDER BY [Line Number]");
    return read ? QueryData->Recordset() : nullptr;
}

void frmCriteriaMaint::SetNeutralValues(fu::ado::Recordset& rs) {
    // A new row gets the request's primary table, which is also the column frmCriteriaList filters
    // on, so the new query shows in that list.
    rs.Fields("Primary Table").setValue(fu::db::Variant(primaryTable_));
}

void frmCriteriaMaint::FirstActivation() {
    // AddMode is read before the base activation runs, and stays recorded after RemoveLine clears
    // AddMode.
    created_ = AddMode;
    AdoDetailForm::FirstActivation();
    // The grids are read only when the row was loaded and the window is not minimized.
    if (RecordLoaded() && !IsMinimized()) RefreshChildGrids();
}

void frmCriteriaMaint::RefreshChildGrids() {
    SelectData->Refresh();
    SortData->Refresh();
}

bool frmCriteriaMaint::EditorOpenFor(long id) {
    // existing() finds the editor without creating it; an editor that is not loaded, or that holds
    // another query, does not count.
    const auto* editor = Forms::existing<frmCriteriaMaint>();
    return editor && editor->isLoaded() && editor->DataID == id;
}

bool frmCriteriaMaint::LineEditorOpenFor(long id) {
    const auto* select = Forms::existing<frmSelectMaint>();
    const auto* sort = Forms::existing<frmSortMaint>();
    return (select && select->isLoaded() && select->QueryID == id) || (sort && sort->isLoaded() && sort->QueryID == id);
}

void frmCriteriaMaint::OKButton_Click() {
    // As with Cancel: the open line editor would go on holding and saving a line of a
    // query whose window is gone.
    if (LineEditorOpenFor(DataID)) {
        MsgBox(kLineOpenMessage, MbExclamation);
        return;
    }
    AdoDetailForm::OKButton_Click();
}

void frmCriteriaMaint::CancelButton_Click() {
    // The line editor's transaction and row would outlive the query they belong to.
    if (LineEditorOpenFor(DataID)) {
        MsgBox(kLineOpenMessage, MbExclamation);
        return;
    }
    // Only a query this window created, whose row is still held in an open transaction, has its
    // lines deleted here.
    if (created_ && record() && HoldsTransaction()) {
        // A new query goes with its lines, in the transaction that deletes its row, also
        // when a line was deleted meanwhile.
        const bool linesGone = Reported([this] {
            // The lines are deleted on the record's own connection, so their deletion belongs to
            // the transaction that will undo the row.
            const long failed = SavedQueries::DeleteQueryLines(*record()->ActiveConnection(), DataID);
            if (failed != 0) throw fu::sys::RuntimeError(failed, "The lines of the new query could not be deleted.");
            return true;
        });
        // When the lines could not be deleted, Reported has shown the error, and the window stays
        // open with the row kept.
        if (!linesGone) return;
        // RemoveLine may have cleared AddMode; setting it again makes the base Cancel remove the
        // new row instead of keeping it.
        AddMode = true;
    }
    AdoDetailForm::CancelButton_Click();
}

long frmCriteriaMaint::Rows(AdoDataControl& data) {
    auto rs = data.Recordset();
    // A control with no recordset counts as empty.
    return rs ? static_cast<long>(rs->RecordCount()) : 0;
}

long frmCriteriaMaint::LineKey(DataGrid& grid) const {
    // Column 0 is the ID in both grids; text that is not a whole number in the long range gives
    // key 0.
    return static_cast<long>(
        fu::sys::readWholeNumber(grid.ColumnText(0), fu::sys::kLongMin, fu::sys::kLongMax).value_or(0));
}

void frmCriteriaMaint::AddSelect() {
    // A new line gets id -1, and the last argument tells the editor whether the grid already has
    // lines.
    GenericTools::ShowSelectDetailForm(*SelectGrid, Forms::get<frmSelectMaint>(), true, DataID, -1, ReportID,
                                       RowOfSelect, Rows(*SelectData) > 0);
}

void frmCriteriaMaint::AddSort() {
    GenericTools::ShowSortDetailForm(*SortGrid, Forms::get<frmSortMaint>(), true, DataID, -1, RowOfSort,
                                     Rows(*SortData) > 0);
}

void frmCriteriaMaint::UpdateSelect() {
    // Editing with an empty grid only shows the no-records message.
    if (Rows(*SelectData) < 1) {
        GenericTools::ShowNoRecordsMessage();
        return;
    }
    GenericTools::ShowSelectDetailForm(*SelectGrid, Forms::get<frmSelectMaint>(), false, DataID, LineKey(*SelectGrid),
                                       ReportID, RowOfSelect, true);
}

void frmCriteriaMaint::UpdateSort() {
    if (Rows(*SortData) < 1) {
        GenericTools::ShowNoRecordsMessage();
        return;
    }
    GenericTools::ShowSortDetailForm(*SortGrid, Forms::get<frmSortMaint>(), false, DataID, LineKey(*SortGrid),
                                     RowOfSort, true);
}

void frmCriteriaMaint::RemoveItSelect() { RemoveLine("Selection Criteria", *SelectData, *SelectGrid); }

void frmCriteriaMaint::RemoveItSort() { RemoveLine("Sort Criteria", *SortData, *SortGrid); }

void frmCriteriaMaint::RemoveLine(const std::string& table, AdoDataControl& data, DataGrid& grid) {
    HourglassScope hourglass(this);
    // From here on OK stamps the update; Cancel of a new query still removes it.
    AddMode = false;
    // AddMode is cleared even when there is nothing to delete.
    if (Rows(data) < 1) {
        GenericTools::ShowNoRecordsMessage();
        return;
    }
    if (MsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion) != IdYes) return;
    // The key is read after the confirmation, from the row that is current at that point.
    const long id = LineKey(grid);
    {
        GenericTools::AdoObjects objects;
        objects.conn = std::make_shared<fu::ado::Connection>();
        // A connection that cannot be opened ends the delete; the grid is left as it was.
        if (!GenericADO::OpenConnection(objects.conn, TollbrakenGlobals::QueriesConnect, false)) return;
        objects.rs = std::make_shared<fu::ado::Recordset>();
        // The line is read on a connection of its own, so its delete does not join the query row's
        // transaction.
        objects.rs->Open("SELECT * FROM [" + table + "] WHERE [ID] = " + std::to_string(id), objects.conn,
                         fu::ado::adOpenKeyset, fu::ado::adLockPessimistic);
        // The row can be gone when another window deleted it after the grid was read.
        if (objects.rs->Eof()) {
            MsgBox("That ID is no longer on file.", MbExclamation);
            return;
        }
        fu::db::TransactionScope transaction(*objects.conn);
        // A failed delete returns before commit, so the transaction ends without being committed.
        if (!GenericADO::AdoDelete(*objects.rs, false, TollbrakenGlobals::IsAccessDB)) return;
        transaction.commit();
        // Runs after the commit, so that data.Refresh below can see the deletion.
        GenericADO::RefreshJetCache(objects.conn, TollbrakenGlobals::IsAccessDB);
    }
    // The grid rereads its lines only after the delete has succeeded; every early return leaves it
    // unchanged.
    data.Refresh();
}
