// The saved-query windows as the user reaches them from the report window: the query
// list and its Use, the query editor, and the selection and sort line editors.

#include <QPointer>

#include <sstream>

#include "EventLoop.h"
#include "HelperProcess.h"
#include "ReportWindowTestSupport.h"
#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/TextBox.h"
#include "platform/system/ComputerName.h"
#include "platform/system/RuntimeError.h"
#include "reports/SavedQueries.h"
#include "reports/frmCriteriaList.h"
#include "reports/frmCriteriaMaint.h"
#include "reports/frmSelectMaint.h"
#include "reports/frmSortMaint.h"
#include "shared/GenericADO.h"
#include "shell/DataInitialization.h"

namespace reports_test {
namespace {

using namespace fu::forms;
using fu::db::Variant;

// Another workstation that holds a row of the queries database, as its query editor
// would.
int serveQueryHolder(fu::test::HelperIO& io) {
    // conn and rs are held for the whole serve loop. The lock that a lock command takes therefore
    // stays in force across later calls until serveLines returns.
    std::shared_ptr<fu::ado::Connection> conn;
    std::shared_ptr<fu::ado::Recordset> rs;
    return fu::test::serveLines(io, [&](const std::string& line) -> std::string {
        // The command is the text before the first space: "lock 1" gives cmd "lock" and rest "1".
        // A line without a space gives an empty rest.
        const auto space = line.find(' ');
        const std::string cmd = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        try {
            if (cmd == "open") {
                conn = std::make_shared<fu::ado::Connection>();
                // rest is the database path; Share Deny None lets this program and the helper open
                // the same file at once.
                conn->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + rest + ";Mode=Share Deny None");
                return "ok";
            }
            if (cmd == "lock") {
                rs = std::make_shared<fu::ado::Recordset>();
                rs->Open("SELECT * FROM [Select and Sort Queries] WHERE [ID] = " + rest, conn, fu::ado::adOpenKeyset,
                         fu::ado::adLockPessimistic);
                // Writing Description back to its own value starts an edit of the row, which under
                // pessimistic locking holds the row's lock. The stored text is unchanged.
                rs->Fields("Description").setValue(rs->Fields("Description").Value());
                return "ok";
            }
        } catch (const fu::sys::RuntimeError& e) {
            // A runtime error is answered with its number, so the caller's ASSERT on "ok" shows
            // which one it was.
            return "error " + std::to_string(e.number());
        }
        return "unknown " + line;
    });
}
// Registered during static initialisation, so a HelperProcess started in the "query holder" mode
// serves these commands.
const bool queryHolderRegistered = fu::test::registerHelperMode("query holder", serveQueryHolder);

// The boxes of a selection line editor, in the order fill writes them. Connector, parentheses and
// prompted default to empty and false, so most lines are four strings, as in {"Vehicles", "Class
// ID", "=", "PU"}.
struct LineInput {
    LineInput(std::string table_, std::string field_, std::string op_, std::string value_, std::string connector_ = "",
              std::string open_ = "", std::string close_ = "", bool prompted_ = false)
        : table(std::move(table_)),
          field(std::move(field_)),
          op(std::move(op_)),
          value(std::move(value_)),
          connector(std::move(connector_)),
          open(std::move(open_)),
          close(std::move(close_)),
          prompted(prompted_) {}
    std::string table;
    std::string field;
    std::string op;
    std::string value;
    std::string connector;
    std::string open;
    std::string close;
    // True ticks Check1, which makes the line ask for its value when the query is used.
    bool prompted;
};

class QueryWindows : public ReportWindowTest {
protected:
    void SetUp() override {
        ReportWindowTest::SetUp();
        // This workstation's name; the in-use message in the other-workstation test lists it after
        // the helper's WS-B.
        fu::sys::setComputerNameForTests("WS-A");
        // Points the query windows at KD_SANDS.MDB in the data path, the same file that rows,
        // execQueries and the helper use.
        TollbrakenGlobals::QueriesDBPath = sands();
    }
    void TearDown() override {
        ReportWindowTest::TearDown();
        fu::sys::setComputerNameForTests("");
    }

    static std::string sands() { return TollbrakenGlobals::DataPath + "KD_SANDS.MDB"; }
    // Each row comes back as strings, one per column; a null column reads as "(null)", as the
    // placeholder test shows.
    static std::vector<std::vector<std::string>> rows(const std::string& sql, const std::vector<Variant>& params = {}) {
        return queryTexts(sands(), sql, params);
    }
    // A new session for each statement, used to place rows that the windows then read.
    static void execQueries(const std::string& sql, const std::vector<Variant>& params = {}) {
        auto s = fu::db::Session::open(sands(), fu::db::OpenOptions{});
        s->execute(sql, params);
    }
    // The query table is keyed by ID and the two line tables by Query ID. For example,
    // countOf("Sort Criteria", 1) counts the sort lines of query 1.
    static std::size_t countOf(const std::string& table, long queryId) {
        const char* key = table == "Select and Sort Queries" ? "ID" : "Query ID";
        return rows("SELECT * FROM [" + table + "] WHERE [" + key + "] = ?", {Variant(queryId)}).size();
    }
    // Sends the activation event straight to the window and settles. The tests do this before
    // reading grids that another window has changed, as after a line editor closes.
    static void activate(QWidget& w) {
        QEvent e(QEvent::WindowActivate);
        QApplication::sendEvent(&w, &e);
        settle();
    }

