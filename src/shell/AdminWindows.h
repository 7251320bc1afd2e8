#pragma once

namespace Shell {

// Registers the windows that administer users, workstations and the access log, and
// the two change windows of the Utilities menu, by their class names: UserList,
// UserMaint, WorkstationList, WorkstationMaint, frmAccessMaint, frmChangeUserPassword
// and frmChangeWorkstationName. Called once by the program at start-up.
void registerAdminWindows();

}  // namespace Shell
