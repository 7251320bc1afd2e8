#include "platform/db/RowLockTable.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/db/Errors.h"
#include "platform/db/OfdLocks.h"

namespace fu::db {

namespace {
constexpr std::uint64_t kWindow = 64;       // entries read at once (1 KiB)
constexpr std::uint64_t kFirstWindow = 16;  // entries a search reads first (256 bytes)
constexpr std::uint64_t kMaxProbe = 4096;   // a search gives up after this many entries
constexpr std::size_t kReleaseBatch = 256;  // releases under one hold of the latch
// How long a call waits for another session's hold of the latch (a few system calls
// long) before it gives up with the lock-conflict error the program's waits retry on:
// never for ever, even when the holder's process is stopped or its host gone.
constexpr std::chrono::seconds kLatchPatience{2};

}  // namespace

class RowLockTable::Latch {
public:
    explicit Latch(const RowLockTable& t) : t_(t) {
        if (ofd::lock(t.fd_, t.latch_, 1, F_WRLCK)) return;
        const auto until = std::chrono::steady_clock::now() + kLatchPatience;
        for (int tries = 1;; ++tries) {
            if (errno != EAGAIN && errno != EACCES && errno != EINTR) t.fail(errno);
            if (tries < 64)
                sched_yield();
            else
                std::this_thread::sleep_for(std::chrono::microseconds(tries < 256 ? 20 : 500));
            if (ofd::lock(t.fd_, t.latch_, 1, F_WRLCK)) return;
            if (std::chrono::steady_clock::now() > until) {
                throw EngineError(ErrorCode::FileBusy, describe(ErrorCode::FileBusy), LockHolder{});
            }
        }
    }
    ~Latch() { ofd::lock(t_.fd_, t_.latch_, 1, F_UNLCK); }
    Latch(const Latch&) = delete;
    Latch& operator=(const Latch&) = delete;

private:
    const RowLockTable& t_;
};

RowLockTable::RowLockTable(int fd, std::int64_t base, std::int64_t latch, std::string path, std::uint64_t entries)
    : fd_(fd),
      base_(base),
      latch_(latch),
      path_(std::move(path)),
      entries_(entries),
      mask_(entries - 1),
      window_(std::min(kWindow, entries)),
      firstWindow_(std::min(kFirstWindow, entries)),
      maxProbe_(std::min(kMaxProbe, entries)) {}

void RowLockTable::fail(int err) const { refuseFile(path_, err); }

void RowLockTable::damaged(const char* what) const {
    metDamage_ = true;
    refuseFile(path_, std::string("damaged: ") + what);
}

namespace {
std::uint64_t seal(std::uint64_t key, std::uint64_t value) {
    std::uint64_t h = key ^ (value * 0x9e3779b97f4a7c15ull);
    h ^= h >> 31;
    h *= 0xd6e8feb86659fd93ull;
    h ^= h >> 32;
    return h >> 48;
}
}  // namespace

std::uint64_t RowLockTable::sealed(std::uint64_t key, std::uint64_t value) { return value | (seal(key, value) << 48); }

namespace {
// How an entry lies in the file: its tag under a mask, so that no tag is stored as zero,
// and its owner word sealed; an empty entry as a mark of its own. So an entry never reads
// as zeros: zeros are bytes no session wrote.
constexpr std::uint64_t kTagMask = 0x5a17c0de4f3e9b21ull;
constexpr std::uint64_t kEmptyWord = 0xe3a9d1f05c2b7468ull;
}  // namespace

RowLockTable::Entry RowLockTable::encoded(std::uint64_t tag, std::uint64_t owner) {
    return Entry{tag ^ kTagMask, tag == 0 ? kEmptyWord : sealed(tag, owner)};
}

std::optional<std::uint64_t> RowLockTable::unsealed(std::uint64_t key, std::uint64_t word) {
    const std::uint64_t value = word & (kValueLimit - 1);
    if (word >> 48 != seal(key, value)) return std::nullopt;
    return value;
}

std::uint64_t RowLockTable::home(std::uint64_t tag) const {
    // The tag is an FNV hash, whose low bits are weak: mixed before they pick the entry.
    tag ^= tag >> 30;
    tag *= 0xbf58476d1ce4e5b9ull;
    tag ^= tag >> 27;
    tag *= 0x94d049bb133111ebull;
    tag ^= tag >> 31;
    return tag & mask_;
}

RowLockTable::Read RowLockTable::readChecked(std::uint64_t first, std::uint64_t count, Entry* out) const {
    first &= mask_;
    Read found = Read::Sound;
    while (count > 0) {
        const std::uint64_t n = std::min(count, entries_ - first);  // up to the end, then from the start
        auto* bytes = reinterpret_cast<char*>(out);
        const std::size_t want = n * sizeof(Entry);
        std::size_t got = 0;
        while (got < want) {
            const ssize_t r =
                pread(fd_, bytes + got, want - got, base_ + static_cast<std::int64_t>(first * sizeof(Entry) + got));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) fail(errno);
            // The whole table was there from the file's making: the file was cut short
            // under its sessions, and what it held of their locks is gone.
            if (r == 0) return Read::CutShort;
            got += static_cast<std::size_t>(r);
        }
        for (std::uint64_t i = 0; i < n; ++i) {
            Entry& e = out[i];
            if (e.tag == 0 && e.owner == 0) {
                found = Read::Zeros;
                continue;
            }
            e.tag ^= kTagMask;
            if (e.tag == 0) {
                if (e.owner != kEmptyWord && found == Read::Sound) found = Read::Unwritten;
                e.owner = 0;
                continue;
            }
            const auto owner = unsealed(e.tag, e.owner);
            if (!owner && found == Read::Sound) found = Read::Unwritten;
            e.owner = owner.value_or(0);
        }
        out += n;
        count -= n;
        first = 0;
    }
    return found;
}

