#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fu::sys {

// Upper case of a UTF-8 text by the Unicode rules. The one upper-casing of the program
// wherever texts are compared without regard to case: passwords (hashing and the
// comparison of legacy clear values) and user and workstation names.
std::string upperCase(const std::string& text);

// True when the two texts are equal without regard to case.
bool equalsIgnoringCase(const std::string& a, const std::string& b);

// The ASCII fold: A-Z and a-z only, every other byte (UTF-8 included) left as it is.
// For what is ASCII by nature: table, column and index names, SQL keywords, format
// characters, interval names, file extensions, connection-string keywords.
// (Inline: names are compared a character at a time in every row lookup.)
inline char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string lowerAscii(std::string_view text);
std::string upperAscii(std::string_view text);
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);
// Negative, zero or positive as a sorts before, with or after b once both are folded.
int compareIgnoringAsciiCase(std::string_view a, std::string_view b);
bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix);
bool endsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix);

// The texts equal to a UTF-8 text without regard to case by Unicode's simple case
// folding, character by character (how QString compares without regard to case, and
// so the report engine's formulas and groups), each written once up to the case of
// ASCII letters: what a statement comparing with SQLite's NOCASE must name to find
// every one of them ("Pk" gives "Pk" and "P" KELVIN SIGN; "é" gives "é" and "É").
// Nothing when there would be more than `limit`.
std::optional<std::vector<std::string>> foldedVariants(const std::string& text, std::size_t limit);

}  // namespace fu::sys
