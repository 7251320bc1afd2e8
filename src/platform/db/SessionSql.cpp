// A session's SQL: statements in the dialect, queries and tables opened as cursors.
#include <algorithm>

#include "platform/db/ColumnTypes.h"
#include "platform/db/CursorImpl.h"
#include "platform/db/Session.h"
#include "platform/db/SessionParts.h"
#include "platform/db/SqlDdl.h"
#include "platform/db/Sqlite.h"

namespace fu::db {

namespace {
// The keys of the rows a statement's condition selects (at most limit + 1).
std::vector<std::int64_t> keysOf(sqlite3* db, const std::string& table, const fu::db::sql::Translation& tr,
                                 const std::vector<Variant>& params, std::size_t limit) {
    // The SQL has LIMIT limit + 1 so the caller can tell that more than limit rows match; for
    // example, a limit of 100 gives LIMIT 101. Parameters are bound from whereParamOffset on, so
    // the condition's placeholders get the values they have in the full statement.
    std::vector<std::int64_t> keys;
    Stmt st(db, "SELECT rowid FROM " + quoteIdent(table) +
                    (tr.whereSql.empty() ? std::string() : " WHERE " + tr.whereSql) + " LIMIT " +
                    std::to_string(limit + 1));
    st.bindAll(params, static_cast<std::size_t>(tr.whereParamOffset));
    while (st.step()) keys.push_back(st.columnInt(0));
    return keys;
}
}  // namespace

// Runs one dialect statement and returns the count of rows changed, or 0 for anything that is not
// an INSERT, UPDATE or DELETE. The Deadline applies the session's command timeout for as long as
// this call runs.
long Session::execute(const std::string& sql, const std::vector<Variant>& params) {
    for (const auto& p : params) refuseUnstorable(p);
    SessionParts& s = *p_;
    s.conn.checkOpen();
    FileConnection::Deadline deadline(s.conn, s.conn.commandTimeout());
    const auto tr = s.schema.translate(sql);
    using K = fu::db::sql::StatementKind;
    long changed = 0;
    switch (tr.kind) {
        case K::Select: {
            // Every row is stepped through and thrown away; only the run and its errors matter
            // here.
            s.tx.read([&] {
                Stmt st(s.conn.db(), tr.sql);
                st.bindAll(params);
                while (st.step()) {
                }
            });
            return 0;
        }
        // Without pending rows the INSERT goes straight to the file. Only a table with an
        // AutoNumber column takes the key path; otherwise the rows are inserted as they are.
        case K::Insert: {
            const std::string table = s.schema.tableInfo(tr.table).name;
            if (!s.tx.pending()) {
                s.tx.write([&] {
                    const auto insert = [&] { changed = s.conn.run(tr.sql, params); };
                    const auto& cols = s.schema.tableInfo(table).columns;
                    if (std::none_of(cols.begin(), cols.end(), [](const ColumnDef& c) { return c.autoIncrement; })) {
                        insert();
                        return;
                    }
                    // An insert made inside a step is noted, so the keys it takes are known to
                    // that step.
                    if (s.tx.inStep()) s.keys.noteStepInsert(table);
                    s.keys.insertAbove(table, insert);
                });
                return changed;
            }
            // The rows go into the overlay's versions table, which has the table's
            // columns, defaults and checks; they are keyed and checked after.
            s.tx.openOverlay(table);
            // When the statement named no columns, every column is listed, for example ("ID",
            // "Name"), so that its source lines up with the versions table.
            std::string columns = tr.insertColumns;
            if (columns.empty()) {
                for (const auto& c : s.schema.tableInfo(table).columns)
                    columns += (columns.empty() ? "(" : ", ") + quoteIdent(c.name);
                columns += ")";
            }
            s.tx.write([&] {
                s.conn.oneRead([&] {
                    s.conn.overlay().settle();
                    // The last sequence number is taken before the insert, so keying and checks
                    // cover only the versions this statement writes.
                    const std::int64_t seq = s.conn.overlay().lastSeq(table);
                    changed = s.conn.run(
                        "INSERT INTO " + s.conn.overlay().insertTarget(table) + " " + columns + tr.insertSource,
                        params);
                    s.conn.overlay().noteWritten(table);
                    s.checks.keyInserted(table, seq);
                    s.checks.check(table, seq, PendingChecks::Written::Statement);
                });
            });
            return changed;
        }
        case K::Update:
        case K::Delete: {
            // With pending rows the table's overlay is opened before the write, and the statement
            // then runs against it.
            const std::string table = s.schema.realTableName(tr.table);
            if (s.tx.pending()) s.tx.openOverlay(table);
            RowLocks::Taken taken;
            try {
                // The rows are found, locked and changed in one read of the file, so a
                // row another session adds meanwhile is neither changed nor missed.
                s.tx.write([&] {
                    if (!s.tx.pending()) {
                        // At most kStatementRows + 1 keys are locked. The locks taken are kept in
                        // taken so they are released after the write.
                        taken = s.locks.lockForWrite(table,
                                                     keysOf(s.conn.db(), table, tr, params, RowLocks::kStatementRows),
                                                     true, s.tx.inTransaction());
                        changed = s.conn.run(tr.sql, params);
                        return;
                    }
                    s.conn.oneRead([&] {
                        s.conn.overlay().settle();
                        // The locks taken on the pending path are not kept, so taken stays empty
                        // there.
                        s.locks.lockForWrite(table, keysOf(s.conn.db(), table, tr, params, RowLocks::kStatementRows),
                                             true, s.tx.inTransaction());
                        const std::int64_t seq = s.conn.overlay().lastSeq(table);
                        s.conn.run(tr.sql, params);
                        s.conn.overlay().noteWritten(table);
                        // The count is the number of versions the statement wrote; for example,
                        // sequence 40 before and 43 after gives 3.
                        changed = static_cast<long>(s.conn.overlay().lastSeq(table) - seq);
                        s.checks.check(table, seq, PendingChecks::Written::Statement);
                    });
                });
            } catch (...) {
                // Locks are released on failure as well as on success.
                s.locks.releaseAfterWrite(table, taken);
                throw;
            }
            s.locks.releaseAfterWrite(table, taken);
            return changed;
        }
        // Schema statements go through the schema calls, so the table is kept as one
        // made by them (declared types, widths, AutoNumber, named indexes).
        case K::AlterTable:
            // The translated ALTER TABLE is either a column drop, which drops tr.alterColumn, or
            // an add, whose definition is parsed from the SQL.
            if (tr.sql.find(" DROP COLUMN ") != std::string::npos)
                dropColumn(tr.table, tr.alterColumn);
            else
                addColumn(tr.table, parseAddColumn(tr.sql));
            return 0;
        case K::CreateTable: {
            // The table is committed first, and each relation the statement declared is then made
            // in its own schema change.
            const auto st = parseCreateTable(tr.sql);
            createTable(st.table);
            for (const auto& r : st.relations) createRelation(r);
            return 0;
        }
        case K::CreateIndex: {
            const auto st = parseCreateIndex(tr.sql, sql);
            createIndex(st.table, st.index);
            return 0;
        }
        case K::DropTable:
            dropTable(tr.table);
            return 0;
        case K::DropIndex: {
            // The index name is the text after the prefix. If it starts with a quote, the outer
            // pair is removed and doubled quotes are made single: "My""Ix" becomes My"Ix.
            const std::string prefix = "DROP INDEX ";
            std::string name = tr.sql.substr(prefix.size());
            if (name.size() >= 2 && name.front() == '"') name = name.substr(1, name.size() - 2);
            std::string unquoted;
            for (std::size_t i = 0; i < name.size(); ++i) {
                unquoted += name[i];
                if (name[i] == '"' && i + 1 < name.size() && name[i + 1] == '"') ++i;
            }
            dropIndex(tr.table, unquoted);
            return 0;
        }
        default:
            // Other statements run as one schema change with the caller's parameters and report 0.
            s.schemaWrite([&] { s.conn.run(tr.sql, params); });
            return 0;
    }
}

// Opens a SELECT as a cursor. A Keyset cursor is used when keyRows succeeds. Otherwise the cursor
// falls back to a Snapshot holding every row, even when Keyset was asked for.
Cursor Session::query(const std::string& sql, const std::vector<Variant>& params, CursorKind kind) {
    for (const auto& p : params) refuseUnstorable(p);
    SessionParts& s = *p_;
    s.conn.checkOpen();
    FileConnection::Deadline deadline(s.conn, s.conn.commandTimeout());
    Cursor c;
    auto& d = *c.d_;
    d.reads = SessionParts::readsOf(p_);
    d.params = params;
    // The schema check, the result's shape and its keys (or rows): one read of the file.
    s.tx.readOnce([&] {
        const auto tr = s.schema.translate(sql);
        if (tr.kind != fu::db::sql::StatementKind::Select) raise(ErrorCode::OperationNotSupported);
        // The shape is taken from the cursor cache. It says whether the query reads one table,
        // names that base table, and says whether the SELECT is plain.
        const SchemaCache::QueryShape& shape = s.cursors.shape(tr);
        d.columns = shape.columns;
        const std::string& baseTable = shape.baseTable;
        const bool oneTable = shape.oneTable, plainSelect = shape.plainSelect;
        if (kind == CursorKind::Keyset && oneTable && !baseTable.empty() && plainSelect && d.keyRows(tr.sql)) return;
        // Several tables, every column from one of them: each table's keys.
        const bool fromTables =
            std::all_of(d.columns.begin(), d.columns.end(), [](const ResultColumn& c) { return !c.column.empty(); });
        if (kind == CursorKind::Keyset && !oneTable && fromTables && plainSelect && d.keyRows(tr.sql)) return;
        // Reached when a keyset cannot be used or keyRows declined it.
        d.kind = CursorKind::Snapshot;
        d.keySql = tr.sql;
        d.rows = s.cursors.fetchAll(tr.sql, params, d.columns);
        // Expression columns take the type of what they hold.
        for (std::size_t i = 0; i < d.columns.size(); ++i) {
            if (!d.columns[i].column.empty()) continue;
            for (const auto& r : d.rows) {
                if (r[i].isNull()) continue;
                switch (r[i].kind()) {
                    case Variant::Kind::Long:
                        d.columns[i].type = JetType::Long;
                        break;
                    case Variant::Kind::Text:
                        d.columns[i].type = JetType::Text;
                        break;
                    case Variant::Kind::Binary:
                        d.columns[i].type = JetType::LongBinary;
                        break;
                    default:
                        d.columns[i].type = JetType::Double;
                        break;
                }
                break;
            }
        }
    });
    return c;
}

// Opens the whole table as a Keyset cursor over every column, in rowid order or in the named
// index's order. The keys are fetched now, so rows added later are not among them.
Cursor Session::openTable(const std::string& tableName, const std::string& indexName) {
    SessionParts& s = *p_;
    s.conn.checkOpen();
    const std::string table = s.schema.realTableName(tableName);
    Cursor c;
    auto& d = *c.d_;
    d.reads = SessionParts::readsOf(p_);
    d.kind = CursorKind::Keyset;
    d.table = table;
    for (const auto& col : columns(table)) {
        ResultColumn rc;
        rc.name = col.name;
        rc.type = col.type;
        rc.table = table;
        rc.column = col.name;
        rc.autoIncrement = col.autoIncrement;
        d.columns.push_back(rc);
        d.sourceColumns.push_back(col.name);
    }
    std::string order = "rowid";
    if (!indexName.empty()) {
        const IndexDef* found = nullptr;
        const auto all = indexes(table);
        for (const auto& ix : all) {
            if (iequals(ix.name, indexName)) found = &ix;
        }
        if (!found) raise(ErrorCode::NoSuchIndex, {indexName});
        order.clear();
        // rowid is always the last sort key, so rows equal on the index fields keep a fixed order.
        // Example: an index on Date DESC, Name gives ORDER BY "Date" DESC, "Name", rowid.
        for (const auto& f : found->fields) order += quoteIdent(f.name) + (f.descending ? " DESC, " : ", ");
        order += "rowid";
    }
    d.keySql = "SELECT rowid FROM " + quoteIdent(table) + " ORDER BY " + order;
    CursorImpl::KeyedTable keyed{table, {}, d.sourceColumns};
    // Every cursor column maps to the table column at the same position.
    for (std::size_t i = 0; i < d.columns.size(); ++i) keyed.results.push_back(i);
    d.tables.push_back(std::move(keyed));
    d.keys = s.cursors.fetchKeys(d.keySql, {});
    return c;
}

}  // namespace fu::db
