#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fu::dao {

class Database;

// A workspace: a named account under which databases are opened, and whose
// BeginTrans/CommitTrans/Rollback cover every database open in it.
class Workspace : public std::enable_shared_from_this<Workspace> {
public:
    // `closed` is told when Close ends the workspace (the engine's list of workspaces drops
    // it then).
    Workspace(std::string name, std::string user, std::function<void(const Workspace*)> closed = {});
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& UserName() const { return user_; }

    // Errors as the engine gives them: 3024 missing file, 3044 invalid path, 3343
    // damaged or foreign file, 3045/3050/3356 in use, 3051 no lock file. connect is
    // accepted and ignored (files of our engine need none).
    std::shared_ptr<Database> OpenDatabase(const std::string& path, bool exclusive = false, bool readOnly = false,
                                           const std::string& connect = "");
    // Creates the file (3204 when it exists) and opens it in this workspace.
    std::shared_ptr<Database> CreateDatabase(const std::string& path, const std::string& locale, int options = 0);

    int DatabaseCount() const;
    std::shared_ptr<Database> Databases(int index) const;

    void BeginTrans();
    void CommitTrans();
    void Rollback();

    // Closes its databases (open transactions roll back) and leaves the engine's list.
    void Close();
    bool isOpen() const { return open_; }

private:
    std::vector<std::shared_ptr<Database>> liveDatabases() const;
    void closeDatabases();
    std::string name_;
    std::string user_;
    bool open_ = true;
    std::vector<std::weak_ptr<Database>> databases_;
    std::function<void(const Workspace*)> closed_;
};

}  // namespace fu::dao
