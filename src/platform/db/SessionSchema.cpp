// Schema of a session's file: tables, columns, named indexes, relations and views,
// changed on a live file under a table lock.
#include "platform/db/ColumnTypes.h"
#include "platform/db/SessionCore.h"
#include "platform/db/Sqlite.h"

namespace fu::db {

namespace {
const char* kHidden = " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name NOT LIKE '\\_\\_fu\\_%' ESCAPE '\\'";

std::string joinFields(const std::vector<IndexField>& fields) {
    std::string s;
    for (const auto& f : fields) s += (s.empty() ? "" : "\x1f") + std::string(f.descending ? "-" : "+") + f.name;
    return s;
}

std::vector<IndexField> splitFields(const std::string& s) {
    std::vector<IndexField> out;
    std::size_t pos = 0;
    while (pos <= s.size() && !s.empty()) {
        auto end = s.find('\x1f', pos);
        const std::string part = s.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (!part.empty()) out.push_back(IndexField{part.substr(1), part[0] == '-'});
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return out;
}

std::string joinNames(const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "" : "\x1f") + n;
    return s;
}

std::vector<std::string> splitNames(const std::string& s) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (!s.empty()) {
        auto end = s.find('\x1f', pos);
        out.push_back(s.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return out;
}
}  // namespace

void SessionCore::ensureBookkeeping() {
    execSql(
        db_,
        "CREATE TABLE IF NOT EXISTS __fu_indexes (tbl TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE, sqlite_name TEXT,"
        " fields TEXT, is_primary INTEGER, is_unique INTEGER, is_required INTEGER, ignore_nulls INTEGER,"
        " PRIMARY KEY (tbl, name));"
        "CREATE TABLE IF NOT EXISTS __fu_relations (name TEXT PRIMARY KEY COLLATE NOCASE, tbl TEXT, ftbl TEXT,"
        " fields TEXT, ffields TEXT, attributes INTEGER)");
}

void SessionCore::schemaWrite(const std::function<void()>& fn) {
    checkWritable();
    // What a held read saw of the schema is not what this write leaves.
    schemaSeen_ = indexesSeen_ = false;
    sought_.reset();
    // The kept views name the tables' present columns.
    overlay_->release();
    rules_.clear();
    // Not every change of an index changes the schema (one on the key alone does not).
    indexCache_.clear();
    beginImmediate();
    try {
        ensureBookkeeping();
        fn();
        commitSqlite();
    } catch (...) {
        indexCache_.clear();
        schemaSeen_ = indexesSeen_ = false;
        rollbackSqlite();
        throw;
    }
    indexCache_.clear();
    schemaSeen_ = indexesSeen_ = false;
}

void SessionCore::withTableLock(const std::string& table, const std::function<void()>& fn) {
    refuseSchemaChange(table);
    if (auto holder = locks_->tryLockTable(table)) {
        throw EngineError(ErrorCode::TableInUse,
                          describe(ErrorCode::TableInUse, {table, holder->computerName, holder->userName}), *holder);
    }
    try {
        schemaWrite(fn);
    } catch (...) {
        locks_->unlockTable(table);
        throw;
    }
    locks_->unlockTable(table);
}

std::vector<std::string> SessionCore::tables() {
    checkOpen();
    std::vector<std::string> out;
    read([&] {
        Stmt st(db_, std::string("SELECT name FROM sqlite_master WHERE type = 'table'") + kHidden +
                         " ORDER BY name COLLATE NOCASE");
        while (st.step()) out.push_back(st.columnText(0));
    });
    return out;
}

std::vector<ViewDef> SessionCore::views() {
    checkOpen();
    std::vector<ViewDef> out;
    read([&] {
        Stmt st(db_, std::string("SELECT name, sql FROM sqlite_master WHERE type = 'view'") + kHidden +
                         " ORDER BY name COLLATE NOCASE");
        while (st.step()) out.push_back(ViewDef{st.columnText(0), st.columnText(1)});
    });
    return out;
}

bool SessionCore::tableExists(const std::string& table) {
    checkOpen();
    if (lower(table).rfind("__fu_", 0) == 0) return false;
    Stmt st(db_,
            std::string("SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE") +
                kHidden);
    st.bind(1, Variant(table));
    return st.step();
}

std::string SessionCore::realTableName(const std::string& table) {
    checkOpen();
    if (lower(table).rfind("__fu_", 0) != 0) {
        Stmt st(
            db_,
            prepared(std::string(
                         "SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE") +
                     kHidden),
            Stmt::Borrowed{});
        st.bind(1, Variant(table));
        if (st.step()) return st.columnText(0);
    }
    raise(ErrorCode::NoSuchTable, {table});
}

std::vector<IndexDef> SessionCore::indexes(const std::string& tableName) { return indexesKept(tableName); }

const std::vector<IndexDef>& SessionCore::indexesKept(const std::string& tableName) {
    checkOpen();
    const std::vector<IndexDef>* kept = nullptr;
    // The checks and the reading: one read of the file.
    oneRead([&] {
        metadataCurrent();
        if (!indexesSeen_) {
            std::int64_t version = -1;
            {
                Stmt st(db_, prepared("PRAGMA main.data_version"), Stmt::Borrowed{});
                if (st.step()) version = st.columnInt(0);
            }
            if (version != indexCacheFor_) {
                indexCache_.clear();
                indexCacheFor_ = version;
            }
            indexesSeen_ = readHeld_ > 0;
        }
        const std::string k = lower(tableName);
        if (auto it = indexCache_.find(k); it != indexCache_.end()) {
            kept = &it->second;
            return;
        }
        const std::string table = realTableName(tableName);
        std::vector<IndexDef> out;
        if (Stmt(db_, prepared("SELECT 1 FROM sqlite_master WHERE name = '__fu_indexes'"), Stmt::Borrowed{}).step()) {
            Stmt st(db_,
                    prepared("SELECT name, fields, is_primary, is_unique, is_required, ignore_nulls FROM __fu_indexes "
                             "WHERE tbl = ? ORDER BY rowid"),
                    Stmt::Borrowed{});
            st.bind(1, Variant(table));
            while (st.step()) {
                IndexDef ix;
                ix.name = st.columnText(0);
                ix.fields = splitFields(st.columnText(1));
                ix.primary = st.columnInt(2) != 0;
                ix.unique = st.columnInt(3) != 0;
                ix.required = st.columnInt(4) != 0;
                ix.ignoreNulls = st.columnInt(5) != 0;
                out.push_back(ix);
            }
        }
        kept = &indexCache_.emplace(k, std::move(out)).first->second;
    });
    return *kept;
}

std::vector<RelationDef> SessionCore::relations() {
    checkOpen();
    std::vector<RelationDef> out;
    if (!Stmt(db_, "SELECT 1 FROM sqlite_master WHERE name = '__fu_relations'").step()) return out;
    Stmt st(db_, "SELECT name, tbl, ftbl, fields, ffields, attributes FROM __fu_relations ORDER BY rowid");
    while (st.step()) {
        RelationDef r;
        r.name = st.columnText(0);
        r.table = st.columnText(1);
        r.foreignTable = st.columnText(2);
        const auto a = splitNames(st.columnText(3));
        const auto b = splitNames(st.columnText(4));
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) r.fields.push_back(RelationField{a[i], b[i]});
        r.attributes = static_cast<long>(st.columnInt(5));
        out.push_back(r);
    }
    return out;
}

void SessionCore::createTable(const TableDef& def) {
    checkWritable();
    if (tableExists(def.name)) raise(ErrorCode::TableExists, {def.name});
    if (def.columns.empty()) raise(ErrorCode::Syntax, {def.name});
    int autos = 0;
    std::string sql = "CREATE TABLE " + quoteIdent(def.name) + " (";
    for (std::size_t i = 0; i < def.columns.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (iequals(def.columns[j].name, def.columns[i].name)) raise(ErrorCode::FieldExists, {def.columns[i].name});
        }
        if (def.columns[i].autoIncrement && ++autos > 1) raise(ErrorCode::OperationNotSupported);
        sql += (i ? ", " : "") + columnDefinitionSql(def.columns[i], false);
    }
    sql += ")";
    schemaWrite([&] { execSql(db_, sql); });
    for (const auto& ix : def.indexes) createIndex(def.name, ix);
}

