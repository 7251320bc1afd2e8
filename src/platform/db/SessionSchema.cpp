// Schema of a session's file: tables, columns, named indexes, relations and views,
// changed on a live file under a table lock.
#include <optional>

#include "platform/db/ColumnTypes.h"
#include "platform/db/Session.h"
#include "platform/db/SessionParts.h"
#include "platform/db/SqlDdl.h"
#include "platform/db/Sqlite.h"

namespace fu::db {

// --- schema changes, the session's parts together ------------------------------------

namespace {
// Creates the two bookkeeping tables when absent, inside the caller's transaction, so they commit
// or roll back with the change that needs them. Index rows are keyed by table and index name and
// relation rows by name, all compared without case, so a second entry with an existing key makes
// its INSERT fail.
void ensureBookkeeping(sqlite3* db) {
    execSql(
        db,
        "CREATE TABLE IF NOT EXISTS __fu_indexes (tbl TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE, sqlite_name TEXT,"
        " fields TEXT, is_primary INTEGER, is_unique INTEGER, is_required INTEGER, ignore_nulls INTEGER,"
        " PRIMARY KEY (tbl, name));"
        "CREATE TABLE IF NOT EXISTS __fu_relations (name TEXT PRIMARY KEY COLLATE NOCASE, tbl TEXT, ftbl TEXT,"
        " fields TEXT, ffields TEXT, attributes INTEGER)");
}
}  // namespace

// Runs one schema change in its own immediate SQLite transaction. Cached schema knowledge is
// dropped before fn runs and again after it commits or fails, because anything cached while fn ran
// describes a schema that was half changed or rolled back. Callers must not already hold an open
// SQLite transaction.
void SessionParts::schemaWrite(const std::function<void()>& fn) {
    conn.checkWritable();
    // What a held read saw of the schema is not what this write leaves.
    schema.forgetSeen();
    tx.forgetSought();
    // The kept views name the tables' present columns.
    conn.overlay().release();
    checks.forget();
    // Not every change of an index changes the schema (one on the key alone does not).
    schema.forgetIndexes();
    // BEGIN IMMEDIATE takes the file's write lock before anything is read, so this change's view
    // of the schema cannot be overtaken by another writer before it commits.
    conn.beginImmediate();
    try {
        // Runs before fn because fn's statements read or write the bookkeeping tables.
        ensureBookkeeping(conn.db());
        fn();
        conn.commitSqlite();
    } catch (...) {
        // The caches are cleared before the rollback so no entry filled by fn survives the
        // rollback.
        schema.forgetIndexes();
        schema.forgetSeen();
        conn.rollbackSqlite();
        throw;
    }
    schema.forgetIndexes();
    schema.forgetSeen();
}

// Runs fn as a schema change while holding the table's lock, which is released on both success and
// failure. The change is refused when this session's open transaction already has pending overlay
// rows for the table; the error then names this session's own computer and user as the holder.
void SessionParts::withTableLock(const std::string& table, const std::function<void()>& fn) {
    if (tx.inTransaction() && conn.overlay().covers(table)) {
        // The transaction's pending rows of the table have its present columns.
        const LockHolder self{conn.computerName(), conn.user(), true};
        throw EngineError(ErrorCode::TableInUse,
                          describe(ErrorCode::TableInUse, {table, conn.computerName(), conn.user()}), self);
    }
    // tryLockTable yields the current holder when another session has the lock and yields nothing
    // when this call took it; only the second case goes on.
    if (auto holder = conn.locks().tryLockTable(table)) {
        throw EngineError(ErrorCode::TableInUse,
                          describe(ErrorCode::TableInUse, {table, holder->computerName, holder->userName}), *holder);
    }
    try {
        schemaWrite(fn);
    } catch (...) {
        conn.locks().unlockTable(table);
        throw;
    }
    conn.locks().unlockTable(table);
}

// Lists table names from sqlite_master, leaving out the names the kHidden filter removes, sorted
// without regard to case.
std::vector<std::string> Session::tables() const {
    SessionParts& s = *p_;
    s.conn.checkOpen();
    std::vector<std::string> out;
    s.tx.read([&] {
        Stmt st(s.conn.db(), std::string("SELECT name FROM sqlite_master WHERE type = 'table'") + bookkeeping::kHidden +
                                 " ORDER BY name COLLATE NOCASE");
        while (st.step()) out.push_back(st.columnText(0));
    });
    return out;
}

std::vector<ViewDef> Session::views() const {
    SessionParts& s = *p_;
    s.conn.checkOpen();
    std::vector<ViewDef> out;
    s.tx.read([&] {
        Stmt st(s.conn.db(), std::string("SELECT name, sql FROM sqlite_master WHERE type = 'view'") +
                                 bookkeeping::kHidden + " ORDER BY name COLLATE NOCASE");
        while (st.step()) out.push_back(ViewDef{st.columnText(0), st.columnText(1)});
    });
    return out;
}

// Matches tables and views without regard to case. Any name beginning with "__fu_", in any case,
// is reported absent, so the bookkeeping and rebuild tables are never seen as user tables.
bool Session::tableExists(const std::string& table) const {
    SessionParts& s = *p_;
    s.conn.checkOpen();
    if (lower(table).rfind("__fu_", 0) == 0) return false;
    Stmt st(s.conn.db(),
            std::string("SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE") +
                bookkeeping::kHidden);
    st.bind(1, Variant(table));
    return st.step();
}

// Served from the schema cache, which schemaWrite clears on every change.
std::vector<IndexDef> Session::indexes(const std::string& tableName) const { return p_->schema.indexesKept(tableName); }

std::vector<RelationDef> Session::relations() const { return p_->schema.readRelations(); }

// Checks are done before anything is written: an existing table or view of the name, no columns, a
// column name repeated in any case, or more than one AutoNumber column. The table is committed by
// itself, and then each index is created in its own schema change, so a failing index leaves the
// table in place.
void Session::createTable(const TableDef& def) {
    SessionParts& s = *p_;
    s.conn.checkWritable();
    if (tableExists(def.name)) raise(ErrorCode::TableExists, {def.name});
    if (def.columns.empty()) raise(ErrorCode::Syntax, {def.name});
    int autos = 0;
    std::string sql = "CREATE TABLE " + quoteIdent(def.name) + " (";
    for (std::size_t i = 0; i < def.columns.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (iequals(def.columns[j].name, def.columns[i].name)) raise(ErrorCode::FieldExists, {def.columns[i].name});
        }
        // ++autos counts only AutoNumber columns, so the second one found raises.
        if (def.columns[i].autoIncrement && ++autos > 1) raise(ErrorCode::OperationNotSupported);
        // Example: columns ID and Name give "CREATE TABLE \"T\" (<ID definition>, <Name
        // definition>)", with a comma only before the second and later columns.
        sql += (i ? ", " : "") + columnDefinitionSql(def.columns[i], false);
    }
    sql += ")";
    s.schemaWrite([&] { execSql(s.conn.db(), sql); });
    for (const auto& ix : def.indexes) createIndex(def.name, ix);
}

