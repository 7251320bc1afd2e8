// A session's life and its transactions; its SQL, rows and schema are in
// SessionSql.cpp, SessionRows.cpp and SessionSchema.cpp, the parts it is made of in
// SessionParts.h.
#include "platform/db/Session.h"

#include "platform/db/SessionParts.h"
#include "platform/db/Sqlite.h"

namespace fu::db {

std::unique_ptr<Session> Session::open(const std::string& path, const OpenOptions& options) {
    // The parts are held through a shared pointer because cursors share them with the session.
    return std::unique_ptr<Session>(new Session(std::make_shared<SessionParts>(path, options)));
}

Session::Session(std::shared_ptr<SessionParts> parts) : p_(std::move(parts)) {}
Session::~Session() { close(); }

void Session::close() {
    // Returning on a closed connection lets an explicit close and the destructor's call both run
    // safely.
    if (!p_->conn.isOpen()) return;
    // The transaction is ended before the caches and lock records are dropped, and the connection
    // is closed last, when the lock file lets go of the session's locks.
    p_->tx.abandon();
    p_->schema.forget();
    p_->locks.forget();
    p_->keys.forget();
    p_->conn.close();  // releases every lock of this session
}

bool Session::isOpen() const { return p_->conn.isOpen(); }
const std::string& Session::path() const { return p_->conn.path(); }
const std::string& Session::user() const { return p_->conn.user(); }
const std::string& Session::computerName() const { return p_->conn.computerName(); }
bool Session::readOnly() const { return p_->conn.readOnly(); }
bool Session::exclusive() const { return p_->conn.exclusive(); }

std::string Session::formatVersion() const {
    p_->conn.checkOpen();
    std::string v;
    // The query runs through the transaction's read; v stays "" when __fu_meta has no 'format'
    // row.
    p_->tx.read([&] {
        Stmt st(p_->conn.db(), "SELECT value FROM __fu_meta WHERE key = 'format'");
        if (st.step()) v = st.columnText(0);
    });
    return v;
}

void Session::beginTrans() { p_->tx.begin(); }
void Session::commitTrans() { p_->tx.commit(); }
void Session::rollback() { p_->tx.rollback(); }
int Session::transactionLevel() const { return p_->tx.level(); }

void Session::setCommandTimeout(int seconds) { p_->conn.setCommandTimeout(seconds); }
int Session::commandTimeout() const { return p_->conn.commandTimeout(); }

void Session::readTogether(const std::function<void()>& fn) { p_->tx.readOnce(fn); }
bool Session::writeStep(const std::function<bool()>& step) { return p_->tx.writeStep(step); }
// Does nothing beyond checking that the session is open.
void Session::refreshCache() { p_->conn.checkOpen(); }

}  // namespace fu::db
