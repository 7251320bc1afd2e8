#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/FileConnection.h"

namespace fu::db {

// The row and table locks a session holds in the lock file: the edit holds (lockRow)
// and a transaction's holds (its writes: rows, or the whole table), each counted once
// per (table, key).
class RowLocks {
public:
    // A statement that would lock more rows than this takes the table's lock instead;
    // so does a transaction that would hold more rows than kHeldRows of one table. One
    // lock then stands for many: no lock call per row, and no room taken in the lock
    // file's table of row locks (a row lock itself costs the same however many are held).
    // The windows keep one record in their long transactions; more rows of a table are
    // written by steps of one call (a rename, a removal), which so hold the table for
    // milliseconds instead of paying six lock-file calls a row (a round trip each on a
    // network share).
    static constexpr std::size_t kStatementRows = 1000;
    static constexpr std::size_t kHeldRows = 16;

    explicit RowLocks(FileConnection& conn) : conn_(conn) {}

    // Takes (or confirms) the row locks of keys for a write: each row, or the table's
    // lock when a statement would lock more than kStatementRows rows, or when the
    // transaction would hold more than kHeldRows rows of the table. Releases what it
    // took when it fails; outside a transaction returns what to release afterwards.
    struct Taken {
        std::vector<std::int64_t> rows;
        bool table = false;
    };
    Taken lockForWrite(const std::string& table, const std::vector<std::int64_t>& keys, bool statement,
                       bool inTransaction);
    void releaseAfterWrite(const std::string& table, const Taken& taken);

    // An edit's hold: never waiting, RowLocked naming the holder.
    void lockForEdit(const std::string& table, std::int64_t key);
    // Several edit holds at once, all or none (the holder of the first row held elsewhere).
    void lockForEdit(const std::vector<std::pair<std::string, std::int64_t>>& rows);
    void unlockEdit(const std::string& table, std::int64_t key);
    bool holds(const std::string& table, std::int64_t key) const;

    // Releases the row and table locks a transaction (or step) took, once it has ended.
    void releaseTransactionLocks();
    // The session closes (the lock file lets every lock go).
    void forget();

    [[noreturn]] static void throwLocked(const LockHolder& holder);

private:
    FileConnection& conn_;
    std::set<std::pair<std::string, std::int64_t>> editLocks_;
    struct Held {
        std::set<std::int64_t> rows;
        bool table = false;
    };
    std::map<std::string, Held> txLocks_;  // by lower-case table name
};

}  // namespace fu::db
