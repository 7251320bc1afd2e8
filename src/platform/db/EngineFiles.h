#pragma once

#include <string>

// The engine's own work on database files outside sessions: what compaction, repair,
// creation and the maintenance reads share.
namespace fu::db::files {

// The file a database path leads to, links followed: compaction and repair replace the
// file itself, never a link that reaches it. The path as given when it leads nowhere.
std::string realFile(const std::string& path);

// A new empty work file of a unique name in the folder of `beside`, created exclusively
// (a name already taken, a planted link included, is never opened) and shared with the
// folder's group; LockFileUnavailable when none can be made.
std::string uniqueWorkFile(const std::string& beside);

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

}  // namespace fu::db::files
