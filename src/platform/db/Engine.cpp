#include "platform/db/Engine.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "platform/db/EngineFiles.h"
#include "platform/db/EngineRegistry.h"
#include "platform/db/Errors.h"
#include "platform/db/LockFile.h"
#include "platform/db/LockFilePath.h"
#include "platform/db/OfdLocks.h"
#include "platform/db/Sqlite.h"
#include "platform/system/ComputerName.h"
#include "platform/system/FileNames.h"
#include "platform/system/FileOperations.h"
#include "platform/system/SharedFiles.h"

namespace fu::db {

namespace fs = std::filesystem;

namespace registry {
namespace {
// A session may be opened and closed on any thread of the process.
std::mutex& guard() {
    static std::mutex m;
    return m;
}
std::map<std::string, int>& open() {
    static std::map<std::string, int> m;
    return m;
}
std::string canonical(const std::string& path) {
    std::error_code ec;
    auto p = fs::weakly_canonical(fs::path(fu::sys::resolveFileName(fu::sys::nativePath(path))), ec);
    return ec ? path : p.string();
}
}  // namespace
void add(const std::string& path) {
    const std::string name = canonical(path);
    const std::lock_guard<std::mutex> hold(guard());
    ++open()[name];
}
void remove(const std::string& path) {
    const std::string name = canonical(path);
    const std::lock_guard<std::mutex> hold(guard());
    auto it = open().find(name);
    if (it != open().end() && --it->second <= 0) open().erase(it);
}
int count(const std::string& path) {
    const std::string name = canonical(path);
    const std::lock_guard<std::mutex> hold(guard());
    auto it = open().find(name);
    return it == open().end() ? 0 : it->second;
}
}  // namespace registry

void installEngineServices() {
    // Once, whichever thread opens the first session.
    static std::once_flag installed;
    std::call_once(installed, [] {
        fu::sys::installFileInUseProbe(
            [](const std::string& path) { return registry::count(path) > 0 || LockFile::inUse(path); });
        fu::sys::installDatabaseFileRules(files::engineFileRules());
    });
}

bool isOpenInThisProcess(const std::string& path) { return registry::count(path) > 0; }

bool isOpenAnywhere(const std::string& path) {
    return LockFile::inUse(fu::sys::resolveFileName(fu::sys::nativePath(path)));
}

namespace {
struct Db {
    sqlite3* db = nullptr;
    ~Db() { sqlite3_close_v2(db); }
};

void checkFolder(const std::string& path) {
    std::error_code ec;
    const fs::path p(path);
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    if (p.filename().empty() || !fs::is_directory(folder, ec)) raise(ErrorCode::InvalidPath, {folder.string()});
}

void syncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
}

void syncFolder(const std::string& path) {
    const fs::path folder = fs::path(path).has_parent_path() ? fs::path(path).parent_path() : fs::path(".");
    syncFile(folder.string());
}

void initialise(sqlite3* db, const std::string& version) {
    execSql(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL");
    execSql(db,
            "BEGIN;"
            "CREATE TABLE __fu_meta (key TEXT PRIMARY KEY, value TEXT);"
            "CREATE TABLE __fu_indexes (tbl TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE, sqlite_name TEXT,"
            " fields TEXT, is_primary INTEGER, is_unique INTEGER, is_required INTEGER, ignore_nulls INTEGER,"
            " PRIMARY KEY (tbl, name));"
            "CREATE TABLE __fu_relations (name TEXT PRIMARY KEY COLLATE NOCASE, tbl TEXT, ftbl TEXT,"
            " fields TEXT, ffields TEXT, attributes INTEGER);"
            "CREATE TABLE __fu_seq_anchor (id INTEGER PRIMARY KEY AUTOINCREMENT);"
            "INSERT INTO __fu_meta VALUES ('format', " +
                quoteText(version) +
                ");"
                "COMMIT;");
}

// Opens a file of ours without a session (no lock file slot): for maintenance. A journal
// a dead writer left is rolled back first; a file that is held, or whose journal cannot
// be rolled back by this user, is reported in use, never as damaged.
void openOwn(Db& d, const std::string& path, int flags) {
    if (!fs::exists(path)) raise(ErrorCode::FileNotFound, {path});
    files::refuseUnreadable(path);
    files::recoverJournal(path);
    d.db = openConnection(path, flags);
    if (!d.db) raise(ErrorCode::UnrecognizedFormat, {path});
    sqlite3_busy_timeout(d.db, 5000);
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(d.db, "SELECT value FROM __fu_meta WHERE key = 'format'", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc == SQLITE_ROW) return;
    if (files::meansInUse(rc)) raise(ErrorCode::CompactInUse, {path});
    raise(ErrorCode::UnrecognizedFormat, {path});
}
}  // namespace

void createDatabase(const std::string& pathIn, const std::string& version) {
    const std::string path = fu::sys::resolveFileName(fu::sys::nativePath(pathIn));
    checkFolder(path);
    if (fs::exists(path)) raise(ErrorCode::DatabaseExists, {path});
    files::WorkFile made = files::uniqueWorkFile(path);
    const std::string& work = made.path();
    try {
        {
            Db d;
            d.db = openConnection(work, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW);
            if (!d.db) raise(ErrorCode::Internal, {"create"});
            initialise(d.db, version);
        }
        syncFile(work);
        // Never over a file that took the name meanwhile.
        if (const int err = files::putInPlace(work, path, files::Replace::Never); err != 0)
            raise(err == EEXIST ? ErrorCode::DatabaseExists : ErrorCode::Internal, {err == EEXIST ? path : "create"});
    } catch (...) {
        made.remove();
        throw;
    }
}

std::string formatVersion(const std::string& pathIn) {
    const std::string path = fu::sys::resolveFileName(fu::sys::nativePath(pathIn));
    Db d;
    openOwn(d, path, SQLITE_OPEN_READONLY);
    Stmt st(d.db, "SELECT value FROM __fu_meta WHERE key = 'format'");
    st.step();
    return st.columnText(0);
}

void setFormatVersion(const std::string& pathIn, const std::string& version) {
    const std::string path = fu::sys::resolveFileName(fu::sys::nativePath(pathIn));
    FileHold hold(path);
    Db d;
    openOwn(d, path, SQLITE_OPEN_READWRITE);
    Stmt st(d.db, "UPDATE __fu_meta SET value = ? WHERE key = 'format'");
    st.bind(1, Variant(version));
    st.step();
}

namespace {

// The compacted copy of `source` (held for compaction by the caller), made in a unique
// work file beside `target` and stamped with `version` when one is given; `finish`
// puts the complete work file in place. A failure leaves no work file behind, and the
// work files of compactions killed midway in that folder go first.
void compactThroughWorkFile(const std::string& source, const std::string& target, const std::string& version,
                            const std::function<void(const std::string& work)>& finish) {
    files::sweepWorkFiles(fs::path(target).has_parent_path() ? fs::path(target).parent_path().string() : ".");
    files::WorkFile made = files::uniqueWorkFile(target);
    const std::string& work = made.path();
    try {
        {
            Db d;
            openOwn(d, source, SQLITE_OPEN_READONLY);
            Stmt st(d.db, "VACUUM INTO ?");
            st.bind(1, Variant(work));
            st.step();
        }
        if (!version.empty()) {
            Db d;
            openOwn(d, work, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW);
            execSql(d.db, "PRAGMA journal_mode=DELETE");
            Stmt st(d.db, "UPDATE __fu_meta SET value = ? WHERE key = 'format'");
            st.bind(1, Variant(version));
            st.step();
        }
        // The copy is the same database to its users: same permissions, owner and group.
        fu::sys::copyModeAndOwner(source, work);
        syncFile(work);
        finish(work);
        syncFolder(target);
    } catch (...) {
        made.remove();
        throw;
    }
}

}  // namespace

void compactDatabase(const std::string& sourceIn, const std::string& destinationIn, const std::string& version) {
    const std::string source = fu::sys::resolveFileName(fu::sys::nativePath(sourceIn));
    const std::string destination = fu::sys::resolveFileName(fu::sys::nativePath(destinationIn));
    checkFolder(source);
    if (!fs::exists(source)) raise(ErrorCode::FileNotFound, {source});
    checkFolder(destination);
    if (fs::exists(destination)) raise(ErrorCode::DatabaseExists, {destination});
    FileHold hold(source);
    // Never over a file that appeared meanwhile under the destination's name.
    compactThroughWorkFile(source, destination, version, [&](const std::string& work) {
        if (const int err = files::putInPlace(work, destination, files::Replace::Never); err != 0)
            raise(err == EEXIST ? ErrorCode::DatabaseExists : ErrorCode::Internal,
                  {err == EEXIST ? destination : "compact: put in place"});
    });
}

void compactInPlace(const std::string& pathIn, const std::string& version) {
    const std::string path = files::realFile(fu::sys::resolveFileName(fu::sys::nativePath(pathIn)));
    checkFolder(path);
    if (!fs::exists(path)) raise(ErrorCode::FileNotFound, {path});
    FileHold hold(path);
    compactThroughWorkFile(path, path, version, [&](const std::string& work) {
        if (files::putInPlace(work, path) != 0) raise(ErrorCode::Internal, {"compact: replace"});
    });
}

std::vector<RosterEntry> userRoster(const std::string& path) {
    return LockFile::roster(fu::sys::resolveFileName(fu::sys::nativePath(path)));
}

bool checkIntegrity(const std::string& pathIn) {
    try {
        Db d;
        openOwn(d, fu::sys::resolveFileName(fu::sys::nativePath(pathIn)), SQLITE_OPEN_READONLY);
        Stmt st(d.db, "PRAGMA integrity_check");
        return st.step() && st.columnText(0) == "ok";
    } catch (const EngineError& e) {
        // In use, or a journal name taken by something planted there: no verdict on the file.
        if (e.code() == ErrorCode::CompactInUse || e.code() == ErrorCode::LockFileUnavailable) throw;
        return false;
    }
}

}  // namespace fu::db

