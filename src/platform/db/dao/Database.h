#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/db/Session.h"
#include "platform/db/Variant.h"
#include "platform/db/dao/Collection.h"
#include "platform/db/dao/DatabaseSession.h"
#include "platform/db/dao/Relation.h"
#include "platform/db/dao/TableDef.h"

namespace fu::dao {

class Recordset;
class Workspace;

// An open database: one engine session on one file. Its locks and transactions are
// its own; two databases open on one file conflict as two workstations do.
class Database : public std::enable_shared_from_this<Database> {
public:
    // Layer use: Workspace::OpenDatabase and DBEngine::CreateDatabase make them.
    static std::shared_ptr<Database> open(const std::string& path, const fu::db::OpenOptions& options);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& Name() const { return name_; }
    // The file format's version text ("4.0"; an older marker reads "3.0", "2.0").
    std::string Version() const;
    bool Updatable() const;

    // Stored tables in the engine's order (the engine's own tables never appear).
    // Read afresh on each call, so a table appended elsewhere shows up.
    Collection<TableDef>& TableDefs();
    Collection<Relation>& Relations();
    std::shared_ptr<TableDef> CreateTableDef(const std::string& name = "", long attributes = 0) const;
    std::shared_ptr<Relation> CreateRelation(const std::string& name = "", const std::string& table = "",
                                             const std::string& foreignTable = "", long attributes = 0) const;

    // A bare table name opens a table-type recordset (type 0 or dbOpenTable); any
    // other text is SQL and opens a dynaset (read-only with dbReadOnly), or a
    // snapshot with dbOpenSnapshot. "?" in the SQL takes params in order.
    std::shared_ptr<Recordset> OpenRecordset(const std::string& source, int type = 0, int options = 0,
                                             const std::vector<fu::db::Variant>& params = {});
    // Runs a statement that returns no rows; RecordsAffected tells how many it changed.
    void Execute(const std::string& sql, int options = 0, const std::vector<fu::db::Variant>& params = {});
    long RecordsAffected() const { return recordsAffected_; }

    void Close();
    bool isOpen() const;

    // Layer use: a database keeps the workspace it was opened in alive.
    void setWorkspace(std::shared_ptr<Workspace> ws) { workspace_ = std::move(ws); }

    // Layer use: the engine session (ObjectClosed after Close).
    fu::db::Session& session();
    const fu::db::Session& session() const;

private:
    explicit Database(std::unique_ptr<fu::db::Session> s);
    DatabaseSession session_;
    std::string name_;
    long recordsAffected_ = 0;
    Collection<TableDef> tableDefs_;
    Collection<Relation> relations_;
    bool hooked_ = false;
    std::vector<std::weak_ptr<Recordset>> recordsets_;
    std::shared_ptr<Workspace> workspace_;
};

}  // namespace fu::dao
