// A session's pending writes: the overlay of each table written in a transaction, the
// checks every write meets when it is made, and the keys of added rows.
#include "platform/db/PendingChecks.h"

#include <algorithm>
#include <optional>
#include <set>

#include "platform/db/Sqlite.h"

namespace fu::db {

namespace {

// The columns a rule reads, a bit each (as the overlay's masks); every column when
// the table has more than the masks tell apart.
std::int64_t maskOf(const std::vector<ColumnDef>& cols, const std::vector<std::string>& fields) {
    // Bit i stands for column i, and a field that names no column adds nothing. Example: columns
    // (ID, Name, Code) and fields (Code, Name) give bits 2 and 1, so the mask is 6.
    std::int64_t m = 0;
    for (const auto& f : fields) {
        for (std::size_t i = 0; i < cols.size(); ++i) {
            if (!iequals(cols[i].name, f)) continue;
            // A match at position 62 or later gives -1, which has every bit set, so any test of
            // changed columns against this mask passes.
            if (i >= 62) return -1;
            m |= std::int64_t{1} << i;
        }
    }
    return m;
}

// Matches names without regard to case. A name no column has raises NoSuchField, so callers can
// index a row with the result directly.
int position(const std::vector<ColumnDef>& cols, const std::string& name) {
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (iequals(cols[i].name, name)) return static_cast<int>(i);
    }
    raise(ErrorCode::NoSuchField);
}

// A relation with bit 2 of its attributes set meets no rule: rulesOf skips it, and openTables
// follows no cascade through it.
bool enforced(const RelationDef& r) { return (r.attributes & 2) == 0; }

// "a = ? AND b = ?" over the named columns, and the values at their positions.
std::string matching(const std::vector<std::string>& names, const std::vector<ColumnDef>& cols, const Row& row,
                     std::vector<Variant>& params) {
    // Each name adds one placeholder and pushes its value at the same moment, so placeholders and
    // params stay in step. params is only appended to, so a caller can add its own values after
    // these.
    std::string where;
    for (const auto& n : names) {
        where += (where.empty() ? "" : " AND ") + quoteIdent(n) + " = ?";
        params.push_back(row[static_cast<std::size_t>(position(cols, n))]);
    }
    return where;
}

// Callers skip a rule when this is true, because an equality on a Null column never matches.
bool anyNull(const std::vector<std::string>& names, const std::vector<ColumnDef>& cols, const Row& row) {
    for (const auto& n : names) {
        if (row[static_cast<std::size_t>(position(cols, n))].isNull()) return true;
    }
    return false;
}

}  // namespace

void PendingChecks::openTables(const std::string& tableName) {
    // Walks a worklist: first the named table, then every table an enforced relation cascades to
    // from it, then onward from those.
    std::vector<std::string> todo{schema_.tableInfo(tableName).name};
    std::set<std::string> seen;
    while (!todo.empty()) {
        const std::string table = todo.back();
        todo.pop_back();
        // Names are deduplicated in lower case, so two spellings of one table, or cascades that
        // lead back round, visit each table only once.
        if (!seen.insert(lower(table)).second) continue;
        // A table that is already covered is not opened again, but its cascade targets are still
        // pushed below.
        if (!conn_.overlay().covers(table)) {
            OverlayTable shape;
            shape.name = schema_.tableInfo(table).name;
            shape.columns = schema_.tableInfo(table).columns;
            shape.indexes = schema_.indexesKept(table);
            shape.fileSql = schema_.definition(table);
            for (std::size_t i = 0; i < shape.columns.size(); ++i) {
                // If several columns are AutoNumber, the last one found becomes the key column.
                if (shape.columns[i].autoIncrement) shape.keyColumn = static_cast<int>(i);
            }
            conn_.overlay().open(shape);
        }
        // A write here may cascade to the rows of these tables.
        for (const auto& r : schema_.relationsKept()) {
            // Only relations that name this table as r.table and have bit 256 or 4096 set add
            // their foreign table. checkWrites uses the same bits to choose cascading updates and
            // deletes.
            if (enforced(r) && (r.attributes & (256 | 4096)) != 0 && iequals(r.table, table))
                todo.push_back(r.foreignTable);
        }
    }
}

