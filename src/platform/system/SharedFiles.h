#pragma once

#include <string>

// Files in a folder that other people can write to (the shared data folder, a scan
// folder): anyone who can write the folder can plant a link under a name the program
// is about to open, so that the open writes another user's file. Every file the program
// writes in such a folder is opened through these functions: never through a link, and
// a new file under a name nobody could have guessed, renamed into place when complete.
//
// Files the program creates are shared with the folder's group where the folder lets
// its group write (several operating-system users on one data folder, see README):
// readable and writable by that group whatever the umask says. In a folder without
// group write the umask is respected.
namespace fu::sys {

// An open descriptor, closed when it goes.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept : fd_(other.release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

// Opens a regular file for reading and writing without following a link at its name,
// creating it when it does not exist; shared with the folder's group (as far as this
// user may change it). Invalid, with
// errno set, when the name is a link (ELOOP), a regular file with another name besides
// this one (EMLINK: a hard link), anything but a regular file (EINVAL), or cannot be
// opened.
FileHandle openSharedFile(const std::string& path);
// The same, read only and never creating.
FileHandle openSharedFileForReading(const std::string& path);

// A new empty file under a random name "<prefix><random><suffix>" in folder, created
// exclusively (a name already there, a link included, is never opened) and shared with
// the folder's group. Invalid with errno set when none can be made.
struct NewFile {
    FileHandle handle;
    std::string path;
};
NewFile createUniqueFile(const std::string& folder, const std::string& prefix, const std::string& suffix);

// Gives a file just created in folder what a file created there should have: the
// folder's group and read and write for it, where the folder lets its group write.
void shareWithFolderGroup(int fd, const std::string& folder);

// A file written in place of another: under a unique name in the target's folder,
// every write checked, synced and renamed over the target once complete. So the target
// is never seen half written, a failure (a full disk, say) keeps it as it was, and a
// link planted at the target's name is replaced, never written through. The work file
// is removed unless the replacement was committed. A target that is a plain file keeps
// its permission bits.
class ReplacementFile {
public:
    explicit ReplacementFile(const std::string& target);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // False once anything failed; error() is then the first failure's errno.
    bool ok() const { return error_ == 0; }
    int error() const { return error_; }
    const std::string& target() const { return target_; }
    // Writes all of the bytes; after a failure nothing more is written.
    bool write(const char* data, std::size_t size);
    bool write(const std::string& bytes) { return write(bytes.data(), bytes.size()); }
    // Marks the file failed from outside (the writer of its contents failed), so that
    // commit() refuses it.
    void fail(int error);
    // Syncs the file and renames it over the target; false (the work file removed, the
    // target untouched) when anything failed.
    bool commit();

private:
    std::string target_;
    NewFile work_;
    int error_ = 0;
    bool committed_ = false;
};

// Replaces target with a file holding bytes, as ReplacementFile writes it. False when it
// could not be done; target is then as it was.
bool replaceFileContents(const std::string& target, const std::string& bytes);

// The reason a write failed, in words for a message: "the disk is full", ...
std::string describeWriteError(int error);

// Appends a line to a log file without following a link at its name; with fresh, the
// log starts again with this line (a new file renamed into place).
bool appendLogLine(const std::string& path, const std::string& line, bool fresh);

// Gives the file at `to` the permission bits, owner and group of the file at `from`, as
// far as this user may (a database replaced by its compacted or repaired copy).
void copyModeAndOwner(const std::string& from, const std::string& to);

}  // namespace fu::sys
