/*
 * Passes RefreshCache on to the connection's session inside the connection's guard. A null
 * connection throws the closed-object AdoError.
 */
#include "platform/db/ado/JetEngine.h"

#include "platform/db/Session.h"
#include "platform/db/ado/Connection.h"

namespace fu::ado {

void JetEngine::RefreshCache(const std::shared_ptr<Connection>& connection) {
    if (!connection) {
        throw AdoError(adErrObjectClosed, adErrObjectClosed, "Operation is not allowed when the object is closed.");
    }
    auto& s = connection->session();
    connection->guard([&] { s.refreshCache(); });
}

}  // namespace fu::ado
