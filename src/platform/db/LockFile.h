#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Engine.h"
#include "platform/db/Errors.h"

namespace fu::db {

// The side lock file of one database, as one session holds it. Every lock is an
// open-file-description byte-range lock taken without waiting, so each session (its
// own open of the file) conflicts with every other, in this process or another, and
// the operating system drops the locks of a process that ends or dies.
//
// The kernel walks a file's whole list of locks on every lock call, so what a session
// keeps in that list stays small: one record per held row (none once its transaction
// holds the row's table instead), one per table it holds rows of, a few for its open.
//
// Layout:
//   byte 0          open mode: shared sessions hold it shared, exclusive ones and
//                   compaction exclusively
//   byte 1          held exclusively by compaction and repair
//   byte 2          latch of the AutoNumber counters (held only while one is read and
//                   written)
//   byte 3          presence: every session holds it shared; the first to open a file
//                   nobody has open takes it exclusively for a moment and clears the
//                   counters and holder records a crash may have left behind
//   1024 + s        session slot s (roster); its record at 4096 + s * 256 holds the
//                   computer name, user and the holder's process token
//   1 MiB + 16 * i  AutoNumber counter records (table hash, highest key given out)
//   2 MiB + 8 * i   row holder records: the slot that last took row hash h (i = h mod 2^20),
//                   mapped into memory (a hint: checked against the table's holder marks)
//   2^45 + t        table byte: row holders hold it shared, a table lock exclusively
//   2^46 + t*256+s  "slot s holds rows (or the lock) of table t": names a table's holder
//   2^50 + h        row byte of row hash h (40 bits)
class LockFile {
public:
    static constexpr int kSlots = 255;

    enum class Mode { Shared, Exclusive, Compaction };

    // Opens the lock file and takes the open-mode locks and a roster slot. Errors:
    // LockFileUnavailable, FileInUse, FileLocked, OpenedExclusively, CompactInUse.
    LockFile(const std::string& databasePath, Mode mode, const std::string& computer, const std::string& user);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Row locks, counted per row: the byte is released when the count drops to 0.
    // On conflict returns the holder (and takes nothing). A row of a table this
    // session holds the table lock of is taken without conflict.
    std::optional<LockHolder> tryLockRow(const std::string& table, std::int64_t key);
    void unlockRow(const std::string& table, std::int64_t key);
    bool holdsRow(const std::string& table, std::int64_t key) const;
    // Releases every row this session holds, whatever their counts.
    void unlockAllRows();

    // The table lock: exclusive hold of the table byte, refused (naming a holder)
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
    std::optional<LockHolder> holderOfRow(std::uint64_t rowHash, std::uint64_t tableHash) const;
    LockHolder readSlot(int slot) const;
    // Takes (first row or lock of the table) or gives up (last) the table's marks.
    bool enterTable(std::uint64_t t, short type, std::optional<LockHolder>& holder);
    void leaveTable(std::uint64_t t);
    void takePresence();
    void mapHolders();
    std::uint64_t holderRecord(std::uint64_t rowHash) const;
    void writeHolderRecord(std::uint64_t rowHash);
    int fd_ = -1;
    std::uint64_t* holders_ = nullptr;  // the holder records, mapped
    int slot_ = -1;
    std::string path_;
    std::map<std::uint64_t, int> rows_;          // row hash -> count
    std::map<std::uint64_t, TableHold> tables_;  // table hash -> what is held in it
};

}  // namespace fu::db
