#include "platform/db/LockFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include "platform/db/DatabaseHold.h"
#include "platform/db/EngineFiles.h"
#include "platform/db/OfdLocks.h"
#include "platform/system/SharedFiles.h"
#include "platform/system/TextCase.h"

namespace fu::db {

namespace {
constexpr std::int64_t kModeByte = 0;
constexpr std::int64_t kCompactByte = 1;
constexpr std::int64_t kCounterLatch = 2;
constexpr std::int64_t kPresenceByte = 3;
constexpr std::int64_t kRowLatch = 4;
constexpr std::int64_t kSlotLockBase = 1024;
constexpr std::int64_t kSlotRecordBase = 4096;
constexpr std::int64_t kSlotRecordSize = 256;
constexpr std::size_t kSlotTextSize = 240;     // the record's text, NUL-padded
constexpr std::int64_t kSlotGeneration = 240;  // uint64: the slot's generation
constexpr std::int64_t kSlotClosed = 248;      // uint64: 1 once its session closed cleanly
constexpr std::int64_t kCounterBase = std::int64_t{1} << 20;
// The first field of a slot's record names the layout of the file's locks. Sessions of
// builds that lay the locks out differently would not see each other's locks, so a
// session never joins a file a live session of another layout holds.
constexpr const char* kRecordMark = "FU4";
// Written once the first session has written the row-lock table whole (its empty entries
// are no zeros, see RowLockTable): a file without it has its table written before anyone
// takes a row.
constexpr std::int64_t kTableMadeAt = 16;
constexpr char kTableMade[16] = {'F', 'U', '4', ' ', 'r', 'o', 'w', ' ', 'l', 'o', 'c', 'k', 's', '\n', 0, 0};
constexpr std::uint64_t kCounterRecords = 4096;
constexpr std::int64_t kRowTableBase = std::int64_t{2} << 20;
// Every byte of the layout: the file is made this long, its room reserved, so an honest
// file never ends before it.
constexpr std::int64_t kFileEnd =
    kRowTableBase + static_cast<std::int64_t>(RowLockTable::kEntries * RowLockTable::kEntryBytes);
// Generations wrap below this, so an owner word (generation, slot) stays sealable.
constexpr std::uint64_t kGenerationLimit = RowLockTable::kValueLimit >> 8;
constexpr std::int64_t kTableBase = std::int64_t{1} << 45;
constexpr std::int64_t kTableIdBase = std::int64_t{1} << 46;
constexpr std::int64_t kTableIdEnd = std::int64_t{1} << 50;
constexpr std::uint64_t kTableMask = (std::uint64_t{1} << 32) - 1;

std::uint64_t fnv(const std::string& table, const std::string& extra) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](unsigned char c) {
        h ^= c;
        h *= 1099511628211ull;
    };
    for (char c : table) mix(static_cast<unsigned char>(fu::sys::lowerAscii(c)));
    mix(0x1f);
    for (char c : extra) mix(static_cast<unsigned char>(c));
    return h;
}
// 0 marks an empty entry of the row-lock table.
std::uint64_t rowTag(const std::string& table, std::int64_t key) {
    const std::uint64_t h = fnv(table, std::to_string(key));
    return h ? h : 1;
}
std::uint64_t tableHash(const std::string& table) { return fnv(table, "") & kTableMask; }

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

// Text of a record: names and tokens, fields parted by 0x1f.
bool recordText(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u == 0x1f || (u >= 0x20 && u != 0x7f);
    });
}

