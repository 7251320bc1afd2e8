#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fu::db::sql {

// What a translation of one statement gives (translate, JetSql.h). In a header of its own:
// the translator's parts (JetTranslator.h) make it, below the entry point that runs them.

enum class StatementKind {
    Select,
    Insert,
    Update,
    Delete,
    CreateTable,
    AlterTable,
    DropTable,
    CreateIndex,
    DropIndex,
    Other
};

// Columns of a table or view as the engine knows them, in their order; nullopt when
// there is no such table. Names are matched without regard to case.
using ColumnLookup = std::function<std::optional<std::vector<std::string>>(const std::string& tableName)>;

struct Translation {
    StatementKind kind = StatementKind::Other;
    // Runs on SQLite as it stands; bound parameters ("?") keep their order.
    std::string sql;
    // SELECT: one name per result column after "*" and "Table.*" are expanded. A name
    // that occurs more than once among the result columns is given as "Table.Field";
    // every other keeps its bare name.
    std::vector<std::string> resultNames;
    // INSERT, UPDATE, DELETE, ALTER, DROP: the table written, brackets removed.
    std::string table;
    // UPDATE and DELETE: the translated condition ("" = every row), so the engine can
    // find the rows a statement would touch (SELECT rowid FROM <table> WHERE <whereSql>)
    // and refuse when another session holds one of them.
    std::string whereSql;
    // How many "?" parameters come before the condition (the SET list's, for UPDATE).
    int whereParamOffset = 0;
    // INSERT: what follows the table's name, apart: the column list as translated
    // ("(...)", "" when the statement names none) and the rows (" VALUES (...)" or
    // " SELECT ..."), so the rows can go into another table of the same columns.
    std::string insertColumns;
    std::string insertSource;
    // ALTER TABLE ... DROP COLUMN: the column dropped.
    std::string alterColumn;
};

}  // namespace fu::db::sql