void PendingChecks::keyInserted(const std::string& table, std::int64_t seq) {
    const OverlayTable& shape = conn_.overlay().shape(table);
    // Every new row gets its key first, so the checks below read no row without one.
    std::vector<std::int64_t> given;
    // How each insert since seq gets its key: with no key column, a number of the session's own;
    // with key 0, one reserved for the table; with a given key that claim refuses, a place in the
    // count below.
    for (const PendingWrite& w : conn_.overlay().since(table, seq)) {
        if (w.op != Overlay::Insert) continue;
        if (shape.keyColumn < 0) {
            conn_.overlay().assignKey(table, w.seq, keys_.ownKey());
        } else if (w.key == 0) {
            conn_.overlay().assignKey(table, w.seq, keys_.reserve(table));
        } else if (!keys_.claim(table, w.key)) {
            given.push_back(w.key);
        }
    }
    // The count reads through the view, which already shows the new row itself, so a count above 1
    // means another row, pending or in the file, holds the key.
    for (auto key : given) {
        Stmt st(conn_.db(), conn_.prepared("SELECT count(*) FROM " + quoteIdent(table) + " WHERE rowid = ?"),
                Stmt::Borrowed{});
        st.bind(1, Variant(static_cast<long long>(key)));
        if (st.step() && st.columnInt(0) > 1) raise(ErrorCode::DuplicateKey);
    }
}

const PendingChecks::TableRules& PendingChecks::rulesOf(const std::string& table) {
    const std::string k = lower(table);
    // Rules are cached by lower-case name until forget() clears them.
    if (auto it = rules_.find(k); it != rules_.end()) return it->second;
    const OverlayTable& shape = conn_.overlay().shape(table);
    const auto& cols = shape.columns;
    TableRules rules;
    for (const auto& ix : shape.indexes) {
        std::vector<std::string> fields;
        for (const auto& f : ix.fields) fields.push_back(f.name);
        const bool keyAlias = fields.size() == 1 && shape.keyColumn >= 0 &&
                              iequals(fields[0], cols[static_cast<std::size_t>(shape.keyColumn)].name);
        // The key-alias test needs a key column, so a table without one keeps all of its unique
        // indexes as rules.
        if (keyAlias) continue;  // the key is unique and never Null by itself
        // An index that holds the key is unique whatever its other fields hold; Nulls in
        // a required index are refused by the versions table's own check (Overlay).
        const bool holdsKey = shape.keyColumn >= 0 && std::any_of(fields.begin(), fields.end(), [&](const auto& f) {
                                  return iequals(f, cols[static_cast<std::size_t>(shape.keyColumn)].name);
                              });
        // Each unique or primary index that does not hold the key becomes a unique rule. Its mask
        // tells checkWrites whether a write touched its columns.
        if ((ix.unique || ix.primary) && !holdsKey) rules.unique.push_back(Rule{{}, fields, maskOf(cols, fields)});
    }
    for (const auto& r : schema_.relationsKept()) {
        if (!enforced(r)) continue;
        std::vector<std::string> mine, theirs;
        // This table refers to r.table. Its writes need a matching row there, found through its
        // foreignName columns.
        if (iequals(r.foreignTable, table)) {
            for (const auto& f : r.fields) mine.push_back(f.foreignName);
            rules.children.push_back(Rule{r, mine, maskOf(cols, mine)});
        }
        // Other rows refer to this table by its name columns, so changing or deleting one of its
        // rows has to look for them.
        if (iequals(r.table, table)) {
            for (const auto& f : r.fields) theirs.push_back(f.name);
            rules.parents.push_back(Rule{r, theirs, maskOf(cols, theirs)});
        }
    }
    for (const auto* list : {&rules.unique, &rules.children, &rules.parents}) {
        // read gathers every rule's columns, so check() can skip an update that set none of them.
        for (const auto& r : *list) rules.read |= r.mask;
    }
    return rules_.emplace(k, std::move(rules)).first->second;
}