// Every relation with the table on either side is dropped first, each in its own locked schema
// change, so the table's own drop never leaves a relation row naming a missing table.
void Session::dropTable(const std::string& tableName) {
    SessionParts& s = *p_;
    const std::string table = s.schema.realTableName(tableName);
    for (const auto& r : relations()) {
        if (iequals(r.table, table) || iequals(r.foreignTable, table)) dropRelation(r.name);
    }
    s.withTableLock(table, [&] {
        execSql(s.conn.db(), "DROP TABLE " + quoteIdent(table));
        // SQLite drops the table's own indexes with it, but the bookkeeping rows for its named
        // indexes must be deleted here.
        Stmt a(s.conn.db(), "DELETE FROM __fu_indexes WHERE tbl = ?");
        a.bind(1, Variant(table));
        a.step();
    });
}

// Refuses a column name already present in any case. The AutoNumber case also refuses a second
// AutoNumber column, and then takes the rebuild path.
void Session::addColumn(const std::string& tableName, const ColumnDef& column) {
    SessionParts& s = *p_;
    const std::string table = s.schema.realTableName(tableName);
    const auto cols = columns(table);
    for (const auto& c : cols) {
        if (iequals(c.name, column.name)) raise(ErrorCode::FieldExists, {column.name});
    }
    if (column.autoIncrement) {
        for (const auto& c : cols) {
            if (c.autoIncrement) raise(ErrorCode::OperationNotSupported);
        }
        // SQLite cannot add a key column in place: the table is rebuilt, numbering the
        // rows in their order, with its indexes and triggers made again.
        s.withTableLock(table, [&] {
            // Saves the table's index and trigger SQL before DROP TABLE removes them. Indexes
            // SQLite makes for constraints have NULL sql and are left out, because the new table's
            // definition makes them again.
            std::vector<std::string> again;
            {
                Stmt st(s.conn.db(),
                        "SELECT sql FROM sqlite_master WHERE tbl_name = ? AND type IN ('index','trigger') AND sql IS "
                        "NOT NULL");
                st.bind(1, Variant(table));
                while (st.step()) again.push_back(st.columnText(0));
            }
            // The new table has every old column with its old definition, plus the new column
            // last. Only the old columns are copied, so the new column is filled by its own
            // definition.
            std::string create = "CREATE TABLE \"__fu_rebuild\" (";
            std::string names;
            for (const auto& c : cols) {
                create += columnDefinitionSql(c, false) + ", ";
                names += (names.empty() ? "" : ", ") + quoteIdent(c.name);
            }
            create += columnDefinitionSql(column, false) + ")";
            execSql(s.conn.db(), create);
            // The ORDER BY rowid gives the copy the rows' present order, which the numbering
            // follows.
            execSql(s.conn.db(), "INSERT INTO \"__fu_rebuild\" (" + names + ") SELECT " + names + " FROM " +
                                     quoteIdent(table) + " ORDER BY rowid");
            // With legacy_alter_table on, the rename below does not rewrite or check other schema
            // objects that name the table, such as views, which keep the original name.
            execSql(s.conn.db(), "PRAGMA legacy_alter_table=ON");
            execSql(s.conn.db(), "DROP TABLE " + quoteIdent(table));
            execSql(s.conn.db(), "ALTER TABLE \"__fu_rebuild\" RENAME TO " + quoteIdent(table));
            execSql(s.conn.db(), "PRAGMA legacy_alter_table=OFF");
            // The saved statements name the original table name, which exists again after the
            // rename.
            for (const auto& sql : again) execSql(s.conn.db(), sql);
        });
        return;
    }
    s.withTableLock(table, [&] {
        execSql(s.conn.db(), "ALTER TABLE " + quoteIdent(table) + " ADD COLUMN " + columnDefinitionSql(column, true));
        // A Yes/No column is never Null: rows already there read False.
        if (column.type == JetType::Boolean)
            execSql(s.conn.db(), "UPDATE " + quoteIdent(table) + " SET " + quoteIdent(column.name) + " = 0");
    });
}

