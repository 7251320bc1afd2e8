/*
 * Trims a set of characters from one or both ends of a text. trimmedView returns a slice of the
 * caller's text, which must outlive it, and the others copy. A text made only of those characters
 * gives an empty result.
 */
#include "platform/system/TextTrim.h"

namespace fu::sys {

std::string_view trimmedView(std::string_view text, std::string_view chars) {
    const auto first = text.find_first_not_of(chars);
    if (first == std::string_view::npos) return {};
    // For "  ab " with " ": first is 2 and last is 3, so a length of 2 gives "ab".
    return text.substr(first, text.find_last_not_of(chars) - first + 1);
}

std::string trim(std::string_view text, std::string_view chars) { return std::string(trimmedView(text, chars)); }

std::string trimLeft(std::string_view text, std::string_view chars) {
    const auto first = text.find_first_not_of(chars);
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string trimRight(std::string_view text, std::string_view chars) {
    const auto last = text.find_last_not_of(chars);
    return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

}  // namespace fu::sys