void PendingChecks::check(const std::string& table, std::int64_t seq, Written written, std::int64_t columns) {
    const OverlayTable& shape = conn_.overlay().shape(table);
    const TableRules& rules = rulesOf(table);
    // The key bit is 0 when there is no key column, or when the key column sits beyond what a mask
    // can tell apart.
    const std::int64_t keyBit = shape.keyColumn >= 0 && shape.keyColumn < 62 ? std::int64_t{1} << shape.keyColumn : 0;
    // Most writes meet no rule: they stay within the session's temporary schema.
    bool needed = false;
    switch (written) {
        case Written::Statement:
            // A statement's versions may set the key column, so a table that has one is checked
            // even when it has no rules.
            needed = rules.read != 0 || keyBit != 0;
            break;
        case Written::Insert:
            needed = rules.read != 0;
            break;
        case Written::Update:
            // columns defaults to -1, which has every bit set, so an update that does not say
            // which columns it set is checked whenever any rule exists.
            needed = (rules.read & columns) != 0;
            break;
        case Written::Delete:
            // A delete can only break the rules in which other rows refer to this one.
            needed = !rules.parents.empty();
            break;
    }
    if (!needed) return;
    // The checks query the views, which read the file, so they run inside the connection's
    // oneRead.
    conn_.oneRead([&] { checkWrites(table, seq, rules); });
}

