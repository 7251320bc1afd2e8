#pragma once

// The set-up windows of the data location: the data-location window (GetDataPath), the
// laptop data folder window (frmSetupLaptop) and the SQL Server settings window
// (frmGetSQLInfo). What the windows share is in LocationFolders.h, so that no window
// includes the header that registers it.
namespace Shell {

// Registers the three window classes with the window kit and enables the SQL Server
// provider of the settings window's connection test. Called once at start-up.
void registerLocationWindows();

// Fills the shared services' LocateDataFile hook with the data-location window: it is
// loaded, given the file looked for and shown modal. True when the user chose a folder
// or installed the data files (the data location is then set); false when the user
// cancelled, after which the program has ended (no caller asks again).
void installLocateDataFile();

}  // namespace Shell
