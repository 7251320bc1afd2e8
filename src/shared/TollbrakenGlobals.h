#pragma once

#include <string>
#include <utility>

// The suite's program-wide state: who is logged in on which workstation, which back
// end holds the data, where the data folder and the database files are, and the
// connection strings through which every window reaches them. The login window sets
// them; the data-location and options windows change the data location; everything
// else reads them.
namespace TollbrakenGlobals {

// Login state.
inline std::string CurrentUserName;
inline long CurrentUserID = 0;
inline bool IsAdministrator = false;
inline std::string WorkstationName;
inline long CurrentWorkstationID = 0;
inline bool LoggedIn = false;
inline bool SkipDataInitCheck = false;

// The account of every database open: the engine's default account, no password.
inline std::string DBUserID;
inline std::string DBPassword;

// Back end and its SQL dialect tokens.
inline bool IsAccessDB = false;
inline bool IsSQLServerDB = false;
inline std::string SQLDateDelim;
inline std::string SQLDeleteVerb;
inline std::string SQLTrue;
inline std::string SQLFalse;

// Data location. Folders always end in "\"; database paths are a folder and a file name.
inline bool WorkingLocally = false;
inline bool HasSystemPath = false;
inline std::string DataPath;
inline std::string SystemDataPath;
inline std::string MainDBPath;
inline std::string UsersDBPath;
inline std::string ListsDBPath;
inline std::string QueriesDBPath;
inline std::string SystemDBPath;

// Connection strings of the ADO-style interface.
inline std::string MainConnect;
inline std::string UsersConnect;
inline std::string ListsConnect;
inline std::string QueriesConnect;
inline std::string SystemConnect;

// The help set-up has run for the current log-on (the main window sets it, the log-off
// clears it).
inline bool HelpInitialized = false;

// The ID of this run's own row of the access log (0 until the log-on row is written):
// the log-off stamps this row, never another workstation's.
inline long AccessLogID = 0;

// Back to the state of a program that has just started (all empty, 0 or false).
void ResetLoginState();

// The connection string of a database file of the engine: the main database carries the
// database account ("User ID" and "Password"), the users, lists, queries and system
// databases do not.
std::string JetMainConnectString(const std::string& dbPath);
std::string JetConnectString(const std::string& dbPath);

// The folder with a closing separator, unless it has one already ("\" or this
// platform's "/"). An empty folder stays empty.
std::string WithClosingSeparator(const std::string& folder);

// The database file names of a product code: "KD.MDB", "KD_USERS.MDB", ...
std::string MainDatabaseFileName(const std::string& productCode);

// How the paths of a data location spell the database files' names. File names are
// compared without regard to case, so both reach the same files; each window that sets a
// location keeps the spelling its paths have always had: the log-on and the laptop window
// in capitals ("KD.MDB", "KD_USERS.MDB", "TBSYS.MDB"), the data-location window with
// lower-case endings ("KD.mdb", "KD_users.mdb", "tbsys.mdb").
enum class FileNameCase { Capitals, LowerCaseEndings };

// A product's data folder, from which SetDataFolder derives the whole data location.
struct DataFolder {
    DataFolder(std::string folder, std::string productCode, FileNameCase names = FileNameCase::Capitals,
               bool clearAttributes = false)
        : folder(std::move(folder)),
          productCode(std::move(productCode)),
          names(names),
          clearAttributes(clearAttributes) {}

    std::string folder;  // ends in a separator
    std::string productCode;
    FileNameCase names;
    // The files found are made writable (a copy from a read-only medium).
    bool clearAttributes;
    // The main connection: a server's when this is not empty, else the main database
    // file's (with the database account).
    std::string serverConnect;
    // Whether the folder holds a main database file: not so for a back end that is a
    // server only, whose MainDBPath stays as it was.
    bool mainFile = true;
};

// The one setter of a product's data location: DataPath, the main, users, lists (for the
// products that have one) and queries database paths, and their connection strings, so
// every part of the program, DAO or ADO, reaches the same files.
void SetDataFolder(const DataFolder& data);

// The suite's system database in `folder` (ending in a separator): HasSystemPath,
// SystemDataPath, SystemDBPath and SystemConnect. An empty folder sets none: the four are
// cleared.
void SetSystemFolder(const std::string& folder, FileNameCase names, bool clearAttributes);

// The system folder the settings name ("QJ" / "Data" / "QJ Data Path"), given its closing
// separator. Not set there: HasSystemPath is false and the system paths stay as they were.
void SetSystemFolderFromSettings(bool clearAttributes);

// The main connection the data-location window gives a product whose server name is
// stored (an integrated login to "BeaconWatch", whatever the product); "" when none is.
std::string ChosenFolderServerConnect(const std::string& productCode);

// Decides the back end of the product and its SQL dialect tokens (IsAccessDB,
// IsSQLServerDB, SQLDateDelim, SQLDeleteVerb, SQLTrue, SQLFalse). Only the product "XH"
// asks the user, once; the answer is kept in the settings.
void SetDataSourceType(const std::string& productCode);

// The data location of the normal (not laptop) case: WorkingLocally, DataPath, the
// database paths, the connection strings and HasSystemPath. While the main database
// is missing from the data folder, the data-location window is asked where it is and
// the settings are read again. False only when the user cancelled that window (the
// data must be set up first, so the login ends).
bool BuildConnections(const std::string& productCode);

// The same in laptop mode: with a remote data folder configured the laptop window
// (class "frmSetupLaptop") lets the user choose the folder and sets the location itself;
// otherwise the local folder is used as in BuildConnections. False only when the user
// cancelled the data-location window.
bool SetupLaptopConnections(const std::string& productCode);

}  // namespace TollbrakenGlobals
