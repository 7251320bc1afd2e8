#pragma once

// The window classes of the reference tables, price logs, options and lookup lists,
// registered by name so the main menu finds (and enables) them.
namespace Reference {
void registerWindows();
}
