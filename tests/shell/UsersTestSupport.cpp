#include "UsersTestSupport.h"

#include <sstream>

#include "platform/db/ado/Ado.h"
#include "platform/system/RuntimeError.h"

#if __has_include("builder/DeliveredFiles.h")
#include "builder/DeliveredFiles.h"
#define USERS_TEST_DELIVERED 1
#else
#include "platform/db/dao/DBEngine.h"
#include "platform/db/dao/Database.h"
#endif

namespace users_test {
namespace {

std::shared_ptr<fu::ado::Connection> connect(const std::string& path) {
    auto conn = std::make_shared<fu::ado::Connection>();
    conn->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";Mode=Share Deny None");
    return conn;
}

}  // namespace

std::string writeUsersDatabase(const std::string& folder) {
#ifdef USERS_TEST_DELIVERED
    fu::release::writeDeliveredDatabases(folder, fu::sys::DateTime::fromParts(2026, 3, 2));
    return folder + "/KD_USERS.MDB";
#else
    // The delivered schema and rows of the users database, made through the engine.
    const std::string path = folder + "/KD_USERS.MDB";
    auto db = fu::dao::DBEngine().CreateDatabase(path, fu::dao::dbLangGeneral);
    const std::string audit =
        ", [Created By] TEXT(20), [Date Created] DATETIME, [Updated By] TEXT(20), "
        "[Last Updated] DATETIME)";
    db->Execute(
        "CREATE TABLE [Application User List] ([ID] COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, "
        "[User Name] TEXT(20), [Password] TEXT(255), [Allow Access] BIT DEFAULT FALSE, [Administrator] BIT DEFAULT "
        "FALSE" +
        audit);
    db->Execute(
        "CREATE TABLE [Activity Log] ([ID] COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, [User ID] LONG, "
        "[Activity Time] DATETIME, [Activity] TEXT(255))");
    db->Execute(
        "CREATE TABLE [Access Log] ([ID] COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, [User ID] LONG, "
        "[Computer ID] LONG, [Time In] DATETIME, [Time Out] DATETIME, [Terminated] BIT DEFAULT FALSE, "
        "[Updated By] TEXT(20), [Last Updated] DATETIME)");
    db->Execute(
        "CREATE TABLE [Application Workstation List] ([ID] COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, "
        "[Workstation Name] TEXT(20), [Notes] MEMO, [Allow Access] BIT DEFAULT FALSE, [Active] BIT DEFAULT FALSE" +
        audit);
    db->Execute(
        "INSERT INTO [Application User List] ([User Name], [Allow Access], [Administrator], [Created By], "
        "[Date Created]) VALUES ('Admin', TRUE, TRUE, 'Admin', #2026-03-02#)");
    db->Execute(
        "INSERT INTO [Application Workstation List] ([Workstation Name], [Notes], [Allow Access], [Active], "
        "[Created By], [Date Created]) VALUES ('WORKSTATION1', 'The name to give at the first start.', TRUE, "
        "TRUE, 'Admin', #2026-03-02#)");
    db->Close();
    return path;
#endif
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
    std::string out = "none";
    if (!rs->Eof()) {
        const auto v = rs->Fields(0).Value();
        out = v.isNull() ? "Null" : v.toText();
    }
    rs->Close();
    conn->Close();
    return out;
}

long count(const std::string& path, const std::string& sql) {
    // "SELECT * FROM ..." counted.
    return std::stol(value(path, "SELECT COUNT(*)" + sql.substr(std::string("SELECT *").size())));
}

namespace {

int serveUsersHolder(fu::test::HelperIO& io) {
    std::shared_ptr<fu::ado::Connection> conn;
    std::shared_ptr<fu::ado::Recordset> rs;
    return fu::test::serveLines(io, [&](const std::string& line) -> std::string {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        std::string rest;
        std::getline(in, rest);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        try {
            if (cmd == "open") {
                conn = connect(rest);
                return "ok";
            }
            if (cmd == "lock") {
                const auto space = rest.rfind(' ');
                rs = std::make_shared<fu::ado::Recordset>();
                rs->Open("SELECT * FROM [" + rest.substr(0, space) + "] WHERE [ID] = " + rest.substr(space + 1), conn,
                         fu::ado::adOpenKeyset, fu::ado::adLockPessimistic);
                rs->Fields(1).setValue(rs->Fields(1).Value());
                return "ok";
            }
            if (cmd == "release") {
                if (rs) {
                    rs->CancelUpdate();
                    rs->Close();
                    rs.reset();
                }
                return "ok";
            }
        } catch (const fu::sys::RuntimeError& e) {
            return "error " + std::to_string(e.number());
        }
        return "unknown " + line;
    });
}

}  // namespace

const bool usersHolderRegistered = fu::test::registerHelperMode("users holder", serveUsersHolder);

}  // namespace users_test
