/*
 * Carries out copying, deleting and renaming of data files in two families: shell operations that
 * ask the user and return FileOpResult codes, and plain statements that raise RuntimeError.
 * Entries resolve their paths through resolved and refuse files the engine holds through
 * refuseWhenHeld. The actual change on disk goes through the installed DatabaseFileRules: copies
 * via copyThroughWorkFile, shell renames via moveFile, plain renames and deletes directly. The
 * user interface and the rules live in two function-local shared pointers that start as a
 * declining UI and plain rules; the install functions replace them.
 */
#include "platform/system/FileOperations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/system/FileNames.h"
#include "platform/system/FileOperationUi.h"
#include "platform/system/RuntimeError.h"

namespace fu::sys {
namespace fs = std::filesystem;
namespace {

// The default user interface: declines every question, shows no progress.
class NoProgress final : public ProgressWindow {
public:
    bool update(std::int64_t, std::int64_t) override { return true; }
};

// Answers No to every question, so shell copies and renames over an existing file and shell
// deletes return Cancelled until a real UI is installed.
class DecliningUi final : public FileOperationUi {
public:
    bool askYesNo(const std::string&, const std::string&) override { return false; }
    std::unique_ptr<ProgressWindow> openProgress(const std::string&, const std::string&) override {
        return std::make_unique<NoProgress>();
    }
};

std::shared_ptr<FileOperationUi>& installedUi() {
    static std::shared_ptr<FileOperationUi> ui = std::make_shared<DecliningUi>();
    return ui;
}

// Without the engine: the files as they are.
class PlainFileRules final : public DatabaseFileRules {
public:
    std::shared_ptr<void> holdToRead(const std::string&) override { return nullptr; }
    std::shared_ptr<void> holdToMove(const std::string&) override { return nullptr; }
    // rename replaces an existing target in one step within a filesystem; across filesystems it
    // fails with EXDEV, which moveFile and renameFile handle.
    int putInPlace(const std::string& work, const std::string& target) override {
        return ::rename(work.c_str(), target.c_str()) == 0 ? 0 : errno;
    }
    void dropJournal(const std::string&) override {}
};

std::shared_ptr<DatabaseFileRules>& installedRules() {
    static std::shared_ptr<DatabaseFileRules> rules = std::make_shared<PlainFileRules>();
    return rules;
}

DatabaseFileRules& rules() { return *installedRules(); }

// Backslashes are turned into slashes before the case-insensitive lookup, so "DATA\kd.mdb" can
// find "DATA/KD.MDB".
std::string resolved(const std::string& path) { return resolveFileName(nativePath(path)); }

bool isFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool exists(const fs::path& p) {
    std::error_code ec;
    // symlink_status makes a dangling link count as existing, while isFile follows links; callers
    // use both to tell a target that is there but not a file.
    return fs::exists(fs::symlink_status(p, ec));
}

bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    // With the error-code overload, a path that is missing or can't be checked gives false.
    return fs::equivalent(a, b, ec);
}

void refuseWhenHeld(const std::string& path) {
    // Raises instead of returning a code, so the shell operations also throw for a held file.
    if (isFileOpenInEngine(path)) throw RuntimeError(70, "Permission denied");
}

std::string fileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

std::string folderOf(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    // A bare file name has no parent, so "." is used; the work file path then becomes
    // "./.name.copy-XXXXXX".
    return parent.empty() ? std::string(".") : parent.string();
}

// Maps errno values to FileOpResult codes; any errno not listed gives Unknown.
int shellCode(int err) {
    switch (err) {
        case ENOENT:
            return FileOpResult::NotFound;
        case ENOTDIR:
            return FileOpResult::PathNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
            return FileOpResult::AccessDenied;
        case EROFS:
            return FileOpResult::WriteProtected;
        case EXDEV:
            return FileOpResult::NotSameDevice;
        case ENOSPC:
        case EDQUOT:
            return FileOpResult::DiskFull;
        default:
            return FileOpResult::Unknown;
    }
}

bool askReplace(const std::string& source, const std::string& target) {
    return fileOperationUi().askYesNo("Confirm File Replace",
                                      "This folder already contains a file named '" + fileNameOf(target) +
                                          "'.\n\nWould you like to replace the existing file\n\n" + target +
                                          "\n\nwith this one?\n\n" + source);
}

// Loops over short writes and retries on EINTR. A write of zero bytes returns false with errno
// possibly untouched, which is why the caller falls back to EIO.
bool writeAll(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

struct CopyOutcome {
    int err = 0;             // errno of the failure, 0 when none
    bool cancelled = false;  // the progress window reported Cancel
};

// Copies source to target through a work file beside the target that takes the
// target's name when complete (the database file rules' putInPlace); on any failure or
// Cancel the work file is removed and the target is as it was. The source is read
// under the rules' read hold, so the copy is one committed state of it.
CopyOutcome copyThroughWorkFile(const std::string& source, const std::string& target, ProgressWindow* progress) {
    CopyOutcome out;
    // The read hold stays alive until this function returns, so it spans the whole copy and the
    // putInPlace below.
    const std::shared_ptr<void> reading = rules().holdToRead(source);
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return {errno, false};
    struct stat st {};
    if (fstat(in, &st) != 0) {
        out.err = errno;
        ::close(in);
        return out;
    }
    // The work file sits beside the target so that putInPlace is a rename within one folder. For
    // example, target "/data/KD.MDB" gives "/data/.KD.MDB.copy-XXXXXX", and mkostemp replaces the
    // X's with a unique suffix.
    std::string work = folderOf(target) + "/." + fileNameOf(target) + ".copy-XXXXXX";
    const int fd = mkostemp(work.data(), O_CLOEXEC);
    if (fd < 0) {
        out.err = errno;
        ::close(in);
        return out;
    }
    std::vector<char> buffer(1 << 20);
    const std::int64_t total = st.st_size;
    std::int64_t done = 0;
    // A Cancel on the first update skips the loop entirely; the empty work file is then removed
    // below.
    if (progress && !progress->update(0, total)) out.cancelled = true;
    while (!out.cancelled && out.err == 0) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.err = errno;
            break;
        }
        if (n == 0) break;
        if (!writeAll(fd, buffer.data(), static_cast<size_t>(n))) {
            out.err = errno ? errno : EIO;
            break;
        }
        done += n;
        if (progress && !progress->update(done, total)) out.cancelled = true;
    }
    ::close(in);
    if (!out.cancelled && out.err == 0) {
        // Only on success are the permission bits (07777: rwx plus setuid, setgid and sticky) and
        // the access and modification times copied from the source.
        fchmod(fd, st.st_mode & 07777);
        const timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(fd, times);
        // fsync before the rename makes the contents durable before the file takes the target's
        // name.
        if (fsync(fd) != 0) out.err = errno;
    }
    // A close failure is recorded only when nothing failed earlier, so the first error is kept.
    if (::close(fd) != 0 && out.err == 0 && !out.cancelled) out.err = errno;
    // putInPlace may throw (a held target raises RuntimeError); the work file is removed before
    // the exception goes on.
    try {
        if (!out.cancelled && out.err == 0) out.err = rules().putInPlace(work, target);
    } catch (...) {
        ::unlink(work.c_str());
        throw;
    }
    if (out.cancelled || out.err != 0) ::unlink(work.c_str());
    return out;
}

