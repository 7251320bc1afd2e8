#pragma once

#include <string>

namespace fu::db {

// A session's hold on the database file itself, besides its lock file: while any session
// of a process is in, the process holds a mark on the database file. The lock file can be
// deleted or replaced under its sessions (its name is all anyone else finds); the database
// file's lock stays with the file. So the first session to come into a lock file nobody
// holds asks whether sessions are still in the database: if they are, they hold another
// lock file (removed or replaced, or beside another name of the file), and no lock of
// theirs would be seen. The session is then refused.
//
// The mark is a write lock on one byte of a range of the file, a byte of its own for each
// process: a write lock needs the file open for writing, so a process that may only read
// the database (which any reader of the file could otherwise do with a shared lock) can
// neither make the mark nor keep it from being made elsewhere, and no open is refused for
// it. A process that may only read the file makes no mark (its sessions cannot write the
// file: a lock file replaced under them costs no update). A reader that holds shared
// locks over every byte of the range keeps the marks from being made: the sessions are
// then in without one, as on a file system without these locks.
//
// The range lies at 2^50, beyond every byte SQLite locks (its lock bytes sit at 1 GiB, and
// an open-file-description lock would conflict with SQLite's process locks there) and
// beyond the largest file SQLite can make (2^32 pages of 64 KiB = 2^48 bytes), so it
// never stands over data, where a network file system with mandatory byte locks (SMB)
// would refuse reads.
//
// Closing any descriptor of a file drops every process lock this process holds on it,
// SQLite's included. So the descriptor the lock is taken through is opened once per file
// and kept: it is closed only once no session of the process is in and the file's name
// no longer leads to it (the file replaced or removed), when no SQLite connection of ours
// can be using that file any more.
class DatabaseHold {
public:
    // Takes the hold (or counts one more session under the process's). A file that cannot
    // be opened for writing gets no mark; one that cannot be opened at all is held by no
    // one: its SQLite open fails on its own.
    explicit DatabaseHold(const std::string& databasePath);
    ~DatabaseHold();
    DatabaseHold(const DatabaseHold&) = delete;
    DatabaseHold& operator=(const DatabaseHold&) = delete;

    // Whether sessions anywhere (this process's included) are in the database file. A
    // process that has just ended may hold its lock a moment longer than its lock
    // file's: a hold is looked at again for up to two seconds before it counts.
    static bool sessionsIn(const std::string& databasePath);

private:
    int entry_ = -1;  // the process's record of the file, -1 when none could be made
};

}  // namespace fu::db
