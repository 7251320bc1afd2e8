/*
 * Supplies the drive list that the data-location windows search, replaceable through a stored
 * function, and two path tests on folders.
 */
#include "shell/LocationFolders.h"

#include <filesystem>

#include "platform/system/Drives.h"
#include "platform/system/FileNames.h"
#include "shared/TollbrakenGlobals.h"

namespace Shell::Location {
namespace {

// This is a function-local static, so the source exists on first use; while it is empty, drives()
// asks the system services for the roots and their types.
DriveSource& driveSource() {
    static DriveSource source;
    return source;
}

}  // namespace

void setDriveSource(DriveSource source) { driveSource() = std::move(source); }

std::vector<Drive> drives() {
    if (driveSource()) return driveSource()();
    std::vector<Drive> result;
    for (const std::string& root : fu::sys::driveRoots()) result.emplace_back(root, fu::sys::GetDriveType(root));
    return result;
}

bool endsWithSeparator(const std::string& folder) {
    return !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
}

bool folderHoldsFile(const std::string& folder, const std::string& fileName) {
    std::error_code ec;
    // Folder and name are joined with exactly one closing separator, made native and passed
    // through name resolution. The error_code overload turns a missing or unreadable path into
    // false rather than an exception.
    const std::string real =
        fu::sys::resolveFileName(fu::sys::nativePath(TollbrakenGlobals::WithClosingSeparator(folder) + fileName));
    return std::filesystem::is_regular_file(real, ec);
}

}  // namespace Shell::Location
