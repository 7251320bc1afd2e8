/*
 * Derives a product's data location from the settings catalog and writes it into the program-wide
 * globals: file paths, Jet or SQL Server connection strings and the SQL dialect tokens.
 * BuildConnections and SetupLaptopConnections loop until the main database is found or the needed
 * settings exist, asking the data-location or server-settings window when they are not. They then
 * hand a DataFolder to SetDataFolder and set the system folder. The main Jet string takes DBUserID
 * and DBPassword as they are when it is built, so strings built earlier do not follow later
 * changes.
 */
#include <QVariant>

#include <filesystem>
#include <set>

#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Services.h"
#include "platform/system/FileNames.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/SettingsCatalog.h"
#include "shared/GenericTools.h"
#include "shared/SharedHooks.h"
#include "shared/TollbrakenGlobals.h"

namespace TollbrakenGlobals {
namespace {

namespace Catalog = fu::sys::SettingsCatalog;
using fu::sys::SettingEntry;

SettingEntry of(const SettingEntry& entry, const std::string& productCode) {
    return Catalog::forProduct(entry, productCode);
}

// Products whose data come with a lists database.
bool hasListsDatabase(const std::string& code) {
    // Any other product code gets no lists database, and SetDataFolder then leaves ListsDBPath and
    // ListsConnect as they were.
    static const std::set<std::string> withLists{"KD", "QJ", "JP", "WG", "YK", "UZ", "HQ", "GX", "PW"};
    return withLists.count(code) > 0;
}

std::string sqlServerDatabaseName(const std::string& code) {
    if (code == "ZW") return "BeaconWatch";
    if (code == "XH") return "CommunityPlacementLog";
    // Only ZW and XH can reach the server branch of BuildConnections through SetDataSourceType, so
    // the empty name is not used there.
    return "";
}

// Whether the folder holds the file as a normal file, its name in any case.
bool fileListed(const std::string& path) {
    std::error_code ec;
    // The name is resolved in any case first, so "kd.mdb" on disk counts for "KD.MDB". The
    // error_code overload turns a filesystem error into false instead of an exception.
    const std::string real = fu::sys::resolveFileName(fu::sys::nativePath(path));
    return std::filesystem::is_regular_file(real, ec);
}

void clearAttributes(const std::string& path) { GenericTools::FileExistsClearAttributes(fu::sys::nativePath(path)); }

// The SQL Server password in clear, only for the connection string it goes into.
std::string serverPassword(const std::string& code) { return Catalog::readSecret(of(Catalog::ServerPassword, code)); }

// Shows a window of the data-location family modal by its class name. False when the
// program has no window of that name.
bool showModal(const std::string& className, const char* property = nullptr, const std::string& value = "") {
    if (!fu::forms::Forms::isRegistered(className)) return false;
    fu::forms::Form* form = fu::forms::Forms::open(className);
    if (!form) return false;
    form->Load();
    // The property is set after Load and before the modal Show, so the window already has it when
    // it becomes visible.
    if (property) form->setProperty(property, QString::fromStdString(value));
    form->Show(fu::forms::Modal);
    return true;
}

// A database file's name in the spelling asked for: the product code, then the ending
// ("_USERS.MDB") in capitals or in lower case.
std::string spelt(FileNameCase names, const std::string& code, const std::string& ending) {
    // Only the ending's ASCII capitals are lowered and the code stays as given: LowerCaseEndings
    // with "KD" and "_USERS.MDB" gives "KD_users.mdb".
    if (names == FileNameCase::Capitals) return code + ending;
    std::string lower = ending;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return code + lower;
}

}  // namespace

void SetDataFolder(const DataFolder& data) {
    const std::string& code = data.productCode;
    // Each secondary database gets its path, an optional clearing of attributes and a Jet string
    // without the account.
    const auto place = [&](std::string& path, std::string& connect, const std::string& name) {
        path = data.folder + name;
        if (data.clearAttributes) clearAttributes(path);
        connect = JetConnectString(path);
    };
    DataPath = data.folder;
    // With mainFile false, as for a server back end, MainDBPath keeps its earlier value.
    if (data.mainFile) {
        MainDBPath = data.folder + (data.names == FileNameCase::Capitals ? MainDatabaseFileName(code)
                                                                         : spelt(data.names, code, ".MDB"));
        if (data.clearAttributes) clearAttributes(MainDBPath);
    }
    // MainDBPath is set above first because the Jet string is built from it; a non-empty
    // serverConnect replaces that string entirely.
    MainConnect = data.serverConnect.empty() ? JetMainConnectString(MainDBPath) : data.serverConnect;
    place(UsersDBPath, UsersConnect, spelt(data.names, code, "_USERS.MDB"));
    if (hasListsDatabase(code)) place(ListsDBPath, ListsConnect, spelt(data.names, code, "_LISTS.MDB"));
    place(QueriesDBPath, QueriesConnect, spelt(data.names, code, "_SANDS.MDB"));
}

void SetSystemFolder(const std::string& folder, FileNameCase names, bool clear) {
    HasSystemPath = !folder.empty();
    SystemDataPath = folder;
    if (folder.empty()) {
        SystemDBPath.clear();
        SystemConnect.clear();
        return;
    }
    // An empty code leaves just the ending: "TBSYS.MDB", or "tbsys.mdb" with LowerCaseEndings.
    SystemDBPath = folder + spelt(names, "", "TBSYS.MDB");
    SystemConnect = JetConnectString(SystemDBPath);
    if (clear) clearAttributes(SystemDBPath);
}

void SetSystemFolderFromSettings(bool clear) {
    const std::string folder = Catalog::read(Catalog::SystemDataPath);
    // Unlike SetSystemFolder with an empty folder, this leaves SystemDataPath, SystemDBPath and
    // SystemConnect as they were.
    if (folder.empty()) {
        HasSystemPath = false;
        return;
    }
    SetSystemFolder(WithClosingSeparator(folder), FileNameCase::Capitals, clear);
}

std::string ChosenFolderServerConnect(const std::string& productCode) {
    const std::string server = Catalog::read(of(Catalog::ServerName, productCode));
    if (server.empty()) return "";
    return "Driver={SQL Server};Integrated Security=SSPI;Server=" + server + ";Database=BeaconWatch;";
}

std::string JetMainConnectString(const std::string& dbPath) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dbPath +
           ";Persist Security Info=False;User ID=" + DBUserID + ";Password=" + DBPassword + ";";
}

