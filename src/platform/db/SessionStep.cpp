// A step that begins a transaction, writes and ends it inside one call, written straight
// into the file under one short SQLite write transaction instead of the session's
// overlay of pending writes.
#include "platform/db/SessionCore.h"
#include "platform/db/Sqlite.h"

namespace fu::db {

bool SessionCore::writeStep(const std::function<bool()>& step) {
    checkOpen();
    if (!levels_.empty()) {
        // Inside the caller's transaction (or another step): a nested level of it.
        beginTrans();
        bool done = false;
        try {
            readOnce([&] { done = step(); });
        } catch (...) {
            try {
                rollback();
            } catch (...) {
                // the first error is the one to report
            }
            throw;
        }
        if (done)
            commitTrans();
        else
            rollback();
        return done;
    }
    checkWritable();
    // The step's statements name the file's tables, not the views a transaction kept.
    overlay_->release();
    // Another session's commit is waited for here, as by any commit; from now on no other
    // session can commit until this step has.
    beginImmediate();
    direct_ = true;
    ++readHeld_;
    levels_.push_back(overlay_->mark());
    bool done = false;
    try {
        done = step();
        if (levels_.size() != 1) raise(ErrorCode::Internal, {"a step left a transaction of its own open"});
        if (sqlite3_get_autocommit(db_)) raise(ErrorCode::Internal, {"the step's write transaction has ended"});
        if (done) commitSqlite();
    } catch (...) {
        endStep(false);
        throw;
    }
    endStep(done);
    return done;
}

void SessionCore::endStep(bool committed) {
    if (!committed) rollbackSqlite();
    endHeldRead();
    direct_ = false;
    levels_.clear();
    rules_.clear();
    // The locks go only now: after the commit no one can see the rows half written.
    releaseTransactionLocks();
    const std::set<std::string> inserted = std::move(directInserts_);
    directInserts_.clear();
    if (committed || inserted.empty() || readOnly_) return;
    // The keys the step gave out stay given: the file's sequences learn them, so no
    // session is given one again once every session has closed the file.
    try {
        beginImmediate();
        for (const auto& table : inserted) {
            locks_->withKeyCounter(table, [&](std::optional<std::int64_t>& high) {
                if (high) bumpSequence(table, *high);
            });
        }
        commitSqlite();
    } catch (...) {
        rollbackSqlite();  // the keys stay known to the lock file while the file is open
    }
}

std::string SessionCore::levelSavepoint(std::size_t level) { return "fu_level_" + std::to_string(level); }

void SessionCore::releaseTransactionLocks() {
    // With no edit holding a row, every row lock is the transaction's: one call ends them.
    if (editLocks_.empty()) locks_->unlockAllRows();
    for (const auto& [table, held] : txLocks_) {
        if (!editLocks_.empty()) {
            for (auto key : held.rows) locks_->unlockRow(table, key);
        }
        if (held.table) locks_->unlockTable(table);
    }
    txLocks_.clear();
}

}  // namespace fu::db
