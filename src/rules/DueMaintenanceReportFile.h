#pragma once

#include <string>

// Where the maintenance-due list is written. The list is one file per workstation:
// it goes beside the program when that folder is writable, otherwise into the user's
// own application-data folder, and never into the shared data folder, where two
// workstations would overwrite each other's list.
namespace fu::rules {

inline constexpr const char* kMaintenanceReportFileName = "Maintenance Report.Log";

// The full path of "Maintenance Report.Log": in programFolder when a file can be
// created there, else in userDataFolder (created when missing). Empty when neither
// folder can take the file.
std::string MaintenanceReportLogPath(const std::string& programFolder, const std::string& userDataFolder);

// The same for this workstation: the program's own folder, else the user's
// application-data folder.
std::string MaintenanceReportLogPath();

}  // namespace fu::rules
