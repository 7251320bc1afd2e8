#pragma once

#include <functional>
#include <string>

namespace fu::sys {

// Data files are found without regard to case in their folder: when the folder holds
// a file (or folder) whose name equals the last component of `path` but for case, that
// real name is returned; otherwise `path` unchanged, so a new file takes the given
// spelling. Every part of the program that opens, copies, renames or deletes a data
// file goes through this one resolver.
std::string resolveFileName(const std::string& path);

// A path as the program builds it, with "\" as a separator (a folder "ending in a
// backslash"), turned into this platform's form: every "\" becomes "/".
std::string nativePath(const std::string& path);

// "Is this file open in the database engine?" The engine installs the probe at
// start-up (it sits above this library); until then nothing counts as open.
using FileInUseProbe = std::function<bool(const std::string& resolvedPath)>;
void installFileInUseProbe(FileInUseProbe probe);
bool isFileOpenInEngine(const std::string& path);

}  // namespace fu::sys
