#pragma once

// The window classes of the reports, registered by name so the main menu finds (and
// enables) them, and the launchers of the Reporting menu's direct items.
namespace Reports {
void registerWindows();
}
