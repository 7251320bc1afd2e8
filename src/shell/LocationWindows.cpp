/*
 * Connects the data-location windows to the rest of the program: it registers their classes by
 * name and plugs the data-location window into the shared services' missing-data-file hook.
 */
#include "shell/LocationWindows.h"

#include <string>

#include "platform/db/ado/SqlServerProvider.h"
#include "platform/forms/Form.h"
#include "shared/SharedHooks.h"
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
    // The lambda captures nothing, so the hook stays valid for the life of the program; each
    // missing file is passed to GetDataPath::locate.
    SharedHooks::installLocateDataFile([](const std::string& dbFile) { return GetDataPath::locate(dbFile); });
}

}  // namespace Shell
