/*
 * Formats stored values for display by a format string, and reads typed dates back into stored
 * form. formatValue returns the value unchanged for an empty format, sends it to formatDate when
 * the format holds an unquoted date letter, and otherwise parses it as a number for formatNumber.
 * formatNumber splits the format into positive, negative and zero sections on unquoted semicolons;
 * parseSection reads each section into literal text and placeholder counts, and formatSection
 * renders a magnitude with them. Whenever parsing fails, the stored text is shown as it is.
 */
#include "platform/forms/ValueFormat.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/system/DateTime.h"

namespace fu::forms {
namespace {

// Always returns at least one section; an empty format yields one empty section. A backslash and
// the character after it are copied together, so an escaped ';' or '"' neither splits nor toggles
// quoting. For example, 0.00;(0.00);"zero" gives three sections.
std::vector<std::string> splitSections(const std::string& format) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '"') quoted = !quoted;
        if (c == '\\' && i + 1 < format.size()) {
            out.back() += c;
            out.back() += format[++i];
            continue;
        }
        if (c == ';' && !quoted) out.emplace_back();
        else out.back() += c;
    }
    return out;
}

// A number section read apart: literal text before and after the digit placeholders.
struct Parsed {
    // Prefix is the literal text before the first placeholder; suffix is all literal text after
    // it, including any later '0' or '#'.
    std::string prefix, suffix;
    int minInt = 0;       // '0' placeholders before the point
    int minDec = 0;       // '0' placeholders after the point
    int maxDec = 0;       // all placeholders after the point
    // Set by a comma standing between integer placeholders; a comma after the point or before any
    // placeholder is kept as literal text.
    bool grouping = false;
    bool point = false;
    bool percent = false;
    bool anyPlaceholder = false;
};

// Example: $#,##0.00 USD gives prefix "$", grouping, minInt 1, minDec 2, maxDec 2 and suffix "
// USD". Once literal text follows the digits, every later character is suffix.
Parsed parseSection(const std::string& s) {
    Parsed p;
    bool inDigits = false, afterDigits = false, afterPoint = false;
    auto literal = [&](const std::string& text) {
        if (afterDigits || inDigits) {
            afterDigits = true;
            inDigits = false;
            p.suffix += text;
        } else {
            p.prefix += text;
        }
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            // An unterminated quote takes the rest of the section as literal text.
            const auto end = s.find('"', i + 1);
            literal(s.substr(i + 1, (end == std::string::npos ? s.size() : end) - i - 1));
            i = end == std::string::npos ? s.size() : end;
        } else if (c == '\\' && i + 1 < s.size()) {
            literal(std::string(1, s[++i]));
        } else if ((c == '0' || c == '#') && !afterDigits) {
            inDigits = true;
            p.anyPlaceholder = true;
            if (afterPoint) {
                ++p.maxDec;
                // minDec runs to the last '0' after the point, so 0.#0 requires two decimals and
                // 0.0# requires one.
                if (c == '0') p.minDec = p.maxDec;
            } else if (c == '0') {
                ++p.minInt;
            }
        } else if (c == '.' && !afterDigits && !afterPoint) {
            afterPoint = true;
            p.point = true;
            // Marking the point as a digit position makes text right after it, as in "0.", a
            // suffix rather than a prefix.
            inDigits = true;
        } else if (c == ',' && inDigits && !afterPoint) {
            p.grouping = true;
        } else {
            // Only an unquoted, unescaped % scales the value; a quoted % is plain text.
            if (c == '%') p.percent = true;
            literal(std::string(1, c));
        }
    }
    return p;
}

// The magnitude is rounded to maxDec decimals by snprintf. Trailing zeros are trimmed down to
// minDec, the integer part is padded to minInt, and then grouped. Example: 0.5 with #.## prints
// "0.50", then trims to ".5" because no '0' stands before the point.
std::string formatSection(double magnitude, const Parsed& p) {
    if (p.percent) magnitude *= 100.0;
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", p.maxDec, magnitude);
    std::string digits(buf);
    std::string intPart = digits, decPart;
    const auto dot = digits.find('.');
    if (dot != std::string::npos) {
        intPart = digits.substr(0, dot);
        decPart = digits.substr(dot + 1);
    }
    while (static_cast<int>(decPart.size()) > p.minDec && !decPart.empty() && decPart.back() == '0') decPart.pop_back();
    if (intPart == "0" && p.minInt == 0) intPart.clear();
    while (static_cast<int>(intPart.size()) < p.minInt) intPart.insert(intPart.begin(), '0');
    // Inserts a comma whenever the number of digits left is a multiple of three: 1234567 becomes
    // 1,234,567.
    if (p.grouping && intPart.size() > 3) {
        std::string g;
        const int n = static_cast<int>(intPart.size());
        for (int i = 0; i < n; ++i) {
            g += intPart[static_cast<std::size_t>(i)];
            if ((n - i - 1) % 3 == 0 && i != n - 1) g += ',';
        }
        intPart = g;
    }
    std::string out = p.prefix + intPart;
    if (!decPart.empty()) out += "." + decPart;
    return out + p.suffix;
}

