#include "platform/db/LockFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <random>

#include "platform/system/SharedFiles.h"
#include "platform/system/TextCase.h"

namespace fu::db {

namespace {
constexpr std::int64_t kModeByte = 0;
constexpr std::int64_t kCompactByte = 1;
constexpr std::int64_t kCounterLatch = 2;
constexpr std::int64_t kPresenceByte = 3;
constexpr std::int64_t kSlotLockBase = 1024;
constexpr std::int64_t kSlotRecordBase = 4096;
constexpr std::int64_t kSlotRecordSize = 256;
constexpr std::int64_t kCounterBase = std::int64_t{1} << 20;
constexpr std::uint64_t kCounterRecords = 4096;
constexpr std::int64_t kHolderBase = std::int64_t{2} << 20;
constexpr std::uint64_t kHolderRecords = std::uint64_t{1} << 20;
constexpr std::int64_t kTableBase = std::int64_t{1} << 45;
constexpr std::int64_t kTableIdBase = std::int64_t{1} << 46;
constexpr std::int64_t kRowBase = std::int64_t{1} << 50;
constexpr std::uint64_t kRowMask = (std::uint64_t{1} << 40) - 1;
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
std::uint64_t rowHash(const std::string& table, std::int64_t key) { return fnv(table, std::to_string(key)) & kRowMask; }
std::uint64_t tableHash(const std::string& table) { return fnv(table, "") & kTableMask; }

bool ofdLock(int fd, std::int64_t start, std::int64_t len, short type) {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Waits for the lock: only for the short holds of the counters' latch and of the
// presence byte while the first session clears the file.
bool ofdLockWait(int fd, std::int64_t start, std::int64_t len, short type) {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    while (fcntl(fd, F_OFD_SETLKW, &fl) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

// The start of a lock of another open file description that conflicts with `type`
// on the range, if any.
std::optional<std::int64_t> ofdConflict(int fd, std::int64_t start, std::int64_t len, short type) {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return std::nullopt;
    if (fl.l_type == F_UNLCK) return std::nullopt;
    return static_cast<std::int64_t>(fl.l_start);
}

struct SlotRecord {
    bool valid = false;
    bool exclusive = false;
    std::string token, computer, user;
};

SlotRecord readRecord(int fd, int slot) {
    char buf[kSlotRecordSize + 1] = {};
    const ssize_t n = pread(fd, buf, kSlotRecordSize, kSlotRecordBase + slot * kSlotRecordSize);
    SlotRecord r;
    if (n <= 0) return r;
    std::string text(buf, strnlen(buf, static_cast<std::size_t>(n)));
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
    if (parts.size() < 5 || parts[0] != "FU1") return r;
    r.valid = true;
    r.exclusive = parts[1] == "X";
    r.token = parts[2];
    r.computer = parts[3];
    r.user = parts[4];
    return r;
}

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
        raise(ErrorCode::LockFileUnavailable, {path_, errno == ELOOP    ? "a link"
                                                      : errno == EMLINK ? "a second name of another file"
                                                      : errno == EINVAL ? "not a regular file"
                                                                        : std::strerror(errno)});
    }
    auto fail = [&](ErrorCode code, const std::vector<std::string>& args, std::optional<LockHolder> holder = {}) {
        ::close(fd_);
        fd_ = -1;
        if (holder) throw EngineError(code, describe(code, args), *holder);
        raise(code, args);
    };
    if (mode == Mode::Shared) {
        if (!ofdLock(fd_, kModeByte, 1, F_RDLCK)) {
            if (ofdConflict(fd_, kCompactByte, 1, F_RDLCK)) fail(ErrorCode::FileLocked, {});
            LockHolder holder;
            for (int s = 0; s < kSlots; ++s) {
                if (!ofdConflict(fd_, kSlotLockBase + s, 1, F_WRLCK)) continue;
                const SlotRecord r = readRecord(fd_, s);
                if (r.exclusive) {
                    holder = toHolder(r);
                    break;
                }
            }
            fail(ErrorCode::OpenedExclusively, {holder.computerName, holder.userName}, holder);
        }
    } else {
        if (!ofdLock(fd_, kModeByte, 1, F_WRLCK)) {
            if (mode == Mode::Compaction) fail(ErrorCode::CompactInUse, {databasePath});
            if (ofdConflict(fd_, kCompactByte, 1, F_RDLCK)) fail(ErrorCode::FileLocked, {});
            fail(ErrorCode::FileInUse, {databasePath});
        }
        if (mode == Mode::Compaction) {
            if (!ofdLock(fd_, kCompactByte, 1, F_WRLCK)) fail(ErrorCode::CompactInUse, {databasePath});
            return;  // compaction takes no roster slot
        }
    }
    if (!ofdLockWait(fd_, kPresenceByte, 1, F_RDLCK))
        fail(ErrorCode::LockFileUnavailable, {path_, std::strerror(errno)});
    takePresence();
    mapHolders();
    for (int s = 0; s < kSlots; ++s) {
        if (ofdLock(fd_, kSlotLockBase + s, 1, F_WRLCK)) {
            slot_ = s;
            break;
        }
    }
    if (slot_ < 0) fail(ErrorCode::FileLocked, {});
    std::string rec = std::string("FU1\x1f") + (mode == Mode::Exclusive ? "X" : "S") + "\x1f" + processToken() +
                      "\x1f" + computer.substr(0, 80) + "\x1f" + user.substr(0, 80);
    rec.resize(kSlotRecordSize, '\0');
    if (pwrite(fd_, rec.data(), rec.size(), kSlotRecordBase + slot_ * kSlotRecordSize) != kSlotRecordSize) {
        fail(ErrorCode::LockFileUnavailable, {path_, std::strerror(errno)});
    }
}

LockFile::~LockFile() {
    if (holders_) munmap(holders_, kHolderRecords * sizeof(std::uint64_t));
    if (fd_ >= 0) ::close(fd_);  // drops every lock of this open file description
}

void LockFile::mapHolders() {
    // The holder records are written with every row lock: through a shared mapping that
    // costs no system call. The file is made long enough first (a hole, on disk), and is
    // only ever shortened again while nobody has it open. Without a mapping (a file
    // system that refuses one) they are read and written with pread and pwrite.
    const std::int64_t end = kHolderBase + static_cast<std::int64_t>(kHolderRecords * sizeof(std::uint64_t));
    struct stat st;
    if (fstat(fd_, &st) != 0) return;
    if (st.st_size < end && ftruncate(fd_, end) != 0) return;
    void* p =
        mmap(nullptr, kHolderRecords * sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, kHolderBase);
    if (p != MAP_FAILED) holders_ = static_cast<std::uint64_t*>(p);
}

std::uint64_t LockFile::holderRecord(std::uint64_t h) const {
    const std::uint64_t at = h % kHolderRecords;
    if (holders_) return __atomic_load_n(&holders_[at], __ATOMIC_RELAXED);
    std::uint64_t record = 0;
    if (pread(fd_, &record, sizeof record, kHolderBase + static_cast<std::int64_t>(at * sizeof record)) !=
        static_cast<ssize_t>(sizeof record)) {
        return 0;
    }
    return record;
}

void LockFile::writeHolderRecord(std::uint64_t h) {
    const std::uint64_t at = h % kHolderRecords;
    const std::uint64_t record = (h << 8) | static_cast<std::uint64_t>(slot_);
    if (holders_) {
        __atomic_store_n(&holders_[at], record, __ATOMIC_RELAXED);
    } else if (pwrite(fd_, &record, sizeof record, kHolderBase + static_cast<std::int64_t>(at * sizeof record)) !=
               static_cast<ssize_t>(sizeof record)) {
        // Without the record a refused session names the table's holder instead.
    }
}

void LockFile::takePresence() {
    // Exclusive only when no other session has the file open: what the counters and
    // holder records say then belongs to nobody, and is cleared.
    if (!setLock(kPresenceByte, 1, F_WRLCK)) return;  // others present: keep the shared hold
    struct stat st;
    if (fstat(fd_, &st) == 0 && st.st_size > kCounterBase) {
        if (ftruncate(fd_, kCounterBase) != 0) {
            // Stale records only cost a search a little longer and name a holder less
            // precisely; the open goes on.
        }
    }
    setLock(kPresenceByte, 1, F_RDLCK);
}

bool LockFile::setLock(std::int64_t start, std::int64_t len, short type) const {
    return ofdLock(fd_, start, len, type);
}

void LockFile::unlock(std::int64_t start, std::int64_t len) const { ofdLock(fd_, start, len, F_UNLCK); }

LockHolder LockFile::readSlot(int slot) const { return toHolder(readRecord(fd_, slot)); }

std::optional<LockHolder> LockFile::holderOfSlotLockAt(std::int64_t start, std::int64_t len) const {
    if (auto at = ofdConflict(fd_, start, len, F_WRLCK)) return readSlot(static_cast<int>(*at - start));
    return std::nullopt;
}

std::optional<LockHolder> LockFile::holderOfRow(std::uint64_t h, std::uint64_t t) const {
    const std::int64_t tableId = kTableIdBase + static_cast<std::int64_t>(t) * 256;
    // The record names the slot that took the row last; it is believed while that slot
    // still holds rows of the row's table, else any holder of the table is named.
    const std::uint64_t record = holderRecord(h);
    if ((record >> 8) == h) {
        const int s = static_cast<int>(record & 0xff);
        if (s < kSlots && s != slot_ && ofdConflict(fd_, tableId + s, 1, F_WRLCK)) return readSlot(s);
    }
    return holderOfSlotLockAt(tableId, 256);
}

bool LockFile::enterTable(std::uint64_t t, short type, std::optional<LockHolder>& holder) {
    const std::int64_t tableId = kTableIdBase + static_cast<std::int64_t>(t) * 256;
    setLock(tableId + slot_, 1, F_WRLCK);
    if (setLock(kTableBase + static_cast<std::int64_t>(t), 1, type)) return true;
    holder = holderOfSlotLockAt(tableId, 256);
    if (!holder) holder = LockHolder{};
    unlock(tableId + slot_, 1);
    return false;
}

void LockFile::leaveTable(std::uint64_t t) {
    unlock(kTableBase + static_cast<std::int64_t>(t), 1);
    unlock(kTableIdBase + static_cast<std::int64_t>(t) * 256 + slot_, 1);
    tables_.erase(t);
}

std::optional<LockHolder> LockFile::tryLockRow(const std::string& table, std::int64_t key) {
    const std::uint64_t h = rowHash(table, key);
    if (auto it = rows_.find(h); it != rows_.end()) {
        ++it->second;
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
    if (!setLock(kRowBase + static_cast<std::int64_t>(h), 1, F_WRLCK)) {
        holder = holderOfRow(h, t);
        if (entering) leaveTable(t);
        return holder ? holder : LockHolder{};
    }
    writeHolderRecord(h);
    ++hold.rows;
    rows_[h] = 1;
    return std::nullopt;
}

void LockFile::unlockRow(const std::string& table, std::int64_t key) {
    const std::uint64_t h = rowHash(table, key);
    auto it = rows_.find(h);
    if (it == rows_.end()) return;
    if (--it->second > 0) return;
    rows_.erase(it);
    unlock(kRowBase + static_cast<std::int64_t>(h), 1);
    const std::uint64_t t = tableHash(table);
    auto ht = tables_.find(t);
    if (ht == tables_.end()) return;
    if (--ht->second.rows <= 0 && ht->second.exclusive == 0) leaveTable(t);
}

bool LockFile::holdsRow(const std::string& table, std::int64_t key) const {
    return rows_.count(rowHash(table, key)) > 0;
}

void LockFile::unlockAllRows() {
    if (rows_.empty()) return;
    unlock(kRowBase, static_cast<std::int64_t>(kRowMask) + 1);  // one call for every row byte
    rows_.clear();
    if (std::all_of(tables_.begin(), tables_.end(), [](const auto& e) { return e.second.exclusive == 0; })) {
        // No table lock stays: one call for every table byte and one for every holder mark
        // (an unlock releases only this open's own locks).
        unlock(kTableBase, kTableIdBase - kTableBase);
        unlock(kTableIdBase, kRowBase - kTableIdBase);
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
    } else if (!setLock(kTableBase + static_cast<std::int64_t>(t), 1, F_WRLCK)) {
        holder = holderOfSlotLockAt(kTableIdBase + static_cast<std::int64_t>(t) * 256, 256);
        return holder ? holder : LockHolder{};
    }
    hold.exclusive = 1;
    return std::nullopt;
}

void LockFile::unlockTable(const std::string& table) {
    const std::uint64_t t = tableHash(table);
    auto it = tables_.find(t);
    if (it == tables_.end() || it->second.exclusive == 0) return;
    if (--it->second.exclusive > 0) return;
    if (it->second.rows > 0)
        setLock(kTableBase + static_cast<std::int64_t>(t), 1, F_RDLCK);
    else
        leaveTable(t);
}

bool LockFile::holdsTable(const std::string& table) const {
    auto it = tables_.find(tableHash(table));
    return it != tables_.end() && it->second.exclusive > 0;
}

void LockFile::withKeyCounter(const std::string& table, const std::function<void(std::optional<std::int64_t>&)>& fn) {
    struct Latch {
        int fd;
        explicit Latch(int f) : fd(f) {
            if (!ofdLockWait(fd, kCounterLatch, 1, F_WRLCK))
                raise(ErrorCode::LockFileUnavailable, {"", std::strerror(errno)});
        }
        ~Latch() { ofdLock(fd, kCounterLatch, 1, F_UNLCK); }
    } latch(fd_);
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
        if (pread(fd_, &r, sizeof r, offset) != static_cast<ssize_t>(sizeof r)) r = Record{0, 0};
        if (r.tag == tag || r.tag == 0) {
            at = offset;
            rec = r;
            break;
        }
    }
    if (at < 0) raise(ErrorCode::LockFileUnavailable, {path_, "no room for another counter"});
    std::optional<std::int64_t> value;
    if (rec.tag == tag) value = rec.high;
    const std::optional<std::int64_t> before = value;
    fn(value);
    if (value && value != before) {
        const Record out{tag, *value};
        if (pwrite(fd_, &out, sizeof out, at) != static_cast<ssize_t>(sizeof out)) {
            raise(ErrorCode::LockFileUnavailable, {path_, std::strerror(errno)});
        }
    }
}

std::vector<RosterEntry> LockFile::roster(const std::string& databasePath) {
    std::vector<RosterEntry> out;
    const int fd = openLockFileForReading(lockFilePath(databasePath));
    if (fd < 0) return out;
    for (int s = 0; s < kSlots; ++s) {
        if (!ofdConflict(fd, kSlotLockBase + s, 1, F_WRLCK)) continue;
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
    const bool used = ofdConflict(fd, kModeByte, 1, F_WRLCK).has_value();
    ::close(fd);
    return used;
}

}  // namespace fu::db
