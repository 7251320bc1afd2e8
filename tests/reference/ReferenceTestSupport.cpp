#include "ReferenceTestSupport.h"

#include <sstream>

#include "platform/db/dao/Dao.h"
#include "platform/system/RuntimeError.h"

namespace reference_test {

void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

namespace {

struct Session {
    std::shared_ptr<fu::dao::Workspace> ws;
    std::shared_ptr<fu::dao::Database> db;
    explicit Session(const std::string& path) {
        static int n = 0;
        ws = fu::dao::DBEngine().CreateWorkspace("check" + std::to_string(++n), "Admin", "");
        db = ws->OpenDatabase(path, false, false);
    }
    ~Session() {
        db->Close();
        ws->Close();
    }
};

std::string text(const fu::db::Variant& v) { return v.isNull() ? "Null" : v.toText(); }

void createMain(const std::string& path) {
    auto db = fu::dao::DBEngine().CreateDatabase(path, fu::dao::dbLangGeneral);
    const std::string audit =
        ", [Created By] TEXT(20), [Date Created] DATETIME, [Updated By] TEXT(20), "
        "[Last Updated] DATETIME)";
    db->Execute(
        "CREATE TABLE [Parameters] (ID LONG CONSTRAINT PrimaryKey PRIMARY KEY, Licensee TEXT(50), "
        "Internal_Fuel_Available BIT, [Deleted Inventory ID] LONG, [Transaction Close Out Date] DATETIME)");
    db->Execute(
        "CREATE TABLE [Vehicles] (ID COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, [Asset ID] TEXT(12), "
        "Description TEXT(50), [Division ID] TEXT(4), [Class ID] TEXT(4), [Fuel Type] LONG, "
        "[Model Year] INTEGER16, [VIN/Serial Number] TEXT(30), Notes MEMO" +
        audit);
    db->Execute(
        "CREATE TABLE [Maintenance Schedule] (ID COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, "
        "[Asset ID] TEXT(12), [Type ID] LONG)");
    db->Execute(
        "CREATE TABLE [Maintenance Transactions] (ID COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, "
        "[Asset ID] TEXT(12), Type_ID LONG)");
    db->Execute(
        "CREATE TABLE [Maintenance_Performed] (ID COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, "
        "Maintenance_Entry_ID LONG, Maintenance_Type_ID LONG)");
    for (const char* t : {"Divisions", "Inventory Classes"}) {
        const std::string code = std::string(t) == "Divisions" ? "Division ID" : "Class ID";
        db->Execute("CREATE TABLE [" + std::string(t) + "] (ID COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, [" + code +
                    "] TEXT(4), Description TEXT(30), Notes TEXT(50)" + audit);
    }
    for (const char* t : {"Maintenance Types", "Fuel Types"})
        db->Execute("CREATE TABLE [" + std::string(t) +
                    "] (ID COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, Description TEXT(40), Notes TEXT(50)" + audit);
    db->Execute(
        "CREATE TABLE [Internal Pricing Log] (ID COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, "
        "[Effective Date] DATETIME, [Hourly Rate] CURRENCY, [Oil Price] CURRENCY, Notes MEMO" +
        audit);
    db->Execute(
        "CREATE TABLE [Internal Fuel Pricing Log] (ID COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, "
        "[Fuel Type] LONG, [Effective Date] DATETIME, [Fuel Price] CURRENCY, Notes MEMO" +
        audit);
    db->Execute("INSERT INTO [Parameters] (ID, Licensee, Internal_Fuel_Available) VALUES (1, 'Tollbraken', FALSE)");
    db->Close();
}

void createLists(const std::string& path) {
    auto db = fu::dao::DBEngine().CreateDatabase(path, fu::dao::dbLangGeneral);
    db->Execute(
        "CREATE TABLE [List Definitions] ([Name] TEXT(50) CONSTRAINT PrimaryKey PRIMARY KEY, "
        "Description TEXT(100), [Type] INTEGER16, [User Modifiable] BIT, [Date Created] DATETIME, "
        "[Created By] TEXT(20), [Last Updated] DATETIME, [Updated By] TEXT(20))");
    db->Execute(
        "CREATE TABLE [Lists] ([Table Name] TEXT(50) NOT NULL, Position INTEGER16 NOT NULL, Value LONG, "
        "Description TEXT(50), Abbreviation TEXT(50), CONSTRAINT PrimaryKey PRIMARY KEY ([Table Name], Position))");
    db->Close();
}

}  // namespace

void execute(const std::string& path, const std::string& sql) {
    Session s(path);
    s.db->Execute(sql);
}

std::string scalar(const std::string& path, const std::string& sql) {
    Session s(path);
    auto rs = s.db->OpenRecordset(sql, fu::dao::dbOpenSnapshot);
    const std::string out = rs->Eof() ? "" : text(rs->Fields(0).Value());
    rs->Close();
    return out;
}

std::string rows(const std::string& path, const std::string& sql) {
    Session s(path);
    auto rs = s.db->OpenRecordset(sql, fu::dao::dbOpenSnapshot);
    std::string out;
    for (; !rs->Eof(); rs->MoveNext()) {
        for (int i = 0; i < rs->FieldCount(); ++i) out += (i ? "|" : "") + text(rs->Fields(i).Value());
        out += ";";
    }
    rs->Close();
    return out;
}

void ReferenceTest::SetUp() {
    FuTest::SetUp();
    fu::forms::setProgramTitle("Fleet Upkeep");
    dialogs = fu::forms::ScriptedDialogs::install([](const std::string& m) { ADD_FAILURE() << m; });
    fu::forms::installTerminator([] {});
    fu::forms::Forms::setUnloadHook({});
    fu::forms::Forms::setNoWindowLoadedHandler({});
    fu::forms::setScreenPointer(fu::forms::PointerDefault);
    TollbrakenGlobals::ResetLoginState();
    SharedHooks::installLocateDataFile({});
    SharedHooks::installWaitWindow(nullptr);
    // As the log-on leaves them.
    TollbrakenGlobals::DataPath = dataDir().string() + "/";
    TollbrakenGlobals::DBUserID = "Admin";
    TollbrakenGlobals::IsAccessDB = true;
    TollbrakenGlobals::CurrentUserName = "ann";
    mainPath = dataPath("KD.MDB");
    listsPath = dataPath("KD_LISTS.MDB");
    createMain(mainPath);
    createLists(listsPath);
    TollbrakenGlobals::MainDBPath = mainPath;
    TollbrakenGlobals::MainConnect =
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + mainPath + ";Persist Security Info=False";
    TollbrakenGlobals::ListsDBPath = listsPath;
    TollbrakenGlobals::ListsConnect =
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + listsPath + ";Persist Security Info=False";
}

void ReferenceTest::TearDown() {
    dialogs->verifyAllShown();
    fu::forms::Forms::unloadAll();
    settle();
    fu::forms::installDialogResponder(nullptr);
    fu::forms::installTerminator({});
    FuTest::TearDown();
}

}  // namespace reference_test
