#include "platform/db/SessionCore.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/db/ColumnTypes.h"
#include "platform/db/CursorImpl.h"
#include "platform/db/Engine.h"
#include "platform/db/EngineRegistry.h"
#include "platform/db/SqlDdl.h"
#include "platform/db/Sqlite.h"
#include "platform/system/ComputerName.h"
#include "platform/system/FileNames.h"
#include "platform/system/TextCase.h"

namespace fu::db {

namespace {
// SQLite's own file lock (another session committing) is waited for this long
// inside the engine; a longer hold surfaces as a lock error.
constexpr int kBusyMilliseconds = 5000;

class TimeoutGuard {
public:
    explicit TimeoutGuard(std::chrono::steady_clock::time_point* deadline, bool* armed, int seconds) : armed_(armed) {
        if (seconds > 0 && !*armed) {
            *deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
            *armed = true;
            mine_ = true;
        }
    }
    ~TimeoutGuard() {
        if (mine_) *armed_ = false;
    }

private:
    bool* armed_;
    bool mine_ = false;
};
}  // namespace

SessionCore::SessionCore(const std::string& path, const OpenOptions& options)
    : user_(options.user),
      computer_(fu::sys::computerName()),
      readOnly_(options.readOnly),
      exclusive_(options.exclusive) {
    namespace fs = std::filesystem;
    installEngineServices();
    path_ = fu::sys::resolveFileName(fu::sys::nativePath(path));
    std::error_code ec;
    const fs::path p(path_);
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    if (p.filename().empty() || !fs::is_directory(folder, ec)) raise(ErrorCode::InvalidPath, {folder.string()});
    if (!fs::exists(p, ec)) raise(ErrorCode::FileNotFound, {path_});
    if (fs::is_directory(p, ec)) raise(ErrorCode::InvalidPath, {path_});

    locks_ = std::make_unique<LockFile>(path_, exclusive_ ? LockFile::Mode::Exclusive : LockFile::Mode::Shared,
                                        computer_, user_);
    if (readOnly_ && fs::exists(path_ + "-journal", ec)) {
        // A writer died mid-commit: a read-only connection cannot roll its journal
        // back, so a short read-write one does it first (when the file allows).
        sqlite3* fix = nullptr;
        if (sqlite3_open_v2(path_.c_str(), &fix, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(fix, kBusyMilliseconds);
            sqlite3_exec(fix, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        }
        sqlite3_close_v2(fix);
    }
    const int flags = (readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        locks_.reset();
        raise(ErrorCode::UnrecognizedFormat, {path_});
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyMilliseconds);
    try {
        // Rollback journal with full sync, never WAL: the folder may be shared by hosts.
        if (!readOnly_) execSql(db_, "PRAGMA journal_mode=DELETE");
        execSql(db_, "PRAGMA synchronous=FULL; PRAGMA foreign_keys=OFF; PRAGMA recursive_triggers=OFF");
        Stmt st(db_, "SELECT value FROM __fu_meta WHERE key = 'format'");
        if (!st.step()) raise(ErrorCode::UnrecognizedFormat, {path_});
    } catch (const EngineError& e) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        locks_.reset();
        if (e.code() == ErrorCode::FileBusy) throw;
        raise(ErrorCode::UnrecognizedFormat, {path_});
    }
    fu::db::sql::registerJetFunctions(db_);
    registerEngineFunctions(db_);
    sqlite3_progress_handler(db_, 1000, &SessionCore::progress, this);
    registry::add(path_);
}

SessionCore::~SessionCore() { close(); }

sqlite3_stmt* SessionCore::prepared(const std::string& sql) {
    auto it = prepared_.find(sql);
    if (it != prepared_.end()) return it->second;
    sqlite3_stmt* st = nullptr;
    const int rc =
        sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) throwSqlite(db_, rc);
    if (prepared_.size() > 300) {  // a session running ever new texts keeps only so many
        for (auto i = prepared_.begin(); i != prepared_.end();) {
            if (sqlite3_stmt_busy(i->second)) {
                ++i;
            } else {
                sqlite3_finalize(i->second);
                i = prepared_.erase(i);
            }
        }
    }
    prepared_.emplace(sql, st);
    return st;
}

bool SessionCore::metadataCurrent() {
    Stmt st(db_, prepared("PRAGMA schema_version"), Stmt::Borrowed{});
    const std::int64_t v = st.step() ? st.columnInt(0) : -1;
    if (v != schemaVersion_) {
        schemaVersion_ = v;
        tableCache_.clear();
        translations_.clear();
        return false;
    }
    return true;
}

void SessionCore::close() {
    if (!db_) return;
    tableCache_.clear();
    translations_.clear();
    for (auto& [text, kept] : prepared_) sqlite3_finalize(kept);
    prepared_.clear();
    pending_.clear();
    levels_.clear();
    editLocks_.clear();
    txLocks_.clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    locks_.reset();  // releases every lock of this session
    registry::remove(path_);
}

void SessionCore::checkOpen() const {
    if (!db_) raise(ErrorCode::ObjectClosed);
}

void SessionCore::checkWritable() const {
    checkOpen();
    if (readOnly_) raise(ErrorCode::ReadOnlyDatabase);
}

std::string SessionCore::formatVersion() {
    checkOpen();
    std::string v;
    read([&] {
        Stmt st(db_, "SELECT value FROM __fu_meta WHERE key = 'format'");
        if (st.step()) v = st.columnText(0);
    });
    return v;
}

int SessionCore::progress(void* self) {
    auto* s = static_cast<SessionCore*>(self);
    return s->deadlineArmed_ && std::chrono::steady_clock::now() > s->deadline_ ? 1 : 0;
}

// --- transactions -------------------------------------------------------------

void SessionCore::beginImmediate() {
    Stmt st(db_, prepared("BEGIN IMMEDIATE"), Stmt::Borrowed{});
    st.step();
}

void SessionCore::commitSqlite() {
    Stmt st(db_, prepared("COMMIT"), Stmt::Borrowed{});
    st.step();
}

void SessionCore::rollbackSqlite() {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SessionCore::replayPending() {
    for (const Op& op : pending_) {
        Stmt st(db_, prepared(op.sql), Stmt::Borrowed{});
        st.bindAll(op.params);
        while (st.step()) {
        }
    }
}

void SessionCore::write(const std::function<void()>& fn) {
    checkWritable();
    if (!sqlite3_get_autocommit(db_)) {  // already inside one of ours
        fn();
        return;
    }
    if (levels_.empty()) {
        beginImmediate();
        try {
            fn();
            commitSqlite();
        } catch (...) {
            rollbackSqlite();
            throw;
        }
        return;
    }
    std::vector<Op> recorded;
    recording_ = &recorded;
    try {
        beginImmediate();
        replayPending();
        fn();
    } catch (...) {
        recording_ = nullptr;
        rollbackSqlite();
        throw;
    }
    recording_ = nullptr;
    rollbackSqlite();
    for (auto& op : recorded) pending_.push_back(std::move(op));
}

void SessionCore::read(const std::function<void()>& fn) {
    checkOpen();
    if (pending_.empty() || !sqlite3_get_autocommit(db_)) {
        fn();
        return;
    }
    try {
        beginImmediate();
        replayPending();
        fn();
    } catch (...) {
        rollbackSqlite();
        throw;
    }
    rollbackSqlite();
}

long SessionCore::run(const std::string& sql, const std::vector<Variant>& params) {
    Stmt st(db_, prepared(sql), Stmt::Borrowed{});
    st.bindAll(params);
    while (st.step()) {
    }
    if (recording_) recording_->push_back(Op{sql, params});
    return static_cast<long>(sqlite3_changes(db_));
}

void SessionCore::beginTrans() {
    checkOpen();
    levels_.push_back(pending_.size());
}

void SessionCore::commitTrans() {
    checkOpen();
    if (levels_.empty()) raise(ErrorCode::NotInTransaction);
    if (levels_.size() > 1) {
        levels_.pop_back();
        return;
    }
    if (!pending_.empty()) {
        TimeoutGuard guard(&deadline_, &deadlineArmed_, 0);
        try {
            beginImmediate();
            replayPending();
            commitSqlite();
        } catch (...) {
            rollbackSqlite();
            throw;  // still in the transaction: the caller may roll back
        }
    }
    pending_.clear();
    levels_.clear();
    for (const auto& [table, key] : txLocks_) locks_->unlockRow(table, key);
    txLocks_.clear();
}

void SessionCore::rollback() {
    checkOpen();
    if (levels_.empty()) raise(ErrorCode::NotInTransaction);
    pending_.resize(levels_.back());
    levels_.pop_back();
    if (levels_.empty()) {
        for (const auto& [table, key] : txLocks_) locks_->unlockRow(table, key);
        txLocks_.clear();
    }
}

// --- SQL ----------------------------------------------------------------------

fu::db::sql::Translation SessionCore::translate(const std::string& sql) {
    checkOpen();
    metadataCurrent();
    if (auto it = translations_.find(sql); it != translations_.end()) return it->second;
    if (translations_.size() > 500) translations_.clear();
    auto lookup = [this](const std::string& table) -> std::optional<std::vector<std::string>> {
        if (lower(table).rfind("__fu_", 0) == 0) return std::nullopt;
        std::vector<std::string> names;
        Stmt st(db_, prepared("SELECT name FROM pragma_table_info(?)"), Stmt::Borrowed{});
        st.bind(1, Variant(table));
        while (st.step()) names.push_back(st.columnText(0));
        if (names.empty()) return std::nullopt;
        return names;
    };
    return translations_.emplace(sql, fu::db::sql::translate(sql, lookup)).first->second;
}

long SessionCore::execute(const std::string& sql, const std::vector<Variant>& params) {
    checkOpen();
    TimeoutGuard guard(&deadline_, &deadlineArmed_, timeoutSeconds_);
    const auto tr = translate(sql);
    using K = fu::db::sql::StatementKind;
    long changed = 0;
    switch (tr.kind) {
        case K::Select: {
            read([&] {
                Stmt st(db_, tr.sql);
                st.bindAll(params);
                while (st.step()) {
                }
            });
            return 0;
        }
        case K::Insert: {
            const std::string table = tableInfo(tr.table).name;
            const auto cols = columns(table);
            const bool hasAutoNumber =
                std::any_of(cols.begin(), cols.end(), [](const ColumnDef& c) { return c.autoIncrement; });
            if (levels_.empty() || !hasAutoNumber) {
                // Without an AutoNumber the row's key is the engine's own business; it
                // is given again at the commit.
                write([&] { changed = run(tr.sql, params); });
                return changed;
            }
            std::int64_t last = 0;
            write([&] {
                changed = run(tr.sql, params);
                last = sqlite3_last_insert_rowid(db_);
                if (changed <= 0 || !recording_) return;
                // The statement is kept as the rows it made, keys included, so the keys
                // stay the same each time the transaction is tried and at the commit.
                recording_->pop_back();
                std::string names = "rowid", marks = "?";
                for (const auto& c : cols) {
                    names += ", " + quoteIdent(c.name);
                    marks += ", ?";
                }
                Stmt st(db_, "SELECT " + names + " FROM " + quoteIdent(table) + " WHERE rowid BETWEEN ? AND ?");
                st.bindAll(
                    {Variant(static_cast<long long>(last - changed + 1)), Variant(static_cast<long long>(last))});
                const std::string insert =
                    "INSERT INTO " + quoteIdent(table) + " (" + names + ") VALUES (" + marks + ")";
                while (st.step()) {
                    std::vector<Variant> values;
                    for (int i = 0; i < st.columnCount(); ++i) values.push_back(st.column(i));
                    recording_->push_back(Op{insert, std::move(values)});
                }
            });
            if (changed > 0) advanceKeys(table, last);
            return changed;
        }
        case K::Update:
        case K::Delete: {
            const std::string table = realTableName(tr.table);
            std::vector<std::int64_t> taken;
            write([&] {
                std::vector<std::int64_t> keys;
                {
                    Stmt st(db_, "SELECT rowid FROM " + quoteIdent(table) +
                                     (tr.whereSql.empty() ? std::string() : " WHERE " + tr.whereSql));
                    st.bindAll(params, static_cast<std::size_t>(tr.whereParamOffset));
                    while (st.step()) keys.push_back(st.columnInt(0));
                }
                taken = lockForWrite(table, keys);
                try {
                    changed = run(tr.sql, params);
                } catch (...) {
                    releaseAfterWrite(table, taken);
                    taken.clear();
                    throw;
                }
                // Inside a transaction the statement is kept for the rows it touched now
                // (and locked), so a row another session adds or holds later is never
                // changed by the commit.
                if (recording_ && !recording_->empty()) {
                    const std::string where = " WHERE " + tr.whereSql;
                    std::string list = "[";
                    for (std::size_t i = 0; i < keys.size(); ++i) list += (i ? "," : "") + std::to_string(keys[i]);
                    list += "]";
                    const std::string only = "rowid IN (SELECT value FROM json_each(?))";
                    std::string restricted;
                    if (tr.whereSql.empty()) {
                        restricted = tr.sql + " WHERE " + only;
                    } else if (tr.sql.size() > where.size() &&
                               tr.sql.compare(tr.sql.size() - where.size(), where.size(), where) == 0) {
                        restricted =
                            tr.sql.substr(0, tr.sql.size() - where.size()) + " WHERE (" + tr.whereSql + ") AND " + only;
                    }
                    if (!restricted.empty()) {
                        Op& op = recording_->back();
                        op.sql = restricted;
                        op.params.resize(static_cast<std::size_t>(sqlite3_bind_parameter_count(prepared(tr.sql))));
                        op.params.emplace_back(list);
                    }
                }
            });
            releaseAfterWrite(table, taken);
            return changed;
        }
        // Schema statements go through the schema calls, so the table is kept as one
        // made by them (declared types, widths, AutoNumber, named indexes).
        case K::AlterTable:
            if (tr.sql.find(" DROP COLUMN ") != std::string::npos)
                dropColumn(tr.table, tr.alterColumn);
            else
                addColumn(tr.table, parseAddColumn(tr.sql));
            return 0;
        case K::CreateTable: {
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
            schemaWrite([&] { run(tr.sql, params); });
            return 0;
    }
}

std::vector<std::int64_t> SessionCore::fetchKeys(const std::string& sql, const std::vector<Variant>& params) {
    std::vector<std::int64_t> keys;
    read([&] {
        Stmt st(db_, sql);
        st.bindAll(params);
        while (st.step()) keys.push_back(st.columnInt(0));
    });
    return keys;
}

std::vector<Row> SessionCore::fetchAll(const std::string& sql, const std::vector<Variant>& params,
                                       const std::vector<ResultColumn>& columns) {
    std::vector<Row> rows;
    read([&] {
        Stmt st(db_, sql);
        st.bindAll(params);
        const int n = st.columnCount();
        while (st.step()) {
            Row r;
            r.reserve(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) {
                const bool typed = static_cast<std::size_t>(i) < columns.size() &&
                                   !columns[static_cast<std::size_t>(i)].column.empty();
                r.push_back(st.column(i, typed ? &columns[static_cast<std::size_t>(i)].type : nullptr));
            }
            rows.push_back(std::move(r));
        }
    });
    return rows;
}

std::map<std::int64_t, Row> SessionCore::fetchRows(const std::string& table, const std::vector<std::string>& columns,
                                                   const std::vector<std::int64_t>& keys) {
    std::map<std::int64_t, Row> out;
    if (keys.empty()) return out;
    const auto defs = this->columns(table);
    std::vector<const ColumnDef*> picked;
    std::string sql = "SELECT rowid";
    for (const auto& name : columns) {
        const ColumnDef* found = nullptr;
        for (const auto& d : defs) {
            if (iequals(d.name, name)) found = &d;
        }
        picked.push_back(found);
        sql += ", " + quoteIdent(name);
    }
    sql += " FROM " + quoteIdent(table) + " WHERE rowid IN (";
    for (std::size_t i = 0; i < keys.size(); ++i) sql += i ? ",?" : "?";
    sql += ")";
    std::vector<Variant> params;
    for (auto k : keys) params.emplace_back(static_cast<long long>(k));
    read([&] {
        Stmt st(db_, prepared(sql), Stmt::Borrowed{});
        st.bindAll(params);
        while (st.step()) {
            Row r;
            for (std::size_t i = 0; i < picked.size(); ++i) {
                r.push_back(st.column(static_cast<int>(i) + 1, picked[i] ? &picked[i]->type : nullptr));
            }
            out.emplace(st.columnInt(0), std::move(r));
        }
    });
    return out;
}

Cursor SessionCore::query(const std::string& sql, const std::vector<Variant>& params, CursorKind kind) {
    checkOpen();
    TimeoutGuard guard(&deadline_, &deadlineArmed_, timeoutSeconds_);
    const auto tr = translate(sql);
    if (tr.kind != fu::db::sql::StatementKind::Select) raise(ErrorCode::OperationNotSupported);
    Cursor c;
    auto& d = *c.d_;
    d.core = shared_from_this();
    d.params = params;
    std::string baseTable;
    bool oneTable = true;
    read([&] {
        Stmt st(db_, tr.sql);
        const int n = st.columnCount();
        for (int i = 0; i < n; ++i) {
            ResultColumn rc;
            rc.name = static_cast<std::size_t>(i) < tr.resultNames.size() ? tr.resultNames[static_cast<std::size_t>(i)]
                                                                          : sqlite3_column_name(st.get(), i);
            const char* t = sqlite3_column_table_name(st.get(), i);
            const char* o = sqlite3_column_origin_name(st.get(), i);
            const char* decl = sqlite3_column_decltype(st.get(), i);
            if (t && o) {
                rc.table = t;
                rc.column = o;
                if (baseTable.empty())
                    baseTable = t;
                else if (!iequals(baseTable, t))
                    oneTable = false;
                const ColumnDef def =
                    columnFromDeclared(o, decl ? decl : "", false, "", decl && lower(decl) == "integer", i);
                rc.type = def.type;
                rc.autoIncrement = def.autoIncrement;
                if (decl && lower(decl) == "integer") {
                    // An INTEGER column is an AutoNumber only when it is the table's key.
                    int pk = 0;
                    sqlite3_table_column_metadata(db_, nullptr, t, o, nullptr, nullptr, nullptr, &pk, nullptr);
                    rc.autoIncrement = pk != 0;
                }
            } else {
                oneTable = false;
                rc.type = JetType::Double;
            }
            d.columns.push_back(rc);
        }
    });
    const std::string upperSql = fu::sys::upperAscii(tr.sql);
    const bool plainSelect = upperSql.rfind("SELECT ", 0) == 0 && upperSql.rfind("SELECT DISTINCT", 0) != 0 &&
                             upperSql.find("GROUP BY") == std::string::npos &&
                             upperSql.find("UNION") == std::string::npos;
    if (kind == CursorKind::Keyset && oneTable && !baseTable.empty() && plainSelect) {
        d.keySql = "SELECT " + quoteIdent(baseTable) + ".rowid, " + tr.sql.substr(7);
        try {
            d.keys = fetchKeys(d.keySql, params);
            d.kind = CursorKind::Keyset;
            d.table = baseTable;
            for (const auto& col : d.columns) d.sourceColumns.push_back(col.column);
            return c;
        } catch (const EngineError& e) {
            if (e.code() == ErrorCode::Timeout || e.code() == ErrorCode::FileBusy) throw;
            d.keys.clear();  // an alias or a self-join: read it as a snapshot
        }
    }
    d.kind = CursorKind::Snapshot;
    d.keySql = tr.sql;
    d.rows = fetchAll(tr.sql, params, d.columns);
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
    return c;
}

Cursor SessionCore::openTable(const std::string& tableName, const std::string& indexName) {
    checkOpen();
    const std::string table = realTableName(tableName);
    Cursor c;
    auto& d = *c.d_;
    d.core = shared_from_this();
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
        for (const auto& f : found->fields) order += quoteIdent(f.name) + (f.descending ? " DESC, " : ", ");
        order += "rowid";
    }
    d.keySql = "SELECT rowid FROM " + quoteIdent(table) + " ORDER BY " + order;
    d.keys = fetchKeys(d.keySql, {});
    return c;
}

}  // namespace fu::db