    // The inventory report's window, which the launcher must have opened; it is dereferenced
    // without a check.
    ReportForm& openInventory() {
        EXPECT_TRUE(KDGlobals::RunReportLauncher("KD_RptInventory"));
        settle();
        return *Forms::existing<ReportForm>();
    }
    frmCriteriaList& openList(ReportForm& w) {
        w.SelectButton_Click();
        settle();
        frmCriteriaList* list = Forms::existing<frmCriteriaList>();
        EXPECT_NE(list, nullptr);
        return *list;
    }
    // Leaves the current row on the one whose first column is the ID. When none matches, a failure
    // is recorded and the last row stays current.
    static void selectRow(DataGrid& grid, long id) {
        for (int r = 0; r < grid.RowCount(); ++r) {
            grid.setRow(r);
            if (grid.ColumnText(0) == std::to_string(id)) return;
        }
        ADD_FAILURE() << "no row with ID " << id;
    }
    frmCriteriaMaint& newQuery(frmCriteriaList& list) {
        list.Add();
        settle();
        return *Forms::existing<frmCriteriaMaint>();
    }
    frmCriteriaMaint& editQuery(frmCriteriaList& list, long id) {
        selectRow(*list.QueryGrid, id);
        list.Edit();
        settle();
        return *Forms::existing<frmCriteriaMaint>();
    }
    frmSelectMaint& newSelection(frmCriteriaMaint& q) {
        q.AddSelect();
        settle();
        return *Forms::existing<frmSelectMaint>();
    }
    // Every box is written, empty ones included, and the check box follows prompted.
    static void fill(frmSelectMaint& s, const LineInput& in) {
        s.Combo4->setText(in.table);
        s.Combo1->setText(in.field);
        s.Combo2->setText(in.op);
        s.Text1->setText(in.value);
        s.Combo3->setText(in.connector);
        s.Text2->setText(in.open);
        s.Text3->setText(in.close);
        s.Check1->setValue(in.prompted ? Checked : Unchecked);
    }
    // A selection line saved through its editor; the new line's ID.
    long addSelection(frmCriteriaMaint& q, const LineInput& in) {
        frmSelectMaint& s = newSelection(q);
        // Read before OK, because an accepted line closes its editor.
        const long id = s.DataID;
        fill(s, in);
        s.OKButton_Click();
        settle();
        // A closed editor means the line was accepted; a refusal would leave it open.
        EXPECT_EQ(Forms::existing<frmSelectMaint>(), nullptr) << in.field << " " << in.value;
        return id;
    }
    long addSort(frmCriteriaMaint& q, const std::string& field, bool descending) {
        q.AddSort();
        settle();
        frmSortMaint* s = Forms::existing<frmSortMaint>();
        EXPECT_NE(s, nullptr);
        // Returns 0 when no sort editor opened; the EXPECT above has already recorded the failure.
        if (!s) return 0;
        const long id = s->DataID;
        s->TableCombo->setText("Vehicles");
        s->FieldCombo->setText(field);
        (descending ? s->Option2 : s->Option1)->setValue(true);
        s->OKButton_Click();
        settle();
        return id;
    }
    // Every text of the preview, in page order.
    static std::vector<std::string> previewTexts(const fu::print::PreviewWindow& p) {
        std::vector<std::string> out;
        const auto& doc = p.document();
        // Every page is laid out first, so pageCount covers the whole report.
        doc.layOutAll();
        for (int i = 0; i < doc.pageCount(); ++i)
            for (const auto& item : doc.page(i).items) out.push_back(item.text);
        return out;
    }
    // Index of the first text equal to text, or -1; the tests compare indexes to check order.
    static long position(const std::vector<std::string>& texts, const std::string& text) {
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (texts[i] == text) return static_cast<long>(i);
        return -1;
    }
};

TEST_F(QueryWindows, APermanentQueryForTheInventoryListingChoosesAndOrdersItsRowsAndIsKept) {
    ReportForm& w = openInventory();
    ASSERT_TRUE(w.SelectButton->isEnabled());
    frmCriteriaList& list = openList(w);
    EXPECT_EQ(list.Caption(), "Select and Sort Definitions");
    // Only the delivered query, ID 1, is there before the test adds one.
    ASSERT_EQ(list.QueryGrid->RowCount(), 1) << "the delivered query made for the asset listings";
    list.QueryGrid->setRow(0);
    EXPECT_EQ(list.QueryGrid->ColumnText(2), "Public Works Assets In Service");

    frmCriteriaMaint& q = newQuery(list);
    const long id = q.DataID;
    // The new query takes an ID above the delivered 1 and shows it in Text2.
    EXPECT_GT(id, 1);
    EXPECT_EQ(q.Text2->Text(), std::to_string(id));
    // The new row stays in an open transaction until OK or Cancel decides it.
    EXPECT_TRUE(q.HoldsTransaction());
    q.Text1->setText("Public Works Pickups");
    q.Check1->setValue(Checked);
    // The lowercase "and" is stored as AND and the bare PW as 'PW'; the two lines get numbers 10
    // and 20.
    addSelection(q, {"Vehicles", "Division ID", "=", "PW", "and"});
    addSelection(q, {"Vehicles", "Class ID", "=", "PU"});
    addSort(q, "Purchase Price", true);
    // Activation refreshes the grids with the lines the editors just stored.
    activate(q);
    EXPECT_EQ(q.SelectGrid->RowCount(), 2);
    EXPECT_EQ(q.SortGrid->RowCount(), 1);
    q.OKButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmCriteriaMaint>(), nullptr);
    // Primary Table comes from the lines' table, and Created By from the fixture's user.
    EXPECT_EQ(rows("SELECT [Primary Table], [Description], [Created By] FROM [Select and Sort Queries] WHERE [ID] = ?",
                   {Variant(id)}),
              (std::vector<std::vector<std::string>>{{"Vehicles", "Public Works Pickups", "ann"}}));
    EXPECT_EQ(rows("SELECT [Line Number], [Table Name], [Field Name], [Comparison Operator], [Value], [Connector] "
                   "FROM [Selection Criteria] WHERE [Query ID] = ? ORDER BY [Line Number]",
                   {Variant(id)}),
              (std::vector<std::vector<std::string>>{{"10", "Vehicles", "Division ID", "=", "'PW'", "AND"},
                                                     {"20", "Vehicles", "Class ID", "=", "'PU'", ""}}));