// Refuses to drop a column that any named index uses or that any relation uses on the side
// belonging to this table. The SQLite error of kind Internal becomes CannotDropColumn; every other
// error passes through unchanged.
void Session::dropColumn(const std::string& tableName, const std::string& column) {
    SessionParts& s = *p_;
    const std::string table = s.schema.realTableName(tableName);
    bool found = false;
    // The loop goes through every column without stopping early; found stays true once it is set.
    for (const auto& c : columns(table)) found = found || iequals(c.name, column);
    if (!found) raise(ErrorCode::NoSuchField);
    for (const auto& ix : indexes(table)) {
        for (const auto& f : ix.fields) {
            if (iequals(f.name, column)) raise(ErrorCode::CannotDropColumn);
        }
    }
    for (const auto& r : relations()) {
        for (const auto& f : r.fields) {
            if ((iequals(r.table, table) && iequals(f.name, column)) ||
                (iequals(r.foreignTable, table) && iequals(f.foreignName, column))) {
                raise(ErrorCode::CannotDropColumn);
            }
        }
    }
    s.withTableLock(table, [&] {
        try {
            execSql(s.conn.db(), "ALTER TABLE " + quoteIdent(table) + " DROP COLUMN " + quoteIdent(column));
        } catch (const EngineError& e) {
            if (e.code() == ErrorCode::Internal) raise(ErrorCode::CannotDropColumn);
            throw;
        }
    });
}

// Renames a column, then rewrites the field lists of every named index on the table and of every
// relation. The index and relation lists are read before the lock, since the schema change clears
// the cache they come from.
void Session::renameColumn(const std::string& tableName, const std::string& from, const std::string& to) {
    SessionParts& s = *p_;
    const std::string table = s.schema.realTableName(tableName);
    for (const auto& c : columns(table)) {
        // A rename that only changes case, "id" to "ID", is allowed, even though "ID" matches the
        // existing column.
        if (iequals(c.name, to) && !iequals(from, to)) raise(ErrorCode::FieldExists, {to});
    }
    const auto ixs = indexes(table);
    const auto rels = relations();
    s.withTableLock(table, [&] {
        execSql(s.conn.db(),
                "ALTER TABLE " + quoteIdent(table) + " RENAME COLUMN " + quoteIdent(from) + " TO " + quoteIdent(to));
        // Each of the table's indexes is rewritten, whether or not it uses the column; the stored
        // text is unchanged for those that do not.
        for (const auto& ix : ixs) {
            auto fields = ix.fields;
            for (auto& f : fields) {
                if (iequals(f.name, from)) f.name = to;
            }
            Stmt st(s.conn.db(), "UPDATE __fu_indexes SET fields = ? WHERE tbl = ? AND name = ?");
            st.bindAll({Variant(bookkeeping::joinFields(fields)), Variant(table), Variant(ix.name)});
            st.step();
        }
        for (const auto& r : rels) {
            // The table's own side and the foreign side are checked separately, so a relation from
            // a table to itself gets both sides renamed. Example: Orders.CustID to Customers.ID,
            // after renaming ID to Key on Customers, keeps fields "CustID" and gets foreign fields
            // "Key".
            std::vector<std::string> a, b;
            for (const auto& f : r.fields) {
                a.push_back(iequals(r.table, table) && iequals(f.name, from) ? to : f.name);
                b.push_back(iequals(r.foreignTable, table) && iequals(f.foreignName, from) ? to : f.foreignName);
            }
            Stmt st(s.conn.db(), "UPDATE __fu_relations SET fields = ?, ffields = ? WHERE name = ?");
            st.bindAll({Variant(bookkeeping::joinNames(a)), Variant(bookkeeping::joinNames(b)), Variant(r.name)});
            st.step();
        }
    });
}

