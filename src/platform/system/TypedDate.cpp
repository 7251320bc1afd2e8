/*
 * Reads a date, and optionally a time of day, from text using a small cursor over the trimmed
 * string. readDateTime tries the date part first. If that fails and the rules allow a time alone,
 * it starts again at the beginning and reads a time on day zero. Both readers check only digit
 * counts, separators and markers; month, day and year ranges are checked once at the end for every
 * form.
 */
#include "platform/system/TypedDate.h"

#include "platform/system/TextCase.h"
#include "platform/system/TextTrim.h"

namespace fu::sys {
namespace {

struct Cursor {
    std::string_view s;
    std::size_t i = 0;

    bool end() const { return i >= s.size(); }
    bool take(char c) {
        if (end() || s[i] != c) return false;
        ++i;
        return true;
    }
    bool skipBlanks() {
        const std::size_t from = i;
        while (!end() && kBlanks.find(s[i]) != std::string_view::npos) ++i;
        return i > from;
    }
    // Every digit in a row; `count` says how many (a value of more than nine digits is
    // of no use to any field here and is left incomplete, the count refuses it).
    int number(int& count) {
        int value = 0;
        count = 0;
        // All digits are consumed, even past the ninth, so a long run never leaves digits to be
        // read as the next field; "0012" gives 12 with a count of 4.
        while (!end() && s[i] >= '0' && s[i] <= '9') {
            if (count < 9) value = value * 10 + (s[i] - '0');
            ++count;
            ++i;
        }
        return value;
    }
};

struct Ymd {
    int year = 1899, month = 12, day = 30;  // day zero, for a time alone
};

// m/d/yyyy, m/d/yy or yyyy-m-d (and the other separator with eitherSeparator).
std::optional<Ymd> readDatePart(Cursor& c, const DateTextRules& rules) {
    int n1 = 0, n2 = 0, n3 = 0;
    const int a = c.number(n1);
    // A zero count means the text does not start with a digit. The first separator fixes the one
    // the second must repeat, so "3/7-2024" is refused.
    if (n1 == 0 || c.end() || (c.s[c.i] != '/' && c.s[c.i] != '-')) return std::nullopt;
    const char sep = c.s[c.i++];
    const int b = c.number(n2);
    if (n2 < 1 || n2 > 2 || !c.take(sep)) return std::nullopt;
    const int d = c.number(n3);
    // Four leading digits make the form year-first: "2024-3-7" gives 2024-03-07, and its day must
    // have one or two digits.
    if (n1 == 4) {
        if ((sep == '/' && !rules.eitherSeparator) || n3 < 1 || n3 > 2) return std::nullopt;
        return Ymd{a, b, d};
    }
    if (n1 > 2 || (sep == '-' && !rules.eitherSeparator)) return std::nullopt;
    if (n3 == 4) return Ymd{d, a, b};
    // A two-digit year pivots at 30: "3/7/29" is 2029-03-07 and "3/7/30" is 1930-03-07. A year of
    // one or three digits is refused.
    if (n3 == 2) return Ymd{d < 30 ? 2000 + d : 1900 + d, a, b};
    return std::nullopt;
}

// h:mm[:ss] [AM|PM]; the seconds since midnight.
std::optional<int> readTimePart(Cursor& c, const DateTextRules& rules) {
    int nh = 0, nm = 0, ns = 0;
    int hour = c.number(nh), minute = 0, second = 0;
    if (nh < 1 || nh > 2) return std::nullopt;
    const bool minutes = c.take(':');
    if (minutes) {
        minute = c.number(nm);
        if (nm < 1 || nm > 2) return std::nullopt;
        if (c.take(':')) {
            second = c.number(ns);
            if (ns < 1 || ns > 2) return std::nullopt;
        }
    }
    c.skipBlanks();
    // Whatever follows the time, after optional blanks, must be the whole marker, so "3:00PM"
    // reads like "3:00 PM". The cursor then goes to the end, since the text is used up.
    const std::string_view marker = c.s.substr(c.i);
    c.i = c.s.size();
    const bool am =
        equalsIgnoringAsciiCase(marker, "AM") || (rules.hourWithMarker && equalsIgnoringAsciiCase(marker, "A"));
    const bool pm =
        equalsIgnoringAsciiCase(marker, "PM") || (rules.hourWithMarker && equalsIgnoringAsciiCase(marker, "P"));
    if (!marker.empty() && !am && !pm) return std::nullopt;
    if (!minutes && !((am || pm) && rules.hourWithMarker)) return std::nullopt;
    if (am || pm) {
        if (hour < 1 || hour > 12) return std::nullopt;
        // 12 AM becomes hour 0, 12 PM stays 12 and 3 PM becomes 15; "1:05:09 PM" gives
        // 13*3600+5*60+9 = 47109 seconds.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    return hour * 3600 + minute * 60 + second;
}

}  // namespace

std::optional<DateTime> readDateTime(std::string_view text, const DateTextRules& rules) {
    Cursor c{trimmedView(text)};
    if (c.end()) return std::nullopt;
    std::optional<Ymd> date = readDatePart(c, rules);
    int seconds = 0;
    if (!date) {
        if (!rules.timeAlone) return std::nullopt;
        // The failed date attempt may have moved the cursor, so the time is read from the start;
        // "10:30" fails as a date at ':' and comes here.
        c.i = 0;
        date = Ymd{};
        const auto t = readTimePart(c, rules);
        if (!t) return std::nullopt;
        seconds = *t;
    } else if (!c.end()) {
        // A date followed by more text needs at least one blank before the time, so "3/7/2024x" is
        // refused.
        if (!c.skipBlanks()) return std::nullopt;
        const auto t = readTimePart(c, rules);
        if (!t) return std::nullopt;
        seconds = *t;
    }
    // The year check catches four-digit forms such as "1/1/0099". isValidDate rejects a month 13
    // or 2/30, which the readers let through.
    if (date->year < 100 || date->year > 9999 || !DateTime::isValidDate(date->year, date->month, date->day))
        return std::nullopt;
    return DateTime::fromParts(date->year, date->month, date->day).addSeconds(seconds);
}

std::optional<DateTime> readTypedDate(std::string_view text) {
    const auto d = readDateTime(text);
    if (!d) return std::nullopt;
    return d->date();
}

}  // namespace fu::sys