// strtod skips leading whitespace; only trailing spaces may follow the number. Empty text, or text
// with no digits, fails.
bool parseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    const char* s = text.c_str();
    char* end = nullptr;
    out = std::strtod(s, &end);
    while (end && *end == ' ') ++end;
    return end && *end == '\0' && end != s;
}

}  // namespace

// An empty format prints 15 significant digits. The first section's decimals decide the rounding
// for every choice of section.
std::string formatNumber(double value, const std::string& format) {
    if (format.empty()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", value);
        return buf;
    }
    const auto sections = splitSections(format);
    const Parsed pos = parseSection(sections[0]);
    // Rounded as shown: a value that rounds to zero takes the zero section.
    const double shown = std::round(std::fabs(value) * std::pow(10.0, pos.maxDec)) / std::pow(10.0, pos.maxDec);
    // Example: -0.004 with 0.00;(0.00);"zero" rounds to 0 and prints "zero". With only two
    // sections it takes the negative section instead, as "(0.00)".
    if (shown == 0.0 && sections.size() >= 3) return formatSection(0.0, parseSection(sections[2]));
    // The negative section gets the magnitude without a sign, so it must supply any sign itself.
    // An empty second section falls back to a minus sign plus the first section.
    if (value < 0 && sections.size() >= 2 && !sections[1].empty())
        return formatSection(std::fabs(value), parseSection(sections[1]));
    const std::string body = formatSection(std::fabs(value), pos);
    return (value < 0 && shown != 0.0) ? "-" + body : body;
}

// Case-insensitive, and quoted text is ignored. m is not counted, so a format of only m letters is
// read as a number format. Backslash escapes are not honoured here.
bool isDateFormat(const std::string& format) {
    bool quoted = false;
    for (char c : format) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (l == 'y' || l == 'd' || l == 'h' || l == 'n' || l == 's') return true;
    }
    return false;
}

// Returns nullopt when the stored text is not an ISO date. 12-hour clock is used when AM/PM or
// am/pm appears anywhere in the format.
std::optional<std::string> formatDate(const std::string& stored, const std::string& format) {
    const auto dt = fu::sys::DateTime::fromIso(stored);
    if (!dt) return std::nullopt;
    static const char* months[] = {"January", "February", "March", "April", "May", "June", "July",
                                   "August", "September", "October", "November", "December"};
    auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    const bool twelveHour = format.find("AM/PM") != std::string::npos || format.find("am/pm") != std::string::npos;
    std::string out;
    bool lastWasHour = false;
    for (std::size_t i = 0; i < format.size();) {
        // Counts how many times the letter at i repeats, ignoring case.
        auto run = [&](char c) {
            std::size_t n = 0;
            while (i + n < format.size() && std::tolower(static_cast<unsigned char>(format[i + n])) == c) ++n;
            return n;
        };
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i])));
        // Checked before the letter codes so the M in AM/PM is not read as a month; mixed case
        // such as Am/Pm is not matched.
        if (format.compare(i, 5, "AM/PM") == 0 || format.compare(i, 5, "am/pm") == 0) {
            const bool upper = format[i] == 'A';
            out += dt->hour() < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
            i += 5;
        } else if (format[i] == '"') {
            const auto end = format.find('"', i + 1);
            out += format.substr(i + 1, (end == std::string::npos ? format.size() : end) - i - 1);
            i = end == std::string::npos ? format.size() : end + 1;
        } else if (c == 'y') {
            const std::size_t n = run('y');
            // One or two y letters print the year's last two digits (2024 gives 24); four or more
            // print the whole year.
            out += n >= 4 ? std::to_string(dt->year()) : two(dt->year() % 100);
            i += n;
        } else if (c == 'm') {
            const std::size_t n = run('m');
            // After an hour, m is the minute, as the format language reads it.
            if (lastWasHour && n <= 2) out += n == 2 ? two(dt->minute()) : std::to_string(dt->minute());
            else if (n >= 4) out += months[dt->month() - 1];
            else if (n == 3) out += std::string(months[dt->month() - 1]).substr(0, 3);
            else out += n == 2 ? two(dt->month()) : std::to_string(dt->month());
            i += n;
            lastWasHour = false;
            continue;
        } else if (c == 'd') {
            const std::size_t n = run('d');
            out += n >= 2 ? two(dt->day()) : std::to_string(dt->day());
            i += n;
        } else if (c == 'h') {
            const std::size_t n = run('h');
            int h = dt->hour();
            // 0 shows as 12 and 13 as 1.
            if (twelveHour) h = h % 12 == 0 ? 12 : h % 12;
            out += n >= 2 ? two(h) : std::to_string(h);
            i += n;
            // Skips the reset at the loop's end so a following m reads as minutes.
            lastWasHour = true;
            continue;
        } else if (c == 'n') {
            const std::size_t n = run('n');
            out += n >= 2 ? two(dt->minute()) : std::to_string(dt->minute());
            i += n;
        } else if (c == 's') {
            const std::size_t n = run('s');
            out += n >= 2 ? two(dt->second()) : std::to_string(dt->second());
            i += n;
        } else {
            out += format[i];
            ++i;
            // In h:mm the m letters give minutes; in h.mm they give the month.
            if (c == ':' || c == ' ') continue;  // an hour stays "last" across its separator
        }
        lastWasHour = false;
    }
    return out;
}

