#pragma once

#include "platform/db/Session.h"
#include "platform/db/SessionParts.h"

namespace fu::db {

// The test door into a session: its parts, for tests that watch what its connection
// reads. Session befriends it; it lives here, under the tests' own include root, so no
// product library can compile against it (scripts/check-modules.sh keeps it so).
struct SessionAccess {
    static SessionParts& parts(Session& session) { return *session.p_; }
};

}  // namespace fu::db
