// Whole database files copied, moved and replaced: the holds that keep sessions out and
// the rollback journals that must never meet another file of their database's name.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/db/Engine.h"
#include "platform/db/EngineFiles.h"
#include "platform/db/EngineRegistry.h"
#include "platform/db/Errors.h"
#include "platform/db/LockFile.h"
#include "platform/db/LockFilePath.h"
#include "platform/db/Sqlite.h"
#include "platform/system/ComputerName.h"
#include "platform/system/FileNames.h"
#include "platform/system/FileOperations.h"
#include "platform/system/RuntimeError.h"

namespace fu::db {

namespace fs = std::filesystem;

namespace {

struct Held {
    std::unique_ptr<LockFile> lock;
    int count = 0;
};

// This process's holds, by the file they hold.
std::map<std::string, Held>& holds() {
    static std::map<std::string, Held> m;
    return m;
}

std::string resolved(const std::string& path) { return fu::sys::resolveFileName(fu::sys::nativePath(path)); }

// A file as the holds and the session registry know it, whatever path reaches it.
std::string keyOf(const std::string& path) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(fs::path(resolved(path)), ec);
    return ec ? resolved(path) : p.string();
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

void syncFolderOf(const std::string& path) {
    const fs::path p(path);
    const std::string folder = p.has_parent_path() ? p.parent_path().string() : std::string(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
}

bool inUseError(const EngineError& e) {
    switch (e.code()) {
        case ErrorCode::CompactInUse:
        case ErrorCode::FileInUse:
        case ErrorCode::FileLocked:
        case ErrorCode::OpenedExclusively:
            return true;
        default:
            return false;
    }
}

// The file operations' part of the rules: a file held elsewhere is the runtime's
// "Permission denied" (70) there, which their callers answer with the in-use question.
template <class F>
auto asFileOperation(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const EngineError& e) {
        if (inUseError(e)) throw fu::sys::RuntimeError(70, "Permission denied");
        throw;
    }
}

class EngineFileRules final : public fu::sys::DatabaseFileRules {
public:
    std::shared_ptr<void> holdToRead(const std::string& source) override {
        return asFileOperation([&] { return files::holdToRead(source); });
    }
    std::shared_ptr<void> holdToMove(const std::string& path) override {
        return asFileOperation([&]() -> std::shared_ptr<void> { return files::holdToMove(path); });
    }
    int putInPlace(const std::string& work, const std::string& target) override {
        return asFileOperation([&] { return files::putInPlace(work, target); });
    }
    void dropJournal(const std::string& path) override {
        asFileOperation([&] { files::dropJournal(path); });
    }
};

}  // namespace

FileHold::FileHold(const std::string& path) : key_(keyOf(path)) {
    auto& m = holds();
    if (auto it = m.find(key_); it != m.end()) {
        ++it->second.count;
        return;
    }
    if (registry::count(key_) > 0) raise(ErrorCode::CompactInUse, {path});
    auto lock = std::make_unique<LockFile>(key_, LockFile::Mode::Compaction, fu::sys::computerName(), "");
    m[key_] = Held{std::move(lock), 1};
}

FileHold::~FileHold() {
    auto& m = holds();
    auto it = m.find(key_);
    if (it != m.end() && --it->second.count <= 0) m.erase(it);
}

std::unique_ptr<FileHold> FileHold::whereOpenable(const std::string& path) {
    const std::string key = keyOf(path);
    if (holds().count(key) || (exists(key) && exists(lockFilePath(key)))) return std::make_unique<FileHold>(path);
    return nullptr;
}

void replaceDatabaseFile(const std::string& work, const std::string& target) {
    if (const int err = files::putInPlace(work, target); err != 0)
        throw fu::sys::RuntimeError(75, "Path/File access error (" + std::string(std::strerror(err)) + ")");
}

}  // namespace fu::db

namespace fu::db::files {

void dropJournal(const std::string& path) {
    // Under the name a session gives SQLite and under the file's own, where they differ.
    for (const std::string& file : {resolved(path), realFile(resolved(path))}) {
        const std::string journal = file + "-journal";
        struct stat st {};
        if (::lstat(journal.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) refuseFile(journal, "not a regular file");
        if (::unlink(journal.c_str()) != 0 && errno != ENOENT) refuseFile(journal, errno);
    }
}

int putInPlace(const std::string& work, const std::string& targetIn, Replace replace) {
    const std::string target = resolved(targetIn);
    const auto hold = FileHold::whereOpenable(target);
    dropJournal(target);
    if (replace == Replace::Never) {
        // A hard link never replaces a file that took the name meanwhile.
        if (::link(work.c_str(), target.c_str()) != 0) return errno;
        ::unlink(work.c_str());
    } else if (::rename(work.c_str(), target.c_str()) != 0) {
        return errno;
    }
    syncFolderOf(target);
    return 0;
}

std::shared_ptr<void> holdToRead(const std::string& sourceIn) {
    const std::string source = resolved(sourceIn);
    recoverJournal(source);
    struct Reader {
        sqlite3* db = nullptr;
        bool reading = false;
        ~Reader() {
            if (reading) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close_v2(db);
        }
    };
    auto reader = std::make_shared<Reader>();
    reader->db = openConnection(source, SQLITE_OPEN_READONLY);
    if (!reader->db) return nullptr;
    sqlite3_busy_timeout(reader->db, 5000);
    // The read transaction's shared lock stays until the reader goes: no commit can
    // change the file meanwhile.
    if (sqlite3_exec(reader->db, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK) {
        reader->reading = true;
        return reader;
    }
    if (meansInUse(sqlite3_extended_errcode(reader->db))) raise(ErrorCode::CompactInUse, {source});
    return nullptr;
}

std::unique_ptr<FileHold> holdToMove(const std::string& pathIn) {
    const std::string path = resolved(pathIn);
    auto hold = FileHold::whereOpenable(path);
    recoverJournal(path);
    if (!exists(realFile(path) + "-journal")) return hold;
    // Still there: either hot and beyond this user (the file is then in use, not
    // movable), or no journal SQLite would roll back, which may go.
    sqlite3* db = openConnection(path, SQLITE_OPEN_READONLY);
    int rc = db ? sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) : SQLITE_OK;
    if (db && rc != SQLITE_OK) rc = sqlite3_extended_errcode(db);
    sqlite3_close_v2(db);
    if (meansInUse(rc)) raise(ErrorCode::CompactInUse, {path});
    dropJournal(path);
    return hold;
}

std::shared_ptr<fu::sys::DatabaseFileRules> engineFileRules() { return std::make_shared<EngineFileRules>(); }

}  // namespace fu::db::files