    activate(list);
    ASSERT_EQ(list.QueryGrid->RowCount(), 2);
    selectRow(*list.QueryGrid, id);
    // Use turns the query into the request. Each line gives {Table.Field} op value, followed by
    // its connector, and the selection ends in two spaces. The sort line gives {Vehicles.Purchase
    // Price} DESCENDING.
    list.UseButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmCriteriaList>(), nullptr);
    EXPECT_EQ(ReportRequest::ReportQueryID, id);
    EXPECT_EQ(ReportRequest::ReportSelection, "{Vehicles.Division ID} = 'PW' AND {Vehicles.Class ID} = 'PU'  ");
    EXPECT_EQ(ReportRequest::ReportSortFields, "{Vehicles.Purchase Price} DESCENDING");

    activate(w);
    // The report window's description box shows the chosen query.
    EXPECT_EQ(w.Text1[2]->Text(), "Public Works Pickups");
    std::vector<std::string> texts;
    // Collects the preview's texts when the preview opens, since Proceed closes the report window.
    onPreview([&](fu::print::PreviewWindow& p) { texts = previewTexts(p); });
    w.ProceedButton_Click();
    settle();
    EXPECT_NE(position(texts, "Public Works Pickups"), -1);
    const long pw102 = position(texts, "PW-102");
    const long pw101 = position(texts, "PW-101");
    ASSERT_NE(pw102, -1);
    ASSERT_NE(pw101, -1);
    // Sorted by price descending, so PW-102 comes before PW-101.
    EXPECT_LT(pw102, pw101) << "the dearer pickup first";
    // The selection leaves out the other divisions and classes.
    for (const char* other : {"PW-201", "PK-101", "UT-101"}) EXPECT_EQ(position(texts, other), -1) << other;

    // The report window is gone; the permanent query stays with its lines.
    EXPECT_EQ(Forms::existing<ReportForm>(), nullptr);
    // A permanent query keeps its row and all three of its lines.
    EXPECT_EQ(countOf("Select and Sort Queries", id), 1u);
    EXPECT_EQ(countOf("Selection Criteria", id), 2u);
    EXPECT_EQ(countOf("Sort Criteria", id), 1u);
}

TEST_F(QueryWindows, ATemporaryQueryGoesWithItsLinesWhenTheReportWindowClosesAndCloseKeepsTheRequest) {
    ReportForm& w = openInventory();
    frmCriteriaList& list = openList(w);
    frmCriteriaMaint& q = newQuery(list);
    const long id = q.DataID;
    // Check1 is left unticked, so this query is temporary.
    q.Text1->setText("Just This Once");
    addSelection(q, {"Vehicles", "Class ID", "=", "DUMP"});
    addSort(q, "Asset ID", false);
    q.OKButton_Click();
    settle();
    activate(list);
    selectRow(*list.QueryGrid, id);
    list.UseButton_Click();
    settle();
    EXPECT_EQ(ReportRequest::ReportQueryID, id);
    EXPECT_EQ(ReportRequest::ReportSelection, "{Vehicles.Class ID} = 'DUMP'  ");

    // The list opened again and closed leaves the request as the Use left it.
    ReportRequest::ReportSelection.clear();  // as a query with no selection lines
    activate(w);
    frmCriteriaList& again = openList(w);
    // Close gives the list up without a Use, so the ID and sort stay as the earlier Use set them.
    again.CloseButton_Click();
    settle();
    EXPECT_EQ(ReportRequest::ReportQueryID, id);
    EXPECT_EQ(ReportRequest::ReportSortFields, "{Vehicles.Asset ID} ASCENDING");

    // Cancelling the report window deletes the temporary query and its lines; query 1 and its two
    // selection lines stay.
    w.CancelButton_Click();
    settle();
    EXPECT_EQ(countOf("Select and Sort Queries", id), 0u);
    EXPECT_EQ(countOf("Selection Criteria", id), 0u);
    EXPECT_EQ(countOf("Sort Criteria", id), 0u);
    EXPECT_EQ(countOf("Select and Sort Queries", 1), 1u) << "the permanent query is kept";
    EXPECT_EQ(countOf("Selection Criteria", 1), 2u);
}

