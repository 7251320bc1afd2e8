/*
 * Builds the test databases and the query helpers that the database-check tests share. Col and Idx
 * describe columns and indexes; addTable turns them into a table definition, and buildMainDatabase
 * picks columns by OldShape flags so tests can produce older shapes. Each of exec, scalar and
 * schemaOf opens its own workspace and closes it before returning. A "workstation" helper mode
 * runs in a separate process to hold records. ChecksTest::SetUp installs scripted dialogs, a
 * terminator that counts, a recording wait window and a file UI, points the globals at the data
 * folder and shows a StatusWindow whose label texts are logged as they are painted.
 */
#include "DatabaseChecksFixtures.h"

#include <QEvent>

#include "platform/db/dao/Dao.h"
#include "platform/system/FileOperations.h"
#include "shell/DatabaseChecks.h"

namespace checks_test {
namespace {

using namespace fu::dao;

// type is a DAO field type; size applies to text columns; counter makes an AutoNumber; an empty
// defaultValue means no default is set.
struct Col {
    const char* name;
    int type;
    long size = 0;
    bool counter = false;
    const char* defaultValue = "";
};

// The fields are listed in key order; primary, unique and required map to the index flags of the
// same names.
struct Idx {
    const char* name;
    std::vector<const char*> fields;
    bool primary = false;
    bool unique = false;
    bool required = false;
};

// The counter gives each workspace a distinct name: fixture1, fixture2, and so on.
std::shared_ptr<Workspace> workspace() {
    static int n = 0;
    return DBEngine().CreateWorkspace("fixture" + std::to_string(++n), "Admin", "");
}

void addTable(Database& db, const std::string& name, const std::vector<Col>& cols, const std::vector<Idx>& idxs) {
    auto td = db.CreateTableDef(name);
    for (const auto& c : cols) {
        auto f = td->CreateField(c.name, c.type, c.size);
        if (c.counter) f->setAttributes(dbAutoIncrField);
        // Text and memo columns accept '' as a stored value.
        if (c.type == dbText || c.type == dbMemo) f->setAllowZeroLength(true);
        if (*c.defaultValue) f->setDefaultValue(c.defaultValue);
        td->Fields().Append(f);
    }
    for (const auto& i : idxs) {
        auto idx = td->CreateIndex(i.name);
        idx->setPrimary(i.primary);
        idx->setUnique(i.unique);
        idx->setRequired(i.required);
        for (const char* f : i.fields) idx->Fields().Append(idx->CreateField(f));
        td->Indexes().Append(idx);
    }
    // The table is appended only after all its fields and indexes are in place.
    db.TableDefs().Append(td);
}

// The ID primary key, which is also unique and required.
const Idx kPrimary{"PrimaryKey", {"ID"}, true, true, true};

// A plain table of the kind the clearing empties: an AutoNumber key and a text.
void addPlainTable(Database& db, const std::string& name) {
    addTable(db, name, {{"ID", dbLong, 0, true}, {"Text", dbText, 30}}, {kPrimary});
}

// The workspace comes back through ws so the caller can close it after the database.
std::shared_ptr<Database> create(const std::string& path, std::shared_ptr<Workspace>& ws) {
    ws = workspace();
    return ws->CreateDatabase(path, dbLangGeneral);
}

}  // namespace

void buildMainDatabase(const std::string& path, const OldShape& s) {
    std::shared_ptr<Workspace> ws;
    auto db = create(path, ws);
    std::vector<Col> params{{"ID", dbLong},
                            {"Licensee", dbText, 50},
                            {"Contact", dbText, 50},
                            {"Contact Phone", dbText, 20},
                            {"Address Line 1", dbText, 50},
                            {"Address Line 2", dbText, 50},
                            {"Address Line 3", dbText, 50}};
    // The version fields sit between the address lines and Deleted Inventory ID, just as in the
    // column order used here.
    if (s.versionFields) {
        params.push_back({"Major Version Number", dbInteger});
        params.push_back({"Minor Version Number", dbInteger});
        params.push_back({"Revision Number", dbInteger});
        params.push_back({"Data Initialized", dbBoolean});
    }
    if (s.internalFuel) params.push_back({"Internal_Fuel_Available", dbBoolean});
    params.push_back({"Deleted Inventory ID", dbLong});
    params.push_back({"Transaction Close Out Date", dbDate});
    addTable(*db, "Parameters", params, {kPrimary});

    std::vector<Col> vehicles{{"ID", dbLong, 0, true}, {"Asset ID", dbText, 10}, {"Description", dbText, 30}};
    // A default of False means inserted vehicles start as in service.
    if (s.inService) vehicles.push_back({"No_Longer_In_Service", dbBoolean, 0, false, "False"});
    addTable(*db, "Vehicles", vehicles, {kPrimary});

    std::vector<Col> txn{{"ID", dbLong, 0, true},
                         {"Asset ID", dbText, 10},
                         {"Transaction Date", dbDate},
                         {"Internal Fuel Units", dbSingle},
                         {"Internal Fuel Cost", dbCurrency},
                         {"Outside Cost", dbCurrency},
                         {"Outside Fuel Units", dbSingle},
                         {"Outside Fuel Cost", dbCurrency},
                         {"Outside Oil Cost", dbCurrency},
                         {"Oil Cost", dbCurrency},
                         {"Internal Time Cost", dbCurrency},
                         {"Parts Cost", dbCurrency},
                         {"Total Internal Cost", dbCurrency},
                         {"Total Outside Cost", dbCurrency},
                         {"Created By", dbText, 20},
                         {"Date Created", dbDate},
                         {"Updated By", dbText, 20},
                         {"Last Updated", dbDate}};
    // Type_ID gets a default of 0 only when typeIdDefault is set.
    if (s.typeId) txn.push_back({"Type_ID", dbLong, 0, false, s.typeIdDefault ? "0" : ""});
    txn.push_back({"Outside Oil Units", s.singleOil ? dbSingle : dbInteger});
    txn.push_back({"Oil", s.singleOil ? dbSingle : dbInteger});
    if (s.postedFuelType) txn.push_back({"Posted Fuel Type ID", dbLong});
    std::vector<Idx> txnIdx{kPrimary};
    // The indexes are built only when Type_ID exists, since Type_ID_Key includes it.
    if (s.typeId && s.typeIdIndexes) {
        // Unique and required across Type_ID, date and ID.
        txnIdx.push_back({"Type_ID_Key", {"Type_ID", "Transaction Date", "ID"}, false, true, true});
        txnIdx.push_back({"Asset ID", {"Asset ID", "Transaction Date"}});
        txnIdx.push_back({"Transaction Date", {"Transaction Date"}});
    }
    addTable(*db, "Maintenance Transactions", txn, txnIdx);

    if (s.maintenancePerformed) {
        addTable(*db, "Maintenance_Performed",
                 {{"ID", dbLong, 0, true},
                  {"Maintenance_Entry_ID", dbLong},
                  {"Maintenance_Type_ID", dbLong},
                  {"Cost", dbCurrency},
                  {"Date_Created", dbDate},
                  {"Created_By", dbText, 20},
                  {"Last_Updated", dbDate},
                  {"Updated_By", dbText, 20}},
                 {kPrimary,
                  {"By_Maintenance_Type_ID", {"Maintenance_Type_ID", "ID"}, false, true, true},
                  {"By_Maintenance_ID", {"Maintenance_Entry_ID", "ID"}, false, true, true}});
    }
    // Plain tables, including the ones the clearing keeps, such as Divisions.
    for (const char* t :
         {"Assets Annual Costs", "Assets Lifetime Costs", "Assets Period Costs", "Fuel Annual Costs",
          "Fuel Period Costs", "Internal Fuel Pricing Log", "Internal Pricing Log", "Maintenance Schedule",
          "Odometer Entries", "Odometer Entry Work Table", "Performed Maintenance Work Table",
          "Performed Scheduled Maintenance", "Divisions", "Maintenance Types", "Fiscal Periods"})
        addPlainTable(*db, t);
    db->Close();
    ws->Close();
}

void buildUsersDatabase(const std::string& path) {
    std::shared_ptr<Workspace> ws;
    auto db = create(path, ws);
    for (const char* t : {"Activity Log", "Access Log", "Application User List", "Application Workstation List"})
        addPlainTable(*db, t);
    db->Close();
    ws->Close();
}

void buildQueriesDatabase(const std::string& path) {
    std::shared_ptr<Workspace> ws;
    auto db = create(path, ws);
    for (const char* t : {"Select and Sort Queries", "Selection Criteria", "Sort Criteria"}) addPlainTable(*db, t);
    db->Close();
    ws->Close();
}

// Nothing stays open between calls, so a later open or lock by another process meets only what the
// test itself holds.
void exec(const std::string& path, const std::string& sql, const std::vector<fu::db::Variant>& params) {
    auto ws = workspace();
    auto db = ws->OpenDatabase(path);
    db->Execute(sql, 0, params);
    db->Close();
    ws->Close();
}

std::string scalar(const std::string& path, const std::string& sql) {
    auto ws = workspace();
    auto db = ws->OpenDatabase(path);
    // The result is "<no row>" when nothing comes back, "" for a Null, and the value's text
    // otherwise.
    std::string out = "<no row>";
    {
        auto rs = db->OpenRecordset(sql, dbOpenSnapshot);
        if (!rs->Eof()) {
            const auto v = rs->Fields(0).Value();
            out = v.isNull() ? "" : v.toText();
        }
        // The recordset is closed in its own scope, before the database is closed.
        rs->Close();
    }
    db->Close();
    ws->Close();
    return out;
}

long rowCount(const std::string& path, const std::string& table) {
    return std::stol(scalar(path, "SELECT COUNT(*) AS N FROM [" + table + "]"));
}

// Key forms: "Table.Field" maps to "type N"; "Table index Name" maps to "index", its fields and
// its flags, for example "index ID primary unique required"; "view Name" maps to the view's SQL.
std::map<std::string, std::string> schemaOf(const std::string& path) {
    std::map<std::string, std::string> out;
    auto ws = workspace();
    auto db = ws->OpenDatabase(path, false, true);
    for (const auto& td : db->TableDefs()) {
        for (const auto& f : td->Fields()) out[td->Name() + "." + f->Name()] = "type " + std::to_string(f->Type());
        for (const auto& i : td->Indexes()) {
            std::string desc = "index";
            for (const auto& f : i->Fields()) desc += " " + f->Name();
            desc += i->Primary() ? " primary" : "";
            desc += i->Unique() ? " unique" : "";
            desc += i->Required() ? " required" : "";
            out[td->Name() + " index " + i->Name()] = desc;
        }
    }
    // The views the reports read as tables belong to the schema too.
    for (const fu::db::ViewDef& v : db->session().views()) out["view " + v.name] = v.sql;
    db->Close();
    ws->Close();
    return out;
}

bool hasField(const std::string& path, const std::string& table, const std::string& field) {
    return schemaOf(path).count(table + "." + field) > 0;
}

int fieldType(const std::string& path, const std::string& table, const std::string& field) {
    const auto s = schemaOf(path);
    const auto it = s.find(table + "." + field);
    // substr(5) skips the "type " prefix; a field that is not found gives -1.
    return it == s.end() ? -1 : std::stoi(it->second.substr(5));
}

namespace {

// Answers one command per line: "open path", "edit Table ID", "release" and "close" each reply
// "ok", a RuntimeError replies "error" and its number, and anything else replies "unknown" with
// the line.
int serveWorkstation(fu::test::HelperIO& io) {
    std::shared_ptr<Workspace> ws = DBEngine().CreateWorkspace("other", "Admin", "");
    std::shared_ptr<Database> db;
    std::shared_ptr<Recordset> rs;
    return fu::test::serveLines(io, [&](const std::string& line) -> std::string {
        const auto space = line.find(' ');
        const std::string cmd = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        try {
            if (cmd == "open") {
                db = ws->OpenDatabase(rest);
                return "ok";
            }
            if (cmd == "edit") {
                // The last space separates the ID, since table names contain spaces: "Maintenance
                // Transactions 3" gives the table "Maintenance Transactions" and the ID 3.
                const auto sp = rest.rfind(' ');
                rs = db->OpenRecordset("SELECT * FROM [" + rest.substr(0, sp) + "] WHERE ID = " + rest.substr(sp + 1),
                                       dbOpenDynaset);
                // The edit holds the row until release or close.
                rs->Edit();
                return "ok";
            }
            if (cmd == "release") {
                if (rs) {
                    // CancelUpdate drops the pending edit without writing it.
                    rs->CancelUpdate();
                    rs->Close();
                    rs.reset();
                }
                return "ok";
            }
            if (cmd == "close") {
                if (rs) rs->Close();
                rs.reset();
                if (db) db->Close();
                db.reset();
                return "ok";
            }
        } catch (const fu::sys::RuntimeError& e) {
            return "error " + std::to_string(e.number());
        }
        return "unknown " + line;
    });
}

// Records every text the status label shows when it is painted.
class StatusRecorder : public QObject {
public:
    // Parenting the recorder to the label makes the label own it and delete it along with itself.
    StatusRecorder(fu::forms::Label* label, std::vector<std::string>* log) : QObject(label), label_(label), log_(log) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            const std::string t = label_->text().toStdString();
            // A text repeated on consecutive paints is logged once.
            if (log_->empty() || log_->back() != t) log_->push_back(t);
        }
        // Returning false lets the paint go on as usual.
        return false;
    }

private:
    fu::forms::Label* label_;
    std::vector<std::string>* log_;
};

}  // namespace

