#include "platform/db/LockFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <random>

#include "platform/system/TextCase.h"

namespace fu::db {

namespace {
constexpr std::int64_t kModeByte = 0;
constexpr std::int64_t kCompactByte = 1;
constexpr std::int64_t kSlotLockBase = 1024;
constexpr std::int64_t kSlotRecordBase = 4096;
constexpr std::int64_t kSlotRecordSize = 256;
constexpr std::int64_t kTableBase = std::int64_t{1} << 45;
constexpr std::int64_t kTableIdBase = std::int64_t{1} << 46;
constexpr std::int64_t kRowBase = std::int64_t{1} << 50;
constexpr std::int64_t kRowIdBase = std::int64_t{1} << 51;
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

int openLockFile(const std::string& path) { return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666); }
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
    if (fd_ < 0) raise(ErrorCode::LockFileUnavailable, {path_, std::strerror(errno)});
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
    if (fd_ >= 0) ::close(fd_);  // drops every lock of this open file description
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

std::optional<LockHolder> LockFile::tryLockRow(const std::string& table, std::int64_t key) {
    const std::uint64_t h = rowHash(table, key);
    auto it = rows_.find(h);
    if (it != rows_.end()) {
        ++it->second.count;
        return std::nullopt;
    }
    const std::uint64_t t = tableHash(table);
    const std::int64_t tableId = kTableIdBase + static_cast<std::int64_t>(t) * 256;
    const bool firstInTable = tableShares_[t] == 0;
    if (firstInTable) {
        setLock(tableId + slot_, 1, F_WRLCK);
        if (!setLock(kTableBase + static_cast<std::int64_t>(t), 1, F_RDLCK)) {
            auto holder = holderOfSlotLockAt(tableId, 256);
            unlock(tableId + slot_, 1);
            tableShares_.erase(t);
            return holder ? *holder : LockHolder{};
        }
    }
    const std::int64_t rowId = kRowIdBase + static_cast<std::int64_t>(h) * 256;
    setLock(rowId + slot_, 1, F_WRLCK);
    if (!setLock(kRowBase + static_cast<std::int64_t>(h), 1, F_WRLCK)) {
        auto holder = holderOfSlotLockAt(rowId, 256);
        unlock(rowId + slot_, 1);
        if (firstInTable) {
            unlock(kTableBase + static_cast<std::int64_t>(t), 1);
            unlock(tableId + slot_, 1);
            tableShares_.erase(t);
        }
        return holder ? *holder : LockHolder{};
    }
    ++tableShares_[t];
    rows_[h].count = 1;
    return std::nullopt;
}

void LockFile::unlockRow(const std::string& table, std::int64_t key) {
    const std::uint64_t h = rowHash(table, key);
    auto it = rows_.find(h);
    if (it == rows_.end()) return;
    if (--it->second.count > 0) return;
    rows_.erase(it);
    unlock(kRowBase + static_cast<std::int64_t>(h), 1);
    unlock(kRowIdBase + static_cast<std::int64_t>(h) * 256 + slot_, 1);
    const std::uint64_t t = tableHash(table);
    if (--tableShares_[t] <= 0) {
        tableShares_.erase(t);
        unlock(kTableBase + static_cast<std::int64_t>(t), 1);
        unlock(kTableIdBase + static_cast<std::int64_t>(t) * 256 + slot_, 1);
    }
}

bool LockFile::holdsRow(const std::string& table, std::int64_t key) const {
    return rows_.count(rowHash(table, key)) > 0;
}

std::optional<LockHolder> LockFile::tryLockTable(const std::string& table) {
    const std::uint64_t t = tableHash(table);
    const std::int64_t tableId = kTableIdBase + static_cast<std::int64_t>(t) * 256;
    const bool held = tableShares_.count(t) > 0;
    if (!held) setLock(tableId + slot_, 1, F_WRLCK);
    if (!setLock(kTableBase + static_cast<std::int64_t>(t), 1, F_WRLCK)) {
        auto holder = holderOfSlotLockAt(tableId, 256);
        if (!held) unlock(tableId + slot_, 1);
        return holder ? *holder : LockHolder{};
    }
    return std::nullopt;
}

void LockFile::unlockTable(const std::string& table) {
    const std::uint64_t t = tableHash(table);
    if (tableShares_.count(t) > 0) {
        setLock(kTableBase + static_cast<std::int64_t>(t), 1, F_RDLCK);
    } else {
        unlock(kTableBase + static_cast<std::int64_t>(t), 1);
        unlock(kTableIdBase + static_cast<std::int64_t>(t) * 256 + slot_, 1);
    }
}

std::vector<RosterEntry> LockFile::roster(const std::string& databasePath) {
    std::vector<RosterEntry> out;
    const int fd = ::open(lockFilePath(databasePath).c_str(), O_RDONLY | O_CLOEXEC);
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
    const int fd = ::open(lockFilePath(databasePath).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool used = ofdConflict(fd, kModeByte, 1, F_WRLCK).has_value();
    ::close(fd);
    return used;
}

}  // namespace fu::db
