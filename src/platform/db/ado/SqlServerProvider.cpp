#include "platform/db/ado/SqlServerProvider.h"

#include <sybdb.h>

#include <mutex>
#include <string>

#include "platform/db/ado/AdoConstants.h"
#include "platform/db/ado/AdoError.h"
#include "platform/db/ado/ConnectionString.h"
#include "platform/system/TextCase.h"

namespace fu::ado {
namespace {

// The client library keeps its error report in one place per process; a connection
// attempt runs on the user-interface thread, one at a time.
struct LastError {
    int number = 0;
    std::string text;
};
LastError g_lastError;
bool g_enabled = false;
std::mutex g_connectMutex;

int onError(DBPROCESS*, int /*severity*/, int dberr, int /*oserr*/, char* dberrstr, char* /*oserrstr*/) {
    // Only the first error of an attempt is kept: it names the cause ("Unable to
    // connect"), the later ones only repeat that the login failed.
    if (g_lastError.number == 0) {
        g_lastError.number = dberr;
        g_lastError.text = dberrstr ? dberrstr : "";
    }
    return INT_CANCEL;
}

int onMessage(DBPROCESS*, DBINT msgno, int /*state*/, int severity, char* msgtext, char*, char*, int) {
    // Informational messages (database changed, language set) are no errors.
    if (severity > 10 && g_lastError.number == 0) {
        g_lastError.number = static_cast<int>(msgno);
        g_lastError.text = msgtext ? msgtext : "";
    }
    return 0;
}

bool initialise() {
    static const bool ok = [] {
        if (dbinit() == FAIL) return false;
        dberrhandle(onError);
        dbmsghandle(onMessage);
        return true;
    }();
    return ok;
}

class FreeTdsLink final : public SqlServerLink {
public:
    explicit FreeTdsLink(DBPROCESS* process) : process_(process) {}
    ~FreeTdsLink() override { close(); }
    bool isOpen() const override { return process_ != nullptr; }
    void close() override {
        if (process_) dbclose(process_);
        process_ = nullptr;
    }

private:
    DBPROCESS* process_;
};

[[noreturn]] void failConnect(int native, const std::string& text) {
    throw AdoError(adErrFail, native, "[FreeTDS] " + (text.empty() ? std::string("Login failed.") : text));
}

}  // namespace

void enableSqlServerProvider() { g_enabled = true; }

bool sqlServerProviderEnabled() { return g_enabled; }

bool isSqlServerConnection(const ConnectionString& cs) {
    const std::string provider = fu::sys::lowerAscii(cs.value("Provider"));
    if (provider == "sqloledb" || provider.rfind("sqloledb.", 0) == 0) return true;
    return provider.empty() && fu::sys::lowerAscii(cs.value("Driver")) == "{sql server}";
}

std::unique_ptr<SqlServerLink> connectSqlServer(const ConnectionString& cs, int timeoutSeconds) {
    std::lock_guard<std::mutex> lock(g_connectMutex);
    if (!initialise()) failConnect(0, "The SQL Server client library could not be started.");
    g_lastError = {};

    std::string server = cs.value("Data Source", cs.value("Server"));
    // "host,port" is the provider's own form of a port; the client library reads "host:port".
    if (const auto comma = server.find(','); comma != std::string::npos) server[comma] = ':';
    if (server.empty()) failConnect(0, "No server name was given.");

    LOGINREC* login = dblogin();
    if (!login) failConnect(0, "Out of memory.");
    const bool integrated = fu::sys::lowerAscii(cs.value("Integrated Security")) == "sspi";
    if (!integrated) {
        const std::string user = cs.value("User ID", cs.value("UID"));
        const std::string password = cs.value("Password", cs.value("Pwd"));
        DBSETLUSER(login, user.c_str());
        DBSETLPWD(login, password.c_str());
    }
    DBSETLAPP(login, "Fleet Upkeep");
    const std::string database = cs.value("Initial Catalog", cs.value("Database"));
    if (!database.empty()) DBSETLDBNAME(login, database.c_str());
    dbsetlogintime(timeoutSeconds > 0 ? timeoutSeconds : 15);

    DBPROCESS* process = dbopen(login, server.c_str());
    dbloginfree(login);
    if (!process) failConnect(g_lastError.number, g_lastError.text);
    return std::make_unique<FreeTdsLink>(process);
}

}  // namespace fu::ado
