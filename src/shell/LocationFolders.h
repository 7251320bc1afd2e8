#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// What the set-up windows of the data location (GetDataPath, frmSetupLaptop) share about
// drives and folders. Kept apart from their registration (LocationWindows), which includes
// the windows themselves.
namespace Shell::Location {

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

}  // namespace Shell::Location
