/*
 * Keeps a process-wide table of clean-ups keyed by increasing ids, and runs them newest first at
 * the program's end.
 */
#include "platform/system/ProgramEnd.h"

#include <map>
#include <utility>

namespace fu::sys {
namespace {

struct CleanUps {
    std::map<CleanUpId, std::function<void()>> registered;
    CleanUpId next = 0;
};

CleanUps& cleanUps() {
    static CleanUps c;
    return c;
}

}  // namespace

CleanUpId atProgramEnd(std::function<void()> cleanUp) {
    auto& c = cleanUps();
    // Ids start at 1 and only grow, so the map's last entry is the newest.
    const CleanUpId id = ++c.next;
    c.registered.emplace(id, std::move(cleanUp));
    return id;
}

void cancelAtProgramEnd(CleanUpId id) { cleanUps().registered.erase(id); }

void runProgramEndCleanUps() {
    auto& c = cleanUps();
    while (!c.registered.empty()) {
        auto last = std::prev(c.registered.end());
        // The entry leaves the map before it runs. A clean-up that cancels or registers others
        // therefore does not disturb the loop, and one it registers runs next.
        auto cleanUp = std::move(last->second);
        c.registered.erase(last);
        try {
            if (cleanUp) cleanUp();
        } catch (...) {
            // The program is ending: what one clean-up could not do, the others still do.
        }
    }
}

}  // namespace fu::sys
