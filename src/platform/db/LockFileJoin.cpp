// How a session comes into the lock file and leaves it: the open-mode locks and a roster
// slot, the first session's making of the file whole, the refusal of a file damaged or
// laid out by another build, and the clean close.
#include "platform/db/LockFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/db/DatabaseHold.h"
#include "platform/db/EngineFiles.h"
#include "platform/db/LockFileLayout.h"
#include "platform/db/LockFilePath.h"
#include "platform/db/OfdLocks.h"

namespace fu::db {

using namespace lockfile;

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

}  // namespace fu::db
