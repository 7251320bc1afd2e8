#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/FileConnection.h"
#include "platform/db/KeyBlocks.h"
#include "platform/db/Overlay.h"
#include "platform/db/PendingChecks.h"
#include "platform/db/RowLocks.h"

namespace fu::db {

// A session's transactions and how each call meets the file. Outside a transaction a
// write runs at once in one short SQLite write transaction. Inside one it goes to the
// overlay (the session's temporary schema), checked as it is made, and reaches the file
// in one short write transaction at the commit; the session's reads see it through the
// overlay's views, no other session ever does. A step written straight into the file
// runs under one SQLite write transaction from its first read to its commit. No SQLite
// transaction or statement outlives a call.
class Transactions {
public:
    Transactions(FileConnection& conn, KeyBlocks& keys, RowLocks& locks, PendingChecks& checks)
        : conn_(conn), keys_(keys), locks_(locks), checks_(checks) {}

    void begin();
    void commit();
    void rollback();
    int level() const { return static_cast<int>(levels_.size()); }
    bool inTransaction() const { return !levels_.empty(); }
    // Whether the session's writes are pending (inside a transaction) rather than going
    // to the file (outside one, or inside a step written straight into it).
    bool pending() const { return !levels_.empty() && !direct_; }
    // Inside a step written straight into the file.
    bool inStep() const { return direct_; }
    // See Session::writeStep.
    bool writeStep(const std::function<bool()>& step);
    // The session closes: an open transaction ends with a rollback.
    void abandon();

    // Runs fn as one write: outside a logical transaction inside a short SQLite write
    // transaction committed at once; inside one, on the overlay, whose versions fn wrote
    // are taken out again when it fails.
    void write(const std::function<void()>& fn);
    // Runs fn where the session's pending writes are visible (the overlay settled).
    void read(const std::function<void()>& fn);
    // The same, inside one read of the file whatever fn runs (the schema check
    // included), so the file's lock is taken once.
    void readOnce(const std::function<void()>& fn);
    // Makes the table's pending writes (and those of the tables its relations cascade
    // to) show in the session; done before a write starts, so the temporary schema's
    // changes are never inside one that is undone. adding: the write adds rows, whose
    // keys come from above the file's highest key, read with the rest.
    void openOverlay(const std::string& table, bool adding = false);

    // The rows the last seeks inside a held read found, until the session writes: a
    // readRow of one of them is answered from here (a step may find its rows first and
    // lock them together before it reads them).
    void keepSought(const std::string& table, std::int64_t key, Row row);
    std::optional<Row> takeSought(const std::string& table, std::int64_t key);
    void forgetSought() { sought_.clear(); }

private:
    // schemaVersion: the file's, when the commit read it.
    void endTransaction(std::optional<std::int64_t> schemaVersion = std::nullopt);
    void endStep(bool committed);
    // A nested level inside a step: a savepoint of its write transaction.
    static std::string levelSavepoint(std::size_t level);
    // The views kept from the session's last transaction, checked against the file's
    // schema at the first read or write of the next (inside the read it makes).
    void resumeKept();

    FileConnection& conn_;
    KeyBlocks& keys_;
    RowLocks& locks_;
    PendingChecks& checks_;
    std::vector<Overlay::Mark> levels_;  // the overlay at each BeginTrans
    bool direct_ = false;
    bool resumePending_ = false;
    struct SoughtRow {
        std::string table;
        std::int64_t key = 0;
        Row row;
        std::uint64_t read = 0;  // the held read it was found in
    };
    std::vector<SoughtRow> sought_;  // of one held read, a few at most
};

}  // namespace fu::db
