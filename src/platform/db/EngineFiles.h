#pragma once

#include <memory>
#include <string>

namespace fu::sys {
class DatabaseFileRules;
}

namespace fu::db {
class FileHold;
}

// The engine's own work on database files outside sessions: what compaction, repair,
// creation, the maintenance reads and the file operations' copies and moves share.
namespace fu::db::files {

// The file a database path leads to, links followed: compaction and repair replace the
// file itself, never a link that reaches it. The path as given when it leads nowhere.
std::string realFile(const std::string& path);

// A work file of compaction, repair or creation ("~fu<random>.tmp" in the database's
// folder), marked in use for as long as this lives: a lock on one of its bytes, which
// no lock SQLite takes meets. A process killed midway leaves the file unmarked, and the
// next sweep of the folder removes it. Moved from, it leaves nothing.
class WorkFile {
public:
    WorkFile() = default;
    WorkFile(std::string path, int fd);
    ~WorkFile();
    WorkFile(WorkFile&& other) noexcept;
    WorkFile& operator=(WorkFile&& other) noexcept;
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;
    const std::string& path() const { return path_; }
    // Removes the file (once it was not put in place) and lets its mark go.
    void remove();

private:
    void release();
    std::string path_;
    int fd_ = -1;
};

// A new empty work file of a unique name in the folder of `beside`, created exclusively
// (a name already taken, a planted link included, is never opened), shared with the
// folder's group and marked in use; LockFileUnavailable when none can be made.
WorkFile uniqueWorkFile(const std::string& beside);

// Removes the work files of compactions, repairs and creations that ended without
// removing them (their process killed midway), with the journals SQLite kept beside
// them: every "~fu*.tmp" of the folder that no live process marks in use. Never fails:
// what cannot be looked at or removed stays for the next sweep.
void sweepWorkFiles(const std::string& folder);

// A database file this user may not read: LockFileUnavailable naming it, with the hint on
// its permission (SQLite would only say it cannot open it, which reads as damage).
void refuseUnreadable(const std::string& path);

// SQLite keeps a write's rollback journal at "<file>-journal" and never opens it through
// a link, but anything other than a plain file planted at that name makes every write
// fail as if the database were damaged. LockFileUnavailable naming the journal instead.
void refusePlantedJournal(const std::string& path);

// A writer that dies mid-commit leaves its journal beside the file, and SQLite refuses a
// read-only connection every read until a read-write one has rolled it back. Rolls such a
// journal back with a short read-write open. Where that cannot be done (another session
// holds the file, or this user may not write it) the read that follows says so, and is
// reported as the file in use (meansInUse). A planted journal is refused first
// (refusePlantedJournal).
void recoverJournal(const std::string& path);

// Whether an SQLite result code of a read says the file is held or needs a recovery this
// connection cannot make: the file is in use, not damaged.
bool meansInUse(int rc);

// Removes the rollback journal beside `path`, whatever was left or planted at its name
// (a link or a second name goes as a name; what it leads to stays). Done only while
// the file is held closed, right before another file takes the name or once the file
// has gone: the journal holds pages of the file it was written for, and rolled back
// into any other file of that name it would corrupt it.
void dropJournal(const std::string& path);

// The one way a complete file takes a database file's name. Every path that replaces or
// copies a database file ends here: the laptop refresh and CD install copies, the
// backup before an upgrade, compaction, repair, conversion. The target is held closed
// (CompactInUse while open anywhere), its own journal is removed, then `work` (a
// finished file in the target's folder) is renamed over it (Replace::Allowed) or
// linked to its name, which must be free (Replace::Never), and the folder synced. On
// failure `work` is left where it is for the caller to remove, and the errno of the
// failed rename (or link: EEXIST when the name was taken) is returned; 0 when done.
enum class Replace { Allowed, Never };
int putInPlace(const std::string& work, const std::string& target, Replace replace = Replace::Allowed);

// Before a file is read whole for a copy: a journal a dead writer left is rolled back
// into it, and writers are kept out (one read transaction) until the hold returned
// goes, so the bytes read are one committed state. CompactInUse when the journal
// cannot be rolled back (another session holds the file, or this user may not write
// it). A file that is no database of SQLite's gets no hold: its bytes are copied as
// they are.
std::shared_ptr<void> holdToRead(const std::string& source);

// Before a file moves to another name: held closed, and a journal a dead writer left
// rolled back into it (CompactInUse when it cannot be), so the journal never stays
// behind under the old name.
std::unique_ptr<FileHold> holdToMove(const std::string& path);

// The rules above as the file operations of the system services receive them
// (fu::sys::installDatabaseFileRules); a file held elsewhere is their error 70 there.
std::shared_ptr<fu::sys::DatabaseFileRules> engineFileRules();

}  // namespace fu::db::files
