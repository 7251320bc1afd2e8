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

std::string withSeparator(const std::string& folder) {
    if (folder.empty() || endsWithSeparator(folder)) return folder;
    return folder + "/";
}

bool folderHoldsFile(const std::string& folder, const std::string& fileName) {
    std::error_code ec;
    const std::string real = fu::sys::resolveFileName(fu::sys::nativePath(withSeparator(folder) + fileName));
    return std::filesystem::is_regular_file(real, ec);
}

void setProductDataLocation(const std::string& folder, const std::string& productCode, bool clearAttributes) {
    namespace G = TollbrakenGlobals;
    namespace Catalog = fu::sys::SettingsCatalog;
    auto clear = [&](const std::string& path) {
        if (clearAttributes) GenericTools::FileExistsClearAttributes(fu::sys::nativePath(path));
    };
    G::DataPath = folder;
    G::MainDBPath = folder + productCode + ".mdb";
    const std::string server = Catalog::read(Catalog::forProduct(Catalog::ServerName, productCode));
    if (!server.empty()) {
        G::MainConnect = "Driver={SQL Server};Integrated Security=SSPI;Server=" + server + ";Database=BeaconWatch;";
    } else {
        G::MainConnect = G::JetMainConnectString(G::MainDBPath);
    }
    clear(G::MainDBPath);
    G::UsersDBPath = folder + productCode + "_users.mdb";
    clear(G::UsersDBPath);
    G::UsersConnect = G::JetConnectString(G::UsersDBPath);
    G::ListsDBPath = folder + productCode + "_lists.mdb";
    clear(G::ListsDBPath);
    G::ListsConnect = G::JetConnectString(G::ListsDBPath);
    G::QueriesDBPath = folder + productCode + "_sands.mdb";
    clear(G::QueriesDBPath);
    G::QueriesConnect = G::JetConnectString(G::QueriesDBPath);
}

void setSystemDataLocation(const std::string& folder, bool clearAttributes) {
    namespace G = TollbrakenGlobals;
    G::SystemDataPath = folder;
    G::SystemDBPath = folder + "tbsys.mdb";
    G::SystemConnect = G::JetConnectString(G::SystemDBPath);
    if (clearAttributes) GenericTools::FileExistsClearAttributes(fu::sys::nativePath(G::SystemDBPath));
}

}  // namespace Location
}  // namespace Shell
