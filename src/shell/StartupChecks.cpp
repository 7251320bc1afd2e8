#include <utility>

#include "shell/DatabaseChecks.h"
#include "shell/Startup.h"

namespace StartupChecks {
namespace {

std::function<Outcome(Startup&)>& installed() {
    static std::function<Outcome(Startup&)> fn;
    return fn;
}

// The program's own checks: version gate, backup, schema upgrades, format conversion
// and the first-run clearing, against this program's version.
Outcome ProgramChecks(Startup& window) {
    bool backupMade = window.BackupMade();
    const DatabaseChecks::Version program{static_cast<short>(Startup::ProgramMajor()),
                                          static_cast<short>(Startup::ProgramMinor()),
                                          static_cast<short>(Startup::ProgramRevision())};
    const bool completed = DatabaseChecks::RunDatabaseChecks(*window.lblStatus, window, backupMade, program);
    window.setBackupMade(backupMade);
    return completed ? Outcome::Completed : Outcome::Stopped;
}

}  // namespace

Outcome RunDatabaseChecks(Startup& window) {
    if (const auto& fn = installed()) return fn(window);
    return ProgramChecks(window);
}

void installDatabaseChecks(std::function<Outcome(Startup&)> checks) { installed() = std::move(checks); }

}  // namespace StartupChecks
