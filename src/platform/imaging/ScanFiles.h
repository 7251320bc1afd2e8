#pragma once

#include <string>

namespace fu::imaging {

// Where scan files go: the preferred folder (the program's folder) when it exists and
// this user can write there, else a per-user folder of the program (created as
// needed). Returned without a closing separator; "" when not even that can be made.
std::string scanFolder(const std::string& preferredFolder);

// The path with only its file-name part in lower case; the folders keep their case
// (a folder's real name may have capitals). Both "/" and "\" separate.
std::string lowerCaseFileName(const std::string& path);

}  // namespace fu::imaging
