/*
 * Implements the process-wide DAO engine object. One static instance holds the default workspace
 * strongly and every workspace weakly, in order, so lookups see only workspaces still alive and
 * open. Each workspace gets a callback into forget, which removes it (and clears the default if it
 * was that one) when it closes. Creating and opening databases go through the default workspace,
 * which Workspaces makes on demand; compaction and repair go straight to the engine's file
 * functions.
 */
#include "platform/db/dao/DBEngine.h"

#include "platform/db/Engine.h"
#include "platform/db/Errors.h"
#include "platform/db/dao/DaoError.h"
#include "platform/db/dao/Database.h"
#include "platform/db/dao/Workspace.h"

namespace fu::dao {

DBEngineObject& DBEngine() {
    static DBEngineObject engine;
    return engine;
}

std::shared_ptr<Workspace> DBEngineObject::Workspaces(int index) {
    // A closed default is replaced rather than reopened, and the new one goes to the front so
    // index 0 stays the default.
    if (!default_ || !default_->isOpen()) {
        default_ =
            std::make_shared<Workspace>("#Default Workspace#", "admin", [this](const Workspace* ws) { forget(ws); });
        workspaces_.insert(workspaces_.begin(), default_);
    }
    // Indexes count only live, open workspaces, so a closed one shifts the later ones down by one.
    const auto list = live();
    if (index < 0 || index >= static_cast<int>(list.size())) fu::db::raise(fu::db::ErrorCode::NoSuchField);
    return list[static_cast<std::size_t>(index)];
}

std::vector<std::shared_ptr<Workspace>> DBEngineObject::live() {
    // Destroyed workspaces leave the list here; a closed one that is still held stays in
    // workspaces_ but is filtered out below.
    std::erase_if(workspaces_, [](const auto& w) { return w.expired(); });
    std::vector<std::shared_ptr<Workspace>> out;
    for (const auto& w : workspaces_) {
        if (auto ws = w.lock(); ws && ws->isOpen()) out.push_back(ws);
    }
    return out;
}

int DBEngineObject::WorkspaceCount() {
    // Called for its side effect: the default workspace exists before counting, so the count
    // includes it.
    Workspaces(0);
    return static_cast<int>(live().size());
}

std::shared_ptr<Workspace> DBEngineObject::CreateWorkspace(const std::string& name, const std::string& user,
                                                           const std::string& /*password*/, int type) {
    if (type != dbUseJet) fu::db::raise(fu::db::ErrorCode::OperationNotSupported);
    for (const auto& ws : live()) {
        // Names compare exactly here, case included, unlike the case-blind lookups of Collection.
        if (ws->Name() == name) {
            throw DaoError(kDaoDuplicateName,
                           "Cannot append. An object with that name already exists in the collection.");
        }
    }
    // The password of the engine's one account is empty; it is neither kept nor shown.
    auto ws = std::make_shared<Workspace>(name, user, [this](const Workspace* closed) { forget(closed); });
    workspaces_.push_back(ws);
    return ws;
}

void DBEngineObject::Idle(int /*action*/) {}

void DBEngineObject::CompactDatabase(const std::string& source, const std::string& destination,
                                     const std::string& /*locale*/, int options, const std::string& /*password*/) {
    const std::string format = formatForOptions(options, "");
    try {
        fu::db::compactDatabase(source, destination, format);
    } catch (const fu::db::EngineError& e) {
        // Only an unrecognised-format error leads to the repair; any other engine error passes on
        // unchanged.
        if (e.code() != fu::db::ErrorCode::UnrecognizedFormat) throw;
        // A damaged file: rebuild what can still be read, then compact that.
        fu::db::repairDatabase(source);
        // A second failure here is not caught and reaches the caller.
        fu::db::compactDatabase(source, destination, format);
    }
}

void DBEngineObject::RepairDatabase(const std::string& path) { fu::db::repairDatabase(path); }

std::shared_ptr<Database> DBEngineObject::CreateDatabase(const std::string& path, const std::string& locale,
                                                         int options) {
    return Workspaces(0)->CreateDatabase(path, locale, options);
}

std::shared_ptr<Database> DBEngineObject::OpenDatabase(const std::string& path, bool exclusive, bool readOnly,
                                                       const std::string& connect) {
    return Workspaces(0)->OpenDatabase(path, exclusive, readOnly, connect);
}

void DBEngineObject::forget(const Workspace* ws) {
    // Also sweeps any entry whose workspace has already been destroyed.
    std::erase_if(workspaces_, [ws](const auto& w) {
        auto p = w.lock();
        return !p || p.get() == ws;
    });
    // Clearing default_ lets the next Workspaces call make a fresh default.
    if (default_.get() == ws) default_.reset();
}

}  // namespace fu::dao