// What a selection line stores, or why it is refused, whatever order its boxes were
// filled in.
TEST_F(QueryWindows, ALineStoresOnlyWhatTheFormulaCanReadAndARefusedLineStaysOpen) {
    ReportForm& w = openInventory();
    frmCriteriaList& list = openList(w);
    frmCriteriaMaint& q = editQuery(list, 1);
    ASSERT_EQ(q.DataID, 1);
    struct Case {
        LineInput in;
        std::string stored;  // the Value stored, when accepted
        std::string refusal;
        int icon;
    };
    const std::string notADate = "That is not a valid date. Please try again.";
    const std::string noOperator = "You must select a comparison operator.";
    const std::string noConnector = "You must select a connector from the list: none, AND or OR.";
    // Stored values by field type. Text already in quotes with no apostrophe inside, as 'abc', is
    // kept. Other text is quoted with every apostrophe doubled, so 'a'b' becomes '''a''b''' and a
    // lone ' becomes ''''. A m/d/y date becomes Date(y,m,d), a number loses its trailing zeros,
    // and no becomes False.
    const Case cases[] = {
        {{"Vehicles", "Description", "=", "Driver's side"}, "'Driver''s side'", "", MbExclamation},
        {{"Vehicles", "Description", "<>", "'abc'"}, "'abc'", "", MbExclamation},
        {{"Vehicles", "Description", "=", "'"}, "''''", "", MbExclamation},
        {{"Vehicles", "Description", "=", "'a'b'"}, "'''a''b'''", "", MbExclamation},
        {{"Vehicles", "Description", "=", ""}, "''", "", MbExclamation},
        {{"Vehicles", "Purchase Date", ">=", "3/7/2026"}, "Date(2026,3,7)", "", MbExclamation},
        {{"Vehicles", "Purchase Date", "<", "Date(2020,1,31)"}, "Date(2020,1,31)", "", MbExclamation},
        {{"Vehicles", "Purchase Date", ">", "next week"}, "", notADate, MbExclamation},
        {{"Vehicles", "Purchase Date", ">", "", "", "", "", true}, "", "", MbExclamation},
        {{"Vehicles", "Purchase Price", ">", "25000.50"}, "25000.5", "", MbExclamation},
        {{"Vehicles", "Purchase Price", ">", "25,000 dollars"}, "", "The value must be a number.", MbExclamation},
        {{"Vehicles", "No_Longer_In_Service", "=", "no"}, "False", "", MbExclamation},
        {{"Vehicles", "No_Longer_In_Service", "=", "maybe"}, "", "The value must be Yes or No.", MbExclamation},
        {{"Vehicles", "Asset ID", "=>", "PW-101"}, "", noOperator, MbCritical},
        {{"Vehicles", "Asset ID", "=", "PW-101", "XOR"}, "", noConnector, MbCritical},
        {{"Vehicles", "Asset ID", "=", "PW-101", "or", "((", "))"}, "'PW-101'", "", MbExclamation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.field + " " + c.in.op + " " + c.in.value + " " + c.in.connector);
        frmSelectMaint& s = newSelection(q);
        const long line = s.DataID;
        EXPECT_EQ(s.Caption(), "New Selection Row");
        // The value first, the field after it: OK formats it by the field's type.
        s.Text1->setText(c.in.value);
        fill(s, c.in);
        // Only refusals expect a message; an accepted line shows none.
        if (!c.refusal.empty()) dialogs->expectMsgBox(c.refusal, c.icon, IdOK);
        s.OKButton_Click();
        settle();
        if (!c.refusal.empty()) {
            ASSERT_NE(Forms::existing<frmSelectMaint>(), nullptr);
            // A refused line keeps its transaction, so Cancel can take the placeholder back.
            EXPECT_TRUE(s.HoldsTransaction());
            s.CancelButton_Click();
            settle();
            EXPECT_TRUE(rows("SELECT * FROM [Selection Criteria] WHERE [ID] = ?", {Variant(line)}).empty())
                << "Cancel removed the new line";
            continue;
        }
        ASSERT_EQ(Forms::existing<frmSelectMaint>(), nullptr);
        const auto stored = rows(
            "SELECT [Value], [Comparison Operator], [Connector], [Open Parentheses], [Close Parentheses], [Query ID] "
            "FROM [Selection Criteria] WHERE [ID] = ?",
            {Variant(line)});
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0][0], c.stored);
        EXPECT_EQ(stored[0][1], c.in.op);
        // The connector is stored in upper case, so or becomes OR.
        EXPECT_EQ(stored[0][2], c.in.connector == "or" ? "OR" : c.in.connector);
        EXPECT_EQ(stored[0][3], c.in.open);
        EXPECT_EQ(stored[0][4], c.in.close);
        // Every accepted line belongs to query 1.
        EXPECT_EQ(stored[0][5], "1");
    }
    q.CancelButton_Click();
    settle();
}

