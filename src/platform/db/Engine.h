#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/RosterEntry.h"

namespace fu::db {

// Engine-wide services that work on files rather than sessions.

// Installs what the layers below receive from the engine (the file services'
// "is this file open in the engine?" probe). The program calls it at start-up;
// opening a session calls it too, so it is never missing.
void installEngineServices();

// Whether a session of this process has the file open.
bool isOpenInThisProcess(const std::string& path);
// Whether any session anywhere (any process, any workstation) has the file open.
bool isOpenAnywhere(const std::string& path);

// Creates an empty database; DatabaseExists when the file is there already.
// formatVersion: "4.0" (current) or an older marker ("3.0", "2.0").
void createDatabase(const std::string& path, const std::string& formatVersion = "4.0");

// The format version text of a closed file (UnrecognizedFormat when it is not one of
// ours, CompactInUse while it cannot be read for another session), and setting it (the upgrade path is tested with an
// old marker).
std::string formatVersion(const std::string& path);
void setFormatVersion(const std::string& path, const std::string& version);

// Compacts `source` into `destination`, a file that must not exist yet: the copy is
// made in a unique work file created exclusively in the destination's folder and
// renamed into place at the end. Refused (CompactInUse) while any session anywhere,
// this process included, has the source open. formatVersion: keep when empty.
void compactDatabase(const std::string& source, const std::string& destination, const std::string& formatVersion = "");

// Compacts a file in its own place: the compacted copy is made in a unique work file
// beside it and replaces it with one rename, so the original stays whole until the
// copy is complete. Refused (CompactInUse) while the file is open anywhere.
void compactInPlace(const std::string& path, const std::string& formatVersion = "");

// Rebuilds a damaged file in place from what can still be read; the damaged original
// is kept beside it (returned). A file that cannot be recognised as a database is
// never replaced: UnrecognizedFormat / RepairFailed (3343) when nothing is readable.
// Refused while the file is open anywhere.
std::string repairDatabase(const std::string& path);

// A hold on a database file for work on the whole file (compaction, repair, a copy, a
// move, a replacement): CompactInUse (3196) while any session anywhere, this process
// included, has it open; while it lasts no session can open the file (the lock file's
// compaction mode). Holds of this process on one file nest: an inner one reuses the
// outer, so a caller may hold a file across several steps that each hold it.
class FileHold {
public:
    explicit FileHold(const std::string& path);
    ~FileHold();
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;

    // A hold only where a session could have the file: it is there and so is its lock
    // file (a session makes that at its open, and it is never removed). Else nothing.
    static std::unique_ptr<FileHold> whereOpenable(const std::string& path);

private:
    std::string key_;
};

// Puts `work`, a finished database file in the target's folder, in the place of the
// database file `target` (see files::putInPlace: held closed, the target's own journal
// removed, one rename). CompactInUse (3196) while the target is open anywhere;
// RuntimeError 75 when the rename fails (`work` is then left for the caller).
void replaceDatabaseFile(const std::string& work, const std::string& target);

// The user roster: one entry per live session on the file.
std::vector<RosterEntry> userRoster(const std::string& path);

// Whether a file opens and passes the engine's integrity check. A file that cannot be
// read because another session holds it (a journal a dead writer left that cannot be
// rolled back yet) gives no verdict: CompactInUse is raised; nor does one whose journal
// name holds anything but a plain file (LockFileUnavailable).
bool checkIntegrity(const std::string& path);

}  // namespace fu::db
