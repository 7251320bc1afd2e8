#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fu::db {

// The row locks of every session of one database: a hash table inside the lock file,
// from a row's tag (a 64-bit hash of its table and key) to its holder's owner word
// (the holder's roster slot and that slot's generation). It is read and written only
// with pread and pwrite under a short latch (an open-file-description lock on one
// byte), so it works the same on a network file system, every write is checked (a full
// disk is an error of the call, never a signal), and a lock costs a few system calls
// whatever the table holds: the kernel's own list of the file's locks keeps only a few
// entries per session.
//
// An owner that died (its process killed) leaves its entries behind; they count as free
// once its slot is no longer held or holds a newer generation (the caller's `alive`
// tells), and are taken over where a session meets them.
//
// Open addressing with linear probing over kEntries entries of 16 bytes (tag, owner):
// tag 0 is an empty entry, which ends every search; owner 0 with a tag is a released
// one (a tombstone), which keeps a search going and is reused by the next take. A release
// followed by an empty entry empties itself and the tombstones just before it, so the
// table does not silt up. Every write is one entry (or empty entries over tombstones that
// end at an empty entry), so a process killed between two writes leaves the table sound.
//
// The file holds the whole table from the moment it is made (its room is reserved), so
// a read that ends inside the table finds the file cut short: refused as damage (3051),
// never taken for empty entries a live session's locks may have stood in. An entry's
// owner word carries a 16-bit seal of its tag and owner in its top bits (owner words
// stay below 2^48), so bytes no session wrote are refused as damage too, where a search
// meets them, instead of passing for other rows' locks. Zeros are never an entry: an
// empty entry is written as a mark of its own (clear() writes the whole table so), so a
// range the file system hands back as zeros (written over with zeros, a hole punched in
// it, the file cut and made long again) is damage too, never a run of empty entries at
// which a search would end and grant a row a live session holds.
//
// What the file holds can still be put back as it was (an older copy written over it):
// then a search may find a row free that a live session holds. So the holder confirms
// its entries (confirm) before what it holds them for is written.
class RowLockTable {
public:
    static constexpr std::uint64_t kEntries = std::uint64_t{1} << 18;
    static constexpr std::uint64_t kEntryBytes = 16;
    // Owner words (and any value sealed) stay below this.
    static constexpr std::uint64_t kValueLimit = std::uint64_t{1} << 48;
    // value (below kValueLimit) with the seal of (key, value) in its top 16 bits; what a
    // word read back holds when its seal is right. Also seals the lock file's AutoNumber
    // counters.
    static std::uint64_t sealed(std::uint64_t key, std::uint64_t value);
    static std::optional<std::uint64_t> unsealed(std::uint64_t key, std::uint64_t word);
    // Whether the owner of an entry lives; called only for an entry whose tag is sought.
    using Alive = std::function<bool(std::uint64_t owner)>;

    // fd: the lock file; base: where the table starts; latch: the byte whose lock guards
    // it; entries: a power of two (fewer than kEntries only in tests, to fill it).
    RowLockTable(int fd, std::int64_t base, std::int64_t latch, std::string path, std::uint64_t entries = kEntries);

    // Takes tag for owner. False (and nothing taken) when a live owner holds it; else
    // true, with the entry's place in *at when given (its release goes straight there).
    // Errors: DiskFull, LockFileUnavailable, FileBusy (the latch stayed taken).
    bool take(std::uint64_t tag, std::uint64_t owner, const Alive& alive, std::uint64_t* at = nullptr);
    // Takes several tags under one hold of the latch, in their order, stopping at the
    // first a live owner holds: how many were taken, each one's place appended to at (on
    // an error too, so the caller can give back what was taken).
    std::size_t takeAll(const std::vector<std::uint64_t>& tags, std::uint64_t owner, const Alive& alive,
                        std::vector<std::uint64_t>& at);
    // Gives up the tags owner holds; an entry not found is passed over. The tags not
    // given up because of an error are returned (the caller tries them again later).
    std::vector<std::uint64_t> release(const std::vector<std::uint64_t>& tags, std::uint64_t owner);
    // The same for entries whose places take gave (kUnknown: looked for). An entry stays
    // where it was taken while its owner lives: no one else writes a live entry.
    static constexpr std::uint64_t kUnknown = ~std::uint64_t{0};
    struct Held {
        std::uint64_t tag;
        std::uint64_t at;
    };
    std::vector<Held> releaseHeld(const std::vector<Held>& held, std::uint64_t owner);
    // Frees every entry whose owner does not live any more (after a session died).
    void sweep(const Alive& alive);
    // Empties every entry (writing the whole table); only while no session is in.
    void clear();
    // Whether a read met the table damaged (cut short, zeros, or bytes no session wrote).
    bool metDamage() const { return metDamage_; }
    // Whether every entry reads as empty.
    bool isEmpty() const;

    // Confirms, under the latch, that every one of held is still owner's where it was
    // taken, and that a search for its tag still meets it before anything that would
    // end the search or grant the tag to another: nothing when so, else what the file
    // shows instead, in words ("cut short", ...) that follow "the lock file was". A row
    // whose entry fails this may have been granted to another session meanwhile, so
    // nothing may be written under its lock any more. Errors: FileBusy, and the system
    // call's own (LockFileUnavailable, never damage: damage is the answer).
    std::optional<std::string> confirm(const std::vector<Held>& held, std::uint64_t owner) const;

private:
    struct Entry {
        std::uint64_t tag = 0;
        std::uint64_t owner = 0;
    };
    class Latch;
    // An entry as the file holds it.
    static Entry encoded(std::uint64_t tag, std::uint64_t owner);
    // What a read found: the entries, or why they cannot be trusted.
    enum class Read { Sound, CutShort, Zeros, Unwritten };
    // take, under the latch the caller holds.
    bool takeLatched(std::uint64_t tag, std::uint64_t owner, const Alive& alive, std::uint64_t* at);
    std::uint64_t home(std::uint64_t tag) const;
    // Reads count entries from first (round the end), refusing damage (3051).
    void read(std::uint64_t first, std::uint64_t count, Entry* out) const;
    // The same, telling damage instead of refusing it.
    Read readChecked(std::uint64_t first, std::uint64_t count, Entry* out) const;
    void write(std::uint64_t at, const Entry* entries, std::uint64_t count) const;
    void writeOwner(std::uint64_t at, std::uint64_t tag, std::uint64_t owner) const;
    // confirm's answer, from what the file shows now.
    std::optional<std::string> confirmed(const std::vector<Held>& held, std::uint64_t owner) const;
    // Where owner's entry for tag is, if anywhere (under the latch).
    std::optional<std::uint64_t> find(std::uint64_t tag, std::uint64_t owner) const;
    // Releases owner's entry for tag at its place.
    void releaseAt(std::uint64_t at, std::uint64_t tag, std::uint64_t owner);
    [[noreturn]] void fail(int err) const;
    [[noreturn]] void damaged(const char* what) const;

    int fd_;
    std::int64_t base_;
    std::int64_t latch_;
    std::string path_;
    std::uint64_t entries_;
    std::uint64_t mask_;
    std::uint64_t window_;       // entries read at once
    std::uint64_t firstWindow_;  // entries a search reads first
    std::uint64_t maxProbe_;     // a search gives up after this many entries
    mutable bool metDamage_ = false;
};

}  // namespace fu::db
