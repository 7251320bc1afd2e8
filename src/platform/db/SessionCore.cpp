#include "platform/db/SessionCore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "platform/db/ColumnTypes.h"
#include "platform/db/CursorImpl.h"
#include "platform/db/Engine.h"
#include "platform/db/EngineFiles.h"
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

// Where the FROM of a SELECT text starts: the first FROM outside brackets, quotes,
// literals and parentheses; npos when there is none.
std::size_t topLevelFrom(const std::string& sql) {
    int depth = 0;
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            for (++i; i < sql.size(); ++i) {
                if (sql[i] != close) continue;
                if (close != ']' && i + 1 < sql.size() && sql[i + 1] == close) {
                    ++i;
                    continue;
                }
                break;
            }
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth == 0 && (c == 'F' || c == 'f') && i + 4 <= sql.size() && (i == 0 || !word(sql[i - 1])) &&
                   (i + 4 == sql.size() || !word(sql[i + 4])) && fu::sys::upperAscii(sql.substr(i, 4)) == "FROM") {
            return i;
        }
    }
    return std::string::npos;
}
}  // namespace

bool SessionCore::keyRows(Cursor::Impl& d, const std::string& sql) {
    std::vector<Cursor::Impl::KeyedTable> tables;
    for (std::size_t i = 0; i < d.columns.size(); ++i) {
        const ResultColumn& col = d.columns[i];
        auto t = std::find_if(tables.begin(), tables.end(),
                              [&](const Cursor::Impl::KeyedTable& k) { return iequals(k.name, col.table); });
        if (t == tables.end()) {
            tables.push_back({col.table, {}, {}});
            t = tables.end() - 1;
        }
        t->results.push_back(i);
        t->columns.push_back(col.column);
    }
    const std::size_t from = topLevelFrom(sql);
    if (tables.empty() || from == std::string::npos) return false;
    // The keys go after the query's own columns (its ORDER BY may name them by
    // position); the outer SELECT keeps only the keys, so SQLite, flattening it,
    // computes no other column (a photograph is never read to order a list).
    std::string inner, outer;
    for (std::size_t n = 0; n < tables.size(); ++n) {
        const std::string alias = "\"__fu_k" + std::to_string(n) + "\"";
        inner += ", " + quoteIdent(tables[n].name) + ".rowid AS " + alias;
        outer += (n ? ", " : "") + alias;
    }
    d.keySql = "SELECT " + outer + " FROM (" + sql.substr(0, from) + inner + " " + sql.substr(from) + ")";
    d.tables = std::move(tables);
    d.keys.clear();
    d.keysComplete = false;
    try {
        d.readMoreKeys(false);
    } catch (const EngineError& e) {
        if (e.code() == ErrorCode::Timeout || e.code() == ErrorCode::FileBusy) throw;
        // An alias or a self-join: the caller reads it another way.
        d.tables.clear();
        d.keys.clear();
        d.keysComplete = true;
        return false;
    }
    d.kind = d.tables.size() == 1 ? CursorKind::Keyset : CursorKind::Joined;
    if (d.kind == CursorKind::Keyset) {
        d.table = d.tables.front().name;
        d.sourceColumns = d.tables.front().columns;
    }
    return true;
}