// Registering at static initialization makes the mode available before any test starts a helper
// process in it.
const bool workstationRegistered = fu::test::registerHelperMode("workstation", serveWorkstation);

StatusWindow::StatusWindow() : Form("StatusWindow") {
    lblStatus = add<fu::forms::Label>("lblStatus");
    lblStatus->setGeometry(0, 0, 600, 30);
    lblStatus->installEventFilter(new StatusRecorder(lblStatus, &statusLog));
}

void ChecksTest::SetUp() {
    FuTest::SetUp();
    fu::forms::setProgramTitle("Fleet Upkeep");
    // Any dialog that is not scripted is reported as a test failure.
    dialogs = fu::forms::ScriptedDialogs::install([](const std::string& m) { ADD_FAILURE() << m; });
    // Instead of ending the program, the terminator counts calls in ends.
    fu::forms::installTerminator([this] { ++ends; });
    fu::forms::setScreenPointer(fu::forms::PointerDefault);
    TollbrakenGlobals::ResetLoginState();
    SharedHooks::installLocateDataFile({});
    wait = std::make_shared<RecordingWait>();
    SharedHooks::installWaitWindow(wait);
    fileUi = std::make_shared<ScriptedFileUi>();
    fu::sys::installFileOperationUi(fileUi);

    namespace TG = TollbrakenGlobals;
    TG::DataPath = dataDir().string() + "/";
    TG::DBUserID = "Admin";
    TG::IsAccessDB = true;
    TG::CurrentUserName = "ann";
    TG::MainDBPath = mainPath();
    TG::UsersDBPath = dataPath("KD_USERS.MDB");
    TG::QueriesDBPath = dataPath("KD_SANDS.MDB");
    TG::MainConnect = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + TG::MainDBPath +
                      ";Mode=Share Deny None;Persist Security Info=False";
    window = std::make_unique<StatusWindow>();
    window->resize(640, 100);
    // The window is shown and its events processed, so the label paints once; the log is then
    // cleared, so each test sees only the texts of its own steps.
    window->QMainWindow::show();
    window->lblStatus->setVisible(true);
    QCoreApplication::processEvents();
    window->statusLog.clear();
}

void ChecksTest::TearDown() {
    dialogs->verifyAllShown();
    // The window goes first, while the hooks it may use are still installed.
    window.reset();
    fu::forms::installDialogResponder(nullptr);
    fu::forms::installTerminator({});
    SharedHooks::installWaitWindow(nullptr);
    fu::sys::installFileOperationUi(nullptr);
    FuTest::TearDown();
}

// Runs the real checks against the fixture's window and its status label, passing the backupMade
// member.
bool ChecksTest::runChecks() { return DatabaseChecks::RunDatabaseChecks(*window->lblStatus, *window, backupMade); }

}  // namespace checks_test
