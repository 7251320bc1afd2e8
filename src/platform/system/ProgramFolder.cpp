/*
 * Finds the program's folder and name from the executable's link under /proc, with a test override
 * for the folder. The user's data folder comes from Qt.
 */
#include "platform/system/ProgramFolder.h"

#include <QStandardPaths>
#include <QString>

#include <unistd.h>

#include <filesystem>

namespace fu::sys {
namespace {

std::string& overridden() {
    static std::string folder;
    return folder;
}

std::filesystem::path executable() {
    std::error_code ec;
    // On failure the path is empty and callers fall back: programFolder to the current folder,
    // programName to a fixed name.
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : p;
}

std::string withoutClosingSeparator(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder.empty() ? std::string(".") : folder;
}

}  // namespace

std::string programFolder() {
    if (!overridden().empty()) return withoutClosingSeparator(overridden());
    const auto exe = executable();
    if (exe.empty()) return withoutClosingSeparator(std::filesystem::current_path().string());
    return withoutClosingSeparator(exe.parent_path().string());
}

std::string programName() {
    const auto exe = executable();
    return exe.empty() ? std::string("fleet-upkeep") : exe.stem().string();
}

std::string userDataFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString(); }

void setProgramFolderForTests(const std::string& folder) { overridden() = folder; }

}  // namespace fu::sys