// Moves a file to another name: held and its journal settled first, it takes the
// target's name through putInPlace; on another device it is copied and only then
// removed. The errno of a failure, 0 when done.
int moveFile(const std::string& source, const std::string& target) {
    // The move hold is kept across the copy fallback and the unlink, and is released on return.
    const auto hold = rules().holdToMove(source);
    int err = rules().putInPlace(source, target);
    // EXDEV means the target is on another filesystem: the file is copied there first, and the
    // source is unlinked only after the copy succeeded.
    if (err == EXDEV) {
        const CopyOutcome outcome = copyThroughWorkFile(source, target, nullptr);
        err = outcome.err;
        if (err == 0 && ::unlink(source.c_str()) != 0) err = errno;
    }
    // The journal is dropped only after the source name is gone, whether by rename or by unlink.
    if (err == 0) rules().dropJournal(source);
    return err;
}

}  // namespace

void installFileOperationUi(std::shared_ptr<FileOperationUi> ui) {
    // A null pointer restores the declining UI, so fileOperationUi never dereferences a null
    // pointer.
    installedUi() = ui ? std::move(ui) : std::make_shared<DecliningUi>();
}

FileOperationUi& fileOperationUi() { return *installedUi(); }

void installDatabaseFileRules(std::shared_ptr<DatabaseFileRules> r) {
    installedRules() = r ? std::move(r) : std::make_shared<PlainFileRules>();
}

