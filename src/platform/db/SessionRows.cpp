// Row operations of a session: by table and row key, under the session's row locks.
#include <algorithm>

#include "platform/db/ColumnTypes.h"
#include "platform/db/SessionCore.h"
#include "platform/db/Sqlite.h"

namespace fu::db {

const SessionCore::TableInfo& SessionCore::tableInfo(const std::string& tableName) {
    checkOpen();
    metadataCurrent();
    const std::string k = lower(tableName);
    auto it = tableCache_.find(k);
    if (it != tableCache_.end()) return it->second;
    TableInfo info;
    info.name = realTableName(tableName);
    Stmt st(db_, prepared("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) ORDER BY cid"),
            Stmt::Borrowed{});
    st.bind(1, Variant(info.name));
    int ordinal = 0;
    int pkCount = 0;
    struct R {
        std::string name, type, dflt;
        bool notNull;
        int pk;
    };
    std::vector<R> rows;
    while (st.step()) {
        rows.push_back(R{st.columnText(0), st.columnText(1), st.columnIsNull(3) ? "" : st.columnText(3),
                         st.columnInt(2) != 0, static_cast<int>(st.columnInt(4))});
        if (rows.back().pk) ++pkCount;
    }
    for (const auto& r : rows) {
        const bool alias = r.pk && pkCount == 1 && lower(r.type) == "integer";
        info.columns.push_back(columnFromDeclared(r.name, r.type, r.notNull, r.dflt, alias, ordinal++));
    }
    return tableCache_.emplace(k, std::move(info)).first->second;
}

std::vector<ColumnDef> SessionCore::columns(const std::string& tableName) { return tableInfo(tableName).columns; }

std::optional<Row> SessionCore::readRow(const std::string& tableName, std::int64_t key) {
    checkOpen();
    const std::string table = tableInfo(tableName).name;
    std::vector<std::string> names;
    for (const auto& c : columns(table)) names.push_back(c.name);
    auto rows = fetchRows(table, names, {key});
    if (rows.empty()) return std::nullopt;
    return rows.begin()->second;
}

namespace {
const ColumnDef* autoColumn(const std::vector<ColumnDef>& cols) {
    for (const auto& c : cols) {
        if (c.autoIncrement) return &c;
    }
    return nullptr;
}
}  // namespace

std::int64_t SessionCore::reserveKey(const std::string& table) {
    // Committed at once, in a write transaction of its own, so the number is never
    // given out twice, even when the row is never saved.
    std::int64_t value = 0;
    beginImmediate();
    try {
        std::int64_t maxKey = 0;
        {
            Stmt st(db_, prepared("SELECT max(rowid) FROM " + quoteIdent(table)), Stmt::Borrowed{});
            if (st.step() && !st.columnIsNull(0)) maxKey = st.columnInt(0);
        }
        std::int64_t seq = 0;
        bool have = false;
        {
            Stmt st(db_, prepared("SELECT seq FROM sqlite_sequence WHERE name = ?"), Stmt::Borrowed{});
            st.bind(1, Variant(table));
            if (st.step()) {
                seq = st.columnInt(0);
                have = true;
            }
        }
        value = std::max(seq, maxKey) + 1;
        Stmt up(db_,
                prepared(have ? "UPDATE sqlite_sequence SET seq = ? WHERE name = ?"
                              : "INSERT INTO sqlite_sequence (seq, name) VALUES (?, ?)"),
                Stmt::Borrowed{});
        up.bind(1, Variant(static_cast<long long>(value)));
        up.bind(2, Variant(table));
        up.step();
        commitSqlite();
    } catch (...) {
        rollbackSqlite();
        throw;
    }
    return value;
}

void SessionCore::advanceKeys(const std::string& table, std::int64_t key) {
    beginImmediate();
    try {
        Stmt st(db_,
                "INSERT INTO sqlite_sequence (name, seq) SELECT ?1, ?2 WHERE NOT EXISTS "
                "(SELECT 1 FROM sqlite_sequence WHERE name = ?1)");
        st.bindAll({Variant(table), Variant(static_cast<long long>(key))});
        st.step();
        Stmt up(db_, "UPDATE sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1");
        up.bindAll({Variant(table), Variant(static_cast<long long>(key))});
        up.step();
        commitSqlite();
    } catch (...) {
        rollbackSqlite();
        throw;
    }
}

std::int64_t SessionCore::reserveAutoNumber(const std::string& tableName) {
    checkWritable();
    const std::string table = tableInfo(tableName).name;
    if (!autoColumn(columns(table))) return 0;
    return reserveKey(table);
}

std::int64_t SessionCore::insertRow(const std::string& tableName, const Values& values) {
    checkWritable();
    const std::string table = tableInfo(tableName).name;
    const auto cols = columns(table);
    const ColumnDef* autoCol = autoColumn(cols);
    std::vector<std::string> names;
    std::vector<Variant> params;
    std::optional<std::int64_t> key;
    for (const auto& [name, value] : values) {
        const ColumnDef* def = nullptr;
        for (const auto& c : cols) {
            if (iequals(c.name, name)) def = &c;
        }
        if (!def) raise(ErrorCode::NoSuchField);
        if (def->autoIncrement) {
            if (value.isNull()) continue;
            key = value.toLong();
        }
        names.push_back(def->name);
        params.push_back(toStorage(value, *def));
    }
    // Inside a transaction the row's key must not change between the tries and
    // the commit, so it is reserved now.
    // (A table without an AutoNumber has no key the program sees; its rows are
    // numbered again at the commit.)
    if (key && !levels_.empty() && autoCol) {
        advanceKeys(table, *key);  // an explicit number is never given to anyone else meanwhile
    } else if (!key && !levels_.empty() && autoCol) {
        key = reserveKey(table);
        names.push_back(autoCol->name);
        params.emplace_back(static_cast<long long>(*key));
    }
    std::string sql = "INSERT INTO " + quoteIdent(table) + " (";
    std::string marks;
    for (std::size_t i = 0; i < names.size(); ++i) {
        sql += (i ? ", " : "") + quoteIdent(names[i]);
        marks += i ? ", ?" : "?";
    }
    sql += ") VALUES (" + marks + ")";
    if (names.empty()) sql = "INSERT INTO " + quoteIdent(table) + " DEFAULT VALUES";
    std::int64_t rowid = 0;
    write([&] {
        run(sql, params);
        rowid = sqlite3_last_insert_rowid(db_);
    });
    return key ? *key : rowid;
}

void SessionCore::updateRow(const std::string& tableName, std::int64_t key, const Values& values) {
    checkWritable();
    const std::string table = tableInfo(tableName).name;
    if (values.empty()) return;
    const auto cols = columns(table);
    std::string sql = "UPDATE " + quoteIdent(table) + " SET ";
    std::vector<Variant> params;
    bool first = true;
    for (const auto& [name, value] : values) {
        const ColumnDef* def = nullptr;
        for (const auto& c : cols) {
            if (iequals(c.name, name)) def = &c;
        }
        if (!def) raise(ErrorCode::NoSuchField);
        sql += (first ? "" : ", ") + quoteIdent(def->name) + " = ?";
        params.push_back(toStorage(value, *def));
        first = false;
    }
    sql += " WHERE rowid = ?";
    params.emplace_back(static_cast<long long>(key));
    auto taken = lockForWrite(table, {key});
    try {
        write([&] { run(sql, params); });
    } catch (...) {
        releaseAfterWrite(table, taken);
        throw;
    }
    releaseAfterWrite(table, taken);
}

void SessionCore::deleteRow(const std::string& tableName, std::int64_t key) {
    checkWritable();
    const std::string table = tableInfo(tableName).name;
    auto taken = lockForWrite(table, {key});
    try {
        write([&] {
            run("DELETE FROM " + quoteIdent(table) + " WHERE rowid = ?", {Variant(static_cast<long long>(key))});
        });
    } catch (...) {
        releaseAfterWrite(table, taken);
        throw;
    }
    releaseAfterWrite(table, taken);
}

void SessionCore::throwLocked(const LockHolder& holder) {
    throw EngineError(ErrorCode::RowLocked, describe(ErrorCode::RowLocked, {holder.computerName, holder.userName}),
                      holder);
}

std::vector<std::int64_t> SessionCore::lockForWrite(const std::string& table, const std::vector<std::int64_t>& keys) {
    const std::string t = lower(table);
    std::vector<std::int64_t> taken;
    for (auto k : keys) {
        if (!levels_.empty() && txLocks_.count({t, k})) continue;
        if (auto holder = locks_->tryLockRow(t, k)) {
            for (auto done : taken) {
                locks_->unlockRow(t, done);
                txLocks_.erase({t, done});
            }
            throwLocked(*holder);
        }
        taken.push_back(k);
        if (!levels_.empty()) txLocks_.insert({t, k});
    }
    // Inside a transaction the locks stay until it ends; nothing to release.
    if (!levels_.empty()) return {};
    return taken;
}

void SessionCore::releaseAfterWrite(const std::string& table, const std::vector<std::int64_t>& keys) {
    const std::string t = lower(table);
    for (auto k : keys) locks_->unlockRow(t, k);
}

void SessionCore::lockRow(const std::string& tableName, std::int64_t key) {
    checkOpen();
    const std::string t = lower(tableName);
    if (editLocks_.count({t, key})) return;
    if (auto holder = locks_->tryLockRow(t, key)) throwLocked(*holder);
    editLocks_.insert({t, key});
}

void SessionCore::unlockRow(const std::string& tableName, std::int64_t key) {
    checkOpen();
    const std::string t = lower(tableName);
    if (editLocks_.erase({t, key})) locks_->unlockRow(t, key);
}

bool SessionCore::holdsRowLock(const std::string& tableName, std::int64_t key) const {
    const std::string t = lower(tableName);
    return editLocks_.count({t, key}) || txLocks_.count({t, key});
}

std::optional<std::int64_t> SessionCore::seek(const std::string& tableName, const std::string& indexName,
                                              const std::vector<Variant>& values) {
    checkOpen();
    const std::string table = tableInfo(tableName).name;
    const IndexDef* found = nullptr;
    const auto all = indexes(table);
    for (const auto& ix : all) {
        if (iequals(ix.name, indexName)) found = &ix;
    }
    if (!found) raise(ErrorCode::NoSuchIndex, {indexName});
    const auto cols = columns(table);
    std::string sql = "SELECT rowid FROM " + quoteIdent(table) + " WHERE ";
    std::vector<Variant> params;
    for (std::size_t i = 0; i < found->fields.size() && i < values.size(); ++i) {
        const ColumnDef* def = nullptr;
        for (const auto& c : cols) {
            if (iequals(c.name, found->fields[i].name)) def = &c;
        }
        if (!def) raise(ErrorCode::NoSuchField);
        sql += (i ? " AND " : "") + quoteIdent(def->name) + " IS ?";
        params.push_back(toStorage(values[i], *def));
    }
    if (params.empty()) sql += "1";
    sql += " ORDER BY rowid LIMIT 1";
    std::optional<std::int64_t> key;
    read([&] {
        Stmt st(db_, sql);
        st.bindAll(params);
        if (st.step()) key = st.columnInt(0);
    });
    return key;
}

}  // namespace fu::db
