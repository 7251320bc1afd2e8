#pragma once

#include <string>

namespace fu::sys {

// Upper case of a UTF-8 text by the Unicode rules. The one upper-casing of the program
// wherever texts are compared without regard to case: passwords (hashing and the
// comparison of legacy clear values) and user and workstation names.
std::string upperCase(const std::string& text);

// True when the two texts are equal without regard to case.
bool equalsIgnoringCase(const std::string& a, const std::string& b);

}  // namespace fu::sys