TEST_F(QueryWindows, TheParenthesisBoxesTakeOnlyTheirCharacterAndNamesAreCheckedAsValues) {
    ReportForm& w = openInventory();
    frmCriteriaList& list = openList(w);
    frmCriteriaMaint& q = editQuery(list, 1);
    frmSelectMaint& s = newSelection(q);
    const int beeps = beepCount();
    // Text2 takes only '('. The x, Backspace and ')' keys are each zeroed with a beep, three beeps
    // in all.
    for (int key : {int('('), int('x'), 8, int(')')}) {
        int k = key;
        emit s.Text2->KeyPress(k);
        EXPECT_EQ(k, key == '(' ? '(' : 0) << key;
    }
    EXPECT_EQ(beepCount(), beeps + 3);

    // A table name built to break out of a statement is only a name that is not there.
    const std::string odd = "Vehicles] WHERE 1 = 1; DROP TABLE [Vehicles";
    // The odd table name is looked up as a plain name. Two messages follow: table not found, then
    // field not found.
    s.Combo4->setText(odd);
    s.Combo1->setText("Asset ID");
    dialogs->expectMsgBox("Table '" + odd + "' not found in database.", MbInformation, IdOK);
    dialogs->expectMsgBox("The field name does not exist in the table. Select from the dropdown list.", MbInformation,
                          IdOK);
    EXPECT_FALSE(s.ValidateField());
    s.Combo4->setText("Vehicles");
    s.Combo1->setText("Asset ID' OR '1' = '1");
    dialogs->expectMsgBox("The field name does not exist in the table. Select from the dropdown list.", MbInformation,
                          IdOK);
    EXPECT_FALSE(s.ValidateField());
    s.Combo1->setText("asset id");
    dialogs->expectMsgBox("The field name does not exist in the table. Select from the dropdown list.", MbInformation,
                          IdOK);
    EXPECT_FALSE(s.ValidateField()) << "names compare exactly";
    s.Combo1->setText("Purchase Date");
    EXPECT_TRUE(s.ValidateField());
    EXPECT_EQ(s.FieldType(), 7);
    // Query 1's row is still there, so nothing in the odd name ran as a statement.
    EXPECT_EQ(countOf("Select and Sort Queries", 1), 1u);
    s.CancelButton_Click();
    settle();
    q.CancelButton_Click();
    settle();
}

// A sort line from the keyboard alone, keys as the window system gives them: Tab goes
// from the field to the direction (one stop, the chosen one), Down chooses Descending,
// Tab goes on to OK, Down there leaves the focus on OK (it used to move to Cancel, where
// Enter threw the typed line away), and Enter stores the line. Opened again, Tab from the
// field lands on the stored direction, Up chooses Ascending, and Enter stores that.
TEST_F(QueryWindows, ASortLineIsTypedAndItsDirectionChosenFromTheKeyboard) {
    ReportForm& w = openInventory();
    frmCriteriaList& list = openList(w);
    frmCriteriaMaint& q = editQuery(list, 1);
    // Name of the nearest Control at or above the focused widget, or (nowhere).
    const auto focusedName = [] {
        for (QWidget* f = QApplication::focusWidget(); f; f = f->parentWidget())
            if (Control* c = asControl(f)) return c->Name();
        return std::string("(nowhere)");
    };
    // Keys go through the window system's path, then the loop settles.
    const auto press = [](QWidget& window, int key) {
        fu::test::pressWindowKey(&window, key);
        settle();
    };
    const auto direction = [](long id) {
        return rows("SELECT [Table Name], [Field Name], [Ascending or Descending] FROM [Sort Criteria] WHERE [ID] = ?",
                    {Variant(id)});
    };

    q.AddSort();
    settle();
    frmSortMaint* s = Forms::existing<frmSortMaint>();
    ASSERT_NE(s, nullptr);
    const long id = s->DataID;
    // A new sort line starts with the focus on Text1; the first Tab reaches the table box.
    ASSERT_EQ(focusedName(), "Text1");
    press(*s, Qt::Key_Tab);
    fu::test::typeFocused("Vehicles");
    press(*s, Qt::Key_Tab);
    ASSERT_EQ(focusedName(), "FieldCombo");
    fu::test::typeFocused("Asset ID");
    press(*s, Qt::Key_Tab);
    // The two options share one Tab stop, on the chosen option, which is Option1 for a new line.
    EXPECT_EQ(focusedName(), "Option1");
    press(*s, Qt::Key_Down);
    // Down both moves the focus and chooses Descending.
    EXPECT_EQ(focusedName(), "Option2");
    EXPECT_TRUE(s->Option2->Value());
    press(*s, Qt::Key_Tab);
    EXPECT_EQ(focusedName(), "OKButton");
    press(*s, Qt::Key_Down);
    EXPECT_EQ(focusedName(), "OKButton");
    press(*s, Qt::Key_Return);
    EXPECT_EQ(Forms::existing<frmSortMaint>(), nullptr);
    // Descending is stored as D.
    EXPECT_EQ(direction(id), (std::vector<std::vector<std::string>>{{"Vehicles", "Asset ID", "D"}}));

    activate(q);
    selectRow(*q.SortGrid, id);
    // UpdateSort opens the editor on the grid's current line, here the one just stored.
    q.UpdateSort();
    settle();
    s = Forms::existing<frmSortMaint>();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->Option2->Value());
    // Three Tabs from Text1 go to the table box, the field box, then the direction group.
    for (int i = 0; i < 3; ++i) press(*s, Qt::Key_Tab);
    EXPECT_EQ(focusedName(), "Option2") << "the stored direction takes the group's stop";
    press(*s, Qt::Key_Up);
    EXPECT_EQ(focusedName(), "Option1");
    press(*s, Qt::Key_Tab);
    EXPECT_EQ(focusedName(), "OKButton");
    press(*s, Qt::Key_Return);
    EXPECT_EQ(Forms::existing<frmSortMaint>(), nullptr);
    // Up chose Ascending, which is stored as A.
    EXPECT_EQ(direction(id), (std::vector<std::vector<std::string>>{{"Vehicles", "Asset ID", "A"}}));
    q.CancelButton_Click();
    settle();
}

