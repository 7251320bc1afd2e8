#pragma once

#include <string>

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

// Back to the state of a program that has just started (all empty, 0 or false).
void ResetLoginState();

}  // namespace TollbrakenGlobals