void PendingChecks::checkWrites(const std::string& table, std::int64_t seq, const TableRules& rules) {
    const auto& unique = rules.unique;
    const auto& children = rules.children;
    const auto& parents = rules.parents;
    const OverlayTable& shape = conn_.overlay().shape(table);
    const auto& cols = shape.columns;
    const std::int64_t keyBit = shape.keyColumn >= 0 && shape.keyColumn < 62 ? std::int64_t{1} << shape.keyColumn : 0;
    // The rules read the views: every pending row complete first.
    conn_.overlay().settle();
    // Each version is checked against the views as they stand after all the writes since seq.
    const std::vector<PendingWrite> writes = conn_.overlay().since(table, seq);
    for (const PendingWrite& w : writes) {
        if (w.op == Overlay::Update && keyBit != 0 && (w.changed & keyBit) != 0) {
            raise(ErrorCode::OperationNotSupported);  // an AutoNumber is never changed
        }
        if (w.op != Overlay::Delete) {
            for (const auto& r : unique) {
                // A write that set none of the index's columns cannot have made a duplicate, and a
                // Null there matches nothing.
                if ((w.changed & r.mask) == 0 || anyNull(r.fields, cols, w.values)) continue;
                std::vector<Variant> params;
                const std::string where = matching(r.fields, cols, w.values, params);
                // The row's own key goes last, for rowid <> ?, so the row does not match itself.
                // Example: key 7 with Code 'A' fails only if another row with Code 'A' shows.
                params.emplace_back(static_cast<long long>(w.key));
                Stmt st(conn_.db(),
                        conn_.prepared("SELECT 1 FROM " + quoteIdent(table) + " WHERE " + where +
                                       " AND rowid <> ? LIMIT 1"),
                        Stmt::Borrowed{});
                st.bindAll(params);
                if (st.step()) raise(ErrorCode::DuplicateKey);
            }
            for (const auto& r : children) {
                if ((w.changed & r.mask) == 0 || anyNull(r.fields, cols, w.values)) continue;
                std::vector<Variant> params;
                std::string where;
                for (const auto& f : r.relation.fields) {
                    where += (where.empty() ? "" : " AND ") + quoteIdent(f.name) + " = ?";
                    // The value is read from this row's foreignName column and compared with the
                    // name column of the referenced table.
                    params.push_back(w.values[static_cast<std::size_t>(position(cols, f.foreignName))]);
                }
                Stmt st(
                    conn_.db(),
                    conn_.prepared("SELECT 1 FROM " + quoteIdent(r.relation.table) + " WHERE " + where + " LIMIT 1"),
                    Stmt::Borrowed{});
                st.bindAll(params);
                if (!st.step()) raise(ErrorCode::RelatedRecordRequired, {r.relation.table});
            }
        }
        for (const auto& r : parents) {
            // The rows that refer to this one by the values it had.
            std::optional<Row> old;
            if (w.op == Overlay::Delete) {
                // The row's values are its full image only when known is -1. Without that image
                // there is nothing to look for.
                if (w.known != -1) continue;  // a table nobody refers to keeps no image
                old = w.values;
            } else if (w.op == Overlay::Update && (w.changed & r.mask) != 0) {
                // For an update that set a referenced column, the comparison uses the row as it
                // was just before this version.
                old = conn_.overlay().before(table, w.key, w.seq);
            }
            if (!old || anyNull(r.fields, cols, *old)) continue;
            if (w.op == Overlay::Update) {
                bool same = true;
                for (const auto& f : r.fields) {
                    const auto i = static_cast<std::size_t>(position(cols, f));
                    // Values count as unchanged only if both their text and their kind match. So
                    // the number 1 and the text '1' differ, and the search still runs.
                    same = same && (*old)[i].toText() == w.values[i].toText() && (*old)[i].kind() == w.values[i].kind();
                }
                if (same) continue;
            }
            const RelationDef& rel = r.relation;
            std::vector<Variant> params;
            std::string where;
            for (const auto& f : rel.fields) {
                where += (where.empty() ? "" : " AND ") + quoteIdent(f.foreignName) + " = ?";
                params.push_back((*old)[static_cast<std::size_t>(position(cols, f.name))]);
            }
            bool referred = false;
            {
                Stmt st(
                    conn_.db(),
                    conn_.prepared("SELECT 1 FROM " + quoteIdent(rel.foreignTable) + " WHERE " + where + " LIMIT 1"),
                    Stmt::Borrowed{});
                st.bindAll(params);
                referred = st.step();
            }
            if (!referred) continue;
            // Bit 4096 lets a delete cascade and bit 256 lets an update cascade. Without the bit,
            // any referring row refuses the write.
            const bool cascade = w.op == Overlay::Delete ? (rel.attributes & 4096) != 0 : (rel.attributes & 256) != 0;
            if (!cascade) raise(ErrorCode::RelatedRecordsExist, {rel.foreignTable});
            // The referring rows follow, through their table's view, and meet their own
            // checks.
            const std::int64_t from = conn_.overlay().lastSeq(rel.foreignTable);
            if (w.op == Overlay::Delete) {
                conn_.run("DELETE FROM " + quoteIdent(rel.foreignTable) + " WHERE " + where, params);
            } else {
                std::string set;
                std::vector<Variant> values;
                for (const auto& f : rel.fields) {
                    set += (set.empty() ? "" : ", ") + quoteIdent(f.foreignName) + " = ?";
                    values.push_back(w.values[static_cast<std::size_t>(position(cols, f.name))]);
                }
                // The SET placeholders come first in the statement, so the new values go before
                // the old values that WHERE matches.
                values.insert(values.end(), params.begin(), params.end());
                conn_.run("UPDATE " + quoteIdent(rel.foreignTable) + " SET " + set + " WHERE " + where, values);
            }
            conn_.overlay().noteWritten(rel.foreignTable);
            // The nested check can cascade further, and it raises if the referring rows now break
            // a rule of their own.
            check(rel.foreignTable, from, Written::Statement);
        }
    }
}

}  // namespace fu::db
