// Row operations of a session: by table and row key, under the session's row locks.
#include <algorithm>

#include "platform/db/ColumnTypes.h"
#include "platform/db/SessionCore.h"
#include "platform/db/Sqlite.h"

namespace fu::db {

std::vector<ColumnDef> SessionCore::columns(const std::string& tableName) {
    checkOpen();
    const std::string table = realTableName(tableName);
    std::vector<ColumnDef> out;
    Stmt st(db_, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) ORDER BY cid");
    st.bind(1, Variant(table));
    int ordinal = 0;
    int pkCount = 0;
    struct R {
        std::string name, type, dflt;
        bool notNull;
        int pk;
    };
    std::vector<R> rows;
    while (st.step()) {
        rows.push_back(R{st.columnText(0), st.columnText(1), st.columnIsNull(3) ? "" : st.columnText(3), st.columnInt(2) != 0,
                         static_cast<int>(st.columnInt(4))});
        if (rows.back().pk) ++pkCount;
    }
    for (const auto& r : rows) {
        const bool alias = r.pk && pkCount == 1 && lower(r.type) == "integer";
        out.push_back(columnFromDeclared(r.name, r.type, r.notNull, r.dflt, alias, ordinal++));
    }
    return out;
}

std::optional<Row> SessionCore::readRow(const std::string& tableName, std::int64_t key) {
    checkOpen();
    const std::string table = realTableName(tableName);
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

std::int64_t SessionCore::reserveKey(const std::string& table, bool& isAutoNumber) {
    // Committed at once, in a write transaction of its own, so the number is never
    // given out twice, even when the row is never saved.
    isAutoNumber = autoColumn(columns(table)) != nullptr;
    std::int64_t value = 0;
    beginImmediate();
    try {
        std::int64_t maxKey = 0;
        {
            Stmt st(db_, "SELECT max(rowid) FROM " + quoteIdent(table));
            if (st.step() && !st.columnIsNull(0)) maxKey = st.columnInt(0);
        }
        if (isAutoNumber) {
            std::int64_t seq = 0;
            bool have = false;
            {
                Stmt st(db_, "SELECT seq FROM sqlite_sequence WHERE name = ?");
                st.bind(1, Variant(table));
                if (st.step()) {
                    seq = st.columnInt(0);
                    have = true;
                }
            }
            value = std::max(seq, maxKey) + 1;
            Stmt up(db_, have ? "UPDATE sqlite_sequence SET seq = ? WHERE name = ?"
                              : "INSERT INTO sqlite_sequence (seq, name) VALUES (?, ?)");
            up.bind(1, Variant(static_cast<long long>(value)));
            up.bind(2, Variant(table));
            up.step();
        } else {
            std::int64_t next = 0;
            {
                Stmt st(db_, "SELECT next FROM __fu_counters WHERE tbl = ?");
                st.bind(1, Variant(table));
                if (st.step()) next = st.columnInt(0);
            }
            value = std::max(next, maxKey + 1);
            Stmt up(db_, "INSERT OR REPLACE INTO __fu_counters (tbl, next) VALUES (?, ?)");
            up.bind(1, Variant(table));
            up.bind(2, Variant(static_cast<long long>(value + 1)));
            up.step();
        }
        execSql(db_, "COMMIT");
    } catch (...) {
        rollbackSqlite();
        throw;
    }
    return value;
}

std::int64_t SessionCore::reserveAutoNumber(const std::string& tableName) {
    checkWritable();
    const std::string table = realTableName(tableName);
    if (!autoColumn(columns(table))) return 0;
    bool isAuto = false;
    return reserveKey(table, isAuto);
}

std::int64_t SessionCore::insertRow(const std::string& tableName, const Values& values) {
    checkWritable();
    const std::string table = realTableName(tableName);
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
    bool explicitRowid = false;
    if (!key && !levels_.empty()) {
        bool isAuto = false;
        key = reserveKey(table, isAuto);
        if (isAuto && autoCol) {
            names.push_back(autoCol->name);
        } else {
            explicitRowid = true;
        }
        params.emplace_back(static_cast<long long>(*key));
    }
    std::string sql = "INSERT INTO " + quoteIdent(table) + " (";
    std::string marks;
    for (std::size_t i = 0; i < names.size(); ++i) {
        sql += (i ? ", " : "") + quoteIdent(names[i]);
        marks += i ? ", ?" : "?";
    }
    if (explicitRowid) {
        sql += std::string(names.empty() ? "" : ", ") + "rowid";
        marks += names.empty() ? "?" : ", ?";
    }
    sql += names.empty() && !explicitRowid ? ") DEFAULT VALUES" : ") VALUES (" + marks + ")";
    if (names.empty() && !explicitRowid) sql = "INSERT INTO " + quoteIdent(table) + " DEFAULT VALUES";
    std::int64_t rowid = 0;
    write([&] {
        run(sql, params);
        rowid = sqlite3_last_insert_rowid(db_);
    });
    return key ? *key : rowid;
}

void SessionCore::updateRow(const std::string& tableName, std::int64_t key, const Values& values) {
    checkWritable();
    const std::string table = realTableName(tableName);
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
    const std::string table = realTableName(tableName);
    auto taken = lockForWrite(table, {key});
    try {
        write([&] { run("DELETE FROM " + quoteIdent(table) + " WHERE rowid = ?", {Variant(static_cast<long long>(key))}); });
    } catch (...) {
        releaseAfterWrite(table, taken);
        throw;
    }
    releaseAfterWrite(table, taken);
}

void SessionCore::throwLocked(const LockHolder& holder) {
    throw EngineError(ErrorCode::RowLocked, describe(ErrorCode::RowLocked, {holder.computerName, holder.userName}), holder);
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
    const std::string t = lower(realTableName(tableName));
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
    const std::string table = realTableName(tableName);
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
