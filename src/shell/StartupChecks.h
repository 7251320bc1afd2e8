#pragma once

#include <functional>

class Startup;

// The database checks and schema upgrades that the start-up window's OK runs before
// the main window opens: version stamp, format conversion, upgrades, first-run clearing.
// They report their steps in the window's lblStatus, may set its BackupMade, and end in
// one of two ways.
namespace StartupChecks {

enum class Outcome {
    Completed,  // the databases are ready: the main window opens
    Stopped,    // the start-up must not go on (no settings row, program out of date,
                // conversion refused): no main window
};

// Runs the checks for the start-up window (the installed checks, else the program's own).
Outcome RunDatabaseChecks(Startup& window);

// Replaces the checks (tests); an empty function restores the program's own.
void installDatabaseChecks(std::function<Outcome(Startup&)> checks);

}  // namespace StartupChecks