// The mark a layout's records begin with: "FU" and its number.
bool layoutMark(const std::string& field) {
    return field.size() > 2 && field.compare(0, 2, "FU") == 0 &&
           std::all_of(field.begin() + 2, field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A record from its bytes, n of them read (fewer where the file ends inside it).
SlotRecord parseRecord(const char* buf, ssize_t n) {
    SlotRecord r;
    if (n <= 0) return r;
    if (n != kSlotRecordSize) {
        r.kind = SlotRecord::Kind::Unreadable;
        return r;
    }
    std::uint64_t closed = 0;
    std::memcpy(&r.generation, buf + kSlotGeneration, sizeof r.generation);
    std::memcpy(&closed, buf + kSlotClosed, sizeof closed);
    r.closedCleanly = closed == 1;
    std::string text(buf, strnlen(buf, kSlotTextSize));
    if (text.empty() && r.generation == 0 && closed == 0) return r;
    r.kind = SlotRecord::Kind::Unreadable;
    std::vector<std::string> parts;
    std::size_t pos = 0;
    for (;;) {
        const auto bar = text.find('\x1f', pos);
        if (bar == std::string::npos) {
            parts.push_back(text.substr(pos));
            break;
        }
        parts.push_back(text.substr(pos, bar - pos));
        pos = bar + 1;
    }
    if (parts.size() < 5 || !layoutMark(parts[0]) || !recordText(text)) return r;
    r.kind = parts[0] == kRecordMark ? SlotRecord::Kind::Ours : SlotRecord::Kind::OtherLayout;
    r.valid = r.kind == SlotRecord::Kind::Ours;
    r.exclusive = r.valid && parts[1] == "X";
    r.token = parts[2];
    r.computer = parts[3];
    r.user = parts[4];
    return r;
}

SlotRecord readRecord(int fd, int slot) {
    char buf[kSlotRecordSize] = {};
    return parseRecord(buf, pread(fd, buf, kSlotRecordSize, kSlotRecordBase + slot * kSlotRecordSize));
}

// The record of a live session's slot, once settled. A session that has just taken its
// slot writes its record a moment later: until then the slot shows its last session's
// record (or none), and a read may meet the write half done. So a record not of this
// layout is looked at again for a while before it counts, and where `awaitNone`, a slot
// with no record at all for longer (every layout writes one at once: none means it is
// still on its way, unless its process stopped right there).
SlotRecord settledRecord(int fd, int slot, bool awaitNone) {
    constexpr auto kLook = std::chrono::milliseconds(5);
    constexpr int kLooksAtAnother = 20;   // 0.1 s
    constexpr int kLooksAtNothing = 400;  // 2 s
    for (int look = 0;; ++look) {
        SlotRecord r = readRecord(fd, slot);
        if (r.valid) return r;
        const bool none = r.kind == SlotRecord::Kind::Blank;
        if (look >= (none ? (awaitNone ? kLooksAtNothing : 0) : kLooksAtAnother)) return r;
        std::this_thread::sleep_for(kLook);
    }
}

// What a 3051 says of a lock file whose records bytes no session wrote have replaced.
constexpr const char* kUnreadableRecord = "damaged: the record of a session in it cannot be read";
constexpr const char* kBlankRecord =
    "damaged: the record of a session in it reads as zeros (written over, or cut short and made long again)";

LockHolder toHolder(const SlotRecord& r) {
    LockHolder h;
    h.computerName = r.valid ? r.computer : "";
    h.userName = r.valid ? r.user : "";
    h.sameProgram = r.valid && r.token == LockFile::processToken();
    return h;
}

// Never through a link, and only a regular file: anyone who can write the data folder
// could otherwise plant the lock file's name as a link to another user's file, which
// this open would then write (its records, and its length cut on the first open).
int openLockFile(const std::string& path) { return fu::sys::openSharedFile(path).release(); }
int openLockFileForReading(const std::string& path) { return fu::sys::openSharedFileForReading(path).release(); }

// Writes size bytes at offset; false with errno set when the file took fewer (a short
// write is a full disk).
bool pwriteAll(int fd, const void* data, std::size_t size, std::int64_t offset) {
    for (;;) {
        const ssize_t w = pwrite(fd, data, size, offset);
        if (w < 0 && errno == EINTR) continue;
        if (w >= 0 && static_cast<std::size_t>(w) != size) errno = ENOSPC;
        return w >= 0 && static_cast<std::size_t>(w) == size;
    }
}
}  // namespace

const std::string& LockFile::processToken() {
    static const std::string token = [] {
        std::random_device rd;
        const std::uint64_t a = (static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^ static_cast<std::uint64_t>(getpid());
        char buf[32];
        std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(a));
        return std::string(buf);
    }();
    return token;
}

LockFile::LockFile(const std::string& databasePath, Mode mode, const std::string& computer, const std::string& user)
    : path_(lockFilePath(databasePath)) {
    fd_ = openLockFile(path_);
    if (fd_ < 0) {
        if (errno == ELOOP) refuseFile(path_, "a link");
        if (errno == EMLINK) refuseFile(path_, "a second name of another file");
        if (errno == EINVAL) refuseFile(path_, "not a regular file");
        refuseFile(path_, errno);
    }
    try {
        join(databasePath, mode, computer, user);
    } catch (...) {
        table_.reset();
        ::close(fd_);
        fd_ = -1;
        throw;
    }
}

void LockFile::join(const std::string& databasePath, Mode mode, const std::string& computer, const std::string& user) {
    auto fail = [&](ErrorCode code, const std::vector<std::string>& args, std::optional<LockHolder> holder = {}) {
        if (holder) throw EngineError(code, describe(code, args), *holder);
        raise(code, args);
    };
    if (mode == Mode::Shared) {
        if (!ofd::lock(fd_, kModeByte, 1, F_RDLCK)) {
            if (ofd::conflict(fd_, kCompactByte, 1, F_RDLCK)) fail(ErrorCode::FileLocked, {});
            LockHolder holder;
            for (int s = 0; s < kSlots; ++s) {
                if (!ofd::conflict(fd_, kSlotLockBase + s, 1, F_WRLCK)) continue;
                const SlotRecord r = readRecord(fd_, s);
                if (r.exclusive) {
                    holder = toHolder(r);
                    break;
                }
            }
            fail(ErrorCode::OpenedExclusively, {holder.computerName, holder.userName}, holder);
        }
    } else {
        if (!ofd::lock(fd_, kModeByte, 1, F_WRLCK)) {
            if (mode == Mode::Compaction) fail(ErrorCode::CompactInUse, {databasePath});
            if (ofd::conflict(fd_, kCompactByte, 1, F_RDLCK)) fail(ErrorCode::FileLocked, {});
            fail(ErrorCode::FileInUse, {databasePath});
        }
        if (mode == Mode::Compaction) {
            if (!ofd::lock(fd_, kCompactByte, 1, F_WRLCK)) fail(ErrorCode::CompactInUse, {databasePath});
            // Nobody is in by this lock file; sessions in by one removed or replaced since
            // still have the file open.
            if (DatabaseHold::sessionsIn(databasePath)) fail(ErrorCode::CompactInUse, {databasePath});
            return;  // compaction takes no roster slot
        }
    }
    const bool first = takePresence(databasePath);
    for (int s = 0; s < kSlots; ++s) {
        if (ofd::lock(fd_, kSlotLockBase + s, 1, F_WRLCK)) {
            slot_ = s;
            break;
        }
    }
    if (slot_ < 0) fail(ErrorCode::FileLocked, {});
    // A new generation of the slot: the row locks of the slot's earlier sessions are
    // free from here on.
    const SlotRecord before = readRecord(fd_, slot_);
    // The length the file had before this session's record lengthened it (a file cut to
    // nothing is that, not the length the record gave it).
    struct stat found {};
    if (fstat(fd_, &found) != 0) refuseFile(path_, errno);
    generation_ = (before.generation + 1) % kGenerationLimit;
    if (generation_ == 0) generation_ = 1;
    std::string rec = std::string(kRecordMark) + "\x1f" + (mode == Mode::Exclusive ? "X" : "S") + "\x1f" +
                      processToken() + "\x1f" + computer.substr(0, 80) + "\x1f" + user.substr(0, 80);
    rec.resize(kSlotRecordSize, '\0');
    const std::uint64_t open = 0;
    std::memcpy(rec.data() + kSlotGeneration, &generation_, sizeof generation_);
    std::memcpy(rec.data() + kSlotClosed, &open, sizeof open);
    if (!pwriteAll(fd_, rec.data(), rec.size(), kSlotRecordBase + slot_ * kSlotRecordSize)) refuseFile(path_, errno);
    // Our record is written first: sessions opening at the same moment each find the
    // other's record written.
    refuseUnsound(found.st_size);
    table_ = std::make_unique<RowLockTable>(fd_, kRowTableBase, kRowLatch, path_);
    // A session of the slot that did not close cleanly (its process killed) may have
    // left row locks behind: free already, they are cleared now so they do not lengthen
    // the searches of every session.
    if (!first && before.generation > 0 && !before.closedCleanly) {
        try {
            table_->sweep([this](std::uint64_t o) { return liveOwner(o).has_value(); });
        } catch (const EngineError&) {
            // What stays is taken over where a session meets it; this session leaves
            // without its closed mark, so the table is cleared once nobody is in.
            unswept_ = true;
        }
    }
    // Taken once in, and given up before the lock file (see DatabaseHold).
    hold_ = std::make_unique<DatabaseHold>(databasePath);
}

void LockFile::refuseUnsound(std::int64_t size) const {
    // Shorter than its layout under sessions already in: cut short, unless a session of an
    // earlier build made it (those did not make the file whole), which is named first.
    const bool cutShort = size < kFileEnd;
    // The mark the first session wrote once the table was whole: gone while sessions are
    // in, the file was written over with zeros (cut to nothing and made long again, say).
    char made[sizeof kTableMade] = {};
    const bool unmade = !cutShort && (pread(fd_, made, sizeof made, kTableMadeAt) != sizeof made ||
                                      std::memcmp(made, kTableMade, sizeof made) != 0);
    std::vector<int> live;
    for (int s = 0; s < kSlots; ++s) {
        if (s != slot_ && ofd::conflict(fd_, kSlotLockBase + s, 1, F_WRLCK)) live.push_back(s);
    }
    // The records of the sessions in, looked at together until they settle: a session
    // that has just taken its slot writes its record a moment later, and a read may meet
    // that write half done. Another layout's record counts after a tenth of a second; a
    // missing or unreadable one after two seconds, unless the file is damaged already.
    constexpr auto kLook = std::chrono::milliseconds(5);
    const auto start = std::chrono::steady_clock::now();
    std::vector<SlotRecord> records(live.size());
    bool unreadable = false, unrecorded = false;
    for (;;) {
        const auto waited = std::chrono::steady_clock::now() - start;
        bool pending = false;
        unreadable = unrecorded = false;
        for (std::size_t i = 0; i < live.size(); ++i) {
            SlotRecord& r = records[i];
            if (r.valid) continue;
            r = readRecord(fd_, live[i]);
            if (r.valid) continue;
            if (r.kind == SlotRecord::Kind::OtherLayout && waited >= std::chrono::milliseconds(100)) {
                refuseFile(path_, "it is open on workstation '" + r.computer +
                                      "', which runs another version of the program (another lock layout)");
            }
            pending = true;
            unreadable = unreadable || r.kind == SlotRecord::Kind::Unreadable;
            unrecorded = unrecorded || r.kind == SlotRecord::Kind::Blank;
        }
        // Only a record not written at all is waited for longer, and only in a file whole.
        const bool longer = unrecorded && !cutShort && !unmade;
        if (!pending || waited >= (longer ? std::chrono::milliseconds(2000) : std::chrono::milliseconds(100))) break;
        std::this_thread::sleep_for(kLook);
    }
    if (cutShort) {
        refuseFile(path_, "damaged: cut short to " + std::to_string(size) + " bytes while the database is open");
    }
    if (unmade && !live.empty()) {
        refuseFile(path_,
                   "damaged: written over with zeros while the database is open (cut short and made long again, or "
                   "cleared)");
    }
    if (unreadable) refuseFile(path_, kUnreadableRecord);
    if (unrecorded) {
        refuseFile(path_,
                   "a session in it has written no record: the file is damaged, or that session's program stopped "
                   "while it opened the database");
    }
}

LockFile::~LockFile() {
    if (fd_ < 0) return;
    if (table_) {
        std::vector<RowLockTable::Held> held = unreleased_;
        for (const auto& [tag, row] : rows_) held.push_back(RowLockTable::Held{tag, row.at});
        // Without the mark the slot's next session clears what is left (and the first
        // session into the file once nobody is in, the whole table).
        if (table_->releaseHeld(held, owner()).empty() && !unswept_ && !table_->metDamage()) {
            const std::uint64_t closed = 1;
            pwriteAll(fd_, &closed, sizeof closed, kSlotRecordBase + slot_ * kSlotRecordSize + kSlotClosed);
        }
    }
    // The hold on the database file goes first: a session that finds this lock file
    // free never finds this session's hold still there.
    hold_.reset();
    ::close(fd_);  // drops every lock of this open file description
}

bool LockFile::takePresence(const std::string& databasePath) {
    if (!ofd::lockWaiting(fd_, kPresenceByte, 1, F_RDLCK)) refuseFile(path_, errno);
    // Exclusive only when no other session has the file open: what the counters and
    // the row-lock table hold then belongs to nobody, and is cleared (makeWhole).
    if (!setLock(kPresenceByte, 1, F_WRLCK)) return false;  // others present: keep the shared hold
    // Sessions still in the database hold the lock file they came in by: this one was
    // put in its place (or made anew after it was removed), and their locks are not in it.
    // Asked while the presence is held alone, so nobody joins before the answer.
    if (DatabaseHold::sessionsIn(databasePath)) {
        // A file with a second name (a hard link in another folder) has a lock file beside
        // each name: sessions in by the other name hold theirs.
        struct stat db {};
        if (::stat(databasePath.c_str(), &db) == 0 && db.st_nlink > 1) {
            refuseFile(path_, "the database file has " + std::to_string(db.st_nlink) +
                                  " names (a hard link, in another folder say), and sessions are in by another of "
                                  "them, whose locks are beside that name: open it by the name the others use");
        }
        refuseFile(path_,
                   "it was removed or replaced while the database is open: sessions that came in by the earlier "
                   "lock file are still in, and their locks are not in this one");
    }
    makeWhole();
    setLock(kPresenceByte, 1, F_RDLCK);
    return true;
}

void LockFile::makeWhole() {
    // The file's whole room reserved at once: an honest file never ends inside its tables,
    // and no later write to them meets a full disk. On a full disk the open is refused
    // with the disk-full error, which says what the room is for, and what was reserved
    // is given back.
    struct stat st {};
    if (fstat(fd_, &st) != 0) refuseFile(path_, errno);
    bool reserved = false;
    if (st.st_size < kFileEnd || st.st_blocks * 512 < kFileEnd) {
        if (const int err = posix_fallocate(fd_, 0, kFileEnd); err != 0) {
            const int givenBack = ftruncate(fd_, st.st_size);
            static_cast<void>(givenBack);  // failing that, the next first session reserves it anyway
            if (err == ENOSPC || err == EDQUOT) {
                throw EngineError(ErrorCode::DiskFull,
                                  describe(ErrorCode::DiskFull) + " The lock file '" + path_ + "' needs " +
                                      std::to_string(kFileEnd >> 20) +
                                      " MiB on the disk of the database, which has less room free.");
            }
            refuseFile(path_, err);
        }
        reserved = true;
    }
    // The counters count the keys given out since the file was last opened by nobody.
    static const std::vector<char> zeros(kCounterRecords * 16);
    if (!pwriteAll(fd_, zeros.data(), zeros.size(), kCounterBase)) refuseFile(path_, errno);
    // Sessions that closed cleanly gave back every row they held, which leaves the table
    // empty: it is cleared only when a session did not (its process killed, the file
    // damaged, or made by another layout), and the records with it, whose generations
    // only told the entries of earlier sessions from later ones; and where room was
    // reserved or the table was never written whole (a new file, or one this layout has
    // not made), whose entries read as zeros.
    char made[sizeof kTableMade] = {};
    const bool tableMade = !reserved && pread(fd_, made, sizeof made, kTableMadeAt) == sizeof made &&
                           std::memcmp(made, kTableMade, sizeof made) == 0;
    std::vector<char> records(kSlots * kSlotRecordSize);
    const ssize_t n = pread(fd_, records.data(), records.size(), kSlotRecordBase);
    bool clean = tableMade;
    for (int s = 0; s < kSlots && clean; ++s) {
        const ssize_t at = s * kSlotRecordSize;
        const SlotRecord r = parseRecord(records.data() + at, std::min<ssize_t>(kSlotRecordSize, n - at));
        clean = r.kind == SlotRecord::Kind::Blank || (r.valid && r.closedCleanly);
    }
    if (!clean) {
        // The mark goes first, so a session killed while the table is written leaves it
        // to be written again.
        static const char unmade[sizeof kTableMade] = {};
        if (!pwriteAll(fd_, unmade, sizeof unmade, kTableMadeAt)) refuseFile(path_, errno);
        RowLockTable(fd_, kRowTableBase, kRowLatch, path_).clear();
        std::fill(records.begin(), records.end(), '\0');
        if (!pwriteAll(fd_, records.data(), records.size(), kSlotRecordBase)) refuseFile(path_, errno);
        if (!pwriteAll(fd_, kTableMade, sizeof kTableMade, kTableMadeAt)) refuseFile(path_, errno);
    }
    // What compactions killed midway left in the folder goes now: this file's first
    // session is the first to look there since.
    files::sweepWorkFiles(std::filesystem::path(path_).parent_path().string());
}

bool LockFile::setLock(std::int64_t start, std::int64_t len, short type) const {
    return ofd::lock(fd_, start, len, type);
}

void LockFile::unlock(std::int64_t start, std::int64_t len) const { ofd::lock(fd_, start, len, F_UNLCK); }

LockHolder LockFile::readSlot(int slot) const { return toHolder(readRecord(fd_, slot)); }

std::optional<LockHolder> LockFile::holderOfSlotLockAt(std::int64_t start, std::int64_t len) const {
    // A slot's lock is one byte; a longer one (a table lock over every slot's mark) names
    // no slot.
    if (auto lock = ofd::conflictingLock(fd_, start, len, F_WRLCK); lock && lock->second == 1)
        return readSlot(static_cast<int>(lock->first - start));
    return std::nullopt;
}

std::optional<LockHolder> LockFile::tableHolder(std::uint64_t t) const {
    // A table lock's holder first (its own byte names it), then a holder of rows.
    if (auto holder = holderOfSlotLockAt(tableLockMarks(t), 256)) return holder;
    if (auto holder = holderOfSlotLockAt(rowMarks(t), 256)) return holder;
    return LockHolder{};
}

std::optional<LockHolder> LockFile::liveOwner(std::uint64_t ownerWord) {
    if (deadOwners_.count(ownerWord)) return std::nullopt;
    const int s = static_cast<int>(ownerWord & 0xff) - 1;
    const std::uint64_t generation = ownerWord >> 8;
    if (s == slot_) {
        if (generation == generation_) return readSlot(s);
    } else if (s >= 0 && s < kSlots && ofd::conflict(fd_, kSlotLockBase + s, 1, F_WRLCK)) {
        // The slot's generation changes only when a new session takes a free slot, so
        // one that differs is an owner gone for good. A record that cannot be read names
        // no generation: its owner may live, so nothing is taken from it. Nor from a live
        // slot whose record is blank: records are cleared only with the table, so an entry
        // of the slot outlived its record, which the file lost (written over with zeros).
        const SlotRecord r = settledRecord(fd_, s, false);
        if (r.kind == SlotRecord::Kind::Unreadable) refuseFile(path_, kUnreadableRecord);
        if (r.kind == SlotRecord::Kind::Blank) refuseFile(path_, kBlankRecord);
        if (r.valid && r.generation == generation) return toHolder(r);
    }
    // The slot is free or holds a later session: the owner is gone, and stays gone.
    deadOwners_.insert(ownerWord);
    return std::nullopt;
}

std::int64_t LockFile::rowMarks(std::uint64_t t) { return kTableIdBase + static_cast<std::int64_t>(t) * 256; }
std::int64_t LockFile::tableLockMarks(std::uint64_t t) { return kTableBase + static_cast<std::int64_t>(t) * 256; }

bool LockFile::enterTable(std::uint64_t t, short type, std::optional<LockHolder>& holder) {
    if (type == F_RDLCK) {
        // Rows: the session's own mark, refused only by a table lock (which holds every mark).
        if (setLock(rowMarks(t) + slot_, 1, F_WRLCK)) return true;
    } else if (setLock(rowMarks(t), 256, F_WRLCK)) {
        // The table lock: every slot's mark, refused while anyone else holds one; and its
        // own byte among the table locks' marks, which names its holder.
        setLock(tableLockMarks(t) + slot_, 1, F_WRLCK);
        return true;
    }
    holder = tableHolder(t);
    return false;
}

void LockFile::leaveTable(std::uint64_t t) {
    auto it = tables_.find(t);
    unlock(rowMarks(t), 256);  // an unlock releases only this open's own locks
    if (it != tables_.end() && it->second.exclusive > 0) unlock(tableLockMarks(t) + slot_, 1);
    if (it != tables_.end()) tables_.erase(it);
}

std::optional<LockHolder> LockFile::tryLockRow(const std::string& table, std::int64_t key) {
    const std::uint64_t tag = rowTag(table, key);
    if (auto it = rows_.find(tag); it != rows_.end()) {
        ++it->second.count;
        return std::nullopt;
    }
    const std::uint64_t t = tableHash(table);
    TableHold& hold = tables_[t];
    std::optional<LockHolder> holder;
    const bool entering = hold.rows == 0 && hold.exclusive == 0;
    if (entering && !enterTable(t, F_RDLCK, holder)) {
        tables_.erase(t);
        return holder;
    }
    bool taken = false;
    std::uint64_t at = RowLockTable::kUnknown;
    try {
        taken = table_->take(
            tag, owner(),
            [&](std::uint64_t o) {
                holder = liveOwner(o);
                return holder.has_value();
            },
            &at);
    } catch (...) {
        if (entering) leaveTable(t);
        throw;
    }
    if (!taken) {
        if (entering) leaveTable(t);
        return holder ? holder : LockHolder{};
    }
    ++hold.rows;
    rows_[tag] = RowHold{1, at};
    // A release that could not be written before: taken again, so not to be given up.
    if (!unreleased_.empty()) {
        unreleased_.erase(std::remove_if(unreleased_.begin(), unreleased_.end(),
                                         [tag](const RowLockTable::Held& h) { return h.tag == tag; }),
                          unreleased_.end());
    }
    return std::nullopt;
}

std::optional<LockHolder> LockFile::tryLockRows(const std::vector<std::pair<std::string, std::int64_t>>& rows) {
    std::vector<std::uint64_t> counted;  // rows held already: counted once more
    std::vector<std::uint64_t> tags;     // rows to take, in their order
    std::vector<std::uint64_t> tableOf;  // the table of each
    std::vector<std::uint64_t> again;    // a row named twice among the new ones
    std::vector<std::uint64_t> entered;  // tables this call entered
    std::vector<std::uint64_t> at;       // the places of the entries taken
    // Everything this call did, undone: the rows taken given back, the tables entered left.
    const auto undo = [&] {
        std::vector<RowLockTable::Held> held;
        for (std::size_t i = 0; i < at.size(); ++i) held.push_back(RowLockTable::Held{tags[i], at[i]});
        if (!held.empty()) releaseRows(std::move(held));
        for (const std::uint64_t tag : counted) --rows_.at(tag).count;
        for (const std::uint64_t t : entered) leaveTable(t);
    };
    std::optional<LockHolder> holder;
    for (const auto& [table, key] : rows) {
        const std::uint64_t tag = rowTag(table, key);
        if (auto it = rows_.find(tag); it != rows_.end()) {
            ++it->second.count;
            counted.push_back(tag);
            continue;
        }
        if (std::find(tags.begin(), tags.end(), tag) != tags.end()) {
            again.push_back(tag);
            continue;
        }
        const std::uint64_t t = tableHash(table);
        TableHold& hold = tables_[t];
        if (hold.rows == 0 && hold.exclusive == 0 && std::find(entered.begin(), entered.end(), t) == entered.end()) {
            if (!enterTable(t, F_RDLCK, holder)) {
                tables_.erase(t);
                undo();
                return holder;
            }
            entered.push_back(t);
        }
        tags.push_back(tag);
        tableOf.push_back(t);
    }
    std::size_t taken = 0;
    if (!tags.empty()) {
        try {
            taken = table_->takeAll(
                tags, owner(),
                [&](std::uint64_t o) {
                    holder = liveOwner(o);
                    return holder.has_value();
                },
                at);
        } catch (...) {
            undo();
            throw;
        }
    }
    if (taken < tags.size()) {
        undo();
        return holder ? holder : LockHolder{};
    }
    for (std::size_t i = 0; i < tags.size(); ++i) {
        ++tables_[tableOf[i]].rows;
        rows_[tags[i]] = RowHold{1, at[i]};
    }
    for (const std::uint64_t tag : again) ++rows_.at(tag).count;
    // A release that could not be written before: taken again, so not to be given up.
    if (!unreleased_.empty()) {
        unreleased_.erase(std::remove_if(unreleased_.begin(), unreleased_.end(),
                                         [&](const RowLockTable::Held& h) {
                                             return std::find(tags.begin(), tags.end(), h.tag) != tags.end();
                                         }),
                          unreleased_.end());
    }
    return std::nullopt;
}

void LockFile::releaseRows(std::vector<RowLockTable::Held> held) {
    held.insert(held.end(), unreleased_.begin(), unreleased_.end());
    unreleased_ = table_->releaseHeld(held, owner());
}

void LockFile::unlockRow(const std::string& table, std::int64_t key) {
    const std::uint64_t tag = rowTag(table, key);
    auto it = rows_.find(tag);
    if (it == rows_.end()) return;
    if (--it->second.count > 0) return;
    const RowLockTable::Held held{tag, it->second.at};
    rows_.erase(it);
    releaseRows({held});
    const std::uint64_t t = tableHash(table);
    auto ht = tables_.find(t);
    if (ht == tables_.end()) return;
    if (--ht->second.rows <= 0 && ht->second.exclusive == 0) leaveTable(t);
}

void LockFile::confirmHeldRows() const {
    if (!table_ || (rows_.empty() && unreleased_.empty())) return;
    std::vector<RowLockTable::Held> held;
    held.reserve(rows_.size());
    for (const auto& [tag, row] : rows_) held.push_back(RowLockTable::Held{tag, row.at});
    if (const auto why = table_->confirm(held, owner())) raise(ErrorCode::LockLost, {path_, *why});
}

bool LockFile::holdsRow(const std::string& table, std::int64_t key) const {
    return rows_.count(rowTag(table, key)) > 0;
}

void LockFile::unlockAllRows() {
    if (rows_.empty() && unreleased_.empty()) return;
    std::vector<RowLockTable::Held> held;
    held.reserve(rows_.size());
    for (const auto& [tag, row] : rows_) held.push_back(RowLockTable::Held{tag, row.at});
    rows_.clear();
    releaseRows(std::move(held));
    if (std::all_of(tables_.begin(), tables_.end(), [](const auto& e) { return e.second.exclusive == 0; })) {
        // No table lock stays: one call for every table lock mark and every row mark, which
        // lie one after the other (an unlock releases only this open's own locks).
        static_assert(kTableBase < kTableIdBase);
        unlock(kTableBase, kTableIdEnd - kTableBase);
        tables_.clear();
        return;
    }
    for (auto it = tables_.begin(); it != tables_.end();) {
        const std::uint64_t t = it->first;
        it->second.rows = 0;
        ++it;
        if (tables_.at(t).exclusive == 0) leaveTable(t);
    }
}

std::optional<LockHolder> LockFile::tryLockTable(const std::string& table) {
    const std::uint64_t t = tableHash(table);
    TableHold& hold = tables_[t];
    if (hold.exclusive > 0) {
        ++hold.exclusive;
        return std::nullopt;
    }
    std::optional<LockHolder> holder;
    if (hold.rows == 0) {
        if (!enterTable(t, F_WRLCK, holder)) {
            tables_.erase(t);
            return holder;
        }
    } else {
        // Rows of it held already: the session's own mark becomes part of the lock.
        if (!setLock(rowMarks(t), 256, F_WRLCK)) return tableHolder(t);
        setLock(tableLockMarks(t) + slot_, 1, F_WRLCK);
    }
    hold.exclusive = 1;
    return std::nullopt;
}

void LockFile::unlockTable(const std::string& table) {
    const std::uint64_t t = tableHash(table);
    auto it = tables_.find(t);
    if (it == tables_.end() || it->second.exclusive == 0) return;
    if (--it->second.exclusive > 0) return;
    if (it->second.rows > 0) {
        // Its rows stay held: every mark but its own let go.
        if (slot_ > 0) unlock(rowMarks(t), slot_);  // a length of 0 would reach the end of the file
        unlock(rowMarks(t) + slot_ + 1, 255 - slot_);
        unlock(tableLockMarks(t) + slot_, 1);
    } else {
        unlock(tableLockMarks(t) + slot_, 1);
        leaveTable(t);
    }
}

bool LockFile::holdsTable(const std::string& table) const {
    auto it = tables_.find(tableHash(table));
    return it != tables_.end() && it->second.exclusive > 0;
}

void LockFile::withKeyCounter(const std::string& table, const std::function<void(std::optional<std::int64_t>&)>& fn) {
    struct Latch {
        int fd;
        Latch(int f, const std::string& path) : fd(f) {
            if (!ofd::lockWaiting(fd, kCounterLatch, 1, F_WRLCK)) refuseFile(path, errno);
        }
        ~Latch() { ofd::lock(fd, kCounterLatch, 1, F_UNLCK); }
    } latch(fd_, path_);
    // Open addressing from the table's home record; a table's record is never removed
    // while the file is open anywhere, so the first empty record ends the search.
    const std::uint64_t tag = tableHash(table) + 1;
    struct Record {
        std::uint64_t tag;
        std::int64_t high;
    } rec{0, 0};
    std::int64_t at = -1;
    for (std::uint64_t i = 0; i < kCounterRecords; ++i) {
        const std::int64_t offset =
            kCounterBase + static_cast<std::int64_t>(((tag + i) % kCounterRecords) * sizeof(Record));
        Record r{0, 0};
        const ssize_t n = pread(fd_, &r, sizeof r, offset);
        if (n < 0) refuseFile(path_, errno);
        // The counters were there from the file's making (see RowLockTable).
        if (n != static_cast<ssize_t>(sizeof r)) refuseFile(path_, "damaged: cut short inside its AutoNumber counters");
        if (r.tag != 0) {
            const auto unsealed = RowLockTable::unsealed(static_cast<std::uint64_t>(r.high), r.tag);
            if (!unsealed) refuseFile(path_, "damaged: its AutoNumber counters hold bytes no session wrote");
            r.tag = *unsealed;
        } else if (r.high != 0) {
            refuseFile(path_, "damaged: its AutoNumber counters hold bytes no session wrote");
        }
        if (r.tag == tag || r.tag == 0) {
            at = offset;
            rec = r;
            break;
        }
    }
    if (at < 0) refuseFile(path_, "no room for another counter");
    std::optional<std::int64_t> value;
    if (rec.tag == tag) value = rec.high;
    const std::optional<std::int64_t> before = value;
    fn(value);
    if (value && value != before) {
        const Record out{RowLockTable::sealed(static_cast<std::uint64_t>(*value), tag), *value};
        if (!pwriteAll(fd_, &out, sizeof out, at)) refuseFile(path_, errno);
    }
}

std::vector<RosterEntry> LockFile::roster(const std::string& databasePath) {
    std::vector<RosterEntry> out;
    const int fd = openLockFileForReading(lockFilePath(databasePath));
    if (fd < 0) return out;
    for (int s = 0; s < kSlots; ++s) {
        if (!ofd::conflict(fd, kSlotLockBase + s, 1, F_WRLCK)) continue;
        const SlotRecord r = readRecord(fd, s);
        if (!r.valid) continue;
        out.push_back(RosterEntry{r.computer, r.user, true, false});
    }
    ::close(fd);
    return out;
}

bool LockFile::inUse(const std::string& databasePath) {
    const int fd = openLockFileForReading(lockFilePath(databasePath));
    if (fd < 0) return false;
    const bool used = ofd::conflict(fd, kModeByte, 1, F_WRLCK).has_value();
    ::close(fd);
    return used;
}

}  // namespace fu::db
