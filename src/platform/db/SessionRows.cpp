// Row operations of a session: by table and row key, under the session's row locks.
#include <algorithm>

#include "platform/db/ColumnTypes.h"
#include "platform/db/Session.h"
#include "platform/db/SessionParts.h"
#include "platform/db/Sqlite.h"

namespace fu::db {

namespace {
int autoColumn(const std::vector<ColumnDef>& cols) {
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (cols[i].autoIncrement) return static_cast<int>(i);
    }
    return -1;
}

int columnIndex(const std::vector<ColumnDef>& cols, const std::string& name) {
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (iequals(cols[i].name, name)) return static_cast<int>(i);
    }
    raise(ErrorCode::NoSuchField);
}

// The values of a row write by column position, as the columns store them.
std::vector<std::pair<int, Variant>> storedValues(const std::vector<ColumnDef>& cols,
                                                  const std::unordered_map<std::string, int>& positions,
                                                  std::unordered_map<std::string, int>& spelt, const Values& values) {
    std::vector<std::pair<int, Variant>> out;
    out.reserve(values.size());
    std::string key;
    for (const auto& [name, value] : values) {
        int i = 0;
        if (auto known = spelt.find(name); known != spelt.end()) {
            i = known->second;
        } else {
            key = name;
            for (char& c : key) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            auto at = positions.find(key);
            i = at != positions.end() ? at->second : columnIndex(cols, name);  // (NoSuchField)
            spelt.emplace(name, i);
        }
        out.emplace_back(i, toStorage(value, cols[static_cast<std::size_t>(i)]));
    }
    return out;
}

}  // namespace

std::vector<ColumnDef> Session::columns(const std::string& table) const { return p_->schema.tableInfo(table).columns; }

std::optional<Row> Session::readRow(const std::string& tableName, std::int64_t key) {
    SessionParts& s = *p_;
    // The row a seek inside this same read just found, no write since.
    if (std::optional<Row> sought = s.tx.takeSought(tableName, key)) return sought;
    std::optional<Row> row;
    s.tx.readOnce([&] {
        const SchemaCache::TableInfo& info = s.schema.tableInfo(tableName);
        if (info.rowSql.text.empty()) {
            std::string names;
            for (const auto& c : info.columns) names += (names.empty() ? "" : ", ") + quoteIdent(c.name);
            info.rowSql.text = "SELECT " + (names.empty() ? std::string("rowid") : names) + " FROM " +
                               quoteIdent(info.name) + " WHERE rowid = ?";
        }
        Stmt st(s.conn.db(), s.conn.prepared(info.rowSql), Stmt::Borrowed{});
        st.bind(1, Variant(static_cast<long long>(key)));
        if (!st.step()) return;
        Row r;
        r.reserve(info.columns.size());
        for (std::size_t i = 0; i < info.columns.size(); ++i)
            r.push_back(st.column(static_cast<int>(i), &info.columns[i].type));
        row = std::move(r);
    });
    return row;
}

std::int64_t Session::reserveAutoNumber(const std::string& tableName) {
    SessionParts& s = *p_;
    s.conn.checkWritable();
    const std::string table = s.schema.tableInfo(tableName).name;
    if (autoColumn(s.schema.tableInfo(table).columns) < 0) return 0;
    if (s.tx.pending()) return s.keys.reserve(table);
    // Outside a transaction the number is written to the file at once, so it is never
    // given out again even when the row is never saved.
    if (s.tx.inStep()) s.keys.noteStepInsert(table);
    std::int64_t key = 0;
    s.tx.write([&] { key = s.keys.reserveInFile(table); });
    return key;
}

