#pragma once

// Data of the login tests: a data folder with a main database and a users database of
// the delivered shape (users, workstations, access log), the settings that point the
// login at it, and small readers of the access log.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Engine.h"
#include "platform/db/ado/Ado.h"
#include "platform/db/dao/DBEngine.h"
#include "platform/db/dao/Database.h"
#include "platform/db/dao/TableDef.h"
#include "platform/system/PasswordHash.h"
#include "platform/system/SettingsCatalog.h"

namespace login_test {

namespace Catalog = fu::sys::SettingsCatalog;
using fu::db::Variant;

inline std::shared_ptr<fu::dao::Field> addField(fu::dao::TableDef& td, const std::string& name, int type,
                                                long size = 0) {
    auto f = td.CreateField(name, type, size);
    if (type == fu::dao::dbText || type == fu::dao::dbMemo) f->setAllowZeroLength(true);
    td.Fields().Append(f);
    return f;
}

inline void addKey(fu::dao::TableDef& td) {
    auto ix = td.CreateIndex("PrimaryKey");
    ix->setPrimary(true);
    ix->setUnique(true);
    ix->Fields().Append(ix->CreateField("ID"));
    td.Indexes().Append(ix);
}

inline void addCounter(fu::dao::TableDef& td) {
    addField(td, "ID", fu::dao::dbLong)->setAttributes(fu::dao::dbAutoIncrField);
}

// The users database with its three tables, as delivered, and no rows.
inline void makeUsersDatabase(const std::string& path) {
    using namespace fu::dao;
    auto db = DBEngine().CreateDatabase(path, dbLangGeneral);
    auto users = db->CreateTableDef("Application User List");
    addCounter(*users);
    addField(*users, "User Name", dbText, 20);
    addField(*users, "Password", dbText, static_cast<long>(fu::sys::PasswordHash::MaxEntryLength));
    addField(*users, "Allow Access", dbBoolean);
    addField(*users, "Administrator", dbBoolean);
    addKey(*users);
    db->TableDefs().Append(users);
    auto stations = db->CreateTableDef("Application Workstation List");
    addCounter(*stations);
    addField(*stations, "Workstation Name", dbText, 20);
    addField(*stations, "Notes", dbMemo);
    addField(*stations, "Allow Access", dbBoolean);
    addField(*stations, "Active", dbBoolean);
    addKey(*stations);
    db->TableDefs().Append(stations);
    auto log = db->CreateTableDef("Access Log");
    addCounter(*log);
    addField(*log, "User ID", dbLong);
    addField(*log, "Computer ID", dbLong);
    addField(*log, "Time In", dbDate);
    addField(*log, "Time Out", dbDate);
    addField(*log, "Terminated", dbBoolean);
    addField(*log, "Updated By", dbText, 20);
    addField(*log, "Last Updated", dbDate);
    addKey(*log);
    db->TableDefs().Append(log);
    db->Close();
}

// A statement on a database file, through a session of its own.
inline long execute(const std::string& path, const std::string& sql, const std::vector<Variant>& params = {}) {
    auto conn = std::make_shared<fu::ado::Connection>();
    conn->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";");
    const long n = conn->Execute(sql, params);
    conn->Close();
    return n;
}

// The rows of a query, each a list of values in column order.
inline std::vector<fu::db::Row> rows(const std::string& path, const std::string& sql) {
    auto conn = std::make_shared<fu::ado::Connection>();
    conn->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";");
    fu::ado::Recordset rs;
    rs.Open(sql, conn, fu::ado::adOpenKeyset, fu::ado::adLockReadOnly);
    std::vector<fu::db::Row> out;
    while (!rs.Eof()) {
        fu::db::Row row;
        for (int i = 0; i < rs.FieldCount(); ++i) row.push_back(rs.Fields(i).Value());
        out.push_back(row);
        rs.MoveNext();
    }
    rs.Close();
    conn->Close();
    return out;
}

inline long addUser(const std::string& usersDb, const std::string& name, const Variant& password,
                    const Variant& allowAccess, bool administrator = false) {
    execute(usersDb,
            "INSERT INTO [Application User List] ([User Name], [Password], [Allow Access], [Administrator]) "
            "VALUES (?, ?, ?, ?)",
            {Variant(name), password, allowAccess, Variant(administrator)});
    return static_cast<long>(rows(usersDb, "SELECT MAX([ID]) FROM [Application User List]").at(0).at(0).toLong());
}

inline long addWorkstation(const std::string& usersDb, const std::string& name, const Variant& active,
                           const Variant& allowAccess) {
    execute(usersDb,
            "INSERT INTO [Application Workstation List] ([Workstation Name], [Active], [Allow Access]) "
            "VALUES (?, ?, ?)",
            {Variant(name), active, allowAccess});
    return static_cast<long>(
        rows(usersDb, "SELECT MAX([ID]) FROM [Application Workstation List]").at(0).at(0).toLong());
}

// The access log: ID, User ID, Computer ID, Time In, Time Out, oldest first.
inline std::vector<fu::db::Row> accessLog(const std::string& usersDb) {
    return rows(usersDb,
                "SELECT [ID], [User ID], [Computer ID], [Time In], [Time Out] FROM [Access Log] ORDER BY [ID]");
}

// A data folder the login finds: the main database and the users database in it, the
// settings pointing at it and this computer named WORKSTATION1.
struct LoginData {
    std::string folder;  // with its closing separator
    std::string usersDb;
    long adminId = 0;       // "Admin", no password, administrator
    long annId = 0;         // "Ann", legacy clear password "secret"
    long obrienId = 0;      // "O'Brien", hash entry of "Pass"
    long refusedId = 0;     // "Refused", Allow Access False
    long nullRightsId = 0;  // "NullRights", Allow Access Null
    long workstationId = 0;

    explicit LoginData(const std::filesystem::path& dir) {
        folder = dir.string() + "/";
        fu::db::createDatabase(folder + "KD.MDB");
        usersDb = folder + "KD_USERS.MDB";
        makeUsersDatabase(usersDb);
        adminId = addUser(usersDb, "Admin", Variant(), Variant(true), true);
        annId = addUser(usersDb, "Ann", Variant("secret"), Variant(true));
        obrienId = addUser(usersDb, "O'Brien", Variant(fu::sys::PasswordHash::makeEntry("Pass")), Variant(true));
        refusedId = addUser(usersDb, "Refused", Variant(), Variant(false));
        nullRightsId = addUser(usersDb, "NullRights", Variant(), Variant());
        workstationId = addWorkstation(usersDb, "WORKSTATION1", Variant(true), Variant(true));
        addWorkstation(usersDb, "INACTIVE", Variant(false), Variant(true));
        addWorkstation(usersDb, "BARRED", Variant(true), Variant(false));
        addWorkstation(usersDb, "NULLACTIVE", Variant(), Variant(true));
        addWorkstation(usersDb, "NULLACCESS", Variant(true), Variant());
        Catalog::write(Catalog::DataPath, dir.string());
        Catalog::write(Catalog::WorkstationName, "WORKSTATION1");
    }
};

}  // namespace login_test
