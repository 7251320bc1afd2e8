#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/FileConnection.h"
#include "platform/db/ResultColumn.h"
#include "platform/db/Schema.h"
#include "platform/db/sql/JetSql.h"

namespace fu::db {

// What a session keeps between calls that only a schema change alters: each table's
// name, columns and definition (with the statements made for it), translations of
// statement texts, result shapes, relations, and each table's named indexes (those also
// until another session commits: an index on the key alone is a row of the engine's own
// table, which changes no schema). Within a read the session holds, the schema is looked
// at once.
class SchemaCache {
public:
    // inTransaction: whether the session is inside a transaction, where a table with
    // pending writes keeps the columns and relations read at its first write.
    SchemaCache(FileConnection& conn, std::function<bool()> inTransaction);

    using KeptSql = FileConnection::KeptSql;
    // Seek's statements on one index: the index's fields they were made for (an index on
    // the key alone changes without a schema change), the table's columns those fields
    // are, and a statement for each shape of the call (the row read with the key or not,
    // how many values, which of them are Null).
    struct SeekSql {
        std::vector<IndexField> fields;
        std::vector<int> columns;
        std::map<std::string, KeptSql> shapes;
    };
    struct TableInfo {
        std::string name;
        std::vector<ColumnDef> columns;
        std::unordered_map<std::string, int> positions;  // by lower-case column name
        // The same by the names as callers spell them, learnt as they are asked.
        mutable std::unordered_map<std::string, int> spelt;
        mutable KeptSql rowSql;  // readRow's statement, made when first wanted
        // Row writes straight to the file, by the columns they set (in their order).
        mutable std::map<std::vector<int>, KeptSql> updateSql, insertSql;
        mutable std::map<std::string, SeekSql> seekSql;  // by index name as asked
        // Cursors' pages read by key: by how many keys, then the columns as named. A list
        // refreshed over and over makes its page's statement once.
        struct PageSql {
            KeptSql sql;
            std::vector<std::optional<JetType>> types;  // each column's declared type, if any
        };
        mutable std::map<std::size_t, std::map<std::vector<std::string>, PageSql>> pageSql;
        mutable std::size_t pageSqlCount = 0;
        mutable std::optional<std::string> definition;  // its CREATE text, read when first wanted
    };
    // What a query's result looks like (its columns, whether its rows have keys).
    struct QueryShape {
        std::vector<ResultColumn> columns;
        std::string baseTable;
        bool oneTable = true;
        bool plainSelect = false;
    };

    // Table names and columns are kept until the file's schema changes: false when it
    // did (everything kept is forgotten).
    bool metadataCurrent();
    const TableInfo& tableInfo(const std::string& table);
    std::string realTableName(const std::string& table);  // NoSuchTable when missing
    const std::vector<IndexDef>& indexesKept(const std::string& table);
    // The table's CREATE text as the file holds it ("" for none).
    const std::string& definition(const std::string& table);
    const std::vector<RelationDef>& relationsKept();
    // The relations as the file holds them now.
    std::vector<RelationDef> readRelations();
    fu::db::sql::Translation translate(const std::string& sql);
    // The shape kept for a translated text (nullptr: none); translate() has just made sure
    // the schema is the one the kept shapes were read for.
    const QueryShape* shapeKept(const std::string& translatedSql) const;
    const QueryShape& keepShape(const std::string& translatedSql, QueryShape shape);

    // The session's own schema write: what a held read saw and the indexes are not what
    // it leaves.
    void forgetIndexes();
    void forgetSeen();
    // Everything (the session closes).
    void forget();

private:
    void forgetTables();

    FileConnection& conn_;
    std::function<bool()> inTransaction_;
    std::map<std::string, TableInfo> tables_;
    // tables_'s entries by the names as callers spell them (cleared with it).
    std::unordered_map<std::string, const TableInfo*> spelt_;
    std::map<std::string, fu::db::sql::Translation> translations_;  // by text
    std::map<std::string, QueryShape> queryShapes_;                 // by translated text
    std::optional<std::vector<RelationDef>> relations_;
    // A table's named indexes, by lower-case name, kept while neither the file's schema
    // nor its data version changes. The session's own schema writes forget them.
    std::map<std::string, std::vector<IndexDef>> indexes_;
    std::int64_t indexesFor_ = -1;
    std::optional<bool> indexTable_;  // whether the file has the engine's table of indexes
    std::int64_t schemaVersion_ = -1;
    // The held read (FileConnection::heldRead) in which the schema and the data version
    // were looked at last; 0: none.
    std::uint64_t schemaSeenIn_ = 0;
    std::uint64_t indexesSeenIn_ = 0;
};

// How the engine's own tables keep the fields of an index and of a relation.
namespace bookkeeping {
std::string joinFields(const std::vector<IndexField>& fields);
std::vector<IndexField> splitFields(const std::string& s);
std::string joinNames(const std::vector<std::string>& names);
std::vector<std::string> splitNames(const std::string& s);
// The condition that leaves out SQLite's and the engine's own objects.
extern const char* const kHidden;
}  // namespace bookkeeping

}  // namespace fu::db
