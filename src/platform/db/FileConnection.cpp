#include "platform/db/FileConnection.h"

#include <filesystem>

#include "platform/db/Engine.h"
#include "platform/db/EngineFiles.h"
#include "platform/db/EngineRegistry.h"
#include "platform/db/Sqlite.h"
#include "platform/db/sql/JetSql.h"
#include "platform/system/ComputerName.h"
#include "platform/system/FileNames.h"

namespace fu::db {

namespace {
// SQLite's own file lock (another session committing) is waited for this long
// inside the engine; a longer hold surfaces as a lock error.
constexpr int kBusyMilliseconds = 5000;
}  // namespace

FileConnection::FileConnection(const std::string& path, const OpenOptions& options)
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

    // A file this user may not read is no damaged file: refused by its cause, before any
    // lock file is made for it.
    files::refuseUnreadable(path_);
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
    sqlite3_progress_handler(db_, 1000, &FileConnection::progress, this);
    overlay_ = std::make_unique<Overlay>(db_, [this](const std::string& sql) { return prepared(sql); });
    registry::add(path_);
}

FileConnection::~FileConnection() { close(); }

void FileConnection::close() {
    if (!db_) return;
    overlay_.reset();
    for (auto& [text, kept] : prepared_) sqlite3_finalize(kept);
    prepared_.clear();
    ++preparedGeneration_;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    locks_.reset();  // releases every lock of this session
    registry::remove(path_);
}

void FileConnection::checkOpen() const {
    if (!db_) raise(ErrorCode::ObjectClosed);
}

void FileConnection::checkWritable() const {
    checkOpen();
    if (readOnly_) raise(ErrorCode::ReadOnlyDatabase);
}

sqlite3_stmt* FileConnection::prepared(const std::string& sql) {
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

sqlite3_stmt* FileConnection::prepared(KeptSql& kept) {
    if (kept.st && kept.generation == preparedGeneration_) return kept.st;
    kept.st = prepared(kept.text);
    kept.generation = preparedGeneration_;
    return kept.st;
}

long FileConnection::run(const std::string& sql, const std::vector<Variant>& params) {
    return run(prepared(sql), params);
}

long FileConnection::run(sqlite3_stmt* kept, const std::vector<Variant>& params) {
    Stmt st(db_, kept, Stmt::Borrowed{});
    st.bindAll(params);
    while (st.step()) {
    }
    return static_cast<long>(sqlite3_changes(db_));
}

void FileConnection::beginImmediate() {
    Stmt st(db_, prepared("BEGIN IMMEDIATE"), Stmt::Borrowed{});
    st.step();
}

void FileConnection::commitSqlite() {
    Stmt st(db_, prepared("COMMIT"), Stmt::Borrowed{});
    st.step();
}

void FileConnection::rollbackSqlite() {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

FileConnection::Deadline::Deadline(FileConnection& c, int seconds) : c_(c) {
    if (seconds > 0 && !c_.deadlineArmed_) {
        c_.deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        c_.deadlineArmed_ = true;
        mine_ = true;
    }
}

FileConnection::Deadline::~Deadline() {
    if (mine_) c_.deadlineArmed_ = false;
}

int FileConnection::progress(void* self) {
    auto* s = static_cast<FileConnection*>(self);
    return s->deadlineArmed_ && std::chrono::steady_clock::now() > s->deadline_ ? 1 : 0;
}

void FileConnection::holdRead() {
    if (readHeld_++ == 0) ++heldRead_;
}

void FileConnection::endHeldRead() { --readHeld_; }

void FileConnection::oneRead(const std::function<void()>& fn) {
    if (!sqlite3_get_autocommit(db_)) {
        fn();
        return;
    }
    const Overlay::Mark mark = overlay_->mark();
    Stmt(db_, prepared("SAVEPOINT fu_read"), Stmt::Borrowed{}).step();
    holdRead();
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

}  // namespace fu::db