void RowLockTable::read(std::uint64_t first, std::uint64_t count, Entry* out) const {
    switch (readChecked(first, count, out)) {
        case Read::Sound:
            return;
        case Read::CutShort:
            damaged("cut short inside its table of row locks");
        case Read::Zeros:
            damaged("part of its table of row locks reads as zeros (written over, or cut short and made long again)");
        case Read::Unwritten:
            damaged("its table of row locks holds bytes no session wrote");
    }
}

void RowLockTable::write(std::uint64_t at, const Entry* entries, std::uint64_t count) const {
    at &= mask_;
    Entry stored[kWindow];  // up to a window of entries at a time, as the file holds them
    while (count > 0) {
        const std::uint64_t n = std::min({count, entries_ - at, kWindow});
        for (std::uint64_t i = 0; i < n; ++i) stored[i] = encoded(entries[i].tag, entries[i].owner);
        const std::size_t bytes = n * sizeof(Entry);
        const ssize_t w = pwrite(fd_, stored, bytes, base_ + static_cast<std::int64_t>(at * sizeof(Entry)));
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) fail(errno);
        if (static_cast<std::size_t>(w) != bytes) fail(ENOSPC);  // a short write: the disk filled
        entries += n;
        count -= n;
        at = (at + n) & mask_;
    }
}

void RowLockTable::writeOwner(std::uint64_t at, std::uint64_t tag, std::uint64_t owner) const {
    const std::int64_t offset = base_ + static_cast<std::int64_t>((at & mask_) * sizeof(Entry) + sizeof(std::uint64_t));
    const std::uint64_t word = sealed(tag, owner);
    for (;;) {
        const ssize_t w = pwrite(fd_, &word, sizeof word, offset);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) fail(errno);
        if (w != static_cast<ssize_t>(sizeof word)) fail(ENOSPC);
        return;
    }
}

bool RowLockTable::take(std::uint64_t tag, std::uint64_t owner, const Alive& alive, std::uint64_t* at) {
    Latch latch(*this);
    return takeLatched(tag, owner, alive, at);
}

std::size_t RowLockTable::takeAll(const std::vector<std::uint64_t>& tags, std::uint64_t owner, const Alive& alive,
                                  std::vector<std::uint64_t>& at) {
    Latch latch(*this);
    std::size_t taken = 0;
    for (const std::uint64_t tag : tags) {
        std::uint64_t where = kUnknown;
        if (!takeLatched(tag, owner, alive, &where)) break;
        at.push_back(where);
        ++taken;
    }
    return taken;
}

bool RowLockTable::takeLatched(std::uint64_t tag, std::uint64_t owner, const Alive& alive, std::uint64_t* at) {
    const std::uint64_t start = home(tag);
    std::optional<std::uint64_t> reuse;  // the first tombstone on the way
    Entry window[kWindow];               // up to window_ of them used
    const auto taken = [&](std::uint64_t where) {
        if (at) *at = where & mask_;
        return true;
    };
    // The first read is short: in a table that is not crowded the search ends within a
    // few entries of the tag's home.
    for (std::uint64_t probed = 0, w = firstWindow_; probed < maxProbe_; probed += w, w = window_) {
        w = std::min(w, maxProbe_ - probed);
        read(start + probed, w, window);
        for (std::uint64_t i = 0; i < w; ++i) {
            const std::uint64_t here = (start + probed + i) & mask_;
            const Entry& e = window[i];
            if (e.tag == 0) {
                const Entry mine{tag, owner};
                write(reuse.value_or(here), &mine, 1);
                return taken(reuse.value_or(here));
            }
            if (e.owner == 0) {
                if (!reuse) reuse = here;
                continue;
            }
            if (e.tag != tag) continue;
            if (e.owner == owner) return taken(here);
            if (alive(e.owner)) return false;
            // A dead session's lock: taken over where it stands.
            writeOwner(here, tag, owner);
            return taken(here);
        }
    }
    if (!reuse) refuseFile(path_, "too many row locks");
    const Entry mine{tag, owner};
    write(*reuse, &mine, 1);
    return taken(*reuse);
}