// Refuses a second index with the same name in any case, or a second primary index, on the same
// table. Field names are replaced by the column's stored spelling. A primary index is always made
// unique and required.
void Session::createIndex(const std::string& tableName, const IndexDef& index) {
    SessionParts& s = *p_;
    const std::string table = s.schema.realTableName(tableName);
    for (const auto& ix : indexes(table)) {
        if (iequals(ix.name, index.name)) raise(ErrorCode::IndexExists);
        if (index.primary && ix.primary) raise(ErrorCode::IndexExists);
    }
    const auto cols = columns(table);
    IndexDef ix = index;
    if (ix.fields.empty()) raise(ErrorCode::Syntax, {ix.name});
    // After the loop this is the last field's column; it is read only when there is exactly one
    // field.
    const ColumnDef* only = nullptr;
    for (auto& f : ix.fields) {
        const ColumnDef* def = nullptr;
        for (const auto& c : cols) {
            if (iequals(c.name, f.name)) def = &c;
        }
        if (!def) raise(ErrorCode::NoSuchField);
        f.name = def->name;
        only = def;
    }
    if (ix.primary) ix.unique = ix.required = true;
    // Example: a primary index on the AutoNumber column ID alone makes no SQLite index, because
    // the key already orders and identifies the rows. It is only recorded, with a NULL
    // sqlite_name.
    const bool keyAlias = ix.fields.size() == 1 && only && only->autoIncrement;
    // Example: table Orders, index ByDate gives "fu_ix:Orders:ByDate".
    const std::string sqliteName = "fu_ix:" + table + ":" + ix.name;
    s.withTableLock(table, [&] {
        if (!keyAlias) {
            for (const auto& sql : indexStatements(table, ix, sqliteName)) execSql(s.conn.db(), sql);
        }
        Stmt st(s.conn.db(),
                "INSERT INTO __fu_indexes (tbl, name, sqlite_name, fields, is_primary, is_unique, is_required, "
                "ignore_nulls)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        st.bindAll({Variant(table), Variant(ix.name), keyAlias ? Variant() : Variant(sqliteName),
                    Variant(bookkeeping::joinFields(ix.fields)), Variant(ix.primary), Variant(ix.unique),
                    Variant(ix.required), Variant(ix.ignoreNulls)});
        st.step();
    });
}

// Raises NoSuchIndex unless the index is listed for the table in any case. The SQLite index is
// dropped only when the bookkeeping row has a sqlite_name; a key-alias index stores NULL and has
// only its row removed.
void Session::dropIndex(const std::string& tableName, const std::string& indexName) {
    SessionParts& s = *p_;
    const std::string table = s.schema.realTableName(tableName);
    bool found = false;
    for (const auto& ix : indexes(table)) found = found || iequals(ix.name, indexName);
    if (!found) raise(ErrorCode::NoSuchIndex, {indexName});
    s.withTableLock(table, [&] {
        std::string sqliteName;
        {
            Stmt st(s.conn.db(), "SELECT sqlite_name FROM __fu_indexes WHERE tbl = ? AND name = ?");
            st.bindAll({Variant(table), Variant(indexName)});
            if (st.step() && !st.columnIsNull(0)) sqliteName = st.columnText(0);
        }
        if (!sqliteName.empty()) {
            for (const auto& sql : dropIndexStatements(sqliteName)) execSql(s.conn.db(), sql);
        }
        Stmt del(s.conn.db(), "DELETE FROM __fu_indexes WHERE tbl = ? AND name = ?");
        del.bindAll({Variant(table), Variant(indexName)});
        del.step();
    });
}

