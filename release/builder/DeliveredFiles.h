#pragma once

#include <string>
#include <vector>

#include "platform/system/DateTime.h"

namespace fu::release {

// The release medium, below the folder the drive list offers as a CD-ROM root: the
// product's initialised databases in one folder, the suite's system database in another.
inline constexpr const char* kReleaseFolder = "Fleet Upkeep Release";
inline constexpr const char* kProductDataFolder = "KD Initialized Data Files";
inline constexpr const char* kSystemDataFolder = "QJ Initialized Data Files";

// The folder of the medium that holds a delivered file: the product folder for the
// four product databases, the system folder for the system database.
std::string mediumFolderOf(const std::string& fileName);

// Writes the five delivered database files into `folder` (created when missing)
// through the engine: each file is created empty, then given its tables with their
// columns and named indexes, then its views, then its demonstration rows; then the
// main database's demonstration transactions that are to be posted are posted, in ID
// order, by the program's own posting step, which fills the cost roll-ups. Every
// demonstration date follows from `referenceDate`.
//
// Never overwrites: when the folder already holds any of the five files (its name in
// any case) nothing is written and DatabaseExists is raised. A file that fails half
// way is removed again with every other file this call made, so no half-made
// database is ever left under a delivered name. Returns the paths written, in the
// order of deliveredDatabases().
std::vector<std::string> writeDeliveredDatabases(const std::string& folder, const fu::sys::DateTime& referenceDate);

// Writes the release-medium tree below `mediaRoot`: kReleaseFolder/kProductDataFolder
// with KD.MDB, KD_USERS.MDB, KD_SANDS.MDB and KD_LISTS.MDB, kReleaseFolder/
// kSystemDataFolder with TBSYS.MDB. Refuses like writeDeliveredDatabases when any of
// them is there already. Returns the paths written.
std::vector<std::string> writeReleaseMedium(const std::string& mediaRoot, const fu::sys::DateTime& referenceDate);

}  // namespace fu::release