std::optional<std::uint64_t> RowLockTable::find(std::uint64_t tag, std::uint64_t owner) const {
    const std::uint64_t start = home(tag);
    Entry window[kWindow];
    for (std::uint64_t probed = 0, w = firstWindow_; probed < maxProbe_; probed += w, w = window_) {
        w = std::min(w, maxProbe_ - probed);
        read(start + probed, w, window);
        for (std::uint64_t i = 0; i < w; ++i) {
            const Entry& e = window[i];
            if (e.tag == 0) return std::nullopt;  // not held
            if (e.tag == tag && e.owner == owner) return (start + probed + i) & mask_;
        }
    }
    return std::nullopt;
}

void RowLockTable::releaseAt(std::uint64_t at, std::uint64_t tag, std::uint64_t owner) {
    // The entry and its two neighbours: mostly all a release needs to know.
    Entry around[3];
    read(at - 1, 3, around);
    if (around[1].tag != tag || around[1].owner != owner) {
        // Not where it was taken (never expected): looked for from its home.
        if (const auto found = find(tag, owner)) releaseAt(*found, tag, owner);
        return;
    }
    // The tombstones after it, and what ends them.
    std::uint64_t after = 0;
    bool endsEmpty = around[2].tag == 0;
    if (!endsEmpty && around[2].owner == 0) {
        Entry window[kWindow];
        std::uint64_t k = window_;
        while (after + 1 < maxProbe_) {
            if (k == window_) {
                read(at + 1 + after, window_, window);
                k = 0;
            }
            const Entry& n = window[k++];
            if (n.tag == 0) {
                endsEmpty = true;
                break;
            }
            if (n.owner != 0) break;
            ++after;
        }
        // Every other entry of the table a tombstone: the search came round to this one.
        if (after + 1 == entries_) endsEmpty = true;
    }
    if (!endsEmpty) {
        writeOwner(at, tag, 0);  // a search for a later entry still passes here
        return;
    }
    // An empty entry follows: this entry, the tombstones after it and those just
    // before it become empty. No search passes through them any more, so each
    // write leaves the table sound on its own; this entry first, as it is the
    // one a search may still be looking for.
    const Entry empty{};
    write(at, &empty, 1);
    std::uint64_t first = at, before = 0;
    if (around[0].tag != 0 && around[0].owner == 0) {
        while (after + before + 1 < maxProbe_) {
            Entry back[kWindow];
            read(first - window_, window_, back);
            std::uint64_t j = window_;
            while (j > 0 && back[j - 1].tag != 0 && back[j - 1].owner == 0) --j;
            const std::uint64_t run = window_ - j;
            first -= run;
            before += run;
            if (run < window_) break;
        }
    }
    if (after > 0) {
        const std::vector<Entry> empties(after);
        write(at + 1, empties.data(), after);
    }
    if (before > 0) {
        const std::vector<Entry> empties(before);
        write(first & mask_, empties.data(), before);
    }
}

std::vector<std::uint64_t> RowLockTable::release(const std::vector<std::uint64_t>& tags, std::uint64_t owner) {
    std::vector<Held> held;
    held.reserve(tags.size());
    for (std::uint64_t tag : tags) held.push_back(Held{tag, kUnknown});
    std::vector<std::uint64_t> left;
    for (const Held& h : releaseHeld(held, owner)) left.push_back(h.tag);
    return left;
}

std::vector<RowLockTable::Held> RowLockTable::releaseHeld(const std::vector<Held>& held, std::uint64_t owner) {
    std::size_t i = 0;
    try {
        while (i < held.size()) {
            Latch latch(*this);
            for (std::size_t n = 0; n < kReleaseBatch && i < held.size(); ++n, ++i) {
                const Held& h = held[i];
                if (h.at != kUnknown) {
                    releaseAt(h.at & mask_, h.tag, owner);
                } else if (const auto found = find(h.tag, owner)) {
                    releaseAt(*found, h.tag, owner);
                }
            }
        }
    } catch (const EngineError&) {
        return std::vector<Held>(held.begin() + static_cast<std::ptrdiff_t>(i), held.end());
    }
    return {};
}

