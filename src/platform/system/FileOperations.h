#pragma once

#include <memory>
#include <string>

namespace fu::sys {

// File operations on data files. Every path goes through nativePath and the
// case-insensitive resolveFileName (FileNames.h), so "kd.mdb" finds an existing
// "KD.MDB" and a copy onto it replaces it instead of making a second file.
//
// A file that a session of the database engine holds (isFileOpenInEngine) is never
// deleted, renamed or overwritten: the operation raises RuntimeError 70 ("Permission
// denied"), as the original platform did for a file open elsewhere. On this platform an
// open file could be deleted or replaced under the session, and its data would be lost.

// Result codes of the shell operations.
namespace FileOpResult {
inline constexpr int Done = 0;
inline constexpr int Cancelled = 7;  // the user said No or pressed Cancel
inline constexpr int NotFound = 2;   // the source is not there (or is not a file)
inline constexpr int PathNotFound = 3;
inline constexpr int AccessDenied = 5;
inline constexpr int WriteProtected = 19;
inline constexpr int NotSameDevice = 17;
inline constexpr int DiskFull = 112;
inline constexpr int SameFile = 0x71;  // source and target are one file
inline constexpr int Unknown = 0x402;
}  // namespace FileOpResult

// Copies one file with a progress window and the user's Cancel (the installed
// FileOperationUi). A target that is an existing folder receives the file under the
// source's name. An existing target is replaced only after a Yes to the replace
// question. Missing target folders are created. The copy is written under a work name
// beside the target and takes the target's name in one rename when complete, so a
// cancelled or failed copy leaves no partial target and an existing target unchanged.
// Returns a FileOpResult code; raises RuntimeError 70 when the target is held.
int shellFileCopy(const std::string& source, const std::string& target);

// Deletes one file after a Yes to the delete question; No gives Cancelled.
// Raises RuntimeError 70 when the file is held.
int shellFileDelete(const std::string& path);

// Renames (or moves) one file. A target without a folder stays in the source's folder.
// An existing target other than the source itself is replaced only after a Yes to the
// replace question; a rename that only changes the letter case asks nothing. Raises
// RuntimeError 70 when the source or the target is held.
int shellFileRename(const std::string& source, const std::string& target);

// The plain file statements: no questions, no progress; failures raise RuntimeError
// with the runtime's numbers: 53 file not found, 58 file already exists, 61 disk full,
// 70 permission denied (also a file held by the engine), 74 rename across devices,
// 75 path/file access error, 76 path not found.
// Copies, replacing an existing target; the target's folder must exist.
void copyFile(const std::string& source, const std::string& target);
void deleteFile(const std::string& path);
// Refuses an existing target (58) unless it is the source itself under another case.
void renameFile(const std::string& source, const std::string& target);

// True when the path (resolved without regard to case) is an existing file.
bool fileExists(const std::string& path);
// When the file exists, makes it writable for its owner (a database copied from a
// read-only medium) and returns true; false when there is no such file.
bool fileExistsClearAttributes(const std::string& path);

// What the database engine, which sits above this library, does around every copy,
// move and removal above; every file they handle is a database file. The engine
// installs its rules at start-up (fu::db::installEngineServices); until then files are
// copied, renamed and removed as they are. A file open in a session anywhere raises
// RuntimeError 70 from each.
class DatabaseFileRules {
public:
    virtual ~DatabaseFileRules() = default;
    // Kept while `source` is read whole for a copy: one committed state of it, a
    // journal a dead writer left rolled back into it first.
    virtual std::shared_ptr<void> holdToRead(const std::string& source) = 0;
    // Kept while `path` moves to another name or is removed: no session opens it
    // meanwhile, and a journal a dead writer left has been rolled back into it.
    virtual std::shared_ptr<void> holdToMove(const std::string& path) = 0;
    // The one way a complete file (`work`, in the target's folder) takes a database
    // file's name: the target held closed, its own journal removed, one rename. The
    // errno of a failed rename, 0 when done.
    virtual int putInPlace(const std::string& work, const std::string& target) = 0;
    // The journal of a file that has gone goes with it.
    virtual void dropJournal(const std::string& path) = 0;
};
// nullptr restores the plain file operations.
void installDatabaseFileRules(std::shared_ptr<DatabaseFileRules> rules);

}  // namespace fu::sys
