#pragma once

#include <cstdint>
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
// Layout:
//   byte 0          open mode: shared sessions hold it shared, exclusive ones and
//                   compaction exclusively
//   byte 1          held exclusively by compaction and repair
//   1024 + s        session slot s (roster); its record at 4096 + s * 256 holds the
//                   computer name, user and the holder's process token
//   2^50 + h        row byte of row hash h (40 bits)
//   2^51 + h*256+s  "slot s holds row h": lets a refused session name the holder
//   2^49 + t        table byte: row holders hold it shared, schema changes exclusively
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
    // On conflict returns the holder (and takes nothing).
    std::optional<LockHolder> tryLockRow(const std::string& table, std::int64_t key);
    void unlockRow(const std::string& table, std::int64_t key);
    bool holdsRow(const std::string& table, std::int64_t key) const;

    // Schema changes: exclusive hold of the table byte, refused while any other
    // session holds a row of the table. Released by unlockTable.
    std::optional<LockHolder> tryLockTable(const std::string& table);
    void unlockTable(const std::string& table);

    static std::vector<RosterEntry> roster(const std::string& databasePath);
    // Whether any session (or compaction) anywhere holds the open-mode byte.
    static bool inUse(const std::string& databasePath);
    // This process's random token, written in every slot record (decision D1).
    static const std::string& processToken();

private:
    struct RowHold {
        int count = 0;
    };
    bool setLock(std::int64_t start, std::int64_t len, short type) const;
    void unlock(std::int64_t start, std::int64_t len) const;
    std::optional<LockHolder> holderOfSlotLockAt(std::int64_t start, std::int64_t len) const;
    LockHolder readSlot(int slot) const;
    int fd_ = -1;
    int slot_ = -1;
    std::string path_;
    std::map<std::uint64_t, RowHold> rows_;     // row hash -> count
    std::map<std::uint64_t, int> tableShares_;  // table hash -> rows held in it
};

}  // namespace fu::db
