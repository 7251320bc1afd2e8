/*
 * Guards the engine session behind an open check and counts edit holds per table and key. lockRow
 * is called on every hold, but unlockRow only when the last hold on that row is released. For
 * example, two recordsets holding one row and one releasing it keep the lock; the second release
 * frees it.
 */
#include "platform/db/dao/DatabaseSession.h"

#include "platform/db/Errors.h"

namespace fu::dao {

DatabaseSession::DatabaseSession(std::unique_ptr<fu::db::Session> s) : session_(std::move(s)) {}

fu::db::Session& DatabaseSession::session() {
    if (!session_ || !session_->isOpen()) fu::db::raise(fu::db::ErrorCode::ObjectClosed);
    return *session_;
}

const fu::db::Session& DatabaseSession::session() const {
    if (!session_ || !session_->isOpen()) fu::db::raise(fu::db::ErrorCode::ObjectClosed);
    return *session_;
}

bool DatabaseSession::isOpen() const { return session_ && session_->isOpen(); }

void DatabaseSession::holdRow(const std::string& table, std::int64_t key) {
    // The lock is taken before counting, so a refused lock leaves the count unchanged.
    session().lockRow(table, key);
    ++rowHolds_[{table, key}];
}

void DatabaseSession::releaseRow(const std::string& table, std::int64_t key) {
    auto it = rowHolds_.find({table, key});
    // Releasing a row that was never held does nothing.
    if (it == rowHolds_.end()) return;
    if (--it->second > 0) return;
    rowHolds_.erase(it);
    session().unlockRow(table, key);
}

void DatabaseSession::close() {
    rowHolds_.clear();
    if (session_) session_->close();
}

}  // namespace fu::dao