// A date format applied to a value that is not a date, or a number format applied to text that is
// not a number, shows the value unchanged.
std::string formatValue(const std::string& value, const std::string& format) {
    if (format.empty()) return value;
    if (isDateFormat(format)) {
        if (auto d = formatDate(value, format)) return *d;
        return value;
    }
    double v = 0;
    if (parseNumber(value, v)) return formatNumber(v, format);
    return value;
}

// Midnight shows the date alone. Any other time is appended in 12-hour form with seconds: 14:05:09
// becomes " 2:05:09 PM".
std::string generalDate(const std::string& stored) {
    const auto d = fu::sys::DateTime::fromIso(stored);
    if (!d) return stored;
    std::string out = d->toShortDate();
    if (d->hour() == 0 && d->minute() == 0 && d->second() == 0) return out;
    const int h12 = d->hour() % 12 == 0 ? 12 : d->hour() % 12;
    char buf[32];
    std::snprintf(buf, sizeof buf, " %d:%02d:%02d %s", h12, d->minute(), d->second(), d->hour() < 12 ? "AM" : "PM");
    return out + buf;
}

namespace {

// Reads digits at i; false when there are none.
bool readNumber(const std::string& t, std::size_t& i, int& out, std::size_t maxDigits) {
    // Reads at most maxDigits digits, so "123" with a limit of 2 yields 12 and leaves i on '3'.
    std::size_t n = 0;
    out = 0;
    while (i < t.size() && n < maxDigits && std::isdigit(static_cast<unsigned char>(t[i]))) {
        out = out * 10 + (t[i] - '0');
        ++i;
        ++n;
    }
    return n > 0;
}

void skipBlanks(const std::string& t, std::size_t& i) {
    while (i < t.size() && t[i] == ' ') ++i;
}

}  // namespace

// Surrounding spaces are trimmed and ISO text is tried first. Otherwise the date is
// month/day/year, with one or two digits each for month and day and two or four for the year.
// Returns nullopt for anything else, or for a day the calendar lacks.
std::optional<std::string> parseTypedDate(const std::string& typed) {
    std::string t = typed;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    std::size_t i = 0;
    skipBlanks(t, i);
    t = t.substr(i);
    if (auto iso = fu::sys::DateTime::fromIso(t)) return iso->toIso();
    i = 0;
    int month = 0, day = 0, year = 0;
    const std::size_t yearStart = [&] {
        if (!readNumber(t, i, month, 2) || i >= t.size() || t[i] != '/') return std::string::npos;
        ++i;
        if (!readNumber(t, i, day, 2) || i >= t.size() || t[i] != '/') return std::string::npos;
        return ++i;
    }();
    if (yearStart == std::string::npos || !readNumber(t, i, year, 4)) return std::nullopt;
    const std::size_t yearDigits = i - yearStart;
    // Two-digit years pivot at 30: 29 becomes 2029 and 30 becomes 1930.
    if (yearDigits == 2) year += year < 30 ? 2000 : 1900;
    else if (yearDigits != 4) return std::nullopt;
    if (!fu::sys::DateTime::isValidDate(year, month, day)) return std::nullopt;
    int hour = 0, minute = 0, second = 0;
    skipBlanks(t, i);
    // An optional time follows as h:mm, then optional :ss and AM or PM in either case, with or
    // without a blank before it.
    if (i < t.size()) {
        if (!readNumber(t, i, hour, 2) || i >= t.size() || t[i] != ':') return std::nullopt;
        ++i;
        if (!readNumber(t, i, minute, 2)) return std::nullopt;
        if (i < t.size() && t[i] == ':') {
            ++i;
            if (!readNumber(t, i, second, 2)) return std::nullopt;
        }
        skipBlanks(t, i);
        std::string ampm = t.substr(i);
        for (char& c : ampm) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (ampm == "AM" || ampm == "PM") {
            if (hour < 1 || hour > 12) return std::nullopt;
            // 12 AM becomes 0, 12 PM stays 12, and 1 PM becomes 13.
            hour = hour % 12 + (ampm == "PM" ? 12 : 0);
        } else if (!ampm.empty()) {
            return std::nullopt;
        }
        if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    }
    return fu::sys::DateTime::fromParts(year, month, day, hour, minute, second).toIso();
}

}  // namespace fu::forms
