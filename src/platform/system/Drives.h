#pragma once

#include <string>
#include <vector>

namespace fu::sys {

enum DriveType { DriveUnknown = 0, DriveNoRoot = 1, DriveRemovable = 2, DriveFixed = 3, DriveRemote = 4, DriveCdRom = 5 };

// Every root the program offers as a "drive": mounted volumes typed fixed, network
// or CD-ROM (pseudo filesystems skipped), the user's home folder (fixed) and the
// release medium "<program folder>/media/" (CD-ROM). Returned NUL-separated and
// ending in a double NUL, like the original call; callers split at NUL.
std::string GetDriveList();
std::vector<std::string> driveRoots();  // the same list, split
DriveType GetDriveType(const std::string& root);

}  // namespace fu::sys
