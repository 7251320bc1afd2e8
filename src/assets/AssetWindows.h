#pragma once

// The asset register's windows.
namespace Assets {

// Registers the asset register's window classes with the window kit (frmInventoryList,
// frmInventoryMaint), so the main menu enables their items and other windows open them
// by class name. Called once by the program at start-up.
void registerWindows();

}  // namespace Assets
