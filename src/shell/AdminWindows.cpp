/*
 * Makes the seven administration and change windows known to the forms registry, each under a
 * string equal to its class name. When a window is renamed, the string and the template argument
 * must be changed together.
 */
#include "shell/AdminWindows.h"

#include "platform/forms/Form.h"
#include "shell/UserList.h"
#include "shell/UserMaint.h"
#include "shell/WorkstationList.h"
#include "shell/WorkstationMaint.h"
#include "shell/frmAccessMaint.h"
#include "shell/frmChangeUserPassword.h"
#include "shell/frmChangeWorkstationName.h"

namespace Shell {

void registerAdminWindows() {
    using fu::forms::Forms;
    Forms::registerClass<UserList>("UserList");
    Forms::registerClass<UserMaint>("UserMaint");
    Forms::registerClass<WorkstationList>("WorkstationList");
    Forms::registerClass<WorkstationMaint>("WorkstationMaint");
    Forms::registerClass<frmAccessMaint>("frmAccessMaint");
    Forms::registerClass<frmChangeUserPassword>("frmChangeUserPassword");
    Forms::registerClass<frmChangeWorkstationName>("frmChangeWorkstationName");
}

}  // namespace Shell
