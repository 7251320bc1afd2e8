/*
 * Keeps one connection's row and table locks for writes and edits, on top of the connection's lock
 * file. Locks taken inside a transaction are kept per lowered table name in txLocks_ until
 * releaseTransactionLocks. A write outside a transaction gets back a Taken, which the caller
 * passes to releaseAfterWrite afterwards. Edit locks are kept apart in editLocks_. unlockAllRows
 * drops every row lock of the connection, so it is used only when no edit lock and no other
 * table's transaction rows would go with it.
 */
#include "platform/db/RowLocks.h"

#include <algorithm>
#include <optional>

#include "platform/db/Errors.h"
#include "platform/db/Sqlite.h"

namespace fu::db {

void RowLocks::throwLocked(const LockHolder& holder) {
    throw EngineError(ErrorCode::RowLocked, describe(ErrorCode::RowLocked, {holder.computerName, holder.userName}),
                      holder);
}

RowLocks::Taken RowLocks::lockForWrite(const std::string& table, const std::vector<std::int64_t>& keys, bool statement,
                                       bool inTransaction) {
    LockFile& locks = conn_.locks();
    const std::string t = lower(table);
    Taken taken;
    Held* held = inTransaction ? &txLocks_[t] : nullptr;
    // A table lock the transaction already holds covers every row, so nothing more is taken.
    if (held && held->table) return taken;
    std::vector<std::int64_t> wanted;
    for (auto k : keys) {
        if (!held || !held->rows.count(k)) wanted.push_back(k);
    }
    if (wanted.empty()) return taken;
    const bool many = statement && keys.size() > kStatementRows;
    // Too many rows for one statement, or a transaction growing past kHeldRows, tries the whole
    // table instead; with kHeldRows rows held, one more wanted row escalates.
    if (many || (held && held->rows.size() + wanted.size() > kHeldRows)) {
        if (auto holder = locks.tryLockTable(t)) {
            // A long statement refused the table fails at once instead of locking row by row.
            if (many) throwLocked(*holder);
            // Refused while another session holds a row of the table: this write
            // takes its rows one by one, as a short statement would.
        } else if (held) {
            held->table = true;
            // Dropping every row in one call would also drop edit locks and other tables' rows, so
            // it is done only when neither exists.
            const bool onlyThese =
                editLocks_.empty() && std::all_of(txLocks_.begin(), txLocks_.end(),
                                                  [&](const auto& e) { return e.first == t || e.second.rows.empty(); });
            if (onlyThese) {
                locks.unlockAllRows();  // one call instead of one per row
            } else {
                for (auto k : held->rows) locks.unlockRow(t, k);
            }
            held->rows.clear();
            return taken;
        } else {
            // Outside a transaction the table lock goes back through releaseAfterWrite.
            taken.table = true;
            return taken;
        }
    }
    // Undoes only this call's rows, in the transaction's set too, so a refusal leaves earlier
    // locks as they were.
    auto giveBack = [&] {
        for (auto done : taken.rows) {
            locks.unlockRow(t, done);
            if (held) held->rows.erase(done);
        }
    };
    for (auto k : wanted) {
        std::optional<LockHolder> holder;
        try {
            holder = locks.tryLockRow(t, k);
        } catch (...) {
            giveBack();  // the lock file could not take this one (a full disk): none stays
            throw;
        }
        if (holder) {
            giveBack();
            throwLocked(*holder);
        }
        taken.rows.push_back(k);
        if (held) held->rows.insert(k);
    }
    // Inside a transaction the locks stay until it ends; nothing to release.
    if (inTransaction) return Taken{};
    // The caller gives these rows back with releaseAfterWrite once the write is done.
    return taken;
}

void RowLocks::releaseAfterWrite(const std::string& table, const Taken& taken) {
    const std::string t = lower(table);
    for (auto k : taken.rows) conn_.locks().unlockRow(t, k);
    if (taken.table) conn_.locks().unlockTable(t);
}

void RowLocks::lockForEdit(const std::string& tableName, std::int64_t key) {
    const std::string t = lower(tableName);
    if (editLocks_.count({t, key})) return;
    if (auto holder = conn_.locks().tryLockRow(t, key)) throwLocked(*holder);
    editLocks_.insert({t, key});
}

void RowLocks::lockForEdit(const std::vector<std::pair<std::string, std::int64_t>>& rows) {
    std::vector<std::pair<std::string, std::int64_t>> wanted;
    for (const auto& [table, key] : rows) {
        std::pair<std::string, std::int64_t> row{lower(table), key};
        // Rows already held or repeated in the list are dropped, so two entries for one row make
        // one request.
        if (editLocks_.count(row) || std::find(wanted.begin(), wanted.end(), row) != wanted.end()) continue;
        wanted.push_back(std::move(row));
    }
    if (wanted.empty()) return;
    if (auto holder = conn_.locks().tryLockRows(wanted)) throwLocked(*holder);
    // Recorded only when tryLockRows names no holder.
    editLocks_.insert(wanted.begin(), wanted.end());
}

void RowLocks::unlockEdit(const std::string& tableName, std::int64_t key) {
    const std::string t = lower(tableName);
    // A row not recorded as an edit lock is not unlocked.
    if (editLocks_.erase({t, key})) conn_.locks().unlockRow(t, key);
}

bool RowLocks::holds(const std::string& tableName, std::int64_t key) const {
    const std::string t = lower(tableName);
    if (editLocks_.count({t, key})) return true;
    auto it = txLocks_.find(t);
    return it != txLocks_.end() && (it->second.table || it->second.rows.count(key));
}

void RowLocks::releaseTransactionLocks() {
    LockFile& locks = conn_.locks();
    // With no edit holding a row, every row lock is the transaction's: one call ends them.
    if (editLocks_.empty()) locks.unlockAllRows();
    for (const auto& [table, held] : txLocks_) {
        if (!editLocks_.empty()) {
            // Row by row here, so the edit locks stay.
            for (auto key : held.rows) locks.unlockRow(table, key);
        }
        if (held.table) locks.unlockTable(table);
    }
    txLocks_.clear();
}

void RowLocks::forget() {
    // Only the records are cleared; the lock file is not called.
    editLocks_.clear();
    txLocks_.clear();
}

}  // namespace fu::db
