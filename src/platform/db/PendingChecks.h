#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/db/FileConnection.h"
#include "platform/db/KeyBlocks.h"
#include "platform/db/SchemaCache.h"

namespace fu::db {

// What a transaction's pending writes meet when they are made: the overlay of each
// table written opened (with the tables its relations cascade to), the keys of added
// rows, and the checks of unique indexes and relations (cascading as they say) that
// the versions table's own checks do not make.
class PendingChecks {
public:
    PendingChecks(FileConnection& conn, SchemaCache& schema, KeyBlocks& keys)
        : conn_(conn), schema_(schema), keys_(keys) {}

    // Opens the overlay of the table and of every table its writes cascade to (inside
    // the caller's read of the file).
    void openTables(const std::string& table);
    // Checks the versions the table got after seq: unique indexes (those that do not
    // hold the key; required ones are the versions table's own checks), relations
    // (cascading as they say), the key column left alone. What wrote them
    // (and for a row update, the columns it set) tells which rules can apply.
    enum class Written { Statement, Insert, Update, Delete };
    void check(const std::string& table, std::int64_t seq, Written written, std::int64_t columns = -1);
    // Rows an INSERT statement added: their keys (AutoNumber, given or new; a number of
    // the session's own for a table without one).
    void keyInserted(const std::string& table, std::int64_t seq);
    // The transaction ended, or the schema changes: the rules are read again.
    void forget() { rules_.clear(); }

private:
    struct Rule {
        RelationDef relation;             // a relation's rule: the relation
        std::vector<std::string> fields;  // the table's columns the rule reads
        std::int64_t mask = 0;
    };
    // A table's rules, kept while the transaction lasts (or a schema change).
    struct TableRules {
        std::vector<Rule> unique, children, parents;
        std::int64_t read = 0;  // every column a rule reads
    };
    const TableRules& rulesOf(const std::string& table);
    void checkWrites(const std::string& table, std::int64_t seq, const TableRules& rules);

    FileConnection& conn_;
    SchemaCache& schema_;
    KeyBlocks& keys_;
    std::map<std::string, TableRules> rules_;
};

}  // namespace fu::db
