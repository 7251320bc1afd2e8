#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/db/DatabaseHold.h"
#include "platform/db/Errors.h"
#include "platform/db/RosterEntry.h"
#include "platform/db/RowLockTable.h"

namespace fu::db {

// The side lock file of one database, as one session holds it. Its locks are
// open-file-description byte-range locks taken without waiting, so each session (its
// own open of the file) conflicts with every other, in this process or another, and
// the operating system drops the locks of a process that ends or dies.
//
// Row locks are not kernel locks: they are entries of a table inside the file
// (RowLockTable), each naming its holder's roster slot and that slot's generation. The
// slot's kernel lock is what makes an entry alive: once its session is gone (closed,
// killed) or the slot holds a newer generation, the entry is free. So the kernel's
// list of the file's locks, which it walks on every lock call, keeps a few entries per
// session whatever the sessions hold, and a row lock costs the same with none held or
// with tens of thousands held by anyone. Nothing is written through a mapping: every
// write is a checked pwrite, so a full disk is the disk-full error of the call.
//
// The first session to come into a file nobody holds makes it whole: its full length
// (kFileEnd, 6 MiB) with every byte's room reserved, so no later write to its tables meets
// a full disk (a full disk then refuses that open with 3026), and an honest file never
// ends inside them; and it clears what nobody holds any more (makeWhole). A file found
// shorter while sessions are in, a read that ends inside its tables, records or entries
// no session wrote: damage, refused with 3051 naming it, never read as empty (which would
// free the rows the lost entries held). Every session also holds the database file itself
// while it is in (DatabaseHold): a first session that finds sessions in the database
// while nobody holds this lock file knows the lock file was removed or replaced under
// them, and is refused.
//
// Layout:
//   byte 0          open mode: shared sessions hold it shared, exclusive ones and
//                   compaction exclusively
//   byte 1          held exclusively by compaction and repair
//   byte 2          latch of the AutoNumber counters (held only while one is read and
//                   written)
//   byte 3          presence: every session holds it shared; the first to open a file
//                   nobody has open takes it exclusively for a moment and clears the
//                   counters and row locks a crash may have left behind
//   byte 4          latch of the row-lock table (held for one take or release)
//   16 .. 31        "the row-lock table is written whole": the first session writes the
//                   table (its empty entries are no zeros) where this mark is missing
//   1024 + s        session slot s (roster); its record at 4096 + s * 256 holds the
//                   layout's mark ("FU4"; a session never joins a file a live session
//                   of another layout holds), the computer name, user and the holder's
//                   process token as text, and
//                   in its last 16 bytes the slot's generation (one more at every open)
//                   and whether its last session closed cleanly
//   1 MiB + 16 * i  AutoNumber counter records (table hash, highest key given out; the
//                   hash word sealed as RowLockTable seals its entries)
//   2 MiB + 16 * i  the row-lock table: (row tag, holder slot and generation), to 6 MiB;
//                   zeros are never an entry, so bytes no session wrote, zeros included,
//                   are damage, and a holder confirms its entries before it writes
//   2^45 + t*256+s  "slot s holds the lock of table t": names a table lock's holder
//   2^46 + t*256+s  "slot s holds rows of table t", held by the row holder; a table lock
//                   holds all 256 bytes of t exclusively, so it is refused while anyone
//                   else holds a row of t, and a first row of t is refused while anyone
//                   else holds its lock: one lock call to enter a table for rows
class LockFile {
public:
    static constexpr int kSlots = 255;

    enum class Mode { Shared, Exclusive, Compaction };

    // Opens the lock file and takes the open-mode locks and a roster slot. Errors:
    // LockFileUnavailable (the file damaged, removed or replaced under sessions still in,
    // a link, held by another layout's session: each named), DiskFull (no room for the
    // file), FileInUse, FileLocked, OpenedExclusively, CompactInUse.
    LockFile(const std::string& databasePath, Mode mode, const std::string& computer, const std::string& user);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Row locks, counted per row: the entry is released when the count drops to 0.
    // On conflict returns the holder (and takes nothing). A row of a table this
    // session holds the table lock of is taken without conflict. Errors: DiskFull
    // (the entry could not be written), FileBusy (the table's latch stayed taken by
    // another session), LockFileUnavailable. Releases do not fail: an entry that could
    // not be written free is tried again at the next release and at the close.
    std::optional<LockHolder> tryLockRow(const std::string& table, std::int64_t key);
    // Several rows (of one table or several) at once, all or none: the new ones under one
    // hold of the row-lock table's latch. On conflict the holder of the lock on one of
    // their tables that keeps it from them, or else of the first row in their order
    // another session holds.
    std::optional<LockHolder> tryLockRows(const std::vector<std::pair<std::string, std::int64_t>>& rows);
    void unlockRow(const std::string& table, std::int64_t key);
    bool holdsRow(const std::string& table, std::int64_t key) const;
    // Confirms that every row this session holds is still its own in the file (see
    // RowLockTable::confirm): called under SQLite's write lock, before anything written
    // under those locks is committed. LockLost, naming what became of the lock file, when
    // one is not: what the session wrote under it must not reach the file.
    void confirmHeldRows() const;
    // Releases every row this session holds, whatever their counts.
    void unlockAllRows();

