#include "shell/LocationWindows.h"

#include <filesystem>

#include "platform/db/ado/SqlServerProvider.h"
#include "platform/forms/Forms.h"
#include "platform/system/Drives.h"
#include "platform/system/FileNames.h"
#include "platform/system/SettingsCatalog.h"
#include "shared/GenericTools.h"
#include "shared/SharedHooks.h"
#include "shared/TollbrakenGlobals.h"
#include "shell/GetDataPath.h"
#include "shell/frmGetSQLInfo.h"
#include "shell/frmSetupLaptop.h"

namespace Shell {

void registerLocationWindows() {
    // The settings window's connection test reaches a real server.
    fu::ado::enableSqlServerProvider();
    fu::forms::Forms::registerClass<GetDataPath>("GetDataPath");
    fu::forms::Forms::registerClass<frmSetupLaptop>("frmSetupLaptop");
    fu::forms::Forms::registerClass<frmGetSQLInfo>("frmGetSQLInfo");
}

void installLocateDataFile() {
    SharedHooks::installLocateDataFile([](const std::string& dbFile) { return GetDataPath::locate(dbFile); });
}

namespace Location {
namespace {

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
    const std::string real =
        fu::sys::resolveFileName(fu::sys::nativePath(TollbrakenGlobals::WithClosingSeparator(folder) + fileName));
    return std::filesystem::is_regular_file(real, ec);
}

}  // namespace Location
}  // namespace Shell
