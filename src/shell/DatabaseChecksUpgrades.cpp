#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/ado/Ado.h"
#include "platform/db/dao/Dao.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Label.h"
#include "platform/forms/Services.h"
#include "platform/system/RuntimeError.h"
#include "platform/system/TextCase.h"
#include "rules/CostRollUps.h"
#include "rules/ReportViews.h"
#include "shared/GenericADO.h"
#include "shared/GenericDAO.h"
#include "shared/GenericTools.h"
#include "shared/SharedHooks.h"
#include "shared/TollbrakenGlobals.h"
#include "shell/DatabaseChecks.h"

using namespace fu::forms;
namespace TG = TollbrakenGlobals;

// The schema upgrades of the start-up checks, steps A to D. Each step opens the main
// database itself and closes what it opened before it returns.
namespace DatabaseChecks {
namespace {

const char* const kTransactions = "Maintenance Transactions";
const char* const kOdometerEntries = "Odometer Entries";

std::string updateCaption() { return programTitle() + " Data Base Update"; }

void showStatus(fu::forms::Label& label, const std::string& text) {
    label.setCaption(text);
    label.repaint();
}

void showWait(const std::string& text) { SharedHooks::waitWindow().show(updateCaption(), text); }

bool ensureBackup(CheckRun& run) {
    if (!run.BackupMade) run.BackupMade = MakeBackupCopy(run.window);
    if (!run.BackupMade) run.ChangeSkipped = true;
    return run.BackupMade;
}

struct MainDb : GenericTools::DaoObjects {
    bool open() { return GenericDAO::OpenDatabaseRetry(TG::MainDBPath, false, *this); }
};

struct IndexPlan {
    const char* name;
    std::vector<const char*> fields;
    bool primary;
    bool unique;
    bool required;
};

// Creates the index on a table (a stored one or a plan), waiting out table locks both
// when the index is made with its first field and when it is appended to the table.
void appendIndex(fu::dao::TableDef& td, const IndexPlan& plan) {
    std::shared_ptr<fu::dao::Index> idx;
    RetryWhileTableInUse([&] {
        idx = td.CreateIndex(plan.name);
        idx->setPrimary(plan.primary);
        idx->setRequired(plan.required);
        idx->setUnique(plan.unique);
        idx->Fields().Append(idx->CreateField(plan.fields.front()));
    });
    for (std::size_t i = 1; i < plan.fields.size(); ++i) idx->Fields().Append(idx->CreateField(plan.fields[i]));
    RetryWhileTableInUse([&] { td.Indexes().Append(idx); });
}

bool hasIndex(fu::dao::TableDef& td, const std::string& name) { return td.Indexes().find(name) != nullptr; }

// The delivered transaction table's named indexes besides its primary key.
const std::vector<IndexPlan>& transactionIndexes() {
    static const std::vector<IndexPlan> plans{
        {"Type_ID_Key", {"Type_ID", "Transaction Date", "ID"}, false, true, true},
        {"Asset ID", {"Asset ID", "Transaction Date"}, false, false, false},
        {"Transaction Date", {"Transaction Date"}, false, false, false},
    };
    return plans;
}

bool hasColumn(fu::ado::Table& tbl, const std::string& name) {
    for (const auto& c : tbl.Columns()) {
        if (c->Name() == name) return true;
    }
    return false;
}

void setTypeIdDefault() {
    GenericTools::AdoObjects objects;
    auto& conn = objects.conn;
    if (!GenericADO::OpenConnection(conn, TG::MainConnect, false)) throw ChecksAbandoned();
    auto catalog = std::make_shared<fu::ado::Catalog>();
    catalog->setActiveConnection(conn);
    catalog->Tables()[kTransactions]->Columns()["Type_ID"]->Properties("Default") = 0;
}

}  // namespace

void AddTypeIdField(fu::dao::TableDef& Td, fu::dao::Database& Db) {
    SharedHooks::WaitMessage wait(updateCaption(), "Adding [Type_ID] to [Maintenance Transactions]. Please wait...");
    // The delivered column defaults to 0, which its required index needs of new rows.
    auto field = Td.CreateField("Type_ID", fu::dao::dbLong);
    field->setDefaultValue("0");
    Td.Fields().Append(field);
    showWait("Initializing [Maintenance Transactions.Type_ID] to 0. Please wait...");
    Db.Execute("UPDATE [Maintenance Transactions] SET [Type_ID] = 0");
    showWait("Verifying [Maintenance Transactions.Transaction Date] to 1/1/1901. Please wait...");
    Db.Execute(
        "UPDATE [Maintenance Transactions] SET [Transaction Date] = #1/1/1901# WHERE [Transaction Date] IS NULL");
    appendIndex(Td, transactionIndexes().front());
    Sleep(1000);
}

bool AddMissingTransactionIndexes(CheckRun& run, fu::dao::TableDef& Td, fu::dao::Database& Db) {
    bool missing = false;
    for (const auto& plan : transactionIndexes()) missing = missing || !hasIndex(Td, plan.name);
    if (!missing) return true;
    if (!ensureBackup(run)) return false;
    if (!hasIndex(Td, "Type_ID_Key")) {
        // A legacy column may hold Nulls, which its required index refuses, and has no
        // default, so a new transaction would be refused too: it gets the delivered 0.
        if (Td.Fields()["Type_ID"]->DefaultValue().empty()) setTypeIdDefault();
        Db.Execute("UPDATE [Maintenance Transactions] SET [Type_ID] = 0 WHERE [Type_ID] IS NULL");
        Db.Execute(
            "UPDATE [Maintenance Transactions] SET [Transaction Date] = #1/1/1901# WHERE [Transaction Date] IS NULL");
    }
    for (const auto& plan : transactionIndexes()) {
        if (!hasIndex(Td, plan.name)) appendIndex(Td, plan);
    }
    return true;
}

bool CheckTypeIdField(CheckRun& run) {
    MainDb m;
    setScreenPointer(PointerHourglass);
    showStatus(run.lblStatus, "Checking for [Type_ID] Field in [Maintenance Transactions]");
    if (!m.open()) {
        setScreenPointer(PointerDefault);
        return false;
    }
    auto td = m.db->TableDefs()[kTransactions];
    const bool hasField = GenericDAO::FieldExists(*td, "Type_ID");
    setScreenPointer(PointerDefault);
    if (!hasField && ensureBackup(run)) AddTypeIdField(*td, *m.db);
    if (GenericDAO::FieldExists(*td, "Type_ID")) AddMissingTransactionIndexes(run, *td, *m.db);
    return true;
}

void CreateMaintenancePerformed(fu::dao::Database& Db) {
    SharedHooks::WaitMessage wait(updateCaption(), "Adding [Maintenance_Performed] Table. Please wait...");
    auto td = Db.CreateTableDef("Maintenance_Performed");
    GenericDAO::AddAutoNumberField(*td, "ID");
    GenericDAO::AddField(*td, "Maintenance_Entry_ID", fu::dao::dbLong);
    GenericDAO::AddField(*td, "Maintenance_Type_ID", fu::dao::dbLong);
    GenericDAO::AddField(*td, "Cost", fu::dao::dbCurrency);
    GenericDAO::AddField(*td, "Date_Created", fu::dao::dbDate);
    GenericDAO::AddTextField(*td, "Created_By", 20);
    GenericDAO::AddField(*td, "Last_Updated", fu::dao::dbDate);
    GenericDAO::AddTextField(*td, "Updated_By", 20);
    appendIndex(*td, {"PrimaryKey", {"ID"}, true, true, true});
    appendIndex(*td, {"By_Maintenance_Type_ID", {"Maintenance_Type_ID", "ID"}, false, true, true});
    appendIndex(*td, {"By_Maintenance_ID", {"Maintenance_Entry_ID", "ID"}, false, true, true});
    Db.TableDefs().Append(td);

    showWait("Initializing [Maintenance_Performed] Table. Please wait...");
    auto lines = Db.OpenRecordset("SELECT * FROM [Maintenance_Performed]", fu::dao::dbOpenDynaset);
    auto txns =
        Db.OpenRecordset("SELECT * FROM [Maintenance Transactions] WHERE [Type_ID] > 0", fu::dao::dbOpenDynaset);
    while (!txns->Eof()) {
        DoEvents();
        if (GenericDAO::DaoAddNew(*lines)) {
            lines->Fields("Maintenance_Entry_ID") = txns->value("ID");
            lines->Fields("Maintenance_Type_ID") = txns->value("Type_ID");
            lines->Fields("Cost") = 0;
            lines->Fields("Created_By") = txns->value("Created By");
            lines->Fields("Date_Created") = txns->value("Date Created");
            lines->Fields("Updated_By") = txns->value("Updated By");
            lines->Fields("Last_Updated") = txns->value("Last Updated");
            GenericDAO::DaoUpdate(*lines);
        }
        txns->MoveNext();
    }
    lines->Close();
    txns->Close();
    // The task lines now carry the types; the transaction table keeps its legacy
    // column, as delivered, at 0 on every row.
    Db.Execute("UPDATE [Maintenance Transactions] SET [Type_ID] = 0 WHERE [Type_ID] <> 0");
    Sleep(1000);
}

void AddInternalFuelAvailable(fu::dao::TableDef& Td, fu::dao::Database& Db) {
    GenericDAO::AddField(Td, "Internal_Fuel_Available", fu::dao::dbBoolean);
    Db.Execute("UPDATE [Parameters] SET Internal_Fuel_Available = TRUE WHERE [ID] = 1");
}

bool CheckMaintenancePerformed(CheckRun& run) {
    MainDb m;
    setScreenPointer(PointerHourglass);
    showStatus(run.lblStatus, "Checking for [Maintenance_Performed] Table");
    if (!m.open()) {
        setScreenPointer(PointerDefault);
        return false;
    }
    const bool exists = GenericDAO::TableExists(*m.db, "Maintenance_Performed");
    setScreenPointer(PointerDefault);
    if (!exists && ensureBackup(run)) CreateMaintenancePerformed(*m.db);

    setScreenPointer(PointerHourglass);
    showStatus(run.lblStatus, "Checking for [Parameters].[Internal_Fuel_Available] Field");
    auto td = m.db->TableDefs()["Parameters"];
    const bool hasFuel = GenericDAO::FieldExists(*td, "Internal_Fuel_Available");
    setScreenPointer(PointerDefault);
    if (!hasFuel && ensureBackup(run)) AddInternalFuelAvailable(*td, *m.db);
    return true;
}

bool CheckInServiceAndCosts(CheckRun& run) {
    GenericTools::AdoObjects objects;
    auto& conn = objects.conn;
    auto& rs = objects.rs;
    if (!GenericADO::OpenConnection(conn, TG::MainConnect, false)) return false;
    showStatus(run.lblStatus, "Checking for [Vehicles.No_Longer_In_Service] Field");
    if (!GenericADO::AdoFieldExists(conn, "Vehicles", "No_Longer_In_Service")) {
        auto catalog = std::make_shared<fu::ado::Catalog>();
        catalog->setActiveConnection(conn);
        auto table = catalog->Tables()["Vehicles"];
        auto column = std::make_shared<fu::ado::Column>();
        column->setName("No_Longer_In_Service");
        column->setType(fu::ado::adBoolean);
        column->setDefinedSize(0);
        table->Columns().Append(column, fu::ado::adBoolean, 0);
        column->Properties("Default") = false;
    }

    showStatus(run.lblStatus, "Setting for [Maintenance Transactions] Cost Fields to Zero if blank.");
    static const char* const amounts[] = {
        "Internal Fuel Cost", "Internal Fuel Units", "Outside Cost",        "Outside Fuel Cost",
        "Outside Fuel Units", "Outside Oil Cost",    "Outside Oil Units",   "Oil Cost",
        "Internal Time Cost", "Parts Cost",          "Total Internal Cost", "Total Outside Cost"};
    long count = 0;
    rs = std::make_shared<fu::ado::Recordset>();
    rs->Open("SELECT * FROM [Maintenance Transactions] ORDER BY [Internal Fuel Cost]", conn, fu::ado::adOpenKeyset,
             fu::ado::adLockPessimistic);
    while (!rs->Eof()) {
        bool changed = false;
        for (const char* name : amounts) {
            if (rs->Fields(name).Value().isNull()) {
                rs->Fields(name).setValue(0);
                changed = true;
            }
        }
        if (changed) {
            ++count;
            GenericADO::AdoUpdate(*rs, false, true);
        }
        rs->MoveNext();
    }
    GenericTools::CloseObject(rs);
    MsgBox("Total of " + std::to_string(count) + " [Maintenance Transactions] updated.", MbInformation);
    showStatus(run.lblStatus, "");
    return true;
}

bool ConvertOilFieldsToSingle(const std::shared_ptr<fu::ado::Connection>& Conn, fu::ado::Table& Tbl,
                              bool ConvertOutside, bool ConvertInternal) {
    struct Rebuild {
        bool wanted;
        const char* column;
        const char* twin;
    };
    const Rebuild rebuilds[] = {{ConvertOutside, "Outside Oil Units", "New Outside Oil Units"},
                                {ConvertInternal, "Oil", "New Internal Oil Units"}};
    bool allDone = true;
    for (const auto& r : rebuilds) {
        if (!r.wanted) continue;
        const std::string table = std::string("[") + kTransactions + "]";
        // A new column left by a rebuild that never finished goes first.
        if (hasColumn(Tbl, r.twin))
            GenericADO::ExecuteSql(*Conn, "ALTER TABLE " + table + " DROP COLUMN [" + std::string(r.twin) + "]");
        GenericADO::AdoxAddColumn(Tbl, r.twin, fu::ado::adSingle);
        // The old column goes only once its values are in the new one; a failed copy
        // or drop takes the new column away again and leaves the table as it was.
        long err = GenericADO::ExecuteSql(
            *Conn, "UPDATE " + table + " SET [" + std::string(r.twin) + "] = [" + r.column + "]");
        if (err == 0) err = GenericADO::ExecuteSql(*Conn, "ALTER TABLE " + table + " DROP COLUMN [" + r.column + "]");
        if (err != 0) {
            GenericADO::ExecuteSql(*Conn, "ALTER TABLE " + table + " DROP COLUMN [" + std::string(r.twin) + "]");
            allDone = false;
            continue;
        }
        Conn->guard([&] { Conn->session().renameColumn(kTransactions, r.twin, r.column); });
    }
    return allDone;
}

bool CheckOilFieldTypes(CheckRun& run) {
    GenericTools::AdoObjects objects;
    auto& conn = objects.conn;
    if (!GenericADO::OpenConnection(conn, TG::MainConnect, false)) return false;
    auto catalog = std::make_shared<fu::ado::Catalog>();
    catalog->setActiveConnection(conn);
    auto table = catalog->Tables()[kTransactions];
    // A rebuild stopped between dropping the old column and renaming the new one
    // left the values under the new name: the rename completes it.
    for (const auto& [column, twin] :
         {std::pair{"Outside Oil Units", "New Outside Oil Units"}, std::pair{"Oil", "New Internal Oil Units"}}) {
        if (!hasColumn(*table, column) && hasColumn(*table, twin))
            conn->guard([&, from = twin, to = column] { conn->session().renameColumn(kTransactions, from, to); });
    }
    table = catalog->Tables()[kTransactions];
    showStatus(run.lblStatus, "Checking for [Maintenance Transactions.Outside Oil Units] to be Single Field");
    const bool convertOutside = table->Columns()["Outside Oil Units"]->Type() == fu::ado::adSmallInt;
    showStatus(run.lblStatus, "Checking for [Maintenance Transactions.Oil] to be Single Field");
    const bool convertInternal = table->Columns()["Oil"]->Type() == fu::ado::adSmallInt;
    if ((convertOutside || convertInternal) && ensureBackup(run)) {
        if (!ConvertOilFieldsToSingle(conn, *table, convertOutside, convertInternal)) run.ChangeSkipped = true;
    }
    showStatus(run.lblStatus, "");
    return true;
}

namespace {

// The name a roll-up column is rebuilt under before it takes the old one's place.
std::string doubleTwin(const std::string& column) { return "New " + column; }

std::optional<fu::db::JetType> columnType(fu::db::Session& session, const std::string& table,
                                          const std::string& column) {
    for (const fu::db::ColumnDef& c : session.columns(table))
        if (fu::sys::equalsIgnoringCase(c.name, column)) return c.type;
    return std::nullopt;
}

// Rebuilds a roll-up's single-precision quantity as a double: a new column, the values
// copied, the old one dropped, the new one renamed. A rebuild cut short after the drop
// is completed by the rename; one cut short before it starts again.
void RebuildAsDouble(fu::db::Session& session, const std::string& table, const std::string& column) {
    const std::string twin = doubleTwin(column);
    if (!columnType(session, table, column)) {
        if (columnType(session, table, twin)) session.renameColumn(table, twin, column);
        return;
    }
    if (columnType(session, table, column) != fu::db::JetType::Single) return;
    if (columnType(session, table, twin)) session.dropColumn(table, twin);
    fu::db::ColumnDef def;
    def.name = twin;
    def.type = fu::db::JetType::Double;
    session.addColumn(table, def);
    session.execute("UPDATE [" + table + "] SET [" + twin + "] = [" + column + "]");
    session.dropColumn(table, column);
    session.renameColumn(table, twin, column);
}

}  // namespace

bool CheckPostingColumns(CheckRun& run) {
    MainDb m;
    if (!m.open()) return false;
    fu::db::Session& session = m.db->session();
    const bool addFuelType = !columnType(session, kTransactions, fu::rules::kPostedFuelTypeField);
    // A roll-up quantity still in single precision (or half rebuilt).
    std::vector<std::pair<std::string, std::string>> rebuilds;
    for (const fu::rules::RollUpTable& table : fu::rules::rollUpTables()) {
        for (const fu::rules::RollUpAmount& amount : table.amounts) {
            const auto type = columnType(session, table.table, amount.rollUpField);
            if (type == fu::db::JetType::Single ||
                (!type && columnType(session, table.table, doubleTwin(amount.rollUpField))))
                rebuilds.emplace_back(table.table, amount.rollUpField);
        }
    }
    // Nothing to do on a database that has them: no status, no backup.
    if (!addFuelType && rebuilds.empty()) return true;
    showStatus(run.lblStatus, "Checking for [Maintenance Transactions.Posted Fuel Type ID] Field");
    if (!ensureBackup(run)) return true;
    showStatus(run.lblStatus, "Checking the cost roll-up quantities to be Double Fields");
    // Rows posted before this column existed keep it empty; unposting them falls back to
    // their asset's present fuel type.
    if (addFuelType) {
        fu::db::ColumnDef def;
        def.name = fu::rules::kPostedFuelTypeField;
        def.type = fu::db::JetType::Long;
        session.addColumn(kTransactions, def);
    }
    for (const auto& [table, column] : rebuilds) RebuildAsDouble(session, table, column);
    showStatus(run.lblStatus, "");
    return true;
}

bool CheckOdometerIndexes(CheckRun& run) {
    MainDb m;
    if (!m.open()) return false;
    auto td = m.db->TableDefs()[kOdometerEntries];
    // Nothing to do on a database that has it (or whose readings have no date): no
    // status, no backup.
    if (hasIndex(*td, "Date") || !GenericDAO::FieldExists(*td, "Date")) return true;
    showStatus(run.lblStatus, "Checking for the index of [Odometer Entries] on [Date]");
    if (!ensureBackup(run)) return true;
    appendIndex(*td, {"Date", {"Date"}, false, false, false});
    showStatus(run.lblStatus, "");
    return true;
}

bool CheckReportViews(CheckRun& run) {
    MainDb m;
    showStatus(run.lblStatus, "Checking for the report views");
    if (!m.open()) return false;
    fu::db::Session& session = m.db->session();
    for (const fu::rules::ReportViewText& view : fu::rules::reportViews()) {
        if (session.tableExists(view.name)) continue;
        // A view holds no data, so no backup is needed. One that cannot be read (a
        // database without the tables or fields it reads) is taken out again: it would
        // stop every later change of a table's columns, and its report says what is
        // missing when it runs.
        session.createView(view.name, view.selectSql);
        try {
            session.query("SELECT * FROM [" + view.name + "] WHERE 1 = 0", {}, fu::db::CursorKind::Snapshot);
        } catch (const fu::sys::RuntimeError&) {
            session.dropView(view.name);
        }
    }
    return true;
}

}  // namespace DatabaseChecks
