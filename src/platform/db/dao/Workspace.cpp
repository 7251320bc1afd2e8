/*
 * Opens databases under the workspace's user, keeps weak references to them, and applies
 * transaction calls to each one still open. liveDatabases locks each weak entry and keeps those
 * whose database reports open, so counting, indexing and transactions skip closed or destroyed
 * databases. Close and the destructor both go through closeDatabases, which clears open_ and so
 * acts at most once.
 */
#include "platform/db/dao/Workspace.h"

#include "platform/db/Engine.h"
#include "platform/db/Errors.h"
#include "platform/db/dao/DaoConstants.h"
#include "platform/db/dao/Database.h"

namespace fu::dao {

Workspace::Workspace(std::string name, std::string user, std::function<void(const Workspace*)> closed)
    : name_(std::move(name)), user_(std::move(user)), closed_(std::move(closed)) {}

// Only the databases are closed here; Close is not called, so the closed callback never runs on
// destruction.
Workspace::~Workspace() {
    try {
        closeDatabases();
    } catch (...) {
        // nothing may leave a destructor
    }
}

std::vector<std::shared_ptr<Database>> Workspace::liveDatabases() const {
    std::vector<std::shared_ptr<Database>> out;
    for (const auto& w : databases_) {
        if (auto db = w.lock(); db && db->isOpen()) out.push_back(db);
    }
    return out;
}

std::shared_ptr<Database> Workspace::OpenDatabase(const std::string& path, bool exclusive, bool readOnly,
                                                  const std::string& /*connect*/) {
    if (!open_) fu::db::raise(fu::db::ErrorCode::ObjectClosed);
    fu::db::OpenOptions o;
    o.exclusive = exclusive;
    o.readOnly = readOnly;
    o.user = user_.empty() ? "Admin" : user_;
    auto db = Database::open(path, o);
    db->setWorkspace(shared_from_this());
    // Destroyed databases are pruned on each open, so the weak list does not keep growing with
    // dead entries.
    std::erase_if(databases_, [](const auto& w) { return w.expired(); });
    databases_.push_back(db);
    return db;
}

std::shared_ptr<Database> Workspace::CreateDatabase(const std::string& path, const std::string& /*locale*/,
                                                    int options) {
    fu::db::createDatabase(path, formatForOptions(options, "4.0"));
    return OpenDatabase(path);
}

int Workspace::DatabaseCount() const { return static_cast<int>(liveDatabases().size()); }

std::shared_ptr<Database> Workspace::Databases(int index) const {
    const auto list = liveDatabases();
    // Indexes count only live databases, so after one closes the later ones shift down by one; an
    // index out of that range raises NoSuchField.
    if (index < 0 || index >= static_cast<int>(list.size())) fu::db::raise(fu::db::ErrorCode::NoSuchField);
    return list[static_cast<std::size_t>(index)];
}

void Workspace::BeginTrans() {
    for (const auto& db : liveDatabases()) db->session().beginTrans();
}

void Workspace::CommitTrans() {
    const auto list = liveDatabases();
    bool any = false;
    for (const auto& db : list) {
        if (db->session().transactionLevel() > 0) {
            db->session().commitTrans();
            any = true;
        }
    }
    // Raises only when no live database had an open transaction; databases without one are passed
    // over.
    if (!any) fu::db::raise(fu::db::ErrorCode::NotInTransaction);
}

void Workspace::Rollback() {
    const auto list = liveDatabases();
    bool any = false;
    for (const auto& db : list) {
        if (db->session().transactionLevel() > 0) {
            db->session().rollback();
            any = true;
        }
    }
    if (!any) fu::db::raise(fu::db::ErrorCode::NotInTransaction);
}

void Workspace::closeDatabases() {
    if (!open_) return;
    for (const auto& db : liveDatabases()) db->Close();
    databases_.clear();
    open_ = false;
}

void Workspace::Close() {
    if (!open_) return;
    closeDatabases();
    if (closed_) closed_(this);
}

}  // namespace fu::dao
