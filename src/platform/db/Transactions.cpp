#include "platform/db/Transactions.h"

#include <utility>

#include "platform/db/Sqlite.h"

namespace fu::db {

void Transactions::write(const std::function<void()>& fn) {
    conn_.checkWritable();
    sought_.clear();
    sqlite3* db = conn_.db();
    Overlay& overlay = conn_.overlay();
    if (!pending()) {
        // Statements outside a transaction write the file's tables, not the views a
        // transaction kept.
        overlay.release();
        if (direct_) {
            // Inside a step written straight into the file. Each write is one statement
            // (with the triggers it fires), which SQLite takes out again when it fails;
            // the step goes on or ends as it decides. A failure that ended the whole
            // write transaction (a full disk, say) ends the step: nothing after it may
            // reach the file on its own.
            if (sqlite3_get_autocommit(db)) raise(ErrorCode::Internal, {"the step's write transaction has ended"});
            fn();
            return;
        }
        if (!sqlite3_get_autocommit(db)) {  // already inside one of ours
            fn();
            return;
        }
        conn_.beginImmediate();
        try {
            fn();
            // Under the file's write lock: no row lost meanwhile is written over.
            conn_.locks().confirmHeldRows();
            conn_.commitSqlite();
        } catch (...) {
            conn_.rollbackSqlite();
            throw;
        }
        return;
    }
    // Inside a transaction a write changes the overlay only (each statement of it on its
    // own, or within oneRead when it reads the file); one that fails is taken out of the
    // overlay again.
    const Overlay::Mark mark = overlay.mark();
    try {
        fn();
    } catch (...) {
        try {
            overlay.rollbackTo(mark);
        } catch (...) {
            // the first error is the one to report
        }
        throw;
    }
}

void Transactions::readOnce(const std::function<void()>& fn) {
    conn_.checkOpen();
    Overlay& overlay = conn_.overlay();
    // Outside a transaction the file's tables are read as they are, not through views.
    if (levels_.empty()) overlay.release();
    conn_.oneRead([&] {
        resumeKept();
        if (overlay.unsettled()) overlay.settle();
        fn();
    });
}

void Transactions::read(const std::function<void()>& fn) {
    conn_.checkOpen();
    Overlay& overlay = conn_.overlay();
    if (levels_.empty()) overlay.release();
    if (!overlay.unsettled() && !resumePending_) {
        fn();
        return;
    }
    // Checking the kept views, completing the pending rows and reading them share one
    // read of the file.
    conn_.oneRead([&] {
        resumeKept();
        overlay.settle();
        fn();
    });
}

void Transactions::resumeKept() {
    if (!resumePending_) return;
    conn_.overlay().resume();
    resumePending_ = false;
}

void Transactions::openOverlay(const std::string& tableName, bool adding) {
    // A table is opened with every table its writes cascade to; what that reads of the
    // file (columns, indexes, relations, whether the kept views still fit, and for a write
    // that adds rows the highest key) is one read.
    if (conn_.overlay().covers(tableName)) return;
    conn_.oneRead([&] {
        resumeKept();
        checks_.openTables(tableName);
        if (!adding || !conn_.overlay().covers(tableName)) return;
        const OverlayTable& shape = conn_.overlay().shape(tableName);
        if (shape.keyColumn >= 0) keys_.noteFileHigh(shape.name);
    });
}

void Transactions::keepSought(const std::string& table, std::int64_t key, Row row) {
    constexpr std::size_t kKept = 8;
    const std::uint64_t read = conn_.heldRead();
    if (!sought_.empty() && sought_.front().read != read) sought_.clear();
    if (sought_.size() >= kKept) sought_.erase(sought_.begin());
    sought_.push_back(SoughtRow{table, key, std::move(row), read});
}

std::optional<Row> Transactions::takeSought(const std::string& table, std::int64_t key) {
    if (!conn_.readHeld()) return std::nullopt;
    const std::uint64_t read = conn_.heldRead();
    for (auto it = sought_.begin(); it != sought_.end(); ++it) {
        if (it->read != read || it->key != key || !iequals(it->table, table)) continue;
        std::optional<Row> row = std::move(it->row);
        sought_.erase(it);
        return row;
    }
    return std::nullopt;
}

void Transactions::begin() {
    conn_.checkOpen();
    sought_.clear();
    // Whether the views kept from the last transaction still fit the file is asked at
    // the transaction's first read or write, inside the read of the file it makes.
    if (levels_.empty()) resumePending_ = true;
    // A level inside a step written straight into the file is a savepoint of it.
    if (direct_) execSql(conn_.db(), "SAVEPOINT " + levelSavepoint(levels_.size() + 1));
    levels_.push_back(conn_.overlay().mark());
}

void Transactions::commit() {
    conn_.checkOpen();
    sought_.clear();
    if (levels_.empty()) raise(ErrorCode::NotInTransaction);
    if (levels_.size() > 1) {
        if (direct_) execSql(conn_.db(), "RELEASE " + levelSavepoint(levels_.size()));
        levels_.pop_back();
        return;
    }
    // A step's own transaction ends with the step.
    if (direct_) raise(ErrorCode::Internal, {"a step's transaction ended inside it"});
    std::optional<std::int64_t> schemaVersion;
    if (conn_.overlay().hasWrites() || keys_.anyGiven()) {
        try {
            conn_.beginImmediate();
            // Every row the transaction holds is still its own, under the file's write lock
            // (no other session can commit until this one has): else nothing of it is written.
            conn_.locks().confirmHeldRows();
            conn_.overlay().apply();
            keys_.record();
            // The schema the kept views go on to meet, read while the write lock holds the
            // file still (the commit changes no schema): no read of its own afterwards.
            Stmt st(conn_.db(), conn_.prepared("PRAGMA main.schema_version"), Stmt::Borrowed{});
            if (st.step()) schemaVersion = st.columnInt(0);
            st.reset();
            conn_.commitSqlite();
        } catch (...) {
            conn_.rollbackSqlite();
            throw;  // still in the transaction: the caller may roll back
        }
    }
    endTransaction(schemaVersion);
}

void Transactions::rollback() {
    conn_.checkOpen();
    sought_.clear();
    if (levels_.empty()) raise(ErrorCode::NotInTransaction);
    if (levels_.size() > 1) {
        if (direct_) {
            const std::string name = levelSavepoint(levels_.size());
            execSql(conn_.db(), "ROLLBACK TO " + name + "; RELEASE " + name);
        } else {
            conn_.overlay().rollbackTo(levels_.back());
        }
        levels_.pop_back();
        return;
    }
    if (direct_) raise(ErrorCode::Internal, {"a step's transaction ended inside it"});
    // The keys the transaction gave out stay given: the file's sequences learn them,
    // so no session is given one again once every session has closed the file.
    if (!conn_.readOnly() && keys_.anyGiven()) {
        try {
            conn_.beginImmediate();
            keys_.record();
            conn_.commitSqlite();
        } catch (...) {
            conn_.rollbackSqlite();  // the keys stay known to the lock file while the file is open
        }
    }
    endTransaction();
}

void Transactions::endTransaction(std::optional<std::int64_t> schemaVersion) {
    levels_.clear();
    resumePending_ = false;
    checks_.forget();
    keys_.returnUnused();
    locks_.releaseTransactionLocks();
    conn_.overlay().close(schemaVersion);  // last: it is the one step that may fail, and it reports it
}

void Transactions::abandon() {
    if (!levels_.empty()) {
        try {
            levels_.resize(1);
            rollback();
        } catch (...) {
            // the pending writes go with the connection anyway
        }
    }
    levels_.clear();
}

// --- a step written straight into the file ------------------------------------------

bool Transactions::writeStep(const std::function<bool()>& step) {
    conn_.checkOpen();
    if (!levels_.empty()) {
        // Inside the caller's transaction (or another step): a nested level of it.
        begin();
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
            commit();
        else
            rollback();
        return done;
    }
    conn_.checkWritable();
    // The step's statements name the file's tables, not the views a transaction kept.
    conn_.overlay().release();
    // Another session's commit is waited for here, as by any commit; from now on no other
    // session can commit until this step has.
    conn_.beginImmediate();
    direct_ = true;
    conn_.holdRead();
    levels_.push_back(conn_.overlay().mark());
    bool done = false;
    try {
        done = step();
        if (levels_.size() != 1) raise(ErrorCode::Internal, {"a step left a transaction of its own open"});
        if (sqlite3_get_autocommit(conn_.db())) raise(ErrorCode::Internal, {"the step's write transaction has ended"});
        if (done) {
            conn_.locks().confirmHeldRows();
            conn_.commitSqlite();
        }
    } catch (...) {
        endStep(false);
        throw;
    }
    endStep(done);
    return done;
}

void Transactions::endStep(bool committed) {
    if (!committed) conn_.rollbackSqlite();
    conn_.endHeldRead();
    direct_ = false;
    levels_.clear();
    checks_.forget();
    // The locks go only now: after the commit no one can see the rows half written.
    locks_.releaseTransactionLocks();
    keys_.endStep(committed);
}

std::string Transactions::levelSavepoint(std::size_t level) { return "fu_level_" + std::to_string(level); }

}  // namespace fu::db