void RowLockTable::sweep(const Alive& alive) {
    Latch latch(*this);
    std::vector<Entry> all(entries_);
    read(0, entries_, all.data());
    std::unordered_map<std::uint64_t, bool> lives;
    for (std::uint64_t at = 0; at < entries_; ++at) {
        const std::uint64_t owner = all[at].owner;
        if (owner == 0) continue;
        auto known = lives.find(owner);
        if (known == lives.end()) known = lives.emplace(owner, alive(owner)).first;
        if (known->second) continue;
        writeOwner(at, all[at].tag, 0);
        all[at].owner = 0;
    }
    // Tombstones that end at an empty entry become empty, last first, twice round so a
    // run over the end of the table is reached too.
    const Entry empty{};
    for (std::uint64_t k = 0; k < 2 * entries_; ++k) {
        const std::uint64_t at = mask_ - (k & mask_);
        Entry& e = all[at];
        if (e.tag != 0 && e.owner == 0 && all[(at + 1) & mask_].tag == 0) {
            write(at, &empty, 1);
            e = empty;
        }
    }
}

void RowLockTable::clear() {
    // Written whole: an empty entry is no run of zeros (see encoded).
    constexpr std::uint64_t kChunk = 16384;  // entries written at a time (256 KiB)
    static const std::vector<Entry> empties(kChunk, encoded(0, 0));
    for (std::uint64_t at = 0; at < entries_;) {
        const std::uint64_t n = std::min(kChunk, entries_ - at);
        const std::size_t bytes = n * sizeof(Entry);
        const ssize_t w = pwrite(fd_, empties.data(), bytes, base_ + static_cast<std::int64_t>(at * sizeof(Entry)));
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) fail(errno);
        if (static_cast<std::size_t>(w) != bytes) fail(ENOSPC);
        at += n;
    }
}

bool RowLockTable::isEmpty() const {
    std::vector<Entry> all(entries_);
    read(0, entries_, all.data());
    return std::all_of(all.begin(), all.end(), [](const Entry& e) { return e.tag == 0; });
}

namespace {
constexpr const char* kGone = "written over: the record's entry in it is gone";
constexpr const char* kTakenSince = "written over, and another session has taken the record since";
}  // namespace

std::optional<std::string> RowLockTable::confirm(const std::vector<Held>& held, std::uint64_t owner) const {
    if (held.empty()) return std::nullopt;
    // First without the latch (two system calls fewer on every commit): no one else writes
    // a live entry, so the holder's own entries read as they are. Another session's write
    // of an entry on the way, met half done, reads as damage or as a gap: only then is the
    // answer asked again under the latch, where no write is half done.
    if (!confirmed(held, owner)) return std::nullopt;
    Latch latch(*this);
    return confirmed(held, owner);
}

std::optional<std::string> RowLockTable::confirmed(const std::vector<Held>& held, std::uint64_t owner) const {
    // Many rows: the whole table in one read rather than one read a row.
    constexpr std::size_t kWholeTableFrom = 256;
    std::vector<Entry> all;
    if (held.size() >= kWholeTableFrom) {
        all.resize(entries_);
        // Damage somewhere: each row's own search decides whether it meets it.
        if (readChecked(0, entries_, all.data()) != Read::Sound) all.clear();
    }
    const auto said = [](Read r) -> std::optional<std::string> {
        switch (r) {
            case Read::Sound:
                return std::nullopt;
            case Read::CutShort:
                return std::string("cut short");
            case Read::Zeros:
                return std::string("written over with zeros (cut short and made long again, or part of it cleared)");
            case Read::Unwritten:
                return std::string("written over with bytes no session wrote");
        }
        return std::nullopt;
    };
    std::vector<Entry> run;
    for (const Held& h : held) {
        if (h.at == kUnknown) return std::string(kGone);
        const std::uint64_t start = home(h.tag);
        // A search for the tag passes every entry from its home to the holder's.
        const std::uint64_t length = ((h.at - start) & mask_) + 1;
        if (length > maxProbe_) return std::string(kGone);
        run.resize(length);
        if (all.empty()) {
            if (const auto why = said(readChecked(start, length, run.data()))) return why;
        } else {
            for (std::uint64_t i = 0; i < length; ++i) run[i] = all[(start + i) & mask_];
        }
        const Entry* entries = run.data();
        for (std::uint64_t i = 0; i < length; ++i) {
            const Entry& e = entries[i];
            if (e.tag == h.tag && e.owner != 0 && e.owner != owner) return std::string(kTakenSince);
            // An empty entry on the way ends every search for the tag before the holder's.
            if (e.tag == 0 || (i + 1 == length && (e.tag != h.tag || e.owner != owner))) return std::string(kGone);
        }
    }
    return std::nullopt;
}

}  // namespace fu::db