namespace fu::db::files {

std::string realFile(const std::string& path) {
    std::error_code ec;
    const fs::path real = fs::canonical(fs::path(path), ec);
    return ec ? path : real.string();
}

namespace {
// The byte of a work file its maker holds for as long as it works on it: beyond the bytes
// SQLite locks (at 1 GiB; an open-file-description lock there would meet SQLite's own)
// and beyond any data.
constexpr std::int64_t kWorkMark = std::int64_t{1} << 51;

// The work files this process marks, by file: a sweep of this process leaves them alone
// without opening them (closing a descriptor of a file drops this process's SQLite locks
// on it).
struct MarkedFiles {
    std::mutex mutex;
    std::set<std::pair<dev_t, ino_t>> files;
};
MarkedFiles& marked() {
    // Never destroyed: a work file may outlive the statics of the program's end.
    static MarkedFiles* const m = new MarkedFiles;
    return *m;
}
std::pair<dev_t, ino_t> identity(const struct stat& st) { return {st.st_dev, st.st_ino}; }

bool isWorkFileName(const std::string& name, const std::string& ending) {
    return name.size() > 3 + ending.size() && name.compare(0, 3, "~fu") == 0 &&
           name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}
}  // namespace

WorkFile::WorkFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}

WorkFile::~WorkFile() { release(); }

