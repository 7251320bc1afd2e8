#pragma once

#include <optional>
#include <string_view>

#include "platform/system/DateTime.h"

namespace fu::sys {

// What a date text may look like beyond the typed forms. The typed forms are read
// with none of these; a Jet #date literal# with all of them.
struct DateTextRules {
    bool timeAlone = false;        // a time without a date, on day zero (1899-12-30)
    bool eitherSeparator = false;  // "-" or "/" in both orders: m-d-yyyy and yyyy/m/d too
    bool hourWithMarker = false;   // "3 PM" (an hour alone before its marker), "A" and "P" as markers
};

// The date and time in a text: M/d/yyyy, M/d/yy (00-29 are 20xx, 30-99 19xx) or
// yyyy-m-d (one or two digits of month and day), each optionally followed after a
// blank by a time of day h:mm[:ss] [AM|PM]; blanks around. Month first, always: the
// program reads dates the same on every workstation. Years 100 to 9999; nothing for
// an invalid date or time, a time alone, blanks or anything else.
std::optional<DateTime> readDateTime(std::string_view text, const DateTextRules& rules = {});

// The date a user typed, as above; a typed time of day is dropped (midnight).
std::optional<DateTime> readTypedDate(std::string_view text);

}  // namespace fu::sys
