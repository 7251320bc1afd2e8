/*
 * Chooses the folder scans are written to and gives scan file names lower-case file parts.
 */
#include "platform/imaging/ScanFiles.h"

#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

#include <filesystem>

#include "platform/system/FileNames.h"
#include "platform/system/TextCase.h"

namespace fu::imaging {

std::string scanFolder(const std::string& preferredFolder) {
    if (!preferredFolder.empty()) {
        const std::string native = fu::sys::nativePath(preferredFolder);
        std::error_code ec;
        // The preferred folder is used only when it exists and this process may write to it and
        // enter it; otherwise the fallback below is used.
        if (std::filesystem::is_directory(native, ec) && ::access(native.c_str(), W_OK | X_OK) == 0) {
            // Trailing slashes and backslashes are removed, for example "/data/scans//" becomes
            // "/data/scans", while a lone "/" is kept.
            std::string folder = preferredFolder;
            while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
            return folder;
        }
    }
    // The fallback is the application's data folder, or a folder under home when that is unknown,
    // plus "/scans"; it is created when missing, and "" is returned when it cannot be.
    QString own = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (own.isEmpty()) own = QDir::homePath() + "/.fleet-upkeep";
    own += "/scans";
    if (!QDir().mkpath(own)) return "";
    return own.toStdString();
}

std::string lowerCaseFileName(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    // Only the part after the last "/" or "\" is lower-cased, for example "Dir/PAGE.JPG" becomes
    // "Dir/page.jpg".
    const size_t name = cut == std::string::npos ? 0 : cut + 1;
    return path.substr(0, name) + fu::sys::lowerAscii(path.substr(name));
}

}  // namespace fu::imaging