WorkFile::WorkFile(WorkFile&& other) noexcept : path_(std::move(other.path_)), fd_(other.fd_) { other.fd_ = -1; }

WorkFile& WorkFile::operator=(WorkFile&& other) noexcept {
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void WorkFile::release() {
    if (fd_ < 0) return;
    struct stat st {};
    if (fstat(fd_, &st) == 0) {
        const std::lock_guard<std::mutex> guard(marked().mutex);
        marked().files.erase(identity(st));
    }
    ::close(fd_);  // lets the mark go
    fd_ = -1;
}

void WorkFile::remove() {
    if (!path_.empty()) {
        std::error_code ec;
        fs::remove(path_, ec);
        fs::remove(path_ + "-journal", ec);
    }
    release();
}

WorkFile uniqueWorkFile(const std::string& beside) {
    const fs::path folder = fs::path(beside).has_parent_path() ? fs::path(beside).parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 16; ++attempt) {
        fu::sys::NewFile work = fu::sys::createUniqueFile(folder.string(), "~fu", ".tmp");
        if (!work.handle.valid()) refuseFile(folder.string(), errno ? errno : EIO, "no work file can be made in it");
        // Marked before anyone takes it for a killed run's file: a sweep that met the new
        // name first holds the file (and removes it), and this run takes another name. A
        // file system without these locks marks nothing, and its sweeps remove nothing.
        if (!ofd::lock(work.handle.get(), kWorkMark, 1, F_WRLCK)) {
            if (errno == EAGAIN || errno == EACCES) continue;
        }
        struct stat held {
        }, named{};
        if (fstat(work.handle.get(), &held) != 0 || ::lstat(work.path.c_str(), &named) != 0 ||
            identity(held) != identity(named))
            continue;  // removed by a sweep meanwhile
        {
            const std::lock_guard<std::mutex> guard(marked().mutex);
            marked().files.insert(identity(held));
        }
        return WorkFile(work.path, work.handle.release());
    }
    refuseFile(folder.string(), EAGAIN, "no work file can be made in it");
}