std::int64_t Session::insertRow(const std::string& tableName, const Values& values) {
    SessionParts& s = *p_;
    s.conn.checkWritable();
    // Inside a transaction the table's pending rows are opened first: their columns are
    // then the ones the write uses, read with the rest of what opening reads.
    if (s.tx.pending()) s.tx.openOverlay(tableName, true);
    const SchemaCache::TableInfo& info = s.schema.tableInfo(tableName);
    const std::string table = info.name;
    const auto& cols = info.columns;  // used before anything may read the schema again
    const int autoCol = autoColumn(cols);
    auto stored = storedValues(cols, info.positions, info.spelt, values);
    std::optional<std::int64_t> key;
    for (auto it = stored.begin(); it != stored.end();) {
        if (it->first == autoCol) {
            if (!it->second.isNull()) key = it->second.toLong();
            it = stored.erase(it);
        } else {
            ++it;
        }
    }
    if (s.tx.pending()) {
        s.tx.openOverlay(table);
        const bool given = key.has_value();
        if (autoCol < 0)
            key = s.keys.ownKey();
        else if (!key)
            key = s.keys.reserve(table);
        s.tx.write([&] {
            if (given && autoCol >= 0 && !s.keys.claim(table, *key)) {
                std::int64_t count = 0;
                s.tx.read([&] {
                    Stmt st(s.conn.db(),
                            s.conn.prepared("SELECT count(*) FROM " + quoteIdent(table) + " WHERE rowid = ?"),
                            Stmt::Borrowed{});
                    st.bind(1, Variant(static_cast<long long>(*key)));
                    if (st.step()) count = st.columnInt(0);
                });
                if (count > 0) raise(ErrorCode::DuplicateKey);
            }
            const std::int64_t seq = s.conn.overlay().lastSeq(table);
            s.conn.overlay().insert(table, *key, stored);
            s.checks.check(table, seq, PendingChecks::Written::Insert);
        });
        return *key;
    }
    // A table with an AutoNumber gets the row's key from here: above every key given
    // out anywhere (the counter) and every key of the file.
    const bool keyed = autoCol >= 0;
    std::vector<int> given;
    std::vector<Variant> params;
    if (keyed) {
        given.push_back(autoCol);
        params.emplace_back(static_cast<long long>(key.value_or(0)));
    }
    for (const auto& [i, v] : stored) {
        given.push_back(i);
        params.push_back(v);
    }
    FileConnection::KeptSql& kept = info.insertSql[given];
    std::string& text = kept.text;
    if (text.empty()) {
        text = "INSERT INTO " + quoteIdent(table) + " (";
        std::string marks;
        for (std::size_t n = 0; n < given.size(); ++n) {
            text += (n ? ", " : "") + quoteIdent(cols[static_cast<std::size_t>(given[n])].name);
            marks += n ? ", ?" : "?";
        }
        text += ") VALUES (" + marks + ")";
        if (given.empty()) text = "INSERT INTO " + quoteIdent(table) + " DEFAULT VALUES";
    }
    // Nothing below reads the schema again, so the table's entry stays; its statement is
    // taken just before it runs (finding the file's highest key may prepare another).
    std::int64_t rowid = 0;
    s.tx.write([&] {
        if (!keyed) {
            s.conn.run(s.conn.prepared(kept), params);
            rowid = sqlite3_last_insert_rowid(s.conn.db());
            return;
        }
        if (s.tx.inStep()) s.keys.noteStepInsert(table);
        rowid = s.keys.insertKeyed(table, key.has_value(), [&](std::int64_t next) {
            if (!key) params[0] = Variant(static_cast<long long>(next));
            s.conn.run(s.conn.prepared(kept), params);
            return static_cast<std::int64_t>(sqlite3_last_insert_rowid(s.conn.db()));
        });
    });
    return rowid;
}

void Session::updateRow(const std::string& tableName, std::int64_t key, const Values& values) {
    SessionParts& s = *p_;
    s.conn.checkWritable();
    // Inside a transaction the table's pending rows are opened first: their columns are
    // then the ones the write uses, read with the rest of what opening reads.
    if (s.tx.pending()) s.tx.openOverlay(tableName);
    const SchemaCache::TableInfo& info = s.schema.tableInfo(tableName);
    const std::string table = info.name;
    if (values.empty()) return;
    const auto& cols = info.columns;  // used before anything may read the schema again
    const auto stored = storedValues(cols, info.positions, info.spelt, values);
    if (s.tx.pending()) {
        s.tx.openOverlay(table);
        s.locks.lockForWrite(table, {key}, false, s.tx.inTransaction());
        s.tx.write([&] {
            const std::int64_t seq = s.conn.overlay().lastSeq(table);
            s.conn.overlay().update(table, key, stored);
            std::int64_t columns = 0;
            for (const auto& [i, v] : stored) columns |= i < 62 ? std::int64_t{1} << i : -1;
            s.checks.check(table, seq, PendingChecks::Written::Update, columns);
        });
        return;
    }
    std::vector<int> set;
    std::vector<Variant> params;
    for (const auto& [i, v] : stored) {
        set.push_back(i);
        params.push_back(v);
    }
    params.emplace_back(static_cast<long long>(key));
    FileConnection::KeptSql& kept = info.updateSql[set];
    std::string& text = kept.text;
    if (text.empty()) {
        text = "UPDATE " + quoteIdent(table) + " SET ";
        for (std::size_t n = 0; n < set.size(); ++n)
            text += (n ? ", " : "") + quoteIdent(cols[static_cast<std::size_t>(set[n])].name) + " = ?";
        text += " WHERE rowid = ?";
    }
    const RowLocks::Taken taken = s.locks.lockForWrite(table, {key}, false, s.tx.inTransaction());
    // The statement itself, not the table's entry: nothing below prepares another one.
    sqlite3_stmt* const sql = s.conn.prepared(kept);
    try {
        s.tx.write([&] { s.conn.run(sql, params); });
    } catch (...) {
        s.locks.releaseAfterWrite(table, taken);
        throw;
    }
    s.locks.releaseAfterWrite(table, taken);
}