    // The table lock: exclusive hold of every mark of the table, refused (naming a holder)
    // while any other session holds a row of the table or its lock. Counted: released
    // by as many unlockTable calls. Rows of the table this session holds stay held.
    std::optional<LockHolder> tryLockTable(const std::string& table);
    void unlockTable(const std::string& table);
    bool holdsTable(const std::string& table) const;

    // The highest AutoNumber key of a table given out by any live session, read and
    // changed under the counters' latch: fn receives nullopt when no session has
    // recorded one since the file was last opened by nobody, and may set it. Keys
    // given out inside transactions are known to every session through it before
    // they reach the file.
    void withKeyCounter(const std::string& table, const std::function<void(std::optional<std::int64_t>&)>& fn);

    static std::vector<RosterEntry> roster(const std::string& databasePath);
    // Whether any session (or compaction) anywhere holds the open-mode byte.
    static bool inUse(const std::string& databasePath);
    // This process's random token, written in every slot record (decision D1).
    static const std::string& processToken();

private:
    struct TableHold {
        int rows = 0;       // distinct rows held
        int exclusive = 0;  // table lock holds
    };
    bool setLock(std::int64_t start, std::int64_t len, short type) const;
    void unlock(std::int64_t start, std::int64_t len) const;
    std::optional<LockHolder> holderOfSlotLockAt(std::int64_t start, std::int64_t len) const;
    LockHolder readSlot(int slot) const;
    // The holder of an entry's owner word while that session lives.
    std::optional<LockHolder> liveOwner(std::uint64_t owner);
    std::uint64_t owner() const { return (generation_ << 8) | static_cast<std::uint64_t>(slot_ + 1); }
    // Where table t's marks lie: each slot's byte among the row holders' marks (a
    // table lock holds all 256), and among the table locks' marks.
    static std::int64_t rowMarks(std::uint64_t t);
    static std::int64_t tableLockMarks(std::uint64_t t);
    // Who holds the table's lock, or else a row of it.
    std::optional<LockHolder> tableHolder(std::uint64_t t) const;
    // Takes (first row or lock of the table) or gives up (last) the table's marks.
    bool enterTable(std::uint64_t t, short type, std::optional<LockHolder>& holder);
    void leaveTable(std::uint64_t t);
    void join(const std::string& databasePath, Mode mode, const std::string& computer, const std::string& user);
    // Joins the sessions present; true for the first, which makes the file whole.
    bool takePresence(const std::string& databasePath);
    // Reserves the file's whole room and clears what nobody holds any more.
    void makeWhole();
    // Refuses a file the sessions in hold that is damaged or laid out by another build;
    // size: its length as this session found it.
    void refuseUnsound(std::int64_t size) const;
    void releaseRows(std::vector<RowLockTable::Held> held);
    int fd_ = -1;
    int slot_ = -1;
    std::uint64_t generation_ = 0;
    std::string path_;
    std::unique_ptr<RowLockTable> table_;
    std::unique_ptr<DatabaseHold> hold_;
    bool unswept_ = false;  // a dead session's entries this open could not clear
    struct RowHold {
        int count = 0;     // the row is released when it drops to 0
        std::uint64_t at;  // its entry's place in the row-lock table
    };
    std::unordered_map<std::uint64_t, RowHold> rows_;  // by row tag
    std::map<std::uint64_t, TableHold> tables_;        // table hash -> what is held in it
    std::vector<RowLockTable::Held> unreleased_;       // rows whose release could not be written yet
    std::set<std::uint64_t> deadOwners_;               // owner words known dead (for good)
};

}  // namespace fu::db
