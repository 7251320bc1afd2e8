#pragma once

#include <memory>
#include <string>

namespace fu::ado {

class ConnectionString;

// The suite's SQL Server back end, reached through the FreeTDS client library. The
// program's own data never go there: a connection to a server is opened and closed
// (the settings window's connection test), and nothing else is offered on it.
class SqlServerLink {
public:
    virtual ~SqlServerLink() = default;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
};

// Connections reach SQL Server only once the program has enabled the provider at
// start-up; until then a SQL Server connection string is refused like any provider
// other than the embedded engine.
void enableSqlServerProvider();
bool sqlServerProviderEnabled();

// Whether the connection string names a SQL Server provider ("SQLOLEDB", "SQLOLEDB.1"
// or "Driver={SQL Server}") rather than the embedded engine.
bool isSqlServerConnection(const ConnectionString& cs);

// Connects to the server named by "Data Source" (or "Server"): "host", "host:port",
// "host,port" or "host\instance". The login is "User ID"/"UID" with "Password"/"Pwd",
// or the integrated login with "Integrated Security=SSPI"; "Initial Catalog" or
// "Database" chooses the database (none: the login's default). Gives up after
// timeoutSeconds. A failure throws AdoError &H80004005 with the client library's
// error number as native code and its text, never the connection string.
std::unique_ptr<SqlServerLink> connectSqlServer(const ConnectionString& cs, int timeoutSeconds);

}  // namespace fu::ado