TEST_F(QueryWindows, AGivenUpSaveKeepsTheLineEditorOpenAndCancelRemovesItsPlaceholder) {
    ReportForm& w = openInventory();
    frmCriteriaList& list = openList(w);
    frmCriteriaMaint& q = editQuery(list, 1);
    frmSelectMaint& s = newSelection(q);
    const long line = s.DataID;
    EXPECT_EQ(rows("SELECT [Line Number] FROM [Selection Criteria] WHERE [ID] = ?", {Variant(line)}),
              (std::vector<std::vector<std::string>>{{"30"}}));
    // Eleven parentheses do not fit the field.
    fill(s, {"Vehicles", "Asset ID", "=", "PW-101", "", "(((((((((((", ""});
    // The save fails for length and the user answers Cancel, giving up the save but not the
    // window.
    dialogs->expectMsgBox(
        "The field is too small to accept the amount of data you attempted to add. Try inserting or pasting less "
        "data.\n\nContact your System Administrator about performing this function.Then click OK to continue or "
        "click Cancel to quit.",
        MbOKCancel | MbInformation, IdCancel);
    s.OKButton_Click();
    settle();
    ASSERT_NE(Forms::existing<frmSelectMaint>(), nullptr) << "the window stays with the user's entries";
    EXPECT_EQ(s.Text2->Text(), "(((((((((((");
    EXPECT_EQ(s.Combo1->Text(), "Asset ID");
    EXPECT_TRUE(s.HoldsTransaction());
    // The placeholder row is there with a null field name, so the failed save committed nothing.
    EXPECT_EQ(rows("SELECT [Field Name] FROM [Selection Criteria] WHERE [ID] = ?", {Variant(line)}),
              (std::vector<std::vector<std::string>>{{"(null)"}}))
        << "nothing committed";
    s.CancelButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmSelectMaint>(), nullptr);
    // Cancel deletes the placeholder row.
    EXPECT_TRUE(rows("SELECT * FROM [Selection Criteria] WHERE [ID] = ?", {Variant(line)}).empty());
    q.CancelButton_Click();
    settle();
}

TEST_F(QueryWindows, ANewQueryCancelledAfterALineWasDeletedIsStillRemovedWithItsLines) {
    ReportForm& w = openInventory();
    frmCriteriaList& list = openList(w);
    frmCriteriaMaint& q = newQuery(list);
    const long id = q.DataID;
    addSelection(q, {"Vehicles", "Class ID", "=", "PU", "AND"});
    addSelection(q, {"Vehicles", "Division ID", "=", "PW"});
    addSort(q, "Asset ID", false);
    activate(q);
    ASSERT_EQ(q.SelectGrid->RowCount(), 2);
    q.SelectGrid->setRow(1);
    // Deletes the second line, answered Yes.
    dialogs->expectMsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion, IdYes);
    q.RemoveItSelect();
    settle();
    EXPECT_EQ(q.SelectGrid->RowCount(), 1);
    // After the deletion the editor is out of add mode, yet the Cancel at the end still removes
    // the new query.
    EXPECT_FALSE(q.AddMode);
    EXPECT_EQ(countOf("Selection Criteria", id), 1u);

    // While a line editor of the query is open, the query stays.
    q.AddSort();
    settle();
    frmSortMaint* sort = Forms::existing<frmSortMaint>();
    ASSERT_NE(sort, nullptr);
    // One sort line at 10 exists, so the next is numbered 20.
    EXPECT_EQ(sort->Text1->Text(), "20");
    const std::string lineOpen =
        "A line of this query is open in another window of this program. Close it and try again.";
    // Cancel and OK are both refused while the sort editor is open, and the query editor stays
    // loaded.
    dialogs->expectMsgBox(lineOpen, MbExclamation, IdOK);
    q.CancelButton_Click();
    settle();
    ASSERT_NE(Forms::existing<frmCriteriaMaint>(), nullptr);
    // Nor does OK close it.
    dialogs->expectMsgBox(lineOpen, MbExclamation, IdOK);
    q.OKButton->click();
    settle();
    ASSERT_NE(Forms::existing<frmCriteriaMaint>(), nullptr);
    EXPECT_TRUE(q.isLoaded());
    // The list cannot delete it either: this program holds it.
    activate(list);
    selectRow(*list.QueryGrid, id);
    // This program's own open editor holds the query, so the list refuses the delete with the
    // own-lock message.
    dialogs->expectMsgBox(LockWait::kOwnLockMessage, MbExclamation, IdOK);
    list.Delete();
    settle();
    EXPECT_EQ(countOf("Select and Sort Queries", id), 1u);
    EXPECT_EQ(countOf("Selection Criteria", id), 1u);

    // With the sort editor closed, Cancel goes through. It removes the new query with its
    // remaining selection line and its sort line.
    sort->CancelButton_Click();
    settle();
    q.CancelButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmCriteriaMaint>(), nullptr);
    EXPECT_EQ(countOf("Select and Sort Queries", id), 0u);
    EXPECT_EQ(countOf("Selection Criteria", id), 0u);
    EXPECT_EQ(countOf("Sort Criteria", id), 0u);
}