void Session::deleteRow(const std::string& tableName, std::int64_t key) {
    SessionParts& s = *p_;
    s.conn.checkWritable();
    // Inside a transaction the table's pending rows are opened first: their columns are
    // then the ones the write uses, read with the rest of what opening reads.
    if (s.tx.pending()) s.tx.openOverlay(tableName);
    const std::string table = s.schema.tableInfo(tableName).name;
    if (s.tx.pending()) {
        s.tx.openOverlay(table);
        s.locks.lockForWrite(table, {key}, false, s.tx.inTransaction());
        // A row other rows depend on keeps its image, for the checks of its relations.
        bool parent = false;
        for (const auto& r : s.schema.relationsKept())
            parent = parent || ((r.attributes & 2) == 0 && iequals(r.table, table));
        s.tx.write([&] {
            if (parent) s.conn.overlay().settle();
            const std::int64_t seq = s.conn.overlay().lastSeq(table);
            s.conn.overlay().remove(table, key, parent);
            s.checks.check(table, seq, PendingChecks::Written::Delete);
        });
        return;
    }
    const RowLocks::Taken taken = s.locks.lockForWrite(table, {key}, false, s.tx.inTransaction());
    try {
        s.tx.write([&] {
            s.conn.run("DELETE FROM " + quoteIdent(table) + " WHERE rowid = ?", {Variant(static_cast<long long>(key))});
        });
    } catch (...) {
        s.locks.releaseAfterWrite(table, taken);
        throw;
    }
    s.locks.releaseAfterWrite(table, taken);
}

void Session::lockRow(const std::string& tableName, std::int64_t key) {
    p_->conn.checkOpen();
    p_->locks.lockForEdit(tableName, key);
}

void Session::lockRows(const std::vector<std::pair<std::string, std::int64_t>>& rows) {
    p_->conn.checkOpen();
    p_->locks.lockForEdit(rows);
}

void Session::unlockRow(const std::string& tableName, std::int64_t key) {
    p_->conn.checkOpen();
    p_->locks.unlockEdit(tableName, key);
}

bool Session::holdsRowLock(const std::string& tableName, std::int64_t key) const {
    return p_->locks.holds(tableName, key);
}

std::optional<std::int64_t> Session::seek(const std::string& tableName, const std::string& indexName,
                                          const std::vector<Variant>& values) {
    SessionParts& s = *p_;
    s.conn.checkOpen();
    std::optional<std::int64_t> key;
    // Inside a read the caller holds (a step), the row found is read with its key: a
    // readRow of it next, before any write, is answered from here (nothing can change it
    // in between).
    const bool held = s.conn.readHeld();
    // The schema checks, the index and the row: one read of the file.
    s.tx.readOnce([&] {
        const SchemaCache::TableInfo& info = s.schema.tableInfo(tableName);
        const IndexDef* found = nullptr;
        for (const auto& ix : s.schema.indexesKept(info.name)) {
            if (iequals(ix.name, indexName)) found = &ix;
        }
        if (!found) raise(ErrorCode::NoSuchIndex, {indexName});
        const std::vector<ColumnDef>& cols = info.columns;
        SchemaCache::SeekSql& plan = info.seekSql[indexName];
        if (plan.fields != found->fields) {
            plan = SchemaCache::SeekSql{};
            for (const auto& f : found->fields) {
                auto at =
                    std::find_if(cols.begin(), cols.end(), [&](const ColumnDef& c) { return iequals(c.name, f.name); });
                plan.columns.push_back(at == cols.end() ? -1 : static_cast<int>(at - cols.begin()));
            }
            plan.fields = found->fields;
        }
        const std::size_t n = std::min(plan.columns.size(), values.size());
        std::vector<Variant> params;
        params.reserve(n);
        // The statement's shape: the row read too, then for each value whether it is Null.
        std::string shape(1, held ? 'r' : 'k');
        for (std::size_t i = 0; i < n; ++i) {
            if (plan.columns[i] < 0) raise(ErrorCode::NoSuchField);
            Variant v = toStorage(values[i], cols[static_cast<std::size_t>(plan.columns[i])]);
            shape += v.isNull() ? 'n' : 'v';
            if (!v.isNull()) params.push_back(std::move(v));
        }
        FileConnection::KeptSql& kept = plan.shapes[shape];
        if (kept.text.empty()) {
            std::string sql = "SELECT rowid";
            if (held) {
                for (const auto& c : cols) sql += ", " + quoteIdent(c.name);
            }
            sql += " FROM " + quoteIdent(info.name) + " WHERE ";
            for (std::size_t i = 0; i < n; ++i) {
                // "=" (with the column's collation) rather than IS, so the index of a table
                // with pending writes serves it too.
                const bool null = shape[i + 1] == 'n';
                sql += (i ? " AND " : "") + quoteIdent(cols[static_cast<std::size_t>(plan.columns[i])].name) +
                       (null ? " IS NULL" : " = ?");
            }
            if (n == 0) sql += "1";
            sql += " ORDER BY rowid LIMIT 1";
            kept.text = std::move(sql);
        }
        Stmt st(s.conn.db(), s.conn.prepared(kept), Stmt::Borrowed{});
        st.bindAll(params);
        if (!st.step()) return;
        key = st.columnInt(0);
        if (!held) return;
        Row r;
        r.reserve(cols.size());
        for (std::size_t i = 0; i < cols.size(); ++i) r.push_back(st.column(static_cast<int>(i) + 1, &cols[i].type));
        s.tx.keepSought(info.name, *key, std::move(r));
    });
    return key;
}

}  // namespace fu::db
