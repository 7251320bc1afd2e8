/*
 * Lists the saved select-and-sort queries whose Primary Table is the report request's primary
 * table, and fills ListFormBase's hooks so the base list can requery, count, open the editor and
 * delete rows. Form_Load reads the primary table, gives the data control a placeholder source and
 * binds the grid. Use reads the chosen query's selection lines and sort lines, asking for any
 * value a line wants at run time. It builds the formula and sort list through SavedQueries and
 * writes them into ReportRequest only after every step has succeeded. A delete is refused while
 * frmCriteriaMaint or one of its line editors holds the query.
 */
#include "reports/frmCriteriaList.h"

#include <memory>
#include <vector>

#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Layout.h"
#include "platform/system/RuntimeError.h"
#include "platform/system/TextTrim.h"
#include "reports/ReportRequest.h"
#include "reports/SavedQueries.h"
#include "reports/frmCriteriaMaint.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsGrid.h"
#include "shared/GenericToolsOpeners.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

namespace {

// A null field reads as an empty string, so the line and sort builders never see a null; a query
// line with no connector gives "".
std::string textOf(fu::ado::Recordset& rs, const char* field) {
    const fu::db::Variant v = rs.Fields(field).Value();
    return v.isNull() ? std::string() : v.toText();
}

// The grid fills the 10000 by 4500 design size less these offsets; with the grid at kLeft, its
// width 10000 - kLeft ends at the window's design right edge, where Close's 9000 + 1000 also ends.
constexpr int kLeft = ListFormBase::kGridLeft;
constexpr int kTop = ListFormBase::kGridTop;
constexpr int kButtonTop = ListFormBase::kCloseTop;

// Their places at the window's design size; the list's resize fits the grid to the
// window and keeps Close at its right edge. Tab starts in the grid.
// clang-format off
constexpr Place kPlaces[] = {
    // control         left        top          width         height
    {"QueryGrid",     kLeft,      kTop, 10000 - kLeft,  4500 - kTop},
    {"UseButton",     kLeft, kButtonTop,         1000,          375},
    {"CloseButton",    9000, kButtonTop,         1000,          375},
};
// clang-format on

}  // namespace

frmCriteriaList::frmCriteriaList() : ListFormBase("frmCriteriaList") {
    setCaption("Select and Sort Definitions");
    resize(700, 360);
    QueryData = add<AdoDataControl>("QueryData");
    // The data control only feeds the grid and is never shown.
    QueryData->setVisible(false);
    UseButton = add<CommandButton>("UseButton");
    UseButton->setCaption("&Use");
    CloseButton = add<CommandButton>("CloseButton");
    CloseButton->setCaption("Close");
    QueryGrid = add<DataGrid>("QueryGrid");
    // Each caption is also the field name it binds to.
    for (const char* f : {"ID", "Primary Table", "Description", "Permanent", "Created By", "Date Created", "Updated By",
                          "Last Updated"})
        QueryGrid->addColumn(f, f);
    // Counting from ID at 0, column 3 is Permanent; it is shown as yes/no, with "(Not Set)" passed
    // for the remaining case.
    GenericTools::ShowYesNoColumn(*QueryGrid, 3, "(Not Set)");
    // Until the next activation the grid shows no rows rather than a broken query.
    GenericADO::WatchAdodcErrors(*QueryData, [this] { InitListData(); });
    connect(UseButton, &CommandButton::Click, this, [this] { UseButton_Click(); });
    // Close only unloads: the request stays as the last Use left it.
    SetListControls(QueryGrid, CloseButton);
    // Runs after every control exists, since kPlaces finds them by name.
    placeControls(*this, kPlaces);
}

// A report path from an earlier request is not passed to the editor unless setReportID sets it
// again.
void frmCriteriaList::Form_Initialize() { ReportID.clear(); }

void frmCriteriaList::Form_Load() {
    // Read once per load: ListQuery, BuildQuery and GetRuntimeValue all use this copy, so the list
    // follows the request as it stood when the window loaded.
    primaryTable_ = ReportRequest::PrimaryTable();
    // The placeholder source selects by ID -1, so the grid is bound to the table's columns before
    // any list query runs.
    InitListData();
    QueryGrid->setDataSource(QueryData);
    RecordDesignSize();
}

void frmCriteriaList::InitListData() {
    GenericADO::ConfigureAdodc(*QueryData, TollbrakenGlobals::QueriesConnect,
                               "SELECT * FROM [Select and Sort Queries] WHERE [ID] = -1", 3, 10);
}

