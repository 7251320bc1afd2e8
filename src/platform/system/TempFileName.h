#pragma once

#include <string>

namespace fu::sys {

// A temporary file name in the shape of the original platform's service: the folder,
// the first three characters of prefix, the number in four or more upper-case
// hexadecimal digits and ".TMP" ("scnFFFF.TMP" for "scn" and 65535).
// - unique other than 0: only its low 16 bits are used and nothing is created, so the
//   same arguments always give the same name (the scanner's work file).
// - unique 0: a number is chosen so that the file does not exist yet, and the file is
//   created empty.
// Returns "" when the folder does not exist (or, for 0, when no file can be created).
// The folder may be given with "\" separators and with or without a closing separator.
std::string GetTempFileName(const std::string& folder, const std::string& prefix, unsigned unique);

}  // namespace fu::sys
