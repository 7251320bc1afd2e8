#pragma once

#include <cstddef>
#include <string_view>

namespace fu::sys {

// The characters of a UTF-8 text, as the database counts a text's length and as a limit
// typed by a user is meant: every byte that does not continue a character begins one.
inline std::size_t characterCount(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace fu::sys