int shellFileCopy(const std::string& sourcePath, const std::string& targetPath) {
    const std::string source = resolved(sourcePath);
    if (!isFile(source)) return FileOpResult::NotFound;
    std::string target = resolved(targetPath);
    std::error_code ec;
    // A folder target takes the source's file name, resolved again for case: source "/data/KD.MDB"
    // onto "/backup" gives "/backup/KD.MDB" if no differently cased file is there.
    if (fs::is_directory(target, ec)) target = resolveFileName((fs::path(target) / fileNameOf(source)).string());
    if (exists(target)) {
        if (sameFile(source, target)) return FileOpResult::SameFile;
        if (!isFile(target)) return FileOpResult::AccessDenied;
        // The held check comes before the question, so the user is never asked to replace a file
        // that can't be replaced.
        refuseWhenHeld(target);
        if (!askReplace(source, target)) return FileOpResult::Cancelled;
    }
    // An existing folder is no error here; only a folder that can't be created returns a code.
    fs::create_directories(folderOf(target), ec);
    if (ec) return shellCode(ec.value());
    // The progress window closes when this pointer is destroyed at return, after the copy has
    // finished or failed.
    auto progress = fileOperationUi().openProgress(
        "Copying...", "From '" + folderOf(source) + "' to '" + folderOf(target) + "'\n" + fileNameOf(source));
    const CopyOutcome outcome = copyThroughWorkFile(source, target, progress.get());
    // A Cancel is reported as Cancelled even when the copy had also failed.
    if (outcome.cancelled) return FileOpResult::Cancelled;
    return outcome.err ? shellCode(outcome.err) : FileOpResult::Done;
}

int shellFileDelete(const std::string& path) {
    const std::string file = resolved(path);
    if (!exists(file)) return FileOpResult::NotFound;
    if (!isFile(file)) return FileOpResult::AccessDenied;
    refuseWhenHeld(file);
    if (!fileOperationUi().askYesNo("Confirm File Delete",
                                    "Are you sure you want to delete '" + fileNameOf(file) + "'?"))
        return FileOpResult::Cancelled;
    // The hold lasts until return, so no session opens the file between the unlink and the journal
    // removal.
    const auto hold = rules().holdToMove(file);
    if (::unlink(file.c_str()) != 0) return shellCode(errno);
    rules().dropJournal(file);
    return FileOpResult::Done;
}

int shellFileRename(const std::string& sourcePath, const std::string& targetPath) {
    const std::string source = resolved(sourcePath);
    if (!isFile(source)) return FileOpResult::NotFound;
    fs::path given = nativePath(targetPath);
    // A target without a folder stays beside the source: "new.mdb" with source "/data/KD.MDB"
    // gives "/data/new.mdb".
    if (!given.has_parent_path()) given = fs::path(folderOf(source)) / given;
    std::string target = resolveFileName(given.string());
    refuseWhenHeld(source);
    if (exists(target)) {
        if (sameFile(source, target)) {
            // For example, "kd.mdb" resolves back to "/data/KD.MDB" itself; renaming to the given
            // spelling then changes only the case.
            target = given.string();  // only the letter case changes
        } else {
            if (!isFile(target)) return FileOpResult::AccessDenied;
            refuseWhenHeld(target);
            if (!askReplace(source, target)) return FileOpResult::Cancelled;
        }
    }
    std::error_code ec;
    fs::create_directories(folderOf(target), ec);
    if (ec) return shellCode(ec.value());
    const int err = moveFile(source, target);
    return err ? shellCode(err) : FileOpResult::Done;
}

