#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/db/Errors.h"
#include "platform/db/RowLockTable.h"

// The layout of the lock file (see LockFile.h) and its sessions' records, shared by the
// parts of LockFile: how a session comes in and leaves (LockFileJoin.cpp) and the locks it
// takes (LockFile.cpp). Inside the engine only.
namespace fu::db::lockfile {

inline constexpr std::int64_t kModeByte = 0;
inline constexpr std::int64_t kCompactByte = 1;
inline constexpr std::int64_t kCounterLatch = 2;
inline constexpr std::int64_t kPresenceByte = 3;
inline constexpr std::int64_t kRowLatch = 4;
inline constexpr std::int64_t kSlotLockBase = 1024;
inline constexpr std::int64_t kSlotRecordBase = 4096;
inline constexpr std::int64_t kSlotRecordSize = 256;
inline constexpr std::size_t kSlotTextSize = 240;     // the record's text, NUL-padded
inline constexpr std::int64_t kSlotGeneration = 240;  // uint64: the slot's generation
inline constexpr std::int64_t kSlotClosed = 248;      // uint64: 1 once its session closed cleanly
inline constexpr std::int64_t kCounterBase = std::int64_t{1} << 20;
// The first field of a slot's record names the layout of the file's locks. Sessions of
// builds that lay the locks out differently would not see each other's locks, so a
// session never joins a file a live session of another layout holds.
inline constexpr const char* kRecordMark = "FU4";
// Written once the first session has written the row-lock table whole (its empty entries
// are no zeros, see RowLockTable): a file without it has its table written before anyone
// takes a row.
inline constexpr std::int64_t kTableMadeAt = 16;
inline constexpr char kTableMade[16] = {'F', 'U', '4', ' ', 'r', 'o', 'w', ' ', 'l', 'o', 'c', 'k', 's', '\n', 0, 0};
inline constexpr std::uint64_t kCounterRecords = 4096;
inline constexpr std::int64_t kRowTableBase = std::int64_t{2} << 20;
// Every byte of the layout: the file is made this long, its room reserved, so an honest
// file never ends before it.
inline constexpr std::int64_t kFileEnd =
    kRowTableBase + static_cast<std::int64_t>(RowLockTable::kEntries * RowLockTable::kEntryBytes);
// Generations wrap below this, so an owner word (generation, slot) stays sealable.
inline constexpr std::uint64_t kGenerationLimit = RowLockTable::kValueLimit >> 8;
inline constexpr std::int64_t kTableBase = std::int64_t{1} << 45;
inline constexpr std::int64_t kTableIdBase = std::int64_t{1} << 46;
inline constexpr std::int64_t kTableIdEnd = std::int64_t{1} << 50;
inline constexpr std::uint64_t kTableMask = (std::uint64_t{1} << 32) - 1;

struct SlotRecord {
    enum class Kind {
        Blank,        // nothing written (a slot never used, or its record not yet written)
        Ours,         // written by a session of this layout
        OtherLayout,  // a record as every layout writes it, with another layout's mark
        Unreadable,   // bytes no session wrote, or a record the file ends inside
    };
    Kind kind = Kind::Blank;
    bool valid = false;  // Ours
    bool exclusive = false;
    std::string token, computer, user;
    std::uint64_t generation = 0;
    bool closedCleanly = false;
};

// A record from its bytes, n of them read (fewer where the file ends inside it).
SlotRecord parseRecord(const char* buf, ssize_t n);
SlotRecord readRecord(int fd, int slot);
// The record of a live session's slot, once settled: a record not of this layout (a read
// may meet a record's write half done) is looked at again for a while before it counts.
// (A slot with no record is told as such at once; a session coming in waits for the
// records of the sessions in together, see LockFile::refuseUnsound.)
SlotRecord settledRecord(int fd, int slot);

// What a 3051 says of a lock file whose records bytes no session wrote have replaced.
inline constexpr const char* kUnreadableRecord = "damaged: the record of a session in it cannot be read";
inline constexpr const char* kBlankRecord =
    "damaged: the record of a session in it reads as zeros (written over, or cut short and made long again)";

LockHolder toHolder(const SlotRecord& r);

// Never through a link, and only a regular file: anyone who can write the data folder
// could otherwise plant the lock file's name as a link to another user's file, which
// this open would then write (its records, and its length cut on the first open).
int openLockFile(const std::string& path);
int openLockFileForReading(const std::string& path);

// Writes size bytes at offset; false with errno set when the file took fewer (a short
// write is a full disk).
bool pwriteAll(int fd, const void* data, std::size_t size, std::int64_t offset);

}  // namespace fu::db::lockfile
