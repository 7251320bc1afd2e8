/*
 * Wraps one engine session, or a link opened through the server provider, as an ADO-style
 * connection. Open reads the connection string and creates the session. Execute and the
 * transaction calls reach the engine through session() and guard, so each failure is recorded in
 * Errors before it is thrown. Per-row edit-lock counts let several recordsets share one row lock.
 */
#include "platform/db/ado/Connection.h"

#include "platform/db/Engine.h"
#include "platform/db/ado/ConnectionString.h"
#include "platform/db/ado/SqlServerProvider.h"
#include "platform/system/TextCase.h"
#include "platform/system/TextTrim.h"

namespace fu::ado {

Connection::~Connection() {
    try {
        // Close can throw through session(), so the destructor swallows whatever it raises.
        Close();
    } catch (...) {
        // nothing leaves a destructor; the session's close rolls back on its own
    }
}

std::string Connection::ConnectionString() const {
    // Unless Persist Security Info was true at the last Open, the stored string is returned
    // without its secrets.
    if (persistSecurity_) return connectionString_;
    return fu::ado::ConnectionString(connectionString_).textWithoutSecrets();
}

void Connection::setConnectionString(const std::string& s) {
    // fail records the error in Errors before throwing it.
    if (State() == adStateOpen)
        fail(AdoError(adErrObjectOpen, adErrObjectOpen, "Operation is not allowed when the object is open."));
    connectionString_ = s;
}

void Connection::setCommandTimeout(int seconds) {
    commandTimeout_ = seconds;
    // An open session gets the new timeout at once; Open passes the stored value to the next
    // session.
    if (session_ && session_->isOpen()) session_->setCommandTimeout(seconds);
}

int Connection::State() const {
    // A server link alone counts as open, but session() looks only at session_, so calls that need
    // the engine still fail as closed.
    if (server_ && server_->isOpen()) return adStateOpen;
    return session_ && session_->isOpen() ? adStateOpen : adStateClosed;
}

void Connection::fail(const AdoError& e) {
    errors_.record(e);
    throw e;
}

fu::db::Session& Connection::session() {
    if (!session_ || !session_->isOpen()) {
        fail(AdoError(adErrObjectClosed, adErrObjectClosed, "Operation is not allowed when the object is closed."));
    }
    return *session_;
}

const std::string& Connection::DataSource() const {
    // The static empty string lets a reference be returned while the connection is closed.
    static const std::string none;
    return session_ && session_->isOpen() ? session_->path() : none;
}

void Connection::Open(const std::string& connectionString, const std::string& userId, const std::string& /*password*/,
                      long /*options*/) {
    if (State() == adStateOpen)
        fail(AdoError(adErrObjectOpen, adErrObjectOpen, "Operation is not allowed when the object is open."));
    // An empty argument keeps whatever setConnectionString stored before.
    if (!connectionString.empty()) connectionString_ = connectionString;
    const fu::ado::ConnectionString cs(connectionString_);
    persistSecurity_ = fu::sys::lowerAscii(cs.value("Persist Security Info")) == "true";
    const std::string provider = cs.value("Provider");
    // This path opens no engine session; Errors is cleared only after the link opens.
    if (sqlServerProviderEnabled() && isSqlServerConnection(cs)) {
        try {
            server_ = connectSqlServer(cs, connectionTimeout_);
        } catch (const AdoError& e) {
            fail(e);
        }
        errors_.Clear();
        return;
    }
    if (!fu::ado::ConnectionString::isOurProvider(provider)) {
        // Only the embedded engine is here; the message names the provider, never the
        // rest of the string (it may hold a password).
        fail(AdoError(adErrProviderNotFound, adErrProviderNotFound,
                      "Provider cannot be found. It may not be properly installed. (Provider '" + provider +
                          "' is not available; only the embedded database engine is.)"));
    }
    const std::string source = cs.value("Data Source");
    // An empty Data Source fails with adErrFail and the engine's InvalidPath native code.
    if (source.empty()) {
        fail(AdoError(adErrFail, fu::db::errorInfo(fu::db::ErrorCode::InvalidPath).adoNative,
                      fu::db::describe(fu::db::ErrorCode::InvalidPath, {""})));
    }
    const std::string mode = fu::sys::lowerAscii(cs.value("Mode"));
    fu::db::OpenOptions o;
    o.exclusive = mode.find("share exclusive") != std::string::npos;
    // "Read" alone opens read-only; "ReadWrite" and the share modes do not.
    o.readOnly = (mode.rfind("read", 0) == 0 && mode.rfind("readwrite", 0) != 0) || mode == "1";
    std::string user = userId.empty() ? cs.value("User ID") : userId;
    // With no user given in either place, "Admin" is used.
    o.user = user.empty() ? "Admin" : user;
    // session_ is assigned only if Session::open returns, so a failed open leaves the connection
    // closed.
    guard([&] {
        session_ = fu::db::Session::open(source, o);
        session_->setCommandTimeout(commandTimeout_);
    });
    errors_.Clear();
}

void Connection::holdRow(const std::string& table, std::int64_t key) {
    // lockRow runs first; if it throws, the count is not raised.
    session().lockRow(table, key);
    // Each hold adds one, so a row held twice needs two releases before unlockRow runs.
    ++rowHolds_[{table, key}];
}

void Connection::releaseRow(const std::string& table, std::int64_t key) {
    auto it = rowHolds_.find({table, key});
    // Releasing a row that is not held does nothing.
    if (it == rowHolds_.end()) return;
    if (--it->second > 0) return;
    rowHolds_.erase(it);
    session().unlockRow(table, key);
}

void Connection::Close() {
    // The counts are dropped without calling unlockRow for each row.
    rowHolds_.clear();
    if (server_) {
        server_->close();
        server_.reset();
    }
    if (session_) {
        session_->close();
        session_.reset();
    }
}

long Connection::Execute(const std::string& sql, const std::vector<fu::db::Variant>& params, long /*options*/) {
    // Trailing blanks, semicolons and line breaks are cut, so "DELETE FROM t; \r\n" runs as
    // "DELETE FROM t".
    const std::string text = fu::sys::trimRight(sql, " ;\r\n");
    // session() is called outside guard, so a closed connection fails as object-closed rather than
    // through the engine's table.
    auto& s = session();
    return guard([&]() -> long {
        // Leading blanks and opening parentheses are skipped, so "(SELECT ...)" still counts as a
        // query.
        const auto start = text.find_first_not_of(" \t\r\n(");
        if (start != std::string::npos && fu::sys::lowerAscii(text.substr(start, 6)) == "select") {
            // A query: run it, discard its rows.
            s.query(text, params, fu::db::CursorKind::Snapshot);
            // A query always reports 0 rows changed.
            return 0;
        }
        return s.execute(text, params);
    });
}

long Connection::BeginTrans() {
    auto& s = session();
    guard([&] { s.beginTrans(); });
    // Returns the nesting level after the begin, for example 1 for the first transaction.
    return s.transactionLevel();
}

void Connection::CommitTrans() {
    auto& s = session();
    guard([&] { s.commitTrans(); });
}

void Connection::RollbackTrans() {
    auto& s = session();
    guard([&] { s.rollback(); });
}

}  // namespace fu::ado