TEST_F(QueryWindows, TheListDeletesAQueryWithItsLines) {
    ReportForm& w = openInventory();
    frmCriteriaList& list = openList(w);
    selectRow(*list.QueryGrid, 1);
    // Yes deletes query 1 with its selection and sort lines, and the grid is left empty.
    dialogs->expectMsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion, IdYes);
    list.Delete();
    settle();
    EXPECT_EQ(list.QueryGrid->RowCount(), 0);
    EXPECT_EQ(countOf("Select and Sort Queries", 1), 0u);
    EXPECT_EQ(countOf("Selection Criteria", 1), 0u);
    EXPECT_EQ(countOf("Sort Criteria", 1), 0u);
    // With no row left, Use only shows the message, and the request ID stays 0.
    dialogs->expectMsgBox("You must first create or click on a query row.", MbInformation, IdOK);
    list.UseButton_Click();
    EXPECT_EQ(ReportRequest::ReportQueryID, 0);
}

// A query whose lines ask for their values: the answers in the formula's form, asked
// again while a value is missing, and Cancel giving the Use up.
TEST_F(QueryWindows, RuntimeValuesAreAskedAndWrittenForTheFieldAndCancelLeavesTheRequest) {
    // Query 7 has two lines that ask for their values at Use.
    execQueries(
        "INSERT INTO [Select and Sort Queries] ([ID], [Primary Table], [Description], [Permanent]) "
        "VALUES (7, 'Vehicles', 'Asked', True)");
    const char* insert =
        "INSERT INTO [Selection Criteria] ([Query ID], [Line Number], [Open Parentheses], [Table Name], [Field Name], "
        "[Comparison Operator], [Value], [Get Value at Runtime], [Runtime Value Prompt], [Close Parentheses], "
        "[Connector]) VALUES (7, ?, '', ?, ?, ?, ?, True, ?, '', ?)";
    execQueries(insert, {Variant(10), Variant("Vehicles"), Variant("Description"), Variant("<>"), Variant("''"),
                         Variant("Which description?"), Variant("AND")});
    // No table named: the primary table's field, and a question naming the field.
    execQueries(insert, {Variant(20), Variant(""), Variant("Purchase Date"), Variant(">="), Variant("Date(2020,1,1)"),
                         Variant(""), Variant("")});
    ReportForm& w = openInventory();
    frmCriteriaList& list = openList(w);
    selectRow(*list.QueryGrid, 7);
    // Preset so the Cancel case can show the request untouched.
    ReportRequest::ReportSelection = "kept";
    ReportRequest::ReportSortFields = "[Asset ID]";
    dialogs->expectInputBox("Which description?", "anything");
    // The first question is answered and the second cancelled, so the whole Use is given up.
    dialogs->expectInputBoxCancel("Enter Purchase Date:", "Inventory Listing Parameters", "Date(2020,1,1)");
    list.UseButton_Click();
    settle();
    ASSERT_NE(Forms::existing<frmCriteriaList>(), nullptr) << "the Use was given up";
    EXPECT_EQ(ReportRequest::ReportQueryID, 0);
    EXPECT_EQ(ReportRequest::ReportSelection, "kept");
    EXPECT_EQ(ReportRequest::ReportSortFields, "[Asset ID]");

    dialogs->expectInputBox("Which description?", "Driver's side");
    // An empty answer brings the message, then the same question again.
    dialogs->expectInputBox("Enter Purchase Date:", "", "Inventory Listing Parameters", "Date(2020,1,1)");
    dialogs->expectMsgBox("A value is required here. Enter one, or click Cancel not to use the query.", MbExclamation,
                          IdOK);
    dialogs->expectInputBox("Enter Purchase Date:", "3/1/2026 4:30 PM", "Inventory Listing Parameters",
                            "Date(2020,1,1)");
    list.UseButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmCriteriaList>(), nullptr);
    EXPECT_EQ(ReportRequest::ReportQueryID, 7);
    // The answers appear in the formula's form: the apostrophe is doubled inside quotes, and the
    // date-time answer becomes a Date(y,m,d) with its time dropped. The line without a table takes
    // the primary table.
    EXPECT_EQ(ReportRequest::ReportSelection,
              "{Vehicles.Description} <> 'Driver''s side' AND {Vehicles.Purchase Date} >= Date(2026,3,1)  ");
    EXPECT_EQ(ReportRequest::ReportSortFields, "") << "a query without sort lines replaces the report's own";
}

