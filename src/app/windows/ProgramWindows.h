#pragma once

// Registers every window class of the program by its name and installs the shell's
// data-location window, as the program does at start-up. Tests that walk every window
// call the same function, so a window registered here is one they look at.
namespace ProgramWindows {

void registerAll();

// The help window opens in the bottom-right corner of the screen's available area, frame
// included, as the detail windows do.
void installHelpWindowPlacement();

}  // namespace ProgramWindows
