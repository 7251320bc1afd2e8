#include "rules/DueMaintenanceReportFile.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/system/ProgramFolder.h"

namespace fu::rules {

namespace {

namespace fs = std::filesystem;

// A folder is writable when a new file can really be made in it: permission bits
// say nothing of a read-only mount or of an administrator running the program.
bool canCreateFileIn(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return false;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const fs::path probe =
            folder / (".fu-write-probe-" + std::to_string(::getpid()) + "-" + std::to_string(attempt));
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            ::close(fd);
            fs::remove(probe, ec);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

}  // namespace

std::string MaintenanceReportLogPath(const std::string& programFolder, const std::string& userDataFolder) {
    if (!programFolder.empty() && canCreateFileIn(programFolder))
        return (fs::path(programFolder) / kMaintenanceReportFileName).string();
    if (userDataFolder.empty()) return {};
    std::error_code ec;
    fs::create_directories(userDataFolder, ec);
    if (!canCreateFileIn(userDataFolder)) return {};
    return (fs::path(userDataFolder) / kMaintenanceReportFileName).string();
}

std::string MaintenanceReportLogPath() {
    return MaintenanceReportLogPath(fu::sys::programFolder(), fu::sys::userDataFolder());
}

}  // namespace fu::rules
