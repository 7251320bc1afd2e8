/*
 * Builds the list of drive roots for the rest of the program from this process's mount table, plus
 * the home folder and the program's media folder. liveDrives reads /proc/self/mountinfo and passes
 * it through parseMountInfo. mountedDrives then keeps, for each mount point, the last mount whose
 * type classifyFilesystem knows. The two fixed roots are then added, or retyped if already listed.
 * Nothing is cached: driveRoots, GetDriveList and GetDriveType each read the mount table anew on
 * every call.
 */
#include "platform/system/Drives.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "platform/system/ProgramFolder.h"

namespace fu::sys {
namespace {

// The mount table escapes blanks, tabs, newlines and backslashes in paths as \ooo.
std::string unescapeMountPath(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto digit = [&s](size_t at) { return s[at] >= '0' && s[at] <= '7'; };
        // A backslash followed by three octal digits becomes one byte: \040 gives 0*64+4*8+0 = 32,
        // a blank. A backslash without three digits after it is copied as it is.
        if (s[i] == '\\' && i + 3 < s.size() && digit(i + 1) && digit(i + 2) && digit(i + 3)) {
            out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string asRoot(std::string path) {
    // An empty path becomes "/", "/mnt" becomes "/mnt/", and "/" stays as it is, so roots can be
    // compared as plain strings.
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

std::string homeFolder() {
    // HOME wins when set and not empty; otherwise the password entry of the real user id is used,
    // and "/" when neither gives a folder.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

std::vector<std::pair<std::string, DriveType>> liveDrives() {
    std::vector<std::pair<std::string, DriveType>> drives;
    // If the file can't be opened the text stays empty, no mounted volume is listed, and only the
    // home and media roots added below remain.
    std::ifstream in("/proc/self/mountinfo");
    std::stringstream text;
    text << in.rdbuf();
    for (auto& [root, type] : mountedDrives(parseMountInfo(text.str()))) {
        // A single file bound into place (a container's /etc/hosts) is no drive.
        std::error_code ec;
        // With the error-code overload, a root that can't be checked counts as no directory and is
        // left out.
        if (std::filesystem::is_directory(root, ec)) drives.emplace_back(root, type);
    }
    // A root already listed keeps its place in the list but takes the given type, so a home folder
    // that is itself a mount point ends up typed fixed.
    const auto add = [&drives](const std::string& root, DriveType type) {
        auto it = std::find_if(drives.begin(), drives.end(), [&](const auto& d) { return d.first == root; });
        if (it == drives.end())
            drives.emplace_back(root, type);
        else
            it->second = type;
    };
    add(asRoot(homeFolder()), DriveFixed);
    // This root is added whether or not the folder exists, unlike the mounted roots above.
    add(asRoot(programFolder() + "/media"), DriveCdRom);
    return drives;
}

}  // namespace

std::string homeRoot() { return asRoot(homeFolder()); }

std::optional<DriveType> classifyFilesystem(const std::string& fsType) {
    static const std::unordered_map<std::string, DriveType> known{
        // local disks, and the root of a container
        {"ext2", DriveFixed},
        {"ext3", DriveFixed},
        {"ext4", DriveFixed},
        {"xfs", DriveFixed},
        {"btrfs", DriveFixed},
        {"zfs", DriveFixed},
        {"f2fs", DriveFixed},
        {"jfs", DriveFixed},
        {"reiserfs", DriveFixed},
        {"bcachefs", DriveFixed},
        {"vfat", DriveFixed},
        {"msdos", DriveFixed},
        {"exfat", DriveFixed},
        {"ntfs", DriveFixed},
        {"ntfs3", DriveFixed},
        {"fuseblk", DriveFixed},
        {"hfsplus", DriveFixed},
        {"overlay", DriveFixed},
        // network shares
        {"nfs", DriveRemote},
        {"nfs4", DriveRemote},
        {"cifs", DriveRemote},
        {"smb3", DriveRemote},
        {"smbfs", DriveRemote},
        {"ncpfs", DriveRemote},
        {"afs", DriveRemote},
        {"ceph", DriveRemote},
        {"9p", DriveRemote},
        {"virtiofs", DriveRemote},
        {"davfs", DriveRemote},
        {"fuse.sshfs", DriveRemote},
        {"fuse.glusterfs", DriveRemote},
        {"fuse.cephfs", DriveRemote},
        {"fuse.davfs", DriveRemote},
        // optical media
        {"iso9660", DriveCdRom},
        {"udf", DriveCdRom},
    };
    const auto it = known.find(fsType);
    if (it == known.end()) return std::nullopt;  // proc, sysfs, cgroup2, devpts, tmpfs ... and the unknown
    return it->second;
}

std::vector<MountedVolume> parseMountInfo(const std::string& text) {
    std::vector<MountedVolume> volumes;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // id parent major:minor root mount-point options [optional fields...] - type source super-options
        std::istringstream fields(line);
        std::vector<std::string> f;
        // Fields are split at whitespace; mountinfo escapes blanks inside paths, so the mount
        // point is the fifth field, f[4].
        for (std::string w; fields >> w;) f.push_back(w);
        const auto dash = std::find(f.begin(), f.end(), "-");
        // The "-" separator must stand at index 6 or later, after the six fixed fields and any
        // optional ones, with a type after it. For example, "22 1 8:1 / / rw - ext4 /dev/sda1 rw"
        // has the dash at index 6, mount point "/" and type "ext4".
        if (f.size() < 5 || dash == f.end() || dash - f.begin() < 6 || dash + 1 == f.end()) continue;
        volumes.push_back({unescapeMountPath(f[4]), *(dash + 1)});
    }
    return volumes;
}

std::vector<std::pair<std::string, DriveType>> mountedDrives(const std::vector<MountedVolume>& volumes) {
    std::vector<std::pair<std::string, DriveType>> drives;
    for (const auto& v : volumes) {
        const std::string root = asRoot(v.mountPoint);
        auto it = std::find_if(drives.begin(), drives.end(), [&](const auto& d) { return d.first == root; });
        const auto type = classifyFilesystem(v.fsType);
        // What is mounted last over a mount point is what the folder shows.
        if (it != drives.end()) drives.erase(it);
        if (type) drives.emplace_back(root, *type);
    }
    return drives;
}

std::vector<std::string> driveRoots() {
    std::vector<std::string> roots;
    for (const auto& d : liveDrives()) roots.push_back(d.first);
    return roots;
}

std::string GetDriveList() {
    std::string list;
    for (const auto& root : driveRoots()) {
        list += root;
        // Each root is followed by a NUL, and one more NUL closes the list: "/\0/home/ann/\0\0".
        list += '\0';
    }
    list += '\0';
    return list;
}

DriveType GetDriveType(const std::string& root) {
    // Only the closing slash is normalised; the match is otherwise exact and case-sensitive, and a
    // path inside a drive does not match its root.
    const std::string wanted = asRoot(root);
    for (const auto& d : liveDrives())
        if (d.first == wanted) return d.second;
    return DriveNoRoot;
}

}  // namespace fu::sys
