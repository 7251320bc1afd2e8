#include "platform/db/StoredDate.h"

#include <cstddef>

namespace fu::db {

bool isStoredDateText(const char* text) {
    // kStoredDatePattern, a character for each class: '9' a digit, 'M' 0-1, 'D' 0-3, 'h'
    // 0-2, 'm' 0-5; any other stands for itself. The text ends where the GLOB sees it end.
    static constexpr char kForm[] = "9999-M9-D9 h9:m9:m9";
    if (!text) return false;
    for (std::size_t i = 0; i + 1 < sizeof kForm; ++i) {
        const char ch = text[i], f = kForm[i];
        const char top = f == '9' ? '9' : f == 'M' ? '1' : f == 'D' ? '3' : f == 'h' ? '2' : f == 'm' ? '5' : '\0';
        if (top ? ch < '0' || ch > top : ch != f) return false;
    }
    return text[sizeof kForm - 1] == '\0';
}

}  // namespace fu::db