void SessionCore::dropTable(const std::string& tableName) {
    const std::string table = realTableName(tableName);
    for (const auto& r : relations()) {
        if (iequals(r.table, table) || iequals(r.foreignTable, table)) dropRelation(r.name);
    }
    withTableLock(table, [&] {
        execSql(db_, "DROP TABLE " + quoteIdent(table));
        Stmt a(db_, "DELETE FROM __fu_indexes WHERE tbl = ?");
        a.bind(1, Variant(table));
        a.step();
    });
}

void SessionCore::addColumn(const std::string& tableName, const ColumnDef& column) {
    const std::string table = realTableName(tableName);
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
        withTableLock(table, [&] {
            std::vector<std::string> again;
            {
                Stmt st(db_,
                        "SELECT sql FROM sqlite_master WHERE tbl_name = ? AND type IN ('index','trigger') AND sql IS "
                        "NOT NULL");
                st.bind(1, Variant(table));
                while (st.step()) again.push_back(st.columnText(0));
            }
            std::string create = "CREATE TABLE \"__fu_rebuild\" (";
            std::string names;
            for (const auto& c : cols) {
                create += columnDefinitionSql(c, false) + ", ";
                names += (names.empty() ? "" : ", ") + quoteIdent(c.name);
            }
            create += columnDefinitionSql(column, false) + ")";
            execSql(db_, create);
            execSql(db_, "INSERT INTO \"__fu_rebuild\" (" + names + ") SELECT " + names + " FROM " + quoteIdent(table) +
                             " ORDER BY rowid");
            execSql(db_, "PRAGMA legacy_alter_table=ON");
            execSql(db_, "DROP TABLE " + quoteIdent(table));
            execSql(db_, "ALTER TABLE \"__fu_rebuild\" RENAME TO " + quoteIdent(table));
            execSql(db_, "PRAGMA legacy_alter_table=OFF");
            for (const auto& s : again) execSql(db_, s);
        });
        return;
    }
    withTableLock(table, [&] {
        execSql(db_, "ALTER TABLE " + quoteIdent(table) + " ADD COLUMN " + columnDefinitionSql(column, true));
        // A Yes/No column is never Null: rows already there read False.
        if (column.type == JetType::Boolean)
            execSql(db_, "UPDATE " + quoteIdent(table) + " SET " + quoteIdent(column.name) + " = 0");
    });
}

