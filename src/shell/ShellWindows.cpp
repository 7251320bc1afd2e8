/*
 * Registers the shell's main windows by class name and installs the wait window, all in one
 * start-up call.
 */
#include "shell/ShellWindows.h"

#include "platform/forms/Form.h"
#include "shell/Startup.h"
#include "shell/TechSupport.h"
#include "shell/frmMessage.h"
#include "shell/mnuKD.h"

namespace Shell {

void registerWindows() {
    using fu::forms::Forms;
    Forms::registerClass<Startup>("Startup");
    Forms::registerClass<mnuKD>("mnuKD");
    Forms::registerClass<TechSupport>("TechSupport");
    Forms::registerClass<frmMessage>("frmMessage");
    InstallWaitWindow();
}

}  // namespace Shell
