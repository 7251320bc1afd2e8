#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/db/JetType.h"
#include "platform/db/Variant.h"

namespace fu::db {

// Schema objects as the two interfaces describe them. The engine's own bookkeeping
// tables never appear in these lists.

struct ColumnDef {
    std::string name;
    JetType type = JetType::Text;
    int size = 0;                 // Text: declared width (0 = 255); others ignore it
    bool required = false;        // Null refused
    bool allowZeroLength = true;  // Text/Memo: "" accepted
    bool autoIncrement = false;   // AutoNumber (Long)
    std::string defaultValue;     // as an expression of the dialect ("0", "'abc'", "Now()"); "" = none
    int ordinal = 0;              // read back: position in the table, from 0

    bool operator==(const ColumnDef&) const = default;
};

struct IndexField {
    std::string name;
    bool descending = false;

    bool operator==(const IndexField&) const = default;
};

struct IndexDef {
    std::string name;  // unique per table ("PrimaryKey" may exist on several tables)
    std::vector<IndexField> fields;
    bool primary = false;
    bool unique = false;       // primary implies unique
    bool required = false;     // no field may be Null
    bool ignoreNulls = false;  // rows with a Null key are left out of the index

    bool operator==(const IndexDef&) const = default;
};

// Relation: Table holds the referenced (primary) rows, ForeignTable the referring
// rows; fields pair Table's field with ForeignTable's field.
struct RelationField {
    std::string name;         // in table
    std::string foreignName;  // in foreignTable
};

struct RelationDef {
    std::string name;
    std::string table;
    std::string foreignTable;
    std::vector<RelationField> fields;
    long attributes = 0;  // DAO relation attributes: 2 not enforced, 256 cascade update, 4096 cascade delete
};

struct TableDef {
    std::string name;
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes;
};

struct ViewDef {
    std::string name;
    std::string sql;  // as given, in the dialect
};

}  // namespace fu::db