// Both table names and every field are resolved to their stored spelling before anything is
// written. A field missing on its side raises NoSuchField. The triggers are built from the
// resolved definition outside the lock, and only the relation's own table (not the foreign one) is
// locked while the triggers and the row are written.
void Session::createRelation(const RelationDef& relationIn) {
    SessionParts& s = *p_;
    RelationDef rel = relationIn;
    rel.table = s.schema.realTableName(rel.table);
    rel.foreignTable = s.schema.realTableName(rel.foreignTable);
    for (const auto& r : relations()) {
        if (iequals(r.name, rel.name)) raise(ErrorCode::RelationExists, {rel.name});
    }
    if (rel.fields.empty()) raise(ErrorCode::Syntax, {rel.name});
    const auto pc = columns(rel.table);
    const auto cc = columns(rel.foreignTable);
    // Returns the stored spelling of n in cols, or raises, so it never returns on a missing name.
    auto real = [](const std::vector<ColumnDef>& cols, const std::string& n) {
        for (const auto& c : cols) {
            if (iequals(c.name, n)) return c.name;
        }
        raise(ErrorCode::NoSuchField);
    };
    std::vector<std::string> pf, cf;
    for (auto& f : rel.fields) {
        f.name = real(pc, f.name);
        f.foreignName = real(cc, f.foreignName);
        pf.push_back(f.name);
        cf.push_back(f.foreignName);
    }
    const std::vector<std::string> triggers = relationTriggers(rel);
    s.withTableLock(rel.table, [&] {
        for (const auto& sql : triggers) execSql(s.conn.db(), sql);
        Stmt st(s.conn.db(),
                "INSERT INTO __fu_relations (name, tbl, ftbl, fields, ffields, attributes) VALUES (?, ?, ?, ?, ?, ?)");
        st.bindAll({Variant(rel.name), Variant(rel.table), Variant(rel.foreignTable),
                    Variant(bookkeeping::joinNames(pf)), Variant(bookkeeping::joinNames(cf)),
                    Variant(static_cast<long long>(rel.attributes))});
        st.step();
    });
}

// Finds the relation by name in any case and raises NoSuchField when none matches. Its triggers
// and row are removed under the lock of the table stored as tbl.
void Session::dropRelation(const std::string& name) {
    SessionParts& s = *p_;
    std::optional<RelationDef> found;
    for (const auto& r : relations()) {
        if (iequals(r.name, name)) found = r;
    }
    if (!found) raise(ErrorCode::NoSuchField);
    s.withTableLock(found->table, [&] {
        for (const auto& sql : dropRelationTriggers(found->name)) execSql(s.conn.db(), sql);
        Stmt st(s.conn.db(), "DELETE FROM __fu_relations WHERE name = ?");
        st.bind(1, Variant(found->name));
        st.step();
    });
}

// Translates the SELECT from the dialect and refuses anything that translates to another kind of
// statement. When the translation reports result names, they become the view's column list, for
// example ("A", "B"). After the commit the overlay's kept views are copied again, so they include
// the new view.
void Session::createView(const std::string& name, const std::string& selectSql) {
    SessionParts& s = *p_;
    s.conn.checkWritable();
    if (tableExists(name)) raise(ErrorCode::TableExists, {name});
    const auto tr = s.schema.translate(selectSql);
    if (tr.kind != fu::db::sql::StatementKind::Select) raise(ErrorCode::Syntax, {selectSql});
    std::string sql = "CREATE VIEW " + quoteIdent(name);
    if (!tr.resultNames.empty()) {
        sql += " (";
        for (std::size_t i = 0; i < tr.resultNames.size(); ++i) sql += (i ? ", " : "") + quoteIdent(tr.resultNames[i]);
        sql += ")";
    }
    sql += " AS " + tr.sql;
    s.schemaWrite([&] { execSql(s.conn.db(), sql); });
    s.conn.overlay().recopyViews();
}

void Session::dropView(const std::string& name) {
    SessionParts& s = *p_;
    const std::string real = s.schema.realTableName(name);
    // The main. prefix limits the drop to the file's own schema, so a temp or attached view of the
    // same name is never the one dropped.
    s.schemaWrite([&] { execSql(s.conn.db(), "DROP VIEW main." + quoteIdent(real)); });
    // The overlay's view copies are remade after the commit, so the dropped view no longer appears
    // in them.
    s.conn.overlay().recopyViews();
}

}  // namespace fu::db
