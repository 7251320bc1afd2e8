/*
 * Helpers that reach the users database for the tests: each exec, value and count call opens its
 * own connection, runs one statement and closes it again, so no connection stays open between
 * calls. writeUsersDatabase writes the delivered databases with a fixed date and returns the users
 * file's path. The "users holder" mode is registered through a global at static initialisation and
 * serves text commands in a second process, so a test can hold a row lock from what acts as
 * another computer.
 */
#include "UsersTestSupport.h"

#include <sstream>

#include "platform/db/ado/Ado.h"
#include "platform/system/RuntimeError.h"

#include "builder/DeliveredFiles.h"

namespace users_test {
namespace {

// Share Deny None lets the test and the helper process open the same database file at the same
// time.
std::shared_ptr<fu::ado::Connection> connect(const std::string& path) {
    auto conn = std::make_shared<fu::ado::Connection>();
    conn->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";Mode=Share Deny None");
    return conn;
}

}  // namespace

std::string writeUsersDatabase(const std::string& folder) {
    fu::release::writeDeliveredDatabases(folder, fu::sys::DateTime::fromParts(2026, 3, 2));
    return folder + "/KD_USERS.MDB";
}

void exec(const std::string& path, const std::string& sql) {
    auto conn = connect(path);
    conn->Execute(sql);
    conn->Close();
}

std::string value(const std::string& path, const std::string& sql) {
    auto conn = connect(path);
    auto rs = std::make_shared<fu::ado::Recordset>();
    rs->Open(sql, conn, fu::ado::adOpenForwardOnly, fu::ado::adLockReadOnly);
    // "none" stays when the query returns no row; a Null first field becomes "Null".
    std::string out = "none";
    if (!rs->Eof()) {
        const auto v = rs->Fields(0).Value();
        out = v.isNull() ? "Null" : v.toText();
    }
    rs->Close();
    conn->Close();
    return out;
}

// The leading eight characters "SELECT *" are replaced. For example, "SELECT * FROM [Access Log]
// WHERE [User ID] = 2" becomes "SELECT COUNT(*) FROM [Access Log] WHERE [User ID] = 2", whose
// single row stol then parses.
long count(const std::string& path, const std::string& sql) {
    // "SELECT * FROM ..." counted.
    return std::stol(value(path, "SELECT COUNT(*)" + sql.substr(std::string("SELECT *").size())));
}

namespace {

// conn and rs are captured by reference and outlive each line, so a lock taken by one command
// lasts until release.
int serveUsersHolder(fu::test::HelperIO& io) {
    std::shared_ptr<fu::ado::Connection> conn;
    std::shared_ptr<fu::ado::Recordset> rs;
    return fu::test::serveLines(io, [&](const std::string& line) -> std::string {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        std::string rest;
        std::getline(in, rest);
        // rest is the text after the command, with the single separating space removed.
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        try {
            if (cmd == "open") {
                conn = connect(rest);
                return "ok";
            }
            if (cmd == "lock") {
                // Table names contain spaces, so the ID is split off at the last space. For
                // example, "Application User List 1" gives the table "Application User List" and
                // ID "1".
                const auto space = rest.rfind(' ');
                rs = std::make_shared<fu::ado::Recordset>();
                rs->Open("SELECT * FROM [" + rest.substr(0, space) + "] WHERE [ID] = " + rest.substr(space + 1), conn,
                         fu::ado::adOpenKeyset, fu::ado::adLockPessimistic);
                // Under pessimistic locking, writing field 1 back with its own value starts an
                // edit, which takes the row's lock. No Update follows, so the lock stays held.
                rs->Fields(1).setValue(rs->Fields(1).Value());
                return "ok";
            }
            if (cmd == "release") {
                if (rs) {
                    // CancelUpdate drops the pending edit without writing it, which releases the
                    // row before the recordset closes.
                    rs->CancelUpdate();
                    rs->Close();
                    rs.reset();
                }
                return "ok";
            }
        } catch (const fu::sys::RuntimeError& e) {
            // Errors reach the test as "error" plus the error number. Any other command falls
            // through to "unknown" with the line echoed.
            return "error " + std::to_string(e.number());
        }
        return "unknown " + line;
    });
}

}  // namespace

const bool usersHolderRegistered = fu::test::registerHelperMode("users holder", serveUsersHolder);

}  // namespace users_test
