/*
 * Resets every login, back-end and data-location global to its start-up value.
 */
#include "shared/TollbrakenGlobals.h"

namespace TollbrakenGlobals {

void ResetLoginState() {
    CurrentUserName.clear();
    CurrentUserID = 0;
    IsAdministrator = false;
    WorkstationName.clear();
    CurrentWorkstationID = 0;
    LoggedIn = false;
    // This goes back to false, not to the true that LogOn::Begin sets.
    SkipDataInitCheck = false;
    DBUserID.clear();
    DBPassword.clear();
    IsAccessDB = false;
    IsSQLServerDB = false;
    SQLDateDelim.clear();
    SQLDeleteVerb.clear();
    SQLTrue.clear();
    SQLFalse.clear();
    HelpInitialized = false;
    AccessLogID = 0;
    WorkingLocally = false;
    HasSystemPath = false;
    // The twelve folder, database path and connection strings are all cleared here, the system
    // ones included.
    for (std::string* s : {&DataPath, &SystemDataPath, &MainDBPath, &UsersDBPath, &ListsDBPath, &QueriesDBPath,
                           &SystemDBPath, &MainConnect, &UsersConnect, &ListsConnect, &QueriesConnect, &SystemConnect})
        s->clear();
}

}  // namespace TollbrakenGlobals