// The table name comes from the report request, never from typed text.
std::string frmCriteriaList::ListQuery() const {
    // The name goes through SqlQuote before it is put between the single quotes of the literal.
    return "SELECT * FROM [Select and Sort Queries] WHERE [Primary Table] = '" + GenericTools::SqlQuote(primaryTable_) +
           "'";
}

void frmCriteriaList::RequeryList(const std::string& sql) {
    // The connection string is set again on every requery, so the control always uses the current
    // QueriesConnect.
    QueryData->setConnectionString(TollbrakenGlobals::QueriesConnect);
    QueryData->setRecordSource(sql);
    QueryData->Refresh();
}

long frmCriteriaList::RecordsUpTo(long limit) const { return QueryData->RecordCountUpTo(limit); }

Form& frmCriteriaList::DetailWindow() { return Forms::get<frmCriteriaMaint>(); }

std::string& frmCriteriaList::ListConnectString() const { return TollbrakenGlobals::QueriesConnect; }

void frmCriteriaList::OpenDetail(bool addMode, long id, bool hasRecords) {
    // The report path and the remembered grid row go with the call, so the editor gets the
    // request's report file.
    GenericTools::ShowCriteriaDetailForm(*QueryGrid, DetailWindow(), addMode, id, ReportID, RowOfGrid, hasRecords);
}

// A query this program holds open in its editor, or one with a line open in a line
// editor, cannot go: the wait for its lock could never end, and its lines would be
// gone before the wait began.
bool frmCriteriaList::DeleteGuardsAllow(long id) {
    if (frmCriteriaMaint::EditorOpenFor(id) || frmCriteriaMaint::LineEditorOpenFor(id)) {
        MsgBox(LockWait::kOwnLockMessage, MbExclamation);
        return false;
    }
    return true;
}

// The lines go first, in one transaction with the query row: a query whose row could
// not be deleted keeps its lines.
bool frmCriteriaList::DeleteRecord(long id) {
    DependentRows lines;
    // DeleteQueryLines returns a long that frmCriteriaMaint treats as a failure when it is not 0;
    // the failure text goes with it to DeleteWithDependentRows.
    lines.remove = [](fu::ado::Connection& conn, long query) { return SavedQueries::DeleteQueryLines(conn, query); };
    lines.failure = "The query's lines could not be deleted.";
    return DeleteWithDependentRows(id, lines);
}

void frmCriteriaList::CloseButton_Click() { Unload(); }

void frmCriteriaList::UseButton_Click() {
    try {
        if (!HasRecords()) {
            MsgBox("You must first create or click on a query row.", MbInformation);
            QueryGrid->SetFocus();
            return;
        }
        // The key of the grid's current row; HasRecords above makes sure there is one.
        const long id = CurrentKey();
        const std::optional<Built> built = BuildQuery(id);
        // BuildQuery has already told the user why, or the user cancelled a question.
        if (!built) return;
        // The request changes only once the whole query is built.
        ReportRequest::ReportQueryID = id;
        ReportRequest::ReportSelection = built->selection;
        ReportRequest::ReportSortFields = built->sortFields;
        Unload();
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
    }
}

