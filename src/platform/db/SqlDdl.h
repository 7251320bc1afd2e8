#pragma once

#include <string>
#include <vector>

#include "platform/db/Schema.h"

namespace fu::db {

// Schema statements of the dialect, once translated, read into the engine's own
// schema descriptions, so a table made by CREATE TABLE is stored exactly as one made
// through the schema calls (declared types, widths, AutoNumber, named indexes).
struct CreateTableStatement {
    TableDef table;
    std::vector<RelationDef> relations;
};

CreateTableStatement parseCreateTable(const std::string& translatedSql);
// ADD COLUMN: the column definition after the column's name is included.
ColumnDef parseAddColumn(const std::string& translatedSql);
// CREATE INDEX; the original text gives Jet's WITH PRIMARY / DISALLOW NULL / IGNORE NULL.
struct CreateIndexStatement {
    std::string table;
    IndexDef index;
};
CreateIndexStatement parseCreateIndex(const std::string& translatedSql, const std::string& jetSql);

// The SQLite statements that make a named index of the table under its SQLite name: the
// index, and for a required one the triggers that refuse a Null in its fields. The
// index's field names are the table's own.
std::vector<std::string> indexStatements(const std::string& table, const IndexDef& index,
                                         const std::string& sqliteName);
// The statements that drop what indexStatements makes under that SQLite name.
std::vector<std::string> dropIndexStatements(const std::string& sqliteName);
// The triggers that enforce a relation (none when it is not enforced): a child row
// needs its parent; a parent row with children is not deleted or rekeyed unless the
// relation cascades. The relation's table and field names are the file's own.
std::vector<std::string> relationTriggers(const RelationDef& relation);
// The statements that drop a relation's triggers, whichever of them it has.
std::vector<std::string> dropRelationTriggers(const std::string& relation);

}  // namespace fu::db
