#include "shell/ShellWindows.h"

namespace Shell {

void registerWindows() {}

}  // namespace Shell