void SessionCore::dropColumn(const std::string& tableName, const std::string& column) {
    const std::string table = realTableName(tableName);
    bool found = false;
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
    withTableLock(table, [&] {
        try {
            execSql(db_, "ALTER TABLE " + quoteIdent(table) + " DROP COLUMN " + quoteIdent(column));
        } catch (const EngineError& e) {
            if (e.code() == ErrorCode::Internal) raise(ErrorCode::CannotDropColumn);
            throw;
        }
    });
}

void SessionCore::renameColumn(const std::string& tableName, const std::string& from, const std::string& to) {
    const std::string table = realTableName(tableName);
    for (const auto& c : columns(table)) {
        if (iequals(c.name, to) && !iequals(from, to)) raise(ErrorCode::FieldExists, {to});
    }
    const auto ixs = indexes(table);
    const auto rels = relations();
    withTableLock(table, [&] {
        execSql(db_,
                "ALTER TABLE " + quoteIdent(table) + " RENAME COLUMN " + quoteIdent(from) + " TO " + quoteIdent(to));
        for (const auto& ix : ixs) {
            auto fields = ix.fields;
            for (auto& f : fields) {
                if (iequals(f.name, from)) f.name = to;
            }
            Stmt st(db_, "UPDATE __fu_indexes SET fields = ? WHERE tbl = ? AND name = ?");
            st.bindAll({Variant(joinFields(fields)), Variant(table), Variant(ix.name)});
            st.step();
        }
        for (const auto& r : rels) {
            std::vector<std::string> a, b;
            for (const auto& f : r.fields) {
                a.push_back(iequals(r.table, table) && iequals(f.name, from) ? to : f.name);
                b.push_back(iequals(r.foreignTable, table) && iequals(f.foreignName, from) ? to : f.foreignName);
            }
            Stmt st(db_, "UPDATE __fu_relations SET fields = ?, ffields = ? WHERE name = ?");
            st.bindAll({Variant(joinNames(a)), Variant(joinNames(b)), Variant(r.name)});
            st.step();
        }
    });
}

