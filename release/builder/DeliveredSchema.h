#pragma once

#include <string>
#include <vector>

#include "platform/db/Schema.h"

// The schema of the delivered database files, in the engine's own terms: tables,
// columns and named indexes are the engine's definitions (fu::db::TableDef,
// fu::db::ColumnDef with its JetType, fu::db::IndexDef), written to the files as they
// stand.
namespace fu::release {

// A read-only source that reports read like a table: a stored SELECT over tables of
// the same database, with the columns it yields.
struct ReportView {
    std::string name;
    std::string selectSql;  // Jet SQL, bracketed names
    std::vector<fu::db::ColumnDef> columns;
};

// One database file. The delivered databases declare no relation: every link between
// fleet tables goes through codes the program maintains itself.
struct DatabaseDef {
    std::string fileName;  // "KD.MDB"
    std::vector<fu::db::TableDef> tables;
    std::vector<ReportView> views;

    // Found without regard to case, as the engine finds names; nullptr when missing.
    const fu::db::TableDef* table(const std::string& tableName) const;
    const ReportView* view(const std::string& viewName) const;
};

// A column or named index of a table or view, found without regard to case; nullptr
// when missing.
const fu::db::ColumnDef* columnOf(const fu::db::TableDef& table, const std::string& columnName);
const fu::db::ColumnDef* columnOf(const ReportView& view, const std::string& columnName);
const fu::db::IndexDef* indexOf(const fu::db::TableDef& table, const std::string& indexName);

// The five database files in the order the build writes them: KD.MDB, KD_USERS.MDB,
// KD_LISTS.MDB, KD_SANDS.MDB, TBSYS.MDB (the last one holds no table).
const std::vector<DatabaseDef>& deliveredDatabases();
// One of them by file name (without regard to case); nullptr when unknown.
const DatabaseDef* deliveredDatabase(const std::string& fileName);

inline constexpr const char* kMainDatabase = "KD.MDB";
inline constexpr const char* kUsersDatabase = "KD_USERS.MDB";
inline constexpr const char* kListsDatabase = "KD_LISTS.MDB";
inline constexpr const char* kQueriesDatabase = "KD_SANDS.MDB";
inline constexpr const char* kSystemDatabase = "TBSYS.MDB";

}  // namespace fu::release
