/*
 * Builds the two empty databases each reference test runs against and points the log-on globals at
 * them. SetUp first runs ProgramWindowTest::SetUp, then sets the user and path globals and creates
 * both files. It then stores their paths and connection strings for the windows to open. The main
 * database holds the tables the reference windows read, and the lists database holds list
 * definitions and their values. Tests expect the user name set here in every Created By and
 * Updated By they check.
 */
#include "ReferenceTestSupport.h"

#include "platform/db/dao/Dao.h"

namespace reference_test {

namespace {

void createMain(const std::string& path) {
    auto db = fu::dao::DBEngine().CreateDatabase(path, fu::dao::dbLangGeneral);
    // audit ends each CREATE TABLE it is appended to. It adds the four audit columns and the
    // closing parenthesis, so the text before it must leave the column list open.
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
    // Divisions and Inventory Classes share one layout and differ only in the name of their code
    // column, which is chosen from the table name.
    for (const char* t : {"Divisions", "Inventory Classes"}) {
        const std::string code = std::string(t) == "Divisions" ? "Division ID" : "Class ID";
        db->Execute("CREATE TABLE [" + std::string(t) + "] (ID COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, [" + code +
                    "] TEXT(4), Description TEXT(30), Notes TEXT(50)" + audit);
    }
    // Maintenance Types and Fuel Types share one layout with no code column, only a description
    // and notes.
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
    // Parameters gets a single row with ID 1 and internal fuel switched off.
    db->Execute("INSERT INTO [Parameters] (ID, Licensee, Internal_Fuel_Available) VALUES (1, 'Tollbraken', FALSE)");
    db->Close();
}

void createLists(const std::string& path) {
    auto db = fu::dao::DBEngine().CreateDatabase(path, fu::dao::dbLangGeneral);
    // The lists database keys definitions by name and list entries by table name and position
    // together.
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

void ReferenceTest::SetUp() {
    ProgramWindowTest::SetUp();
    // As the log-on leaves them.
    TollbrakenGlobals::DataPath = dataDir().string() + "/";
    TollbrakenGlobals::DBUserID = "Admin";
    TollbrakenGlobals::IsAccessDB = true;
    TollbrakenGlobals::CurrentUserName = "ann";
    // Both files go in the test's data folder, the same folder DataPath names with its trailing
    // slash.
    mainPath = dataPath("KD.MDB");
    listsPath = dataPath("KD_LISTS.MDB");
    createMain(mainPath);
    createLists(listsPath);
    TollbrakenGlobals::MainDBPath = mainPath;
    // Each connection string names the file just created at that path, so ADO connections and the
    // DAO calls above reach the same data.
    TollbrakenGlobals::MainConnect =
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + mainPath + ";Persist Security Info=False";
    TollbrakenGlobals::ListsDBPath = listsPath;
    TollbrakenGlobals::ListsConnect =
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + listsPath + ";Persist Security Info=False";
}

}  // namespace reference_test
