#pragma once

namespace Shell {

// Registers the shell's window classes with the window kit, so other subsystems
// open them by class name and the main menu enables their items. Called once by the
// program at start-up.
void registerWindows();

}  // namespace Shell
