#pragma once

// The window classes of the reports, registered by name so the main menu finds (and
// enables) them.
namespace Reports {
void registerWindows();
}
