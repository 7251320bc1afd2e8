#pragma once

#include <string>

namespace fu::db {

// The side lock file beside a database ("KD.MDB" -> "KD.ldb"): beside the file the path
// leads to, links followed, so every path to one file shares its locks and roster.
std::string lockFilePath(const std::string& databasePath);

}  // namespace fu::db
