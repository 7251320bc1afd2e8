// Date formats: the named formats and date characters of Format (ValueFormat.h), en_US.
#include <algorithm>
#include <optional>

#include "platform/system/TextCase.h"
#include "platform/system/ValueFormatEngines.h"

namespace fu::sys::format_engines {
namespace {

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
// Indexed with weekday() - 1, since weekday() counts Sunday as 1.
const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Expects an already lowercased name and maps each named format to the custom pattern that
// custom() then writes.
std::optional<std::string_view> namedDate(std::string_view lower) {
    if (lower == "long date") return "dddd, mmmm d, yyyy";
    if (lower == "medium date") return "dd-mmm-yy";
    if (lower == "short date") return "m/d/yyyy";
    if (lower == "long time") return "h:nn:ss AM/PM";
    if (lower == "medium time") return "hh:nn AM/PM";
    if (lower == "short time") return "hh:nn";
    return std::nullopt;
}

// Pads only values below 10: 7 gives "07", 12 gives "12".
std::string twoDigits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// The AM/PM markers a format may hold, longest first.
const char* const kMarkers[] = {"am/pm", "ampm", "a/p"};

// Matches ignoring case but returns the slice of the format itself, so markerText can see the case
// of its first letter.
std::optional<std::string_view> markerAt(std::string_view format, std::size_t i) {
    for (const char* m : kMarkers)
        if (startsWithIgnoringAsciiCase(format.substr(i), m)) return format.substr(i, std::string_view(m).size());
    return std::nullopt;
}

// Scans the whole format first, skipping quoted text and escaped characters, so an hour written
// before its marker (as in "h:nn AM/PM") already uses the 12-hour clock.
bool twelveHourClock(std::string_view format) {
    bool quoted = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '"')
            quoted = !quoted;
        else if (format[i] == '\\' && !quoted)
            ++i;
        else if (!quoted && markerAt(format, i))
            return true;
    }
    return false;
}

// The case follows the first letter only: "A/P" at hour 15 gives "P", "am/pm" at hour 9 gives
// "am".
std::string markerText(std::string_view marker, int hour) {
    const bool pm = hour >= 12;
    const bool upper = marker[0] == 'A';
    if (marker.size() == 3) return std::string(1, upper ? (pm ? 'P' : 'A') : (pm ? 'p' : 'a'));  // a/p
    if (marker.size() == 4) return pm ? "PM" : "AM";  // ampm: the locale's own markers
    return upper ? (pm ? "PM" : "AM") : (pm ? "pm" : "am");
}

