#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Session.h"
#include "platform/db/Variant.h"
#include "platform/db/ado/AdoConstants.h"
#include "platform/db/ado/AdoError.h"

namespace fu::ado {

class SqlServerLink;

// An ADO-style connection: one engine session on one file, opened from a connection
// string. Every failure fills Errors (its last entry carries the provider's native
// code) and throws AdoError. Used through std::shared_ptr (recordsets and catalogues
// keep their connection).
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The string as given, less the password unless "Persist Security Info=True".
    std::string ConnectionString() const;
    void setConnectionString(const std::string& s);
    int ConnectionTimeout() const { return connectionTimeout_; }
    void setConnectionTimeout(int seconds) { connectionTimeout_ = seconds; }
    int CommandTimeout() const { return commandTimeout_; }
    void setCommandTimeout(int seconds);
    int CursorLocation() const { return cursorLocation_; }
    void setCursorLocation(int location) { cursorLocation_ = location; }
    int State() const;

    // Provider (the Jet provider's names mean our engine; any other provider fails),
    // Data Source, Mode ("Share Deny None" shared, "Share Exclusive" exclusive, "Read"
    // read-only), User ID and Password (the engine has one account with an empty
    // password). Open failures: a missing file or folder has the native code
    // &HE022F8ED; every other failure &H80004005 with the engine's description.
    void Open(const std::string& connectionString = "", const std::string& userId = "",
              const std::string& password = "", long options = adOptionUnspecified);
    void Close();

    // Runs a statement; rows it returns are discarded; a trailing ";" (and blanks) is
    // accepted. "?" takes params in order. The number of rows changed.
    long Execute(const std::string& sql, const std::vector<fu::db::Variant>& params = {},
                 long options = adOptionUnspecified);

    long BeginTrans();
    void CommitTrans();
    void RollbackTrans();

    fu::ado::Errors& Errors() { return errors_; }

    // The real path of the open file.
    const std::string& DataSource() const;

    // Layer use: a row's edit lock counted per recordset of this connection, so one
    // recordset ending its edit does not free a row another one still edits.
    void holdRow(const std::string& table, std::int64_t key);
    void releaseRow(const std::string& table, std::int64_t key);

    // Layer use.
    fu::db::Session& session();
    // Runs fn; a refusal of the engine or of its SQL dialect is recorded in Errors and
    // thrown as AdoError.
    template <class F>
    auto guard(F&& fn) -> decltype(fn()) {
        try {
            return fn();
        } catch (const AdoError&) {
            throw;  // recorded where it was raised
        } catch (const fu::sys::RuntimeError& e) {
            fail(AdoError::fromRuntime(e));
        }
    }
    [[noreturn]] void fail(const AdoError& e);

private:
    std::string connectionString_;
    bool persistSecurity_ = false;
    int connectionTimeout_ = 15;
    int commandTimeout_ = 30;
    int cursorLocation_ = adUseServer;
    std::unique_ptr<fu::db::Session> session_;
    // A SQL Server provider's link (SqlServerProvider.h): opened and closed only.
    std::shared_ptr<SqlServerLink> server_;
    fu::ado::Errors errors_;
    std::map<std::pair<std::string, std::int64_t>, int> rowHolds_;
};

}  // namespace fu::ado