std::optional<frmCriteriaList::Built> frmCriteriaList::BuildQuery(long queryId) {
    // The id is a number from the grid's key, so it goes into the SQL text without quotes.
    const std::string id = std::to_string(queryId);
    std::vector<SavedQueries::SelectionLine> lines;
    std::vector<SavedQueries::SortLine> sorts;
    {
        GenericTools::AdoObjects objects;
        objects.conn = std::make_shared<fu::ado::Connection>();
        // OpenConnection reports its own failure.
        if (!GenericADO::OpenConnection(objects.conn, TollbrakenGlobals::QueriesConnect, false)) return std::nullopt;
        auto& rs = objects.rs;
        rs = std::make_shared<fu::ado::Recordset>();
        // Ordered by Line Number, because the lines are joined into the formula in this order.
        rs->Open("SELECT * FROM [Selection Criteria] WHERE [Query ID] = " + id + " ORDER BY [Line Number]",
                 objects.conn, fu::ado::adOpenKeyset, fu::ado::adLockReadOnly);
        for (; !rs->Eof(); rs->MoveNext()) {
            SavedQueries::SelectionLine line;
            const fu::db::Variant number = rs->Fields("Line Number").Value();
            line.lineNumber = number.isNull() ? 0 : static_cast<long>(number.toLong());
            const fu::db::Variant prompted = rs->Fields("Get Value at Runtime").Value();
            // The user is asked in the middle of the read; a cancel abandons the whole query, and
            // nothing is written to the request.
            if (!prompted.isNull() && prompted.toBool()) {
                std::optional<std::string> answer = GetRuntimeValue(*rs);
                if (!answer) return std::nullopt;
                line.value = *answer;
            } else {
                line.value = textOf(*rs, "Value");
            }
            line.open = textOf(*rs, "Open Parentheses");
            line.table = textOf(*rs, "Table Name");
            line.field = textOf(*rs, "Field Name");
            line.comparison = textOf(*rs, "Comparison Operator");
            line.close = textOf(*rs, "Close Parentheses");
            line.connector = textOf(*rs, "Connector");
            lines.push_back(std::move(line));
        }
        rs->Close();
        rs = std::make_shared<fu::ado::Recordset>();
        rs->Open("SELECT * FROM [Sort Criteria] WHERE [Query ID] = " + id + " ORDER BY [Line Number]", objects.conn,
                 fu::ado::adOpenKeyset, fu::ado::adLockReadOnly);
        // Each sort line is built from its table, field and direction, in that order.
        for (; !rs->Eof(); rs->MoveNext())
            sorts.push_back(
                {textOf(*rs, "Table Name"), textOf(*rs, "Field Name"), textOf(*rs, "Ascending or Descending")});
    }
    const SavedQueries::Selection selection = SavedQueries::BuildSelection(lines, primaryTable_);
    // CheckSelection gives a message only when it refuses the formula; that message is shown and
    // the query is not used.
    if (const auto refused = SavedQueries::CheckSelection(selection, lines, ReportRequest::ReportTables)) {
        MsgBox(*refused, MbExclamation);
        return std::nullopt;
    }
    return Built{selection.formula, SavedQueries::BuildSortList(sorts, primaryTable_)};
}

// Builds the question from the line, asks until the answer passes CheckCriterionValue, and returns
// it as CheckCriterionValue gives it.
std::optional<std::string> frmCriteriaList::GetRuntimeValue(fu::ado::Recordset& line) {
    const std::string prompt = textOf(line, "Runtime Value Prompt");
    // The table is resolved through LineTable against the primary table, both for the field check
    // and for the field type.
    const std::string table = SavedQueries::LineTable(textOf(line, "Table Name"), primaryTable_);
    const std::string field = textOf(line, "Field Name");
    const std::string stored = textOf(line, "Value");
    std::string question = prompt;
    std::string title;
    std::string defaultAnswer;
    // A stored prompt is asked as it is, with no title and no default. Without one, the question
    // names the field only when that field exists in the main database: a field named Odometer
    // that is found gives "Enter Odometer:", and a missing field or a failed connection gives
    // "Enter Value:".
    if (prompt.empty()) {
        bool found = false;
        GenericTools::AdoObjects objects;
        auto& conn = objects.conn;
        conn = std::make_shared<fu::ado::Connection>();
        if (GenericADO::OpenConnection(conn, TollbrakenGlobals::MainConnect, false))
            found = GenericADO::AdoFieldExists(conn, table, field);
        question = found ? "Enter " + field + ":" : "Enter Value:";
        title = ReportRequest::ReportTitle + " Parameters";
        defaultAnswer = stored;
    }
    int type = 0;
    int failed = 0;
    GenericADO::AdoxGetFieldType(TollbrakenGlobals::MainConnect, table, field, type, failed);
    // Asks again after each refused answer; only a valid answer or Cancel leaves the loop.
    for (;;) {
        const std::optional<std::string> answer = InputBoxAnswer(question, title, defaultAnswer);
        if (!answer) return std::nullopt;
        // An empty answer makes no formula for a field other than text ("{T.F} = ").
        if (!SavedQueries::IsTextType(type) && fu::sys::trim(*answer).empty()) {
            MsgBox("A value is required here. Enter one, or click Cancel not to use the query.", MbExclamation);
            continue;
        }
        // Either a value in the formula's form or a message explaining the refusal.
        const SavedQueries::CheckedValue checked = SavedQueries::CheckCriterionValue(*answer, type, false);
        if (checked.value) return checked.value;
        MsgBox(checked.message, MbExclamation);
    }
}