TEST_F(QueryWindows, AQueryThatMakesNoFormulaIsRefusedNamingItsLineAndTheRequestStays) {
    // A third line joined by OR to nothing.
    execQueries(
        "INSERT INTO [Selection Criteria] ([Query ID], [Line Number], [Table Name], [Field Name], "
        "[Comparison Operator], [Value], [Get Value at Runtime], [Connector]) "
        "VALUES (1, 30, 'Vehicles', 'Class ID', '=', ?, False, 'OR')",
        {Variant("'PU'")});
    const std::vector<SavedQueries::SelectionLine> lines = {
        {10, "", "Vehicles", "Division ID", "=", "'PW'", "", "AND"},
        {20, "", "Vehicles", "No_Longer_In_Service", "=", "False", "", ""},
        {30, "", "Vehicles", "Class ID", "=", "'PU'", "", "OR"},
    };
    const auto expected =
        SavedQueries::CheckSelection(SavedQueries::BuildSelection(lines, "Vehicles"), lines, "Vehicles");
    ASSERT_TRUE(expected.has_value());
    // Line 20 has no connector to line 30.
    EXPECT_NE(expected->find("selection line 30 "), std::string::npos) << *expected;
    ReportForm& w = openInventory();
    frmCriteriaList& list = openList(w);
    selectRow(*list.QueryGrid, 1);
    dialogs->expectMsgBox(*expected, MbExclamation, IdOK);
    list.UseButton_Click();
    settle();
    // The list stays open, and the request keeps ID 0 and the report's own sort.
    EXPECT_NE(Forms::existing<frmCriteriaList>(), nullptr);
    EXPECT_EQ(ReportRequest::ReportQueryID, 0);
    EXPECT_EQ(ReportRequest::ReportSortFields, "[Asset ID]");
}

TEST_F(QueryWindows, AQueryOpenOnAnotherWorkstationShowsReadOnlyAndCancelWritesNothing) {
    // A second process, named WS-B, opens the queries file and locks query 1's row.
    fu::test::HelperProcess other("query holder", "WS-B");
    ASSERT_EQ(other.call("open " + sands()), "ok");
    ASSERT_EQ(other.call("lock 1"), "ok");
    ReportForm& w = openInventory();
    frmCriteriaList& list = openList(w);
    // Editing the held row brings two messages: the row is in use, then the computers using the
    // file, the helper's first.
    dialogs->expectMsgBox(
        "This record is apparently being updated elsewhere. You will not be able to change any information at this "
        "time.",
        MbInformation, IdOK);
    dialogs->expectMsgBox("Current Computers In Use:\nWS-B\nWS-A\n", MbInformation, IdOK);
    frmCriteriaMaint& q = editQuery(list, 1);
    // The editor is read-only: OK is hidden and no transaction is held.
    EXPECT_TRUE(q.OKButton->isHidden());
    EXPECT_FALSE(q.HoldsTransaction());
    EXPECT_EQ(q.Text1->Text(), "Public Works Assets In Service");
    EXPECT_EQ(q.SelectGrid->RowCount(), 2);
    q.Text1->setText("Changed");
    q.CancelButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmCriteriaMaint>(), nullptr);
    // The typed change is not written, and Cancel leaves the description as delivered.
    EXPECT_EQ(rows("SELECT [Description] FROM [Select and Sort Queries] WHERE [ID] = 1"),
              (std::vector<std::vector<std::string>>{{"Public Works Assets In Service"}}));
}

// A request that chooses its own records (a report with a date range, the entry form)
// takes no saved query.
TEST_F(QueryWindows, ARequestWithItsOwnSelectionTakesNoSavedQuery) {
    // The odometer entry request comes with its own selection.
    ASSERT_TRUE(KDGlobals::RunReportLauncher("Rpt_OdometerEntry"));
    settle();
    ReportForm* w = Forms::existing<ReportForm>();
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(ReportRequest::ReportSelection.empty());
    // Select refuses with this message, and no query list opens.
    dialogs->expectMsgBox("You cannot specify your own select criteria.", MbOKOnly, IdOK);
    w->SelectButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmCriteriaList>(), nullptr);
}

TEST_F(QueryWindows, TheFirstRunClearingEmptiesTheThreeQueryTables) {
    ASSERT_FALSE(rows("SELECT * FROM [Select and Sort Queries]").empty());
    // Clearing compacts the file and reports it.
    dialogs->expectMsgBox("Compacting complete.", MbInformation, IdOK);
    // Every row of the three query tables goes, the delivered query included.
    KDGlobals::ClearQueryDatabase();
    for (const char* table : {"Select and Sort Queries", "Selection Criteria", "Sort Criteria"})
        EXPECT_TRUE(rows(std::string("SELECT * FROM [") + table + "]").empty()) << table;
}

}  // namespace
}  // namespace reports_test
