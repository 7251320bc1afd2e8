#pragma once

#include <string>

namespace fu::ado {
class Connection;
}
namespace fu::forms {
class DataControl;
class DataGrid;
}  // namespace fu::forms

namespace Shell {

// Registers the windows that administer users, workstations and the access log, and
// the two change windows of the Utilities menu, by their class names: UserList,
// UserMaint, WorkstationList, WorkstationMaint, frmAccessMaint, frmChangeUserPassword
// and frmChangeWorkstationName. Called once by the program at start-up.
void registerAdminWindows();

}  // namespace Shell

// Small services the administration windows share.
namespace AdminWindows {

// A Yes/No column of a grid shows "Yes" and "No", and nullText for an empty value.
void ShowYesNoColumn(fu::forms::DataGrid& grid, int column, const std::string& nullText);

// The data control keeps its own message to itself for the errors the program ignores.
void WatchAdodcErrors(fu::forms::DataControl& control);

// The grid's focus pattern: header bold while it has the focus, a click gives it the focus.
void WatchGridFocus(fu::forms::DataGrid& grid);

// Whether a user other than userId is both an administrator and allowed to log in, read
// on a connection of its own to the users database. reached is false (and the failure
// reported) when the table could not be read.
bool OtherActiveAdministratorExists(long userId, bool& reached);

// Whether another row of the table (other than id) has this name, compared without
// regard to case; the name reaches the query only as a parameter. reached as above.
bool NameTakenElsewhere(const std::string& table, const std::string& nameField, const std::string& name, long id,
                        bool& reached);

}  // namespace AdminWindows