void sweepWorkFiles(const std::string& folder) {
    std::error_code ec;
    std::vector<std::string> journals;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (isWorkFileName(name, ".tmp-journal")) journals.push_back(it->path().string());
        if (!isWorkFileName(name, ".tmp")) continue;
        const std::string path = it->path().string();
        struct stat named {};
        if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) continue;
        {
            const std::lock_guard<std::mutex> guard(marked().mutex);
            if (marked().files.count(identity(named))) continue;
        }
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        // Unmarked: no live process works on it. Held while its name goes, so no maker can
        // mark it meanwhile.
        if (fstat(fd, &opened) == 0 && identity(opened) == identity(named) && ofd::lock(fd, kWorkMark, 1, F_RDLCK) &&
            ::lstat(path.c_str(), &named) == 0 && identity(named) == identity(opened)) {
            ::unlink(path.c_str());
        }
        ::close(fd);
    }
    // A journal whose work file has gone belongs to no one.
    for (const std::string& journal : journals) {
        const std::string file = journal.substr(0, journal.size() - std::string("-journal").size());
        struct stat st {};
        if (::lstat(file.c_str(), &st) != 0 && errno == ENOENT && ::lstat(journal.c_str(), &st) == 0 &&
            S_ISREG(st.st_mode))
            ::unlink(journal.c_str());
    }
}

bool meansInUse(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || rc == SQLITE_READONLY_ROLLBACK;
}

void refuseUnreadable(const std::string& path) {
    if (::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM))
        refuseFile(path, errno);
}

void refusePlantedJournal(const std::string& path) {
    const std::string journal = realFile(path) + "-journal";
    struct stat st {};
    if (::lstat(journal.c_str(), &st) != 0) return;
    if (S_ISLNK(st.st_mode)) refuseFile(journal, "a link, which is never followed in the data folder");
    if (!S_ISREG(st.st_mode)) refuseFile(journal, "not a regular file");
    if (st.st_nlink != 1) refuseFile(journal, "a second name of another file");
}

void recoverJournal(const std::string& path) {
    refusePlantedJournal(path);
    const std::string real = realFile(path);
    std::error_code ec;
    if (!fs::exists(real + "-journal", ec)) return;
    sqlite3* db = openConnection(real, SQLITE_OPEN_READWRITE);
    if (!db) return;
    sqlite3_busy_timeout(db, 5000);
    // The first read of a read-write connection rolls a hot journal back.
    sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
}

}  // namespace fu::db::files