void copyFile(const std::string& sourcePath, const std::string& targetPath) {
    const std::string source = resolved(sourcePath);
    if (!isFile(source)) throw RuntimeError(53, "File not found");
    const std::string target = resolved(targetPath);
    std::error_code ec;
    // Unlike shellFileCopy, no folder is created and a folder target isn't expanded; the target's
    // own folder must already exist.
    if (!fs::is_directory(folderOf(target), ec)) throw RuntimeError(76, "Path not found");
    if (exists(target)) {
        // Copying a file onto itself, or onto a folder or other non-file, raises 75.
        if (sameFile(source, target) || !isFile(target)) throw RuntimeError(75, "Path/File access error");
        refuseWhenHeld(target);
    }
    const CopyOutcome outcome = copyThroughWorkFile(source, target, nullptr);
    // Only disk-full and permission errnos get their own numbers; every other copy failure raises
    // 75.
    if (outcome.err == ENOSPC || outcome.err == EDQUOT) throw RuntimeError(61, "Disk full");
    if (outcome.err == EACCES || outcome.err == EPERM) throw RuntimeError(70, "Permission denied");
    if (outcome.err) throw RuntimeError(75, "Path/File access error");
}

void deleteFile(const std::string& path) {
    const std::string file = resolved(path);
    if (!exists(file)) throw RuntimeError(53, "File not found");
    if (!isFile(file)) throw RuntimeError(75, "Path/File access error");
    refuseWhenHeld(file);
    const auto hold = rules().holdToMove(file);
    if (::unlink(file.c_str()) == 0) {
        rules().dropJournal(file);
        return;
    }
    if (errno == EACCES || errno == EPERM) throw RuntimeError(70, "Permission denied");
    throw RuntimeError(75, "Path/File access error");
}

void renameFile(const std::string& sourcePath, const std::string& targetPath) {
    const std::string source = resolved(sourcePath);
    // Here the source needs only to exist, not to be a regular file as in shellFileRename.
    if (!exists(source)) throw RuntimeError(53, "File not found");
    fs::path given = nativePath(targetPath);
    if (!given.has_parent_path()) given = fs::path(folderOf(source)) / given;
    const std::string target = resolveFileName(given.string());
    refuseWhenHeld(source);
    // Only another file under the target name is refused; a case-only rename of the source itself
    // passes.
    if (exists(target) && !sameFile(source, target)) throw RuntimeError(58, "File already exists");
    std::error_code ec;
    if (!fs::is_directory(folderOf(given.string()), ec)) throw RuntimeError(76, "Path not found");
    const auto hold = rules().holdToMove(source);
    // The given spelling is used, not the resolved one, so a case-only change takes effect.
    const int err = rules().putInPlace(source, given.string());
    if (err == 0) {
        rules().dropJournal(source);
        return;
    }
    // Unlike moveFile, there is no copy fallback; a rename across filesystems raises 74.
    if (err == EXDEV) throw RuntimeError(74, "Can't rename with different drive");
    if (err == EACCES || err == EPERM) throw RuntimeError(70, "Permission denied");
    throw RuntimeError(75, "Path/File access error");
}

bool fileExists(const std::string& path) { return isFile(resolved(path)); }

bool fileExistsClearAttributes(const std::string& path) {
    const std::string file = resolved(path);
    if (!isFile(file)) return false;
    struct stat st {};
    // Only the owner's write bit is added, and only when it is missing; true is returned whatever
    // chmod does.
    if (::stat(file.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0) ::chmod(file.c_str(), st.st_mode | S_IWUSR);
    return true;
}

}  // namespace fu::sys
