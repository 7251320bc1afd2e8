// Row operations of a session: by table and row key, under the session's row locks.
#include <algorithm>

#include "platform/db/ColumnTypes.h"
#include "platform/db/SessionCore.h"
#include "platform/db/Sqlite.h"

namespace fu::db {

const SessionCore::TableInfo& SessionCore::tableInfo(const std::string& tableName) {
    checkOpen();
    // Inside a read the session holds, the schema was looked at once for all of it.
    if (!(readHeld_ > 0 && schemaSeen_)) {
        // A table with pending writes keeps the columns its overlay was made with until the
        // transaction ends, so its writes read nothing of the file (another session's
        // schema change of it meanwhile fails the commit instead).
        if (!(inTransaction() && overlay_->covers(tableName) && tableCache_.count(lower(tableName)))) metadataCurrent();
    }
    if (auto spelt = tableSpelt_.find(tableName); spelt != tableSpelt_.end()) return *spelt->second;
    const std::string k = lower(tableName);
    auto it = tableCache_.find(k);
    if (it != tableCache_.end()) {
        tableSpelt_.emplace(tableName, &it->second);
        return it->second;
    }
    TableInfo info;
    info.name = realTableName(tableName);
    Stmt st(db_,
            prepared("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?, 'main') ORDER BY cid"),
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
        info.positions.emplace(lower(r.name), static_cast<int>(info.columns.size()));
        info.columns.push_back(columnFromDeclared(r.name, r.type, r.notNull, r.dflt, alias, ordinal++));
    }
    const TableInfo& made = tableCache_.emplace(k, std::move(info)).first->second;
    tableSpelt_.emplace(tableName, &made);
    return made;
}

std::vector<ColumnDef> SessionCore::columns(const std::string& tableName) { return tableInfo(tableName).columns; }

std::optional<Row> SessionCore::readRow(const std::string& tableName, std::int64_t key) {
    if (sought_ && readHeld_ > 0 && sought_->key == key && iequals(sought_->table, tableName)) {
        // The row a seek inside this same read just found, no write since.
        std::optional<Row> row = std::move(sought_->row);
        sought_.reset();
        return row;
    }
    std::optional<Row> row;
    readOnce([&] {
        const TableInfo& info = tableInfo(tableName);
        if (info.rowSql.text.empty()) {
            std::string names;
            for (const auto& c : info.columns) names += (names.empty() ? "" : ", ") + quoteIdent(c.name);
            info.rowSql.text = "SELECT " + (names.empty() ? std::string("rowid") : names) + " FROM " +
                               quoteIdent(info.name) + " WHERE rowid = ?";
        }
        Stmt st(db_, prepared(info.rowSql), Stmt::Borrowed{});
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

void SessionCore::bumpSequence(const std::string& table, std::int64_t key) {
    for (const char* sql : {"INSERT INTO main.sqlite_sequence (name, seq) SELECT ?1, ?2 WHERE NOT EXISTS "
                            "(SELECT 1 FROM main.sqlite_sequence WHERE name = ?1)",
                            "UPDATE main.sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1"}) {
        Stmt st(db_, prepared(sql), Stmt::Borrowed{});
        st.bindAll({Variant(table), Variant(static_cast<long long>(key))});
        st.step();
    }
}

// --- AutoNumber keys ------------------------------------------------------------
//
// Every key is given out above the lock file's counter of its table, which holds the
// highest key any live session was given: sessions take keys in blocks from it inside
// transactions without writing the file, and an insert outside a transaction first
// raises the file's sequence above it. The file's sequence learns a transaction's keys
// at its commit (or, if it rolls back, at once), so a key is never given twice, even
// after every session has closed the file and the counter is gone.

std::int64_t SessionCore::fileKeyHigh(const std::string& table) {
    Stmt st(db_,
            prepared("SELECT max(coalesce((SELECT seq FROM main.sqlite_sequence WHERE name = ?1), 0), coalesce((SELECT "
                     "max(rowid) FROM main." +
                     quoteIdent(table) + "), 0))"),
            Stmt::Borrowed{});
    st.bind(1, Variant(table));
    return st.step() ? st.columnInt(0) : 0;
}

std::int64_t SessionCore::reserveKey(const std::string& table) {
    KeyBlock& b = keyBlocks_[table];
    if (b.next > b.end) {
        // The first key of a transaction comes alone, so numbers stay dense while
        // sessions take turns; a transaction adding many rows takes ever larger blocks.
        b.size = b.size == 0 ? 1 : std::min<std::int64_t>(b.size * 8, 512);
        std::int64_t first = 0;
        locks_->withKeyCounter(table, [&](std::optional<std::int64_t>& high) {
            // The file too: a row another program added is never given its key again.
            // Its highest key as the transaction's first read of the table found it
            // serves (no read of the file while the counter is held): every key this
            // program gives out since is above the counter.
            const std::int64_t base = std::max(high.value_or(0), b.fileHigh ? *b.fileHigh : fileKeyHigh(table));
            first = base + 1;
            high = base + b.size;
        });
        b.next = first;
        b.end = first + b.size - 1;
        b.blocks.emplace_back(b.next, b.end);
    }
    b.given = std::max(b.given, b.next);
    return b.next++;
}

bool SessionCore::claimKey(const std::string& table, std::int64_t key) {
    KeyBlock& b = keyBlocks_[table];
    b.given = std::max(b.given, key);
    for (const auto& [from, to] : b.blocks) {
        if (key >= from && key <= to) return true;  // given to this session in this transaction
    }
    locks_->withKeyCounter(table, [&](std::optional<std::int64_t>& high) {
        const std::int64_t base = high ? *high : b.fileHigh ? *b.fileHigh : fileKeyHigh(table);
        if (key > base)
            high = key;
        else if (!high)
            high = base;
    });
    return false;
}

void SessionCore::insertAboveReserved(const std::string& table, const std::function<void()>& insert) {
    if (autoColumn(columns(table)) < 0) {
        insert();
        return;
    }
    if (direct_) directInserts_.insert(table);
    locks_->withKeyCounter(table, [&](std::optional<std::int64_t>& high) {
        if (high) bumpSequence(table, *high);
        insert();
        // The counter learns the key even when it held none, so it stays above every
        // key this program gave out while the file is open.
        high = std::max(high.value_or(0), fileKeyHigh(table));
    });
}

void SessionCore::recordKeys() {
    for (const auto& [table, b] : keyBlocks_) {
        if (b.given > 0) bumpSequence(table, b.given);
    }
}

void SessionCore::returnUnusedKeys() {
    // The rest of a block goes back when no one took keys after it.
    for (const auto& [table, b] : keyBlocks_) {
        if (b.next > b.end || b.given == 0) continue;
        try {
            locks_->withKeyCounter(table, [&](std::optional<std::int64_t>& high) {
                if (high && *high == b.end) high = b.given;
            });
        } catch (const EngineError&) {
            // the keys stay unused
        }
    }
    keyBlocks_.clear();
}

std::int64_t SessionCore::reserveAutoNumber(const std::string& tableName) {
    checkWritable();
    const std::string table = tableInfo(tableName).name;
    if (autoColumn(columns(table)) < 0) return 0;
    if (pending()) return reserveKey(table);
    // Outside a transaction the number is written to the file at once, so it is never
    // given out again even when the row is never saved.
    if (direct_) directInserts_.insert(table);
    std::int64_t key = 0;
    write([&] {
        locks_->withKeyCounter(table, [&](std::optional<std::int64_t>& high) {
            key = std::max(high.value_or(0), fileKeyHigh(table)) + 1;
            high = key;
        });
        bumpSequence(table, key);
    });
    return key;
}

// --- row writes -----------------------------------------------------------------

std::int64_t SessionCore::insertRow(const std::string& tableName, const Values& values) {
    checkWritable();
    // Inside a transaction the table's pending rows are opened first: their columns are
    // then the ones the write uses, read with the rest of what opening reads.
    if (pending()) openOverlay(tableName);
    const TableInfo& info = tableInfo(tableName);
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
    if (pending()) {
        openOverlay(table);
        const bool given = key.has_value();
        if (autoCol < 0)
            key = nextOwnKey_++;
        else if (!key)
            key = reserveKey(table);
        write([&] {
            if (given && autoCol >= 0 && !claimKey(table, *key)) {
                std::int64_t count = 0;
                read([&] {
                    Stmt st(db_, prepared("SELECT count(*) FROM " + quoteIdent(table) + " WHERE rowid = ?"),
                            Stmt::Borrowed{});
                    st.bind(1, Variant(static_cast<long long>(*key)));
                    if (st.step()) count = st.columnInt(0);
                });
                if (count > 0) raise(ErrorCode::DuplicateKey);
            }
            const std::int64_t seq = overlay_->lastSeq(table);
            overlay_->insert(table, *key, stored);
            checkPending(table, seq, Written::Insert);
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
    KeptSql& kept = info.insertSql[given];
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
    write([&] {
        if (!keyed) {
            run(prepared(kept), params);
            rowid = sqlite3_last_insert_rowid(db_);
            return;
        }
        if (direct_) directInserts_.insert(table);
        // The file's sequence follows the key the row gets (AUTOINCREMENT), and so does
        // the counter.
        locks_->withKeyCounter(table, [&](std::optional<std::int64_t>& high) {
            if (!key) params[0] = Variant(static_cast<long long>(std::max(high.value_or(0), fileKeyHigh(table)) + 1));
            run(prepared(kept), params);
            rowid = sqlite3_last_insert_rowid(db_);
            high = std::max(high.value_or(0), rowid);
        });
    });
    return rowid;
}

void SessionCore::updateRow(const std::string& tableName, std::int64_t key, const Values& values) {
    checkWritable();
    // Inside a transaction the table's pending rows are opened first: their columns are
    // then the ones the write uses, read with the rest of what opening reads.
    if (pending()) openOverlay(tableName);
    const TableInfo& info = tableInfo(tableName);
    const std::string table = info.name;
    if (values.empty()) return;
    const auto& cols = info.columns;  // used before anything may read the schema again
    const auto stored = storedValues(cols, info.positions, info.spelt, values);
    if (pending()) {
        openOverlay(table);
        lockForWrite(table, {key}, false);
        write([&] {
            const std::int64_t seq = overlay_->lastSeq(table);
            overlay_->update(table, key, stored);
            std::int64_t columns = 0;
            for (const auto& [i, v] : stored) columns |= i < 62 ? std::int64_t{1} << i : -1;
            checkPending(table, seq, Written::Update, columns);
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
    KeptSql& kept = info.updateSql[set];
    std::string& text = kept.text;
    if (text.empty()) {
        text = "UPDATE " + quoteIdent(table) + " SET ";
        for (std::size_t n = 0; n < set.size(); ++n)
            text += (n ? ", " : "") + quoteIdent(cols[static_cast<std::size_t>(set[n])].name) + " = ?";
        text += " WHERE rowid = ?";
    }
    const Taken taken = lockForWrite(table, {key}, false);
    // The statement itself, not the table's entry: nothing below prepares another one.
    sqlite3_stmt* const sql = prepared(kept);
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
    // Inside a transaction the table's pending rows are opened first: their columns are
    // then the ones the write uses, read with the rest of what opening reads.
    if (pending()) openOverlay(tableName);
    const std::string table = tableInfo(tableName).name;
    if (pending()) {
        openOverlay(table);
        lockForWrite(table, {key}, false);
        // A row other rows depend on keeps its image, for the checks of its relations.
        bool parent = false;
        for (const auto& r : relationsKept()) parent = parent || ((r.attributes & 2) == 0 && iequals(r.table, table));
        write([&] {
            if (parent) overlay_->settle();
            const std::int64_t seq = overlay_->lastSeq(table);
            overlay_->remove(table, key, parent);
            checkPending(table, seq, Written::Delete);
        });
        return;
    }
    const Taken taken = lockForWrite(table, {key}, false);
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

// --- row locks ------------------------------------------------------------------

void SessionCore::throwLocked(const LockHolder& holder) {
    throw EngineError(ErrorCode::RowLocked, describe(ErrorCode::RowLocked, {holder.computerName, holder.userName}),
                      holder);
}

std::vector<std::int64_t> SessionCore::keysOf(const std::string& table, const fu::db::sql::Translation& tr,
                                              const std::vector<Variant>& params, std::size_t limit) {
    std::vector<std::int64_t> keys;
    Stmt st(db_, "SELECT rowid FROM " + quoteIdent(table) +
                     (tr.whereSql.empty() ? std::string() : " WHERE " + tr.whereSql) + " LIMIT " +
                     std::to_string(limit + 1));
    st.bindAll(params, static_cast<std::size_t>(tr.whereParamOffset));
    while (st.step()) keys.push_back(st.columnInt(0));
    return keys;
}

SessionCore::Taken SessionCore::lockForWrite(const std::string& table, const std::vector<std::int64_t>& keys,
                                             bool statement) {
    const std::string t = lower(table);
    Taken taken;
    const bool inTx = !levels_.empty();
    Held* held = inTx ? &txLocks_[t] : nullptr;
    if (held && held->table) return taken;
    std::vector<std::int64_t> wanted;
    for (auto k : keys) {
        if (!held || !held->rows.count(k)) wanted.push_back(k);
    }
    if (wanted.empty()) return taken;
    const bool many = statement && keys.size() > kStatementRows;
    if (many || (held && held->rows.size() + wanted.size() > kHeldRows)) {
        if (auto holder = locks_->tryLockTable(t)) {
            if (many) throwLocked(*holder);
            // Refused while another session holds a row of the table: this write
            // takes its rows one by one, as a short statement would.
        } else if (held) {
            held->table = true;
            const bool onlyThese =
                editLocks_.empty() && std::all_of(txLocks_.begin(), txLocks_.end(),
                                                  [&](const auto& e) { return e.first == t || e.second.rows.empty(); });
            if (onlyThese) {
                locks_->unlockAllRows();  // one call instead of one per row
            } else {
                for (auto k : held->rows) locks_->unlockRow(t, k);
            }
            held->rows.clear();
            return taken;
        } else {
            taken.table = true;
            return taken;
        }
    }
    auto giveBack = [&] {
        for (auto done : taken.rows) {
            locks_->unlockRow(t, done);
            if (held) held->rows.erase(done);
        }
    };
    for (auto k : wanted) {
        std::optional<LockHolder> holder;
        try {
            holder = locks_->tryLockRow(t, k);
        } catch (...) {
            giveBack();  // the lock file could not take this one (a full disk): none stays
            throw;
        }
        if (holder) {
            giveBack();
            throwLocked(*holder);
        }
        taken.rows.push_back(k);
        if (held) held->rows.insert(k);
    }
    // Inside a transaction the locks stay until it ends; nothing to release.
    if (inTx) return Taken{};
    return taken;
}

void SessionCore::releaseAfterWrite(const std::string& table, const Taken& taken) {
    const std::string t = lower(table);
    for (auto k : taken.rows) locks_->unlockRow(t, k);
    if (taken.table) locks_->unlockTable(t);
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
    if (editLocks_.count({t, key})) return true;
    auto it = txLocks_.find(t);
    return it != txLocks_.end() && (it->second.table || it->second.rows.count(key));
}

std::optional<std::int64_t> SessionCore::seek(const std::string& tableName, const std::string& indexName,
                                              const std::vector<Variant>& values) {
    checkOpen();
    std::optional<std::int64_t> key;
    // Inside a read the caller holds (a step), the row found is read with its key: a
    // readRow of it next, before any write, is answered from here (nothing can change it
    // in between).
    const bool held = readHeld_ > 0;
    sought_.reset();
    // The schema checks, the index and the row: one read of the file.
    readOnce([&] {
        const TableInfo& info = tableInfo(tableName);
        const IndexDef* found = nullptr;
        for (const auto& ix : indexesKept(info.name)) {
            if (iequals(ix.name, indexName)) found = &ix;
        }
        if (!found) raise(ErrorCode::NoSuchIndex, {indexName});
        const std::vector<ColumnDef>& cols = info.columns;
        SeekSql& plan = info.seekSql[indexName];
        if (plan.fields != found->fields) {
            plan = SeekSql{};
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
        KeptSql& kept = plan.shapes[shape];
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
        Stmt st(db_, prepared(kept), Stmt::Borrowed{});
        st.bindAll(params);
        if (!st.step()) return;
        key = st.columnInt(0);
        if (!held) return;
        Row r;
        r.reserve(cols.size());
        for (std::size_t i = 0; i < cols.size(); ++i) r.push_back(st.column(static_cast<int>(i) + 1, &cols[i].type));
        sought_ = SoughtRow{info.name, *key, std::move(r)};
    });
    return key;
}

}  // namespace fu::db