std::string JetConnectString(const std::string& dbPath) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dbPath + ";Persist Security Info=False";
}

std::string WithClosingSeparator(const std::string& folder) {
    // "C:\Data" becomes "C:\Data/", while a folder already ending in "\" or "/", or an empty one,
    // comes back unchanged.
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder;
    return folder + "/";
}

std::string MainDatabaseFileName(const std::string& productCode) {
    if (productCode == "QJ") return "TBSYS.MDB";
    return productCode + ".MDB";
}

void SetDataSourceType(const std::string& productCode) {
    // Only XH consults the settings; ZW is always SQL Server and every other code is Access.
    if (productCode == "ZW") {
        IsAccessDB = false;
        IsSQLServerDB = true;
    } else if (productCode != "XH") {
        IsAccessDB = true;
        IsSQLServerDB = false;
    } else {
        const SettingEntry kind = of(Catalog::DatasourceType, productCode);
        std::string value = Catalog::read(kind);
        // An empty setting asks once and stores the answer, so later runs read it without asking;
        // Yes gives Access and any other answer gives SQL Server.
        if (value.empty()) {
            const int answer = fu::forms::MsgBox(
                "Are you using an Access version of " + fu::forms::programTitle() + "? ", fu::forms::MbYesNo);
            value = answer == fu::forms::IdYes ? "Access" : "SQL Server";
            Catalog::write(kind, value);
        }
        IsAccessDB = value == "Access";
        IsSQLServerDB = !IsAccessDB;
    }
    // Jet delimits dates with # and accepts DELETE *, and its Yes/No literals are TRUE and FALSE.
    // SQL Server takes quoted dates, a plain DELETE and bit values 1 and 0.
    if (IsAccessDB) {
        SQLDateDelim = "#";
        SQLDeleteVerb = "DELETE * ";
        SQLTrue = "TRUE";
        SQLFalse = "FALSE";
    } else {
        SQLDateDelim = "'";
        SQLDeleteVerb = "DELETE ";
        SQLTrue = "1";
        SQLFalse = "0";
    }
}

