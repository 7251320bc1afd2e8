#pragma once

#include <memory>

namespace fu::ado {

class Connection;

// The replication library's engine object.
class JetEngine {
public:
    // Later reads on any session see the latest committed data. With our engine every
    // read does so already; this is the engine's cheap fence, callable at any time on
    // an open connection.
    void RefreshCache(const std::shared_ptr<Connection>& connection);
};

}  // namespace fu::ado