// Walks the format, treating each run of one letter (ignoring case) as a single field, so "yyyy"
// is one field with n = 4.
std::string custom(const DateTime& d, std::string_view format) {
    const bool twelve = twelveHourClock(format);
    std::string out;
    bool afterHour = false;  // m or mm right after an hour (literals between) is the minute
    for (std::size_t i = 0; i < format.size();) {
        const char c = format[i];
        const char l = lowerAscii(c);
        std::size_t n = 1;
        while (i + n < format.size() && lowerAscii(format[i + n]) == l) ++n;
        if (c == '"') {
            // An unclosed quote runs to the end: find gives npos, min clips it to the size, and i
            // then passes the end.
            const std::size_t end = std::min(format.find('"', i + 1), format.size());
            out += format.substr(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == '\\') {
            // A trailing backslash writes nothing.
            if (i + 1 < format.size()) out += format[i + 1];
            i += 2;
            continue;
        }
        // Markers are checked before letter runs so the whole marker is consumed as one unit.
        if (const auto marker = markerAt(format, i)) {
            out += markerText(*marker, d.hour());
            i += marker->size();
            continue;
        }
        bool hour = false;
        switch (l) {
            case 'd':
                // Five d's expand to the short-date pattern and six or more to the long-date
                // pattern, by recursion.
                if (n == 1)
                    out += std::to_string(d.day());
                else if (n == 2)
                    out += twoDigits(d.day());
                else if (n == 3)
                    out += std::string(kWeekdays[d.weekday() - 1]).substr(0, 3);
                else if (n == 4)
                    out += kWeekdays[d.weekday() - 1];
                else
                    out += custom(d, n == 5 ? "m/d/yyyy" : "dddd, mmmm d, yyyy");
                break;
            case 'w':
                // A single w gives the weekday number; ww or longer gives the week of the year,
                // with weeks starting on Sunday.
                out += std::to_string(n == 1 ? d.weekday() : d.weekOfYear());
                break;
            case 'm':
                // m or mm is read as the minute only after an hour: in "h:mm", the ':' keeps
                // afterHour set, so mm is the minute; mmm is always the month.
                if (afterHour && n <= 2)
                    out += n == 1 ? std::to_string(d.minute()) : twoDigits(d.minute());
                else if (n == 1)
                    out += std::to_string(d.month());
                else if (n == 2)
                    out += twoDigits(d.month());
                else if (n == 3)
                    out += std::string(kMonths[d.month() - 1]).substr(0, 3);
                else
                    out += kMonths[d.month() - 1];
                break;
            case 'q':
                // q consumes one letter at a time, so "qq" writes the quarter twice.
                n = 1;
                out += std::to_string((d.month() - 1) / 3 + 1);
                break;
            case 'y':
                // A single y gives the day of the year, yy the two-digit year, and three or more
                // y's the full year.
                if (n == 1)
                    out += std::to_string(d.dayOfYear());
                else if (n == 2)
                    out += twoDigits(d.year() % 100);
                else
                    out += std::to_string(d.year());
                break;
            case 'h': {
                // On the 12-hour clock, hour 0 shows as 12 and hour 13 as 1.
                const int h = twelve ? (d.hour() % 12 == 0 ? 12 : d.hour() % 12) : d.hour();
                out += n == 1 ? std::to_string(h) : twoDigits(h);
                hour = true;
                break;
            }
            case 'n':
                out += n == 1 ? std::to_string(d.minute()) : twoDigits(d.minute());
                break;
            case 's':
                out += n == 1 ? std::to_string(d.second()) : twoDigits(d.second());
                break;
            default:
                // Skips the afterHour update below, so a separator does not break the
                // hour-then-minute link.
                out += c;  // a separator or literal: an hour before it still counts
                ++i;
                continue;
        }
        // Any field other than an hour clears the flag: in "h d m", the m is the month.
        afterHour = hour;
        i += n;
    }
    return out;
}

// The General Date: "m/d/yyyy", then "h:nn:ss AM/PM" when there is a time of day,
// written out directly (every date cell of a grid is one).
std::string general(const DateTime& d) {
    const bool hasTime = d.hour() != 0 || d.minute() != 0 || d.second() != 0;
    // A date on day zero of the serial count (1899-12-30) is treated as a time only.
    const bool hasDate = d.date() != DateTime::fromParts(1899, 12, 30);
    std::string out;
    // A time with no date omits the date, but midnight of day zero still prints the date so the
    // result is never empty; 14:05 on day zero gives "2:05:00 PM".
    if (hasDate || !hasTime) {
        out += std::to_string(d.month());
        out += '/';
        out += std::to_string(d.day());
        out += '/';
        out += std::to_string(d.year());
    }
    if (hasTime) {
        if (!out.empty()) out += ' ';
        out += std::to_string(d.hour() % 12 == 0 ? 12 : d.hour() % 12);
        out += ':';
        out += twoDigits(d.minute());
        out += ':';
        out += twoDigits(d.second());
        out += d.hour() >= 12 ? " PM" : " AM";
    }
    return out;
}

}  // namespace

bool isNamedDateFormat(std::string_view format) {
    const std::string lower = lowerAscii(format);
    // Compared in lowercase ASCII, so "Short Date" also counts.
    return lower == "general date" || namedDate(lower).has_value();
}

std::string dateWithFormat(const DateTime& value, std::string_view format) {
    if (format.empty()) return general(value);
    const std::string lower = lowerAscii(format);
    if (lower == "general date") return general(value);
    // A named format is replaced by its pattern; any other text is taken as a custom pattern.
    if (const auto named = namedDate(lower)) format = *named;
    return custom(value, format);
}

}  // namespace fu::sys::format_engines
