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

}  // namespace fu::db
