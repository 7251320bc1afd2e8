#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/FileConnection.h"

namespace fu::db {

// The AutoNumber keys a session gives out. Every key is given above the lock file's
// counter of its table, which holds the highest key any live session was given:
// inside a transaction keys come from blocks taken from that counter without writing
// the file, and an insert outside a transaction first raises the file's sequence above
// it. The file's sequence learns a transaction's keys at its commit (or, if it rolls
// back, at once), so a key is never given twice, even after every session has closed
// the file and the counter is gone.
class KeyBlocks {
public:
    // Rows added inside a transaction to a table without an AutoNumber are known by
    // numbers from here up until the commit, where the file numbers them.
    static constexpr std::int64_t kOwnKeyBase = std::int64_t{1} << 62;

    explicit KeyBlocks(FileConnection& conn) : conn_(conn) {}

    // --- inside a transaction
    // The table's first keys will be wanted: the file's highest key is read now, inside
    // the caller's read of the file, rather than on its own at the first key.
    void noteFileHigh(const std::string& table) { fileHighOnce(table, blocks_[table]); }
    // A key for a new row, from a block the session took from the lock file's counter
    // (no write to the file until the commit).
    std::int64_t reserve(const std::string& table);
    // A key given with a new row: no other session is given it. Whether it is one this
    // session was given in this transaction.
    bool claim(const std::string& table, std::int64_t key);
    // A number of the session's own for a new row of a table without an AutoNumber.
    std::int64_t ownKey() { return nextOwnKey_++; }
    bool anyGiven() const;
    // The sequences made to cover every key the transaction gave out (inside the
    // caller's write transaction).
    void record();
    // The transaction ended: the unused rest of a block goes back to the counter when no
    // one took keys after it.
    void returnUnused();

    // --- outside a transaction (or in a step written straight into the file)
    // Runs insert above every key given out anywhere.
    void insertAbove(const std::string& table, const std::function<void()>& insert);
    // Runs insert, which adds one row with the key it is handed (keyGiven: with its own)
    // and returns the row's key, under the table's counter, which learns the key.
    std::int64_t insertKeyed(const std::string& table, bool keyGiven,
                             const std::function<std::int64_t(std::int64_t next)>& insert);
    // The next key, written to the file's sequence at once (inside the caller's write).
    std::int64_t reserveInFile(const std::string& table);
    // A step written straight into the file added rows to the table: a step that rolls
    // back records their keys as given, as a transaction does.
    void noteStepInsert(const std::string& table) { stepInserts_.insert(table); }
    void endStep(bool committed);

    // The session closes.
    void forget() { blocks_.clear(); }

private:
    std::int64_t fileHigh(const std::string& table);
    struct Block;
    // The file's highest key of the table, read once a transaction (before its counter
    // is taken, never while it is held).
    std::int64_t fileHighOnce(const std::string& table, Block& b);
    // Raises the file's sequence of the table to key (inside the caller's write).
    void bumpSequence(const std::string& table, std::int64_t key);

    FileConnection& conn_;
    struct Block {
        std::vector<std::pair<std::int64_t, std::int64_t>> taken;  // this transaction
        std::int64_t next = 1, end = 0;                            // the block's keys not given out yet
        std::int64_t given = 0;                                    // highest key given out this transaction
        std::int64_t size = 0;
        std::optional<std::int64_t> fileHigh;  // the file's highest key when this transaction first read it
    };
    std::map<std::string, Block> blocks_;
    std::int64_t nextOwnKey_ = kOwnKeyBase;
    std::set<std::string> stepInserts_;
};

}  // namespace fu::db
