#pragma once

#include <string>

namespace fu::db {

// How a session opens its file (Session::open). In a header of its own: the session's
// parts are made with it and must not include the session they make up.
struct OpenOptions {
    bool exclusive = false;
    bool readOnly = false;
    std::string user = "Admin";
};

}  // namespace fu::db