SessionCore::SessionCore(const std::string& path, const OpenOptions& options)
    : nextOwnKey_(kOwnKeyBase),
      user_(options.user),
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

    files::refusePlantedJournal(path_);
    locks_ = std::make_unique<LockFile>(path_, exclusive_ ? LockFile::Mode::Exclusive : LockFile::Mode::Shared,
                                        computer_, user_);
    // A read-only connection cannot roll back a journal a dead writer left.
    if (readOnly_) files::recoverJournal(path_);
    const int flags = (readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    db_ = openConnection(path_, flags);
    if (!db_) {
        locks_.reset();
        raise(ErrorCode::UnrecognizedFormat, {path_});
    }
    sqlite3_busy_timeout(db_, kBusyMilliseconds);
    try {
        // Rollback journal with full sync, never WAL: the folder may be shared by hosts.
        if (!readOnly_) execSql(db_, "PRAGMA journal_mode=DELETE");
        execSql(db_, "PRAGMA synchronous=FULL; PRAGMA foreign_keys=OFF; PRAGMA recursive_triggers=OFF");
        // The overlay of pending writes is the session's alone and dies with it: kept in
        // memory, never synced.
        execSql(db_, "PRAGMA temp_store=MEMORY");
        // Nor journaled: a write that fails is taken out of the overlay by the engine
        // (Overlay::rollbackTo), so SQLite need not keep copies of its pages.
        execSql(db_, "PRAGMA temp.journal_mode=OFF");
        Stmt st(db_, "SELECT value FROM __fu_meta WHERE key = 'format'");
        if (!st.step()) raise(ErrorCode::UnrecognizedFormat, {path_});
    } catch (const EngineError& e) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        locks_.reset();
        if (e.code() == ErrorCode::FileBusy) throw;
        raise(ErrorCode::UnrecognizedFormat, {path_});
    }
    fu::db::sql::registerJetFunctions(db_, [this] { return progress(this) != 0; });
    registerEngineFunctions(db_);
    sqlite3_progress_handler(db_, 1000, &SessionCore::progress, this);
    overlay_ = std::make_unique<Overlay>(db_, [this](const std::string& sql) { return prepared(sql); });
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
    if (prepared_.size() > 1000) {  // a session running ever new texts keeps only so many
        ++preparedGeneration_;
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

sqlite3_stmt* SessionCore::prepared(KeptSql& kept) {
    if (kept.st && kept.generation == preparedGeneration_) return kept.st;
    kept.st = prepared(kept.text);
    kept.generation = preparedGeneration_;
    return kept.st;
}

void SessionCore::forgetTables() {
    tableSpelt_.clear();
    tableCache_.clear();
}

void SessionCore::endHeldRead() {
    if (--readHeld_ > 0) return;
    sought_.reset();
    schemaSeen_ = false;
    indexesSeen_ = false;
}

bool SessionCore::metadataCurrent() {
    // While the session holds a read of the file no other session can change its schema:
    // one look serves the whole read.
    if (readHeld_ > 0 && schemaSeen_) return true;
    Stmt st(db_, prepared("PRAGMA schema_version"), Stmt::Borrowed{});
    const std::int64_t v = st.step() ? st.columnInt(0) : -1;
    schemaSeen_ = readHeld_ > 0;
    if (v != schemaVersion_) {
        schemaVersion_ = v;
        forgetTables();
        translations_.clear();
        queryShapes_.clear();
        relationCache_.reset();
        indexCache_.clear();
        return false;
    }
    return true;
}

void SessionCore::close() {
    if (!db_) return;
    if (!levels_.empty()) {
        try {
            levels_.resize(1);
            rollback();
        } catch (...) {
            // the pending writes go with the connection anyway
        }
    }
    forgetTables();
    translations_.clear();
    queryShapes_.clear();
    relationCache_.reset();
    indexCache_.clear();
    overlay_.reset();
    for (auto& [text, kept] : prepared_) sqlite3_finalize(kept);
    prepared_.clear();
    ++preparedGeneration_;
    levels_.clear();
    editLocks_.clear();
    txLocks_.clear();
    keyBlocks_.clear();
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

void SessionCore::write(const std::function<void()>& fn) {
    checkWritable();
    sought_.reset();
    if (!pending()) {
        // Statements outside a transaction write the file's tables, not the views a
        // transaction kept.
        overlay_->release();
        if (direct_) {
            // Inside a step written straight into the file. Each write is one statement
            // (with the triggers it fires), which SQLite takes out again when it fails;
            // the step goes on or ends as it decides. A failure that ended the whole
            // write transaction (a full disk, say) ends the step: nothing after it may
            // reach the file on its own.
            if (sqlite3_get_autocommit(db_)) raise(ErrorCode::Internal, {"the step's write transaction has ended"});
            fn();
            return;
        }
        if (!sqlite3_get_autocommit(db_)) {  // already inside one of ours
            fn();
            return;
        }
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
    // Inside a transaction a write changes the overlay only (each statement of it on its
    // own, or within oneRead when it reads the file); one that fails is taken out of the
    // overlay again.
    const Overlay::Mark mark = overlay_->mark();
    try {
        fn();
    } catch (...) {
        try {
            overlay_->rollbackTo(mark);
        } catch (...) {
            // the first error is the one to report
        }
        throw;
    }
}

void SessionCore::oneRead(const std::function<void()>& fn) {
    if (!sqlite3_get_autocommit(db_)) {
        fn();
        return;
    }
    const Overlay::Mark mark = overlay_->mark();
    Stmt(db_, prepared("SAVEPOINT fu_read"), Stmt::Borrowed{}).step();
    ++readHeld_;
    try {
        fn();
        endHeldRead();
        Stmt(db_, prepared("RELEASE fu_read"), Stmt::Borrowed{}).step();
    } catch (...) {
        // Only the file was read inside: ending the savepoint ends the read; what fn wrote
        // in the overlay is taken out there.
        if (readHeld_ > 0) endHeldRead();
        sqlite3_exec(db_, "RELEASE fu_read", nullptr, nullptr, nullptr);
        try {
            overlay_->rollbackTo(mark);
        } catch (...) {
            // the first error is the one to report
        }
        throw;
    }
}

void SessionCore::readOnce(const std::function<void()>& fn) {
    checkOpen();
    // Outside a transaction the file's tables are read as they are, not through views.
    if (levels_.empty()) overlay_->release();
    oneRead([&] {
        resumeKept();
        if (overlay_->unsettled()) overlay_->settle();
        fn();
    });
}

void SessionCore::read(const std::function<void()>& fn) {
    checkOpen();
    if (levels_.empty()) overlay_->release();
    if (!overlay_->unsettled() && !resumePending_) {
        fn();
        return;
    }
    // Checking the kept views, completing the pending rows and reading them share one
    // read of the file.
    oneRead([&] {
        resumeKept();
        overlay_->settle();
        fn();
    });
}

void SessionCore::resumeKept() {
    if (!resumePending_) return;
    overlay_->resume();
    resumePending_ = false;
}

long SessionCore::run(const std::string& sql, const std::vector<Variant>& params) { return run(prepared(sql), params); }

long SessionCore::run(sqlite3_stmt* kept, const std::vector<Variant>& params) {
    Stmt st(db_, kept, Stmt::Borrowed{});
    st.bindAll(params);
    while (st.step()) {
    }
    return static_cast<long>(sqlite3_changes(db_));
}

void SessionCore::beginTrans() {
    checkOpen();
    sought_.reset();
    // Whether the views kept from the last transaction still fit the file is asked at
    // the transaction's first read or write, inside the read of the file it makes.
    if (levels_.empty()) resumePending_ = true;
    // A level inside a step written straight into the file is a savepoint of it.
    if (direct_) execSql(db_, "SAVEPOINT " + levelSavepoint(levels_.size() + 1));
    levels_.push_back(overlay_->mark());
}

void SessionCore::commitTrans() {
    checkOpen();
    sought_.reset();
    if (levels_.empty()) raise(ErrorCode::NotInTransaction);
    if (levels_.size() > 1) {
        if (direct_) execSql(db_, "RELEASE " + levelSavepoint(levels_.size()));
        levels_.pop_back();
        return;
    }
    // A step's own transaction ends with the step.
    if (direct_) raise(ErrorCode::Internal, {"a step's transaction ended inside it"});
    const bool keysGiven =
        std::any_of(keyBlocks_.begin(), keyBlocks_.end(), [](const auto& b) { return b.second.given > 0; });
    std::optional<std::int64_t> schemaVersion;
    if (overlay_->hasWrites() || keysGiven) {
        TimeoutGuard guard(&deadline_, &deadlineArmed_, 0);
        try {
            beginImmediate();
            overlay_->apply();
            recordKeys();
            // The schema the kept views go on to meet, read while the write lock holds the
            // file still (the commit changes no schema): no read of its own afterwards.
            Stmt st(db_, prepared("PRAGMA main.schema_version"), Stmt::Borrowed{});
            if (st.step()) schemaVersion = st.columnInt(0);
            st.reset();
            commitSqlite();
        } catch (...) {
            rollbackSqlite();
            throw;  // still in the transaction: the caller may roll back
        }
    }
    endTransaction(schemaVersion);
}

void SessionCore::rollback() {
    checkOpen();
    sought_.reset();
    if (levels_.empty()) raise(ErrorCode::NotInTransaction);
    if (levels_.size() > 1) {
        if (direct_) {
            const std::string name = levelSavepoint(levels_.size());
            execSql(db_, "ROLLBACK TO " + name + "; RELEASE " + name);
        } else {
            overlay_->rollbackTo(levels_.back());
        }
        levels_.pop_back();
        return;
    }
    if (direct_) raise(ErrorCode::Internal, {"a step's transaction ended inside it"});
    // The keys the transaction gave out stay given: the file's sequences learn them,
    // so no session is given one again once every session has closed the file.
    if (!readOnly_ &&
        std::any_of(keyBlocks_.begin(), keyBlocks_.end(), [](const auto& b) { return b.second.given > 0; })) {
        try {
            beginImmediate();
            recordKeys();
            commitSqlite();
        } catch (...) {
            rollbackSqlite();  // the keys stay known to the lock file while the file is open
        }
    }
    endTransaction();
}

void SessionCore::endTransaction(std::optional<std::int64_t> schemaVersion) {
    levels_.clear();
    resumePending_ = false;
    rules_.clear();
    returnUnusedKeys();
    releaseTransactionLocks();
    overlay_->close(schemaVersion);  // last: it is the one step that may fail, and it reports it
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
        // The file's own columns: a table with pending writes has a view of the same name
        // in the session's temporary schema, with its key as one more column.
        Stmt st(db_, prepared("SELECT name FROM pragma_table_info(?, 'main')"), Stmt::Borrowed{});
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
            if (!pending()) {
                write([&] { insertAboveReserved(table, [&] { changed = run(tr.sql, params); }); });
                return changed;
            }
            // The rows go into the overlay's versions table, which has the table's
            // columns, defaults and checks; they are keyed and checked after.
            openOverlay(table);
            std::string columns = tr.insertColumns;
            if (columns.empty()) {
                for (const auto& c : tableInfo(table).columns)
                    columns += (columns.empty() ? "(" : ", ") + quoteIdent(c.name);
                columns += ")";
            }
            write([&] {
                oneRead([&] {
                    overlay_->settle();
                    const std::int64_t seq = overlay_->lastSeq(table);
                    changed =
                        run("INSERT INTO " + overlay_->insertTarget(table) + " " + columns + tr.insertSource, params);
                    overlay_->noteWritten(table);
                    keyPending(table, seq);
                    checkPending(table, seq, Written::Statement);
                });
            });
            return changed;
        }
        case K::Update:
        case K::Delete: {
            const std::string table = realTableName(tr.table);
            if (pending()) openOverlay(table);
            Taken taken;
            try {
                // The rows are found, locked and changed in one read of the file, so a
                // row another session adds meanwhile is neither changed nor missed.
                write([&] {
                    if (!pending()) {
                        taken = lockForWrite(table, keysOf(table, tr, params, kStatementRows), true);
                        changed = run(tr.sql, params);
                        return;
                    }
                    oneRead([&] {
                        overlay_->settle();
                        lockForWrite(table, keysOf(table, tr, params, kStatementRows), true);
                        const std::int64_t seq = overlay_->lastSeq(table);
                        run(tr.sql, params);
                        overlay_->noteWritten(table);
                        changed = static_cast<long>(overlay_->lastSeq(table) - seq);
                        checkPending(table, seq, Written::Statement);
                    });
                });
            } catch (...) {
                releaseAfterWrite(table, taken);
                throw;
            }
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
        Stmt st(db_, prepared(sql), Stmt::Borrowed{});
        st.bindAll(params);
        while (st.step()) keys.push_back(st.columnInt(0));
    });
    return keys;
}

std::vector<std::int64_t> SessionCore::fetchKeyRows(const std::string& sql, const std::vector<Variant>& params,
                                                    std::size_t width) {
    std::vector<std::int64_t> keys;
    read([&] {
        Stmt st(db_, prepared(sql), Stmt::Borrowed{});
        st.bindAll(params);
        while (st.step()) {
            for (std::size_t i = 0; i < width; ++i) {
                const int c = static_cast<int>(i);
                keys.push_back(st.columnIsNull(c) ? Cursor::Impl::kNoRow : st.columnInt(c));
            }
        }
    });
    return keys;
}

std::vector<Row> SessionCore::fetchAll(const std::string& sql, const std::vector<Variant>& params,
                                       const std::vector<ResultColumn>& columns) {
    std::vector<Row> rows;
    read([&] {
        Stmt st(db_, prepared(sql), Stmt::Borrowed{});
        st.bindAll(params);
        const int n = st.columnCount();
        bool first = true;
        while (st.step()) {
            // The time-out bounds the statement's work until its first row; handing
            // over the rows after it is fetching.
            if (first) deadlineArmed_ = false;
            first = false;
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
    // The declared type of each column asked for (none for a name the table lacks).
    std::vector<std::optional<JetType>> types;
    types.reserve(columns.size());
    std::string sql = "SELECT rowid";
    {
        const TableInfo& info = tableInfo(table);
        for (const auto& name : columns) {
            auto at = info.positions.find(lower(name));
            types.push_back(at == info.positions.end()
                                ? std::nullopt
                                : std::optional<JetType>(info.columns[static_cast<std::size_t>(at->second)].type));
            sql += ", " + quoteIdent(name);
        }
    }
    sql += " FROM " + quoteIdent(table) + " WHERE rowid IN (";
    for (std::size_t i = 0; i < keys.size(); ++i) sql += i ? ",?" : "?";
    sql += ")";
    read([&] {
        Stmt st(db_, prepared(sql), Stmt::Borrowed{});
        for (std::size_t i = 0; i < keys.size(); ++i)
            sqlite3_bind_int64(st.get(), static_cast<int>(i) + 1, static_cast<sqlite3_int64>(keys[i]));
        while (st.step()) {
            Row r;
            r.reserve(types.size());
            for (std::size_t i = 0; i < types.size(); ++i)
                r.push_back(st.column(static_cast<int>(i) + 1, types[i] ? &*types[i] : nullptr));
            out.emplace(st.columnInt(0), std::move(r));
        }
    });
    return out;
}

const SessionCore::QueryShape& SessionCore::queryShape(const fu::db::sql::Translation& tr) {
    // translate() has just made sure the schema is the one the kept shapes were read for.
    if (auto it = queryShapes_.find(tr.sql); it != queryShapes_.end()) return it->second;
    if (queryShapes_.size() > 500) queryShapes_.clear();
    QueryShape shape;
    read([&] {
        Stmt st(db_, prepared(tr.sql), Stmt::Borrowed{});
        const int n = st.columnCount();
        for (int i = 0; i < n; ++i) {
            ResultColumn rc;
            rc.name = static_cast<std::size_t>(i) < tr.resultNames.size() ? tr.resultNames[static_cast<std::size_t>(i)]
                                                                          : sqlite3_column_name(st.get(), i);
            const char* t = sqlite3_column_table_name(st.get(), i);
            const char* o = sqlite3_column_origin_name(st.get(), i);
            const char* decl = sqlite3_column_decltype(st.get(), i);
            // Through the view of a table with pending writes SQLite names the overlay's
            // versions table, which has the table's columns and declared types: the shape
            // is the same with pending writes or without.
            if (t && std::strncmp(t, "__fu_v:", 7) == 0) t += 7;
            if (t && o) {
                rc.table = t;
                rc.column = o;
                if (shape.baseTable.empty())
                    shape.baseTable = t;
                else if (!iequals(shape.baseTable, t))
                    shape.oneTable = false;
                const ColumnDef def =
                    columnFromDeclared(o, decl ? decl : "", false, "", decl && lower(decl) == "integer", i);
                rc.type = def.type;
                rc.autoIncrement = def.autoIncrement;
                if (decl && lower(decl) == "integer") {
                    // An INTEGER column is an AutoNumber only when it is the table's key.
                    int pk = 0;
                    sqlite3_table_column_metadata(db_, "main", t, o, nullptr, nullptr, nullptr, &pk, nullptr);
                    rc.autoIncrement = pk != 0;
                }
            } else {
                shape.oneTable = false;
                rc.type = JetType::Double;
            }
            shape.columns.push_back(rc);
        }
    });
    const std::string upperSql = fu::sys::upperAscii(tr.sql);
    shape.plainSelect = upperSql.rfind("SELECT ", 0) == 0 && upperSql.rfind("SELECT DISTINCT", 0) != 0 &&
                        upperSql.find("GROUP BY") == std::string::npos && upperSql.find("UNION") == std::string::npos;
    return queryShapes_.emplace(tr.sql, std::move(shape)).first->second;
}

Cursor SessionCore::query(const std::string& sql, const std::vector<Variant>& params, CursorKind kind) {
    checkOpen();
    TimeoutGuard guard(&deadline_, &deadlineArmed_, timeoutSeconds_);
    Cursor c;
    auto& d = *c.d_;
    d.core = shared_from_this();
    d.params = params;
    // The schema check, the result's shape and its keys (or rows): one read of the file.
    readOnce([&] {
        const auto tr = translate(sql);
        if (tr.kind != fu::db::sql::StatementKind::Select) raise(ErrorCode::OperationNotSupported);
        const QueryShape& shape = queryShape(tr);
        d.columns = shape.columns;
        const std::string& baseTable = shape.baseTable;
        const bool oneTable = shape.oneTable, plainSelect = shape.plainSelect;
        if (kind == CursorKind::Keyset && oneTable && !baseTable.empty() && plainSelect && keyRows(d, tr.sql)) return;
        // Several tables, every column from one of them: each table's keys.
        const bool fromTables =
            std::all_of(d.columns.begin(), d.columns.end(), [](const ResultColumn& c) { return !c.column.empty(); });
        if (kind == CursorKind::Keyset && !oneTable && fromTables && plainSelect && keyRows(d, tr.sql)) return;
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
    });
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
    Cursor::Impl::KeyedTable keyed{table, {}, d.sourceColumns};
    for (std::size_t i = 0; i < d.columns.size(); ++i) keyed.results.push_back(i);
    d.tables.push_back(std::move(keyed));
    d.keys = fetchKeys(d.keySql, {});
    return c;
}

}  // namespace fu::db
