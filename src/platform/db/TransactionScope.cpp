/*
 * Each public constructor wraps the begin, commit and rollback calls of a Session, a DAO Workspace
 * or an ADO Connection in lambdas and hands them to the private constructor. That constructor
 * begins the transaction at once and then marks the scope open as program work. commit() and
 * rollback() close the scope and drop that work. The destructor rolls back only a scope still
 * open. The lambdas hold references, so the wrapped object has to outlive the scope, or its
 * rollback fails and is swallowed.
 */
#include "platform/db/TransactionScope.h"

#include "platform/db/Session.h"
#include "platform/db/ado/Connection.h"
#include "platform/db/dao/Workspace.h"

namespace fu::db {

TransactionScope::TransactionScope(std::function<void()> begin, std::function<void()> commit,
                                   std::function<void()> rollback)
    : commit_(std::move(commit)), rollback_(std::move(rollback)) {
    // Begin runs first: if it throws, the constructor throws, no destructor runs, and nothing is
    // rolled back.
    begin();
    active_ = true;
    work_.emplace();
}

TransactionScope::TransactionScope(Session& session)
    : TransactionScope([&session] { session.beginTrans(); }, [&session] { session.commitTrans(); },
                       [&session] { session.rollback(); }) {}

TransactionScope::TransactionScope(fu::dao::Workspace& workspace)
    : TransactionScope([&workspace] { workspace.BeginTrans(); }, [&workspace] { workspace.CommitTrans(); },
                       [&workspace] { workspace.Rollback(); }) {}

TransactionScope::TransactionScope(fu::ado::Connection& connection)
    : TransactionScope([&connection] { connection.BeginTrans(); }, [&connection] { connection.CommitTrans(); },
                       [&connection] { connection.RollbackTrans(); }) {}

TransactionScope::~TransactionScope() {
    if (!active_) return;
    try {
        rollback_();
    } catch (...) {
        // The session may be gone already (closed with the workspace); its
        // transaction went with it.
    }
}

void TransactionScope::commit() {
    if (!active_) return;
    // The commit runs before active_ is cleared, so a commit that throws leaves the scope open for
    // the destructor's rollback.
    commit_();
    active_ = false;
    work_.reset();
}

void TransactionScope::rollback() {
    if (!active_) return;
    // Cleared before the call, so a rollback that throws is not tried again by the destructor.
    active_ = false;
    rollback_();
    work_.reset();
}

}  // namespace fu::db
