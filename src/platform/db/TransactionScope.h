#pragma once

#include <functional>
#include <optional>

#include "platform/system/ProgramWork.h"

namespace fu::dao {
class Workspace;
}
namespace fu::ado {
class Connection;
}

namespace fu::db {

class Session;

// One database transaction of a procedure: begun when the scope is made, committed by
// commit(), rolled back when the scope ends without it, on every exit (an early
// return, a refusal, an exception). Errors of begin and commit reach the caller; a
// rollback at the end of the scope never throws, since it may run while an error
// is already on its way. While it is open it is work of the program (ProgramWork.h):
// a late notice waits for its end.
class TransactionScope {
public:
    explicit TransactionScope(Session& session);
    explicit TransactionScope(fu::dao::Workspace& workspace);
    explicit TransactionScope(fu::ado::Connection& connection);
    ~TransactionScope();
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

    // Commits; a commit that fails leaves the scope open, so it still rolls back.
    void commit();
    // Rolls back now (the scope is then done).
    void rollback();
    bool active() const { return active_; }

private:
    TransactionScope(std::function<void()> begin, std::function<void()> commit, std::function<void()> rollback);
    std::function<void()> commit_;
    std::function<void()> rollback_;
    bool active_ = false;
    std::optional<fu::sys::ProgramWork> work_;
};

}  // namespace fu::db