void SessionCore::createIndex(const std::string& tableName, const IndexDef& index) {
    const std::string table = realTableName(tableName);
    for (const auto& ix : indexes(table)) {
        if (iequals(ix.name, index.name)) raise(ErrorCode::IndexExists);
        if (index.primary && ix.primary) raise(ErrorCode::IndexExists);
    }
    const auto cols = columns(table);
    IndexDef ix = index;
    if (ix.fields.empty()) raise(ErrorCode::Syntax, {ix.name});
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
    const bool keyAlias = ix.fields.size() == 1 && only && only->autoIncrement;
    const std::string sqliteName = "fu_ix:" + table + ":" + ix.name;
    withTableLock(table, [&] {
        if (!keyAlias) {
            std::string sql = std::string("CREATE ") + (ix.unique ? "UNIQUE " : "") + "INDEX " +
                              quoteIdent(sqliteName) + " ON " + quoteIdent(table) + " (";
            std::string notNull;
            for (std::size_t i = 0; i < ix.fields.size(); ++i) {
                sql += (i ? ", " : "") + quoteIdent(ix.fields[i].name) + (ix.fields[i].descending ? " DESC" : "");
                notNull += (i ? " AND " : "") + quoteIdent(ix.fields[i].name) + " IS NOT NULL";
            }
            sql += ")";
            if (ix.ignoreNulls) sql += " WHERE " + notNull;
            execSql(db_, sql);
            if (ix.required) {
                std::string anyNull;
                for (std::size_t i = 0; i < ix.fields.size(); ++i) {
                    anyNull += (i ? " OR " : "") + std::string("NEW.") + quoteIdent(ix.fields[i].name) + " IS NULL";
                }
                for (const char* when : {"INSERT", "UPDATE"}) {
                    execSql(db_, "CREATE TRIGGER " + quoteIdent(sqliteName + ":" + when) + " BEFORE " + when + " ON " +
                                     quoteIdent(table) + " WHEN " + anyNull +
                                     " BEGIN SELECT RAISE(ABORT, 'fu_nullidx'); END");
                }
            }
        }
        Stmt st(db_,
                "INSERT INTO __fu_indexes (tbl, name, sqlite_name, fields, is_primary, is_unique, is_required, "
                "ignore_nulls)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        st.bindAll({Variant(table), Variant(ix.name), keyAlias ? Variant() : Variant(sqliteName),
                    Variant(joinFields(ix.fields)), Variant(ix.primary), Variant(ix.unique), Variant(ix.required),
                    Variant(ix.ignoreNulls)});
        st.step();
    });
}

void SessionCore::dropIndex(const std::string& tableName, const std::string& indexName) {
    const std::string table = realTableName(tableName);
    bool found = false;
    for (const auto& ix : indexes(table)) found = found || iequals(ix.name, indexName);
    if (!found) raise(ErrorCode::NoSuchIndex, {indexName});
    withTableLock(table, [&] {
        std::string sqliteName;
        {
            Stmt st(db_, "SELECT sqlite_name FROM __fu_indexes WHERE tbl = ? AND name = ?");
            st.bindAll({Variant(table), Variant(indexName)});
            if (st.step() && !st.columnIsNull(0)) sqliteName = st.columnText(0);
        }
        if (!sqliteName.empty()) {
            execSql(db_, "DROP INDEX IF EXISTS " + quoteIdent(sqliteName));
            execSql(db_, "DROP TRIGGER IF EXISTS " + quoteIdent(sqliteName + ":INSERT"));
            execSql(db_, "DROP TRIGGER IF EXISTS " + quoteIdent(sqliteName + ":UPDATE"));
        }
        Stmt del(db_, "DELETE FROM __fu_indexes WHERE tbl = ? AND name = ?");
        del.bindAll({Variant(table), Variant(indexName)});
        del.step();
    });
}

