#include "platform/system/SharedFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace fu::sys {

namespace {

namespace fs = std::filesystem;

std::string folderOf(const std::string& path) {
    const fs::path p(path);
    return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

// Only a regular file with no other name is written: a hard link planted under the name
// would otherwise lead the write to another user's file as surely as a symbolic one.
bool isPlainFile(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    if (st.st_nlink != 1) {
        errno = EMLINK;
        return false;
    }
    return true;
}

// O_NONBLOCK: a FIFO planted under the name must not hang the open; it is refused as
// not a regular file right after.
FileHandle openPlain(const std::string& path, int flags) {
    FileHandle h(::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!h.valid()) return {};
    if (!isPlainFile(h.get())) {
        const int saved = errno;
        h = FileHandle();
        errno = saved;
        return {};
    }
    // Back to blocking reads and writes for the rest of the file's life.
    const int fl = fcntl(h.get(), F_GETFL);
    if (fl >= 0) fcntl(h.get(), F_SETFL, fl & ~O_NONBLOCK);
    return h;
}

std::string randomPart() {
    static std::random_device rd;
    const unsigned long long a = (static_cast<unsigned long long>(rd()) << 32) ^ rd();
    char buf[24];
    std::snprintf(buf, sizeof buf, "%012llx", a & 0xffffffffffffull);
    return buf;
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

FileHandle::~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

void shareWithFolderGroup(int fd, const std::string& folder) {
    struct stat dir;
    struct stat st;
    if (::stat(folder.c_str(), &dir) != 0 || fstat(fd, &st) != 0) return;
    if (!(dir.st_mode & S_IWGRP)) return;  // a private folder: the umask stands
    // Without the set-group-ID bit on the folder a new file takes the creator's own group;
    // the folder's is given where this user belongs to it (otherwise the call fails, and
    // the file keeps the bits below for whatever group it has).
    if (st.st_gid != dir.st_gid && fchown(fd, static_cast<uid_t>(-1), dir.st_gid) == 0) st.st_gid = dir.st_gid;
    const mode_t wanted = (st.st_mode & 07777) | S_IRGRP | S_IWGRP;
    if (wanted != (st.st_mode & 07777)) fchmod(fd, wanted);
}

FileHandle openSharedFile(const std::string& path) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        FileHandle h = openPlain(path, O_RDWR);
        if (h.valid()) {
            // One left by a program that did not share it yet is shared by its owner.
            shareWithFolderGroup(h.get(), folderOf(path));
            return h;
        }
        if (errno != ENOENT) return {};
        FileHandle made(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (made.valid()) {
            shareWithFolderGroup(made.get(), folderOf(path));
            return made;
        }
        if (errno != EEXIST) return {};
        // Made by someone else meanwhile: open that one.
    }
    return {};
}

FileHandle openSharedFileForReading(const std::string& path) { return openPlain(path, O_RDONLY); }

NewFile createUniqueFile(const std::string& folder, const std::string& prefix, const std::string& suffix) {
    const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
    for (int attempt = 0; attempt < 64; ++attempt) {
        const std::string name = (dir / (prefix + randomPart() + suffix)).string();
        FileHandle h(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (h.valid()) {
            shareWithFolderGroup(h.get(), dir.string());
            return NewFile{std::move(h), name};
        }
        if (errno != EEXIST) break;
    }
    return {};
}

ReplacementFile::ReplacementFile(const std::string& target) : target_(target) {
    const fs::path t(target);
    work_ = createUniqueFile(folderOf(target), "." + t.filename().string() + ".", ".part");
    if (!work_.handle.valid()) {
        error_ = errno ? errno : EIO;
        return;
    }
    // A plain file replaced keeps its permissions; a link planted at the name is not
    // followed to find them.
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) fchmod(work_.handle.get(), st.st_mode & 07777);
}

ReplacementFile::~ReplacementFile() {
    if (committed_ || work_.path.empty()) return;
    work_.handle = FileHandle();
    ::unlink(work_.path.c_str());
}

bool ReplacementFile::write(const char* data, std::size_t size) {
    if (error_ != 0) return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(work_.handle.get(), data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void ReplacementFile::fail(int error) {
    if (error_ == 0) error_ = error ? error : EIO;
}

bool ReplacementFile::commit() {
    if (committed_) return true;
    if (error_ == 0 && fsync(work_.handle.get()) != 0) error_ = errno;
    if (error_ == 0) {
        // close() reports what a file system that writes late (NFS) could not store.
        const int fd = work_.handle.release();
        if (::close(fd) != 0) error_ = errno;
    }
    if (error_ == 0 && ::rename(work_.path.c_str(), target_.c_str()) != 0) error_ = errno;
    if (error_ != 0) {
        work_.handle = FileHandle();
        ::unlink(work_.path.c_str());
        work_.path.clear();
        return false;
    }
    committed_ = true;
    return true;
}

bool replaceFileContents(const std::string& target, const std::string& bytes) {
    ReplacementFile file(target);
    return file.write(bytes) && file.commit();
}

std::string describeWriteError(int error) {
    switch (error) {
        case ENOSPC:
            return "the disk is full";
        case EDQUOT:
            return "the disk quota is used up";
        case EACCES:
        case EPERM:
            return "permission to write there is denied";
        case EROFS:
            return "the disk is read-only";
        case ENOENT:
        case ENOTDIR:
            return "the folder does not exist";
        case EISDIR:
            return "a folder has that name";
        default: {
            std::string text = std::strerror(error);
            if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
            return text;
        }
    }
}

bool appendLogLine(const std::string& path, const std::string& line, bool fresh) {
    if (fresh) return replaceFileContents(path, line + "\n");
    FileHandle h = openPlain(path, O_WRONLY | O_APPEND);
    if (!h.valid()) {
        if (errno != ENOENT) return false;
        return replaceFileContents(path, line + "\n");
    }
    return writeAll(h.get(), line + "\n");
}

void copyModeAndOwner(const std::string& from, const std::string& to) {
    struct stat src;
    if (::stat(from.c_str(), &src) != 0) return;
    FileHandle h = openPlain(to, O_RDONLY);
    if (!h.valid()) return;
    struct stat st;
    if (fstat(h.get(), &st) != 0) return;
    // The owner changes only for an administrator; the group wherever this user belongs
    // to it. Each is tried on its own, so a refused owner still leaves the group.
    if (st.st_uid != src.st_uid && fchown(h.get(), src.st_uid, static_cast<gid_t>(-1)) != 0) {
        // kept as the copy's maker
    }
    if (st.st_gid != src.st_gid && fchown(h.get(), static_cast<uid_t>(-1), src.st_gid) != 0) {
        // kept as the copy's maker's group
    }
    fchmod(h.get(), src.st_mode & 07777);
}

}  // namespace fu::sys
