#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/db/dao/DaoConstants.h"

namespace fu::dao {

class Database;
class Workspace;

// The program's one DAO engine object.
class DBEngineObject {
public:
    // Exactly "3.6": the program compares it as text ("3.6" < "3.6" is false).
    std::string Version() const { return "3.6"; }

    // Workspaces(0) is the default workspace, made on first use.
    std::shared_ptr<Workspace> Workspaces(int index);
    int WorkspaceCount();
    // 3367 when a workspace of that name is open already. Only the Jet type exists.
    std::shared_ptr<Workspace> CreateWorkspace(const std::string& name, const std::string& user,
                                               const std::string& password, int type = dbUseJet);

    // dbFreeLocks: the engine keeps no read locks, so there is nothing to release;
    // callable, and cheap.
    void Idle(int action = 0);

    // Copies source to destination (which must not exist: 3204), compacted; 3196 while
    // the source is open anywhere, this process included. A damaged source is rebuilt
    // first, as the engine's compaction always repaired. dbVersion30 etc. in options
    // set the copy's format marker.
    void CompactDatabase(const std::string& source, const std::string& destination, const std::string& locale = "",
                         int options = 0, const std::string& password = "");
    // Rebuilds a damaged file in place (the original kept beside it).
    void RepairDatabase(const std::string& path);
    // Creates the file and opens it in the default workspace.
    std::shared_ptr<Database> CreateDatabase(const std::string& path, const std::string& locale, int options = 0);
    // Opens in the default workspace.
    std::shared_ptr<Database> OpenDatabase(const std::string& path, bool exclusive = false, bool readOnly = false,
                                           const std::string& connect = "");

private:
    // A workspace that closed leaves the list.
    void forget(const Workspace* ws);
    std::shared_ptr<Workspace> default_;
    // The default workspace, then those made by CreateWorkspace while they live.
    std::vector<std::weak_ptr<Workspace>> workspaces_;
    std::vector<std::shared_ptr<Workspace>> live();
};

// The global engine object.
DBEngineObject& DBEngine();

}  // namespace fu::dao
