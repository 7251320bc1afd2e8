#include "shell/StartupChecks.h"

#include <utility>

#include "shell/Startup.h"

namespace StartupChecks {
namespace {

std::function<Outcome(Startup&)>& installed() {
    static std::function<Outcome(Startup&)> fn;
    return fn;
}

// The program's own checks: none yet beyond what the window does around them.
Outcome ProgramChecks(Startup&) { return Outcome::Completed; }

}  // namespace

Outcome RunDatabaseChecks(Startup& window) {
    if (const auto& fn = installed()) return fn(window);
    return ProgramChecks(window);
}

void installDatabaseChecks(std::function<Outcome(Startup&)> checks) { installed() = std::move(checks); }

}  // namespace StartupChecks
