#pragma once

#include <string>
#include <string_view>

namespace fu::sys {

// What a typed, pasted or read text may carry around its value: blanks, tabs and the
// line ends of either convention.
inline constexpr std::string_view kBlanks = " \t\r\n";

// The text without the given characters at its ends (at both, at the start, at the end).
std::string_view trimmedView(std::string_view text, std::string_view chars = kBlanks);
std::string trim(std::string_view text, std::string_view chars = kBlanks);
std::string trimLeft(std::string_view text, std::string_view chars = kBlanks);
std::string trimRight(std::string_view text, std::string_view chars = kBlanks);

}  // namespace fu::sys
