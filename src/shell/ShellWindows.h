#pragma once

namespace Shell {

// Registers the shell's window classes with the window kit, so other subsystems
// open them by class name and the main menu enables their items, and makes the wait
// window frmMessage the one the shared services show during long work. Called once by
// the program at start-up.
void registerWindows();

}  // namespace Shell