bool BuildConnections(const std::string& productCode) {
    SetDataSourceType(productCode);
    // Lets the server-settings window be shown at most once per call, so a window closed without
    // usable settings cannot cause an endless loop.
    bool serverSettingsAsked = false;
    for (;;) {
        WorkingLocally = false;
        // The settings are read again on every pass, which is how a folder chosen in the
        // data-location window takes effect. An unset path gives an empty folder, so the file is
        // then looked for by its bare name.
        DataFolder data(WithClosingSeparator(Catalog::read(of(Catalog::DataPath, productCode))), productCode,
                        FileNameCase::Capitals, true);
        if (IsAccessDB) {
            const std::string fileName = MainDatabaseFileName(productCode);
            if (!fileListed(data.folder + fileName)) {
                // The data-location window saves the chosen folder in the settings, which
                // the next pass reads again. Cancel there means the data must be set up
                // first: the login ends instead of asking again.
                if (!SharedHooks::LocateDataFile(fileName)) return false;
                continue;
            }
        } else {
            const std::string database = sqlServerDatabaseName(productCode);
            const std::string server = Catalog::read(of(Catalog::ServerName, productCode));
            const std::string trusted = Catalog::read(of(Catalog::TrustedConnection, productCode));
            // Trusted has to be exactly "Yes" or "No"; any other value counts as unset, just like
            // an empty server.
            if (server.empty() || (trusted != "Yes" && trusted != "No")) {
                // Without the settings window the server cannot be set up at all; and a
                // window closed without usable settings is not shown again for ever.
                if (serverSettingsAsked || !showModal("frmGetSQLInfo", "AppID", productCode)) return false;
                serverSettingsAsked = true;
                continue;
            }
            // The main connection goes to the server, but the users, lists and queries paths are
            // still built in the data folder.
            data.mainFile = false;
            // "Yes" uses the Windows login; "No" puts the stored user ID and the clear password
            // into the string.
            if (trusted == "Yes") {
                data.serverConnect = "Provider=SQLOLEDB.1;Integrated Security=SSPI;Data Source=" + server +
                                     ";Persist Security Info=False;Initial Catalog=" + database + ";";
            } else {
                data.serverConnect = "Provider=SQLOLEDB.1;Data Source=" + server +
                                     ";Persist Security Info=False;Initial Catalog=" + database +
                                     ";UID=" + Catalog::read(of(Catalog::ServerUserId, productCode)) +
                                     ";Pwd=" + serverPassword(productCode) + ";";
            }
        }
        SetDataFolder(data);
        // Here the system file's attributes are cleared too, which the laptop path does not do.
        SetSystemFolderFromSettings(true);
        return true;
    }
}

bool SetupLaptopConnections(const std::string& productCode) {
    for (;;) {
        const std::string local = WithClosingSeparator(Catalog::read(of(Catalog::DataPath, productCode), ""));
        const std::string remote = WithClosingSeparator(Catalog::read(of(Catalog::RemoteDataPath, productCode)));
        // The laptop window chooses between the two folders and sets the location itself.
        // A program without it works on the local folder.
        if (!remote.empty() && showModal("frmSetupLaptop")) return true;

        // Reached when no remote folder is set or the program has no laptop window.
        WorkingLocally = false;
        const std::string fileName = MainDatabaseFileName(productCode);
        if (!fileListed(local + fileName)) {
            if (!SharedHooks::LocateDataFile(fileName)) return false;
            continue;
        }
        // Uses capital file names, no attribute clearing and the main file from the folder.
        DataFolder data(local, productCode);
        const std::string server = Catalog::read(of(Catalog::ServerName, productCode));
        // With a server name stored, the main connection uses the SQL Server ODBC driver and the
        // stored login against BeaconWatch instead of the local main file.
        if (!server.empty()) {
            data.serverConnect = "Driver={SQL Server};Server=" + server +
                                 ";Database=BeaconWatch;Uid=" + Catalog::read(of(Catalog::ServerUserId, productCode)) +
                                 ";Pwd=" + serverPassword(productCode) + ";";
        }
        SetDataFolder(data);
        // QJ skips the system folder; its main file name from MainDatabaseFileName is TBSYS.MDB,
        // the system database's name.
        if (productCode != "QJ") SetSystemFolderFromSettings(false);
        return true;
    }
}

}  // namespace TollbrakenGlobals
