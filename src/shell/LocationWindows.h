#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The set-up windows of the data location: the data-location window (GetDataPath), the
// laptop data folder window (frmSetupLaptop) and the SQL Server settings window
// (frmGetSQLInfo), and what they share.
namespace Shell {

// Registers the three window classes with the window kit and enables the SQL Server
// provider of the settings window's connection test. Called once at start-up.
void registerLocationWindows();

// Fills the shared services' LocateDataFile hook with the data-location window: it is
// loaded, given the file looked for and shown modal. True when the user chose a folder
// or installed the data files (the data location is then set); false when the user
// cancelled, after which the program has ended (no caller asks again).
void installLocateDataFile();

namespace Location {

// A drive of the computer as the data-location window sees it: its root (ending in
// "/") and its drive type (fu::sys::DriveType: 3 fixed, 4 network, 5 CD-ROM).
using Drive = std::pair<std::string, int>;
using DriveSource = std::function<std::vector<Drive>()>;
// The drives searched and installed from; by default the system services' drive list.
// Tests give their own roots; an empty function restores the default.
void setDriveSource(DriveSource source);
std::vector<Drive> drives();

// Whether the folder ends in a separator ("\" or "/").
bool endsWithSeparator(const std::string& folder);

// The name of a file of the folder without regard to case, or "" when the folder holds
// no normal file of that name.
bool folderHoldsFile(const std::string& folder, const std::string& fileName);

}  // namespace Location
}  // namespace Shell