void SessionCore::createRelation(const RelationDef& relationIn) {
    RelationDef rel = relationIn;
    rel.table = realTableName(rel.table);
    rel.foreignTable = realTableName(rel.foreignTable);
    for (const auto& r : relations()) {
        if (iequals(r.name, rel.name)) raise(ErrorCode::RelationExists, {rel.name});
    }
    if (rel.fields.empty()) raise(ErrorCode::Syntax, {rel.name});
    const auto pc = columns(rel.table);
    const auto cc = columns(rel.foreignTable);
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
    const std::string P = quoteIdent(rel.table), C = quoteIdent(rel.foreignTable);
    auto match = [&](const std::string& childPrefix, const std::string& parentPrefix) {
        std::string s;
        for (std::size_t i = 0; i < pf.size(); ++i) {
            s += (i ? " AND " : "") + C + "." + quoteIdent(cf[i]) + " = " + parentPrefix + quoteIdent(pf[i]);
        }
        (void)childPrefix;
        return s;
    };
    std::string childHasKey, parentExists = "SELECT 1 FROM " + P + " WHERE ", childCols, parentCols, keyChanged;
    for (std::size_t i = 0; i < pf.size(); ++i) {
        childHasKey += (i ? " AND " : "") + std::string("NEW.") + quoteIdent(cf[i]) + " IS NOT NULL";
        parentExists += (i ? " AND " : "") + P + "." + quoteIdent(pf[i]) + " = NEW." + quoteIdent(cf[i]);
        childCols += (i ? ", " : "") + quoteIdent(cf[i]);
        parentCols += (i ? ", " : "") + quoteIdent(pf[i]);
        keyChanged += (i ? " OR " : "") + std::string("OLD.") + quoteIdent(pf[i]) + " IS NOT NEW." + quoteIdent(pf[i]);
    }
    const std::string base = "fu_rel:" + rel.name + ":";
    const std::string required = quoteText("fu_relreq:" + rel.table);
    const std::string exists = quoteText("fu_relex:" + rel.foreignTable);
    withTableLock(rel.table, [&] {
        if ((rel.attributes & 2) == 0) {
            execSql(db_, "CREATE TRIGGER " + quoteIdent(base + "ci") + " BEFORE INSERT ON " + C + " WHEN " +
                             childHasKey + " AND NOT EXISTS (" + parentExists + ") BEGIN SELECT RAISE(ABORT, " +
                             required + "); END");
            execSql(db_, "CREATE TRIGGER " + quoteIdent(base + "cu") + " BEFORE UPDATE OF " + childCols + " ON " + C +
                             " WHEN " + childHasKey + " AND NOT EXISTS (" + parentExists +
                             ") BEGIN SELECT RAISE(ABORT, " + required + "); END");
            const std::string children = "SELECT 1 FROM " + C + " WHERE " + match("", "OLD.");
            if (rel.attributes & 4096) {
                execSql(db_, "CREATE TRIGGER " + quoteIdent(base + "pd") + " AFTER DELETE ON " + P +
                                 " BEGIN DELETE FROM " + C + " WHERE " + match("", "OLD.") + "; END");
            } else {
                execSql(db_, "CREATE TRIGGER " + quoteIdent(base + "pd") + " BEFORE DELETE ON " + P + " WHEN EXISTS (" +
                                 children + ") BEGIN SELECT RAISE(ABORT, " + exists + "); END");
            }
            if (rel.attributes & 256) {
                std::string set;
                for (std::size_t i = 0; i < pf.size(); ++i)
                    set += (i ? ", " : "") + quoteIdent(cf[i]) + " = NEW." + quoteIdent(pf[i]);
                execSql(db_, "CREATE TRIGGER " + quoteIdent(base + "pu") + " AFTER UPDATE OF " + parentCols + " ON " +
                                 P + " WHEN " + keyChanged + " BEGIN UPDATE " + C + " SET " + set + " WHERE " +
                                 match("", "OLD.") + "; END");
            } else {
                execSql(db_, "CREATE TRIGGER " + quoteIdent(base + "pu") + " BEFORE UPDATE OF " + parentCols + " ON " +
                                 P + " WHEN (" + keyChanged + ") AND EXISTS (" + children +
                                 ") BEGIN SELECT RAISE(ABORT, " + exists + "); END");
            }
        }
        Stmt st(db_,
                "INSERT INTO __fu_relations (name, tbl, ftbl, fields, ffields, attributes) VALUES (?, ?, ?, ?, ?, ?)");
        st.bindAll({Variant(rel.name), Variant(rel.table), Variant(rel.foreignTable), Variant(joinNames(pf)),
                    Variant(joinNames(cf)), Variant(static_cast<long long>(rel.attributes))});
        st.step();
    });
}

void SessionCore::dropRelation(const std::string& name) {
    std::optional<RelationDef> found;
    for (const auto& r : relations()) {
        if (iequals(r.name, name)) found = r;
    }
    if (!found) raise(ErrorCode::NoSuchField);
    withTableLock(found->table, [&] {
        for (const char* k : {"ci", "cu", "pd", "pu"}) {
            execSql(db_, "DROP TRIGGER IF EXISTS " + quoteIdent("fu_rel:" + found->name + ":" + k));
        }
        Stmt st(db_, "DELETE FROM __fu_relations WHERE name = ?");
        st.bind(1, Variant(found->name));
        st.step();
    });
}

void SessionCore::createView(const std::string& name, const std::string& selectSql) {
    checkWritable();
    if (tableExists(name)) raise(ErrorCode::TableExists, {name});
    const auto tr = translate(selectSql);
    if (tr.kind != fu::db::sql::StatementKind::Select) raise(ErrorCode::Syntax, {selectSql});
    std::string sql = "CREATE VIEW " + quoteIdent(name);
    if (!tr.resultNames.empty()) {
        sql += " (";
        for (std::size_t i = 0; i < tr.resultNames.size(); ++i) sql += (i ? ", " : "") + quoteIdent(tr.resultNames[i]);
        sql += ")";
    }
    sql += " AS " + tr.sql;
    schemaWrite([&] { execSql(db_, sql); });
    overlay_->recopyViews();
}

void SessionCore::dropView(const std::string& name) {
    const std::string real = realTableName(name);
    schemaWrite([&] { execSql(db_, "DROP VIEW main." + quoteIdent(real)); });
    overlay_->recopyViews();
}

}  // namespace fu::db
