#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fu::release {

// The column types the engine declares and reads back, by their Jet names.
enum class JetType {
    Counter,
    Text,
    Memo,
    Boolean,
    Byte,
    Integer16,
    Long,
    Single,
    Double,
    Currency,
    DateTime,
    LongBinary
};

// "COUNTER", "TEXT(30)", "MEMO", "BOOLEAN", "BYTE", "INTEGER16", "LONG", "SINGLE",
// "DOUBLE", "CURRENCY", "DATETIME", "LONGBINARY": the declared type as the engine takes it.
std::string jetTypeName(JetType type, int width = 0);
bool isTextType(JetType type);     // TEXT or MEMO
bool isIntegerType(JetType type);  // COUNTER, BYTE, INTEGER16, LONG

struct ColumnDef {
    std::string name;
    JetType type = JetType::Text;
    int width = 0;  // characters, TEXT only
    bool required = false;
    bool allowZeroLength = false;             // TEXT and MEMO
    std::optional<std::string> defaultValue;  // in Jet's own form: "False", "0"

    std::string declaredType() const { return jetTypeName(type, width); }
};

struct IndexField {
    std::string name;
    bool descending = false;
};

struct IndexDef {
    std::string name;
    std::vector<IndexField> fields;
    bool primary = false;
    bool unique = false;
    bool required = false;
    bool ignoreNulls = false;
};

struct TableDef {
    std::string name;
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes;

    // Found without regard to case, as the engine finds names; nullptr when missing.
    const ColumnDef* column(const std::string& columnName) const;
    const IndexDef* index(const std::string& indexName) const;
};

// A read-only source that reports read like a table: a stored SELECT over tables of
// the same database, with the columns it yields.
struct ViewDef {
    std::string name;
    std::string selectSql;  // Jet SQL, bracketed names
    std::vector<ColumnDef> columns;

    const ColumnDef* column(const std::string& columnName) const;
};

// Kept for the file writer's sake; the delivered databases declare none: every link
// between fleet tables goes through codes the program maintains itself.
struct RelationDef {
    std::string name;
    std::string table;
    std::string foreignTable;
    std::vector<std::pair<std::string, std::string>> fields;  // (field, foreign field)
};

struct DatabaseDef {
    std::string fileName;  // "KD.MDB"
    std::vector<TableDef> tables;
    std::vector<ViewDef> views;
    std::vector<RelationDef> relations;

    const TableDef* table(const std::string& tableName) const;
    const ViewDef* view(const std::string& viewName) const;
};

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

bool sameName(const std::string& a, const std::string& b);  // without regard to case

}  // namespace fu::release
