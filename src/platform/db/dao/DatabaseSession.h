#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/db/Session.h"

namespace fu::dao {

// The engine session of one open Database, as the database and the recordsets opened on
// it share it: the session itself (ObjectClosed once it is closed) and the rows their
// edits hold. A row's edit lock is counted per recordset, so one recordset ending its edit
// does not free a row another one is still editing. Part of its Database, which hands its
// recordsets this part alone (keeping the whole database alive).
class DatabaseSession {
public:
    explicit DatabaseSession(std::unique_ptr<fu::db::Session> s);
    DatabaseSession(const DatabaseSession&) = delete;
    DatabaseSession& operator=(const DatabaseSession&) = delete;

    fu::db::Session& session();
    const fu::db::Session& session() const;
    bool isOpen() const;

    void holdRow(const std::string& table, std::int64_t key);
    void releaseRow(const std::string& table, std::int64_t key);

    // Lets every row hold go and closes the session (an open transaction rolls back).
    void close();

private:
    std::unique_ptr<fu::db::Session> session_;
    std::map<std::pair<std::string, std::int64_t>, int> rowHolds_;
};

}  // namespace fu::dao
