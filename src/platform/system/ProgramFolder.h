#pragma once

#include <string>

namespace fu::sys {

// The folder of the running program's executable, without a closing separator ("/" for
// the root). The program keeps its report definitions, help pages, picture and the
// release medium there, and falls back to it as the data folder.
std::string programFolder();

// The executable's file name without folder and extension.
std::string programName();

// The user's own application-data folder ("~/.local/share/<organisation>/<program>"),
// for files that belong to one user on one workstation. Not created here.
std::string userDataFolder();

// Test-only: points programFolder() at a private folder so that a test never writes
// beside the real executable; an empty text restores the executable's folder.
void setProgramFolderForTests(const std::string& folder);

}  // namespace fu::sys
