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

// Replaces target with a file holding bytes: written to a new file of a unique name
// beside it and renamed over it once complete (a link at target is replaced, never
// followed). False when it could not be done; target is then as it was.
bool replaceFileContents(const std::string& target, const std::string& bytes);

// Appends a line to a log file without following a link at its name; with fresh, the
// log starts again with this line (a new file renamed into place).
bool appendLogLine(const std::string& path, const std::string& line, bool fresh);

// Gives the file at `to` the permission bits, owner and group of the file at `from`, as
// far as this user may (a database replaced by its compacted or repaired copy).
void copyModeAndOwner(const std::string& from, const std::string& to);

}  // namespace fu::sys
