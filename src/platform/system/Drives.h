#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fu::sys {

enum DriveType {
    DriveUnknown = 0,
    DriveNoRoot = 1,
    DriveRemovable = 2,
    DriveFixed = 3,
    DriveRemote = 4,
    DriveCdRom = 5
};

// Every root the program offers as a "drive": mounted volumes typed fixed, network
// or CD-ROM (pseudo filesystems skipped), the user's home folder (fixed) and the
// release medium "<program folder>/media/" (CD-ROM). Returned NUL-separated and
// ending in a double NUL, like the original call; callers split at NUL.
// Each root ends in "/" ("/", "/mnt/share/", "/home/ann/").
std::string GetDriveList();
std::vector<std::string> driveRoots();  // the same list, split
// The user's home folder as a root ("/home/ann/"): the drive where the program proposes
// to put what it installs, since the user can write there.
std::string homeRoot();
// The type of a listed root (with or without its closing "/"); DriveNoRoot for any
// other path.
DriveType GetDriveType(const std::string& root);

// The drive type of a filesystem type as the mount table names it: local disks fixed,
// network shares remote, optical media CD-ROM; nothing for pseudo and unknown
// filesystems, which are not offered as drives.
std::optional<DriveType> classifyFilesystem(const std::string& fsType);

// One mounted volume of the mount table.
struct MountedVolume {
    std::string mountPoint;  // unescaped, as the filesystem names it
    std::string fsType;
};

// The volumes of a mount table in the text form of /proc/self/mountinfo, in order.
// Lines that are not in that form are skipped.
std::vector<MountedVolume> parseMountInfo(const std::string& text);

// The drive roots of a mount table with their types, in mount order, pseudo filesystems
// left out; a mount point mounted over again keeps the type of its last mount.
std::vector<std::pair<std::string, DriveType>> mountedDrives(const std::vector<MountedVolume>& volumes);

}  // namespace fu::sys
