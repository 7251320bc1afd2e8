#include "platform/db/LockFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>

#include "platform/db/LockFileLayout.h"
#include "platform/db/LockFilePath.h"
#include "platform/db/OfdLocks.h"
#include "platform/system/TextCase.h"

namespace fu::db {

using namespace lockfile;

namespace {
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
        const SlotRecord r = settledRecord(fd_, s);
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
