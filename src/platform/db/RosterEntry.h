#pragma once

#include <string>

namespace fu::db {

// One live session on a database file, as the user roster lists it. In a header of its
// own: the lock file reads the roster, the engine's calls hand it out.
struct RosterEntry {
    std::string computerName;
    std::string loginName;
    bool connected = true;
    bool suspect = false;
};

}  // namespace fu::db
