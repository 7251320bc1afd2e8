/*
 * Reads numeric text into a Written record of sign, raw digits, point position and exponent, then
 * turns it into a Decimal, double, float or bounded Decimal. readWritten trims the text and tries
 * the plain form first; only NumberStyle::Display also accepts the displayed form with "$",
 * grouping commas and parentheses. toDecimal strips leading and trailing zeros and folds the point
 * and the exponent into scale, so the value is digits × 10^-scale. decimalFromDouble and
 * decimalFromScaled build a Written of their own and go through the same toDecimal, while
 * readWholeNumber reads integers directly.
 */
#include "platform/system/NumberRead.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>

#include "platform/system/TextTrim.h"

namespace fu::sys {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A number as written, before any conversion: its digits (integer then fraction, no
// separators), where the point falls among them, and the written exponent.
struct Written {
    bool negative = false;
    // Every digit as written, leading and trailing zeros included, without separators.
    std::string digits;
    std::size_t integerDigits = 0;
    long exponent = 0;
};

// An exponent far beyond any double or Decimal: reading stops growing it there, so a
// typed "1e99999999999999" cannot overflow the reader itself.
constexpr long kExponentCap = 100000;

// Digits, with "," between groups of three when grouping is allowed and used.
bool readIntegerPart(std::string_view s, std::size_t& i, bool grouping, Written& w) {
    // run counts the digits since the last comma.
    std::size_t run = 0;
    bool grouped = false;
    while (i < s.size()) {
        if (isDigit(s[i])) {
            w.digits += s[i++];
            ++run;
        } else if (grouping && s[i] == ',' && run > 0 && (grouped ? run == 3 : run <= 3)) {
            grouped = true;
            run = 0;
            ++i;
        } else {
            break;
        }
    }
    w.integerDigits = w.digits.size();
    return !grouped || run == 3;  // not "1,23" nor a trailing ","
}

bool readFraction(std::string_view s, std::size_t& i, Written& w) {
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) w.digits += s[i++];
    }
    // Fails only when no digit was read on either side of the point, so "5." and ".5" pass but "."
    // does not.
    return !w.digits.empty();
}

bool readSign(std::string_view s, std::size_t& i, bool& negative) {
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i++] == '-';
        return true;
    }
    return false;
}

std::optional<Written> readPlain(std::string_view s) {
    Written w;
    std::size_t i = 0;
    readSign(s, i, w.negative);
    readIntegerPart(s, i, false, w);
    if (!readFraction(s, i, w)) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        readSign(s, i, negativeExponent);
        // "1e" and "1e+" are rejected.
        if (i >= s.size() || !isDigit(s[i])) return std::nullopt;
        long e = 0;
        while (i < s.size() && isDigit(s[i])) {
            // Once e reaches kExponentCap it stops growing, though the remaining digits are still
            // consumed.
            if (e < kExponentCap) e = e * 10 + (s[i] - '0');
            ++i;
        }
        w.exponent = negativeExponent ? -e : e;
    }
    // Leftover text, such as the comma in "1,234", fails the plain form; readWritten may then try
    // the displayed one.
    if (i != s.size()) return std::nullopt;
    return w;
}

// "$1,234.50", "($5.00)", "-$3", "$-3", "1,234": no exponent in this form.
std::optional<Written> readDisplayed(std::string_view s) {
    Written w;
    const bool parenthesised = s.size() >= 2 && s.front() == '(' && s.back() == ')';
    if (parenthesised) s = s.substr(1, s.size() - 2);
    std::size_t i = 0;
    // A sign may come before "$" ("-$3") or after it ("$-3"), but not both. Inside parentheses no
    // sign is read, so "(-5)" fails on the leftover "-".
    bool signed_ = !parenthesised && readSign(s, i, w.negative);
    if (i < s.size() && s[i] == '$') ++i;
    if (!parenthesised && !signed_) readSign(s, i, w.negative);
    if (!readIntegerPart(s, i, true, w) || !readFraction(s, i, w) || i != s.size()) return std::nullopt;
    if (parenthesised) w.negative = true;
    return w;
}

std::optional<Written> readWritten(std::string_view text, NumberStyle style) {
    const std::string_view s = trimmedView(text);
    if (auto w = readPlain(s)) return w;
    if (style == NumberStyle::Display) return readDisplayed(s);
    return std::nullopt;
}

// The written number as a Decimal, without limits.
Decimal toDecimal(const Written& w) {
    Decimal d;
    const std::size_t first = w.digits.find_first_not_of('0');
    if (first == std::string::npos) return d;  // zero, whatever its sign
    const std::size_t last = w.digits.find_last_not_of('0');
    d.negative = w.negative;
    d.digits = w.digits.substr(first, last - first + 1);
    const long placesAfterPoint = static_cast<long>(w.digits.size() - w.integerDigits);
    const long trailingZeros = static_cast<long>(w.digits.size() - 1 - last);
    // "0120.50e1": digits "012050", four integer digits; kept digits "1205", two places after the
    // point, one trailing zero and exponent 1 give scale 2 - 1 - 1 = 0, which is 1205.
    d.scale = static_cast<int>(placesAfterPoint - trailingZeros - w.exponent);
    return d;
}

}  // namespace

std::optional<std::int64_t> Decimal::unscaled() const {
    // Eighteen digits always fit in int64; longer strings are refused, not checked.
    if (digits.size() > 18) return std::nullopt;
    std::int64_t v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    return negative ? -v : v;
}

std::string Decimal::toText() const {
    if (isZero()) return "0";
    std::string out;
    const long integerDigits = static_cast<long>(digits.size()) - scale;
    if (integerDigits <= 0) {
        // digits "5" with scale 3 gives "0." + "00" + "5" = "0.005".
        out = "0." + std::string(static_cast<std::size_t>(-integerDigits), '0') + digits;
    } else if (scale <= 0) {
        // digits "12" with scale -2 gives "1200".
        out = digits + std::string(static_cast<std::size_t>(-scale), '0');
    } else {
        out = digits.substr(0, static_cast<std::size_t>(integerDigits)) + "." +
              digits.substr(static_cast<std::size_t>(integerDigits));
    }
    return negative ? "-" + out : out;
}

std::optional<double> Decimal::toDouble() const {
    if (isZero()) return 0.0;
    // Scientific text of the exact digits; from_chars rounds it correctly and says
    // when the double cannot hold it.
    const std::string sci = digits + "e" + std::to_string(-static_cast<long>(scale));
    double value = 0;
    const auto r = std::from_chars(sci.data(), sci.data() + sci.size(), value);
    if (r.ec != std::errc() || r.ptr != sci.data() + sci.size() || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

std::optional<double> readNumber(std::string_view text, NumberStyle style) {
    const auto w = readWritten(text, style);
    if (!w) return std::nullopt;
    return toDecimal(*w).toDouble();
}

std::optional<float> readSingle(std::string_view text, NumberStyle style) {
    const auto d = readNumber(text, style);
    // Magnitudes above the largest float are refused; smaller ones are narrowed by the cast.
    if (!d || std::fabs(*d) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(*d);
}

std::optional<Decimal> readDecimal(std::string_view text, NumberStyle style) {
    const auto w = readWritten(text, style);
    if (!w) return std::nullopt;
    // Rejected before toDecimal, whose scale is an int.
    if (w->exponent >= kExponentCap || w->exponent <= -kExponentCap) return std::nullopt;
    Decimal d = toDecimal(*w);
    constexpr long kMost = 28;
    const long integerDigits = static_cast<long>(d.digits.size()) - d.scale;
    // At most 28 significant digits, 28 integer digits and 28 decimal places.
    if (static_cast<long>(d.digits.size()) > kMost || integerDigits > kMost || d.scale > kMost) return std::nullopt;
    return d;
}

std::optional<std::int64_t> readWholeNumber(std::string_view text, std::int64_t min, std::int64_t max) {
    const std::string_view s = trimmedView(text);
    std::size_t i = 0;
    bool negative = false;
    readSign(s, i, negative);
    // A lone sign or empty text is refused; only digits may follow, with no grouping, point or
    // exponent.
    if (i >= s.size()) return std::nullopt;
    // Kept as the magnitude in unsigned, which holds every int64 magnitude; a digit
    // that would pass 2^63 ends the read as too large.
    constexpr std::uint64_t kLimit = 9223372036854775808ULL;
    std::uint64_t magnitude = 0;
    for (; i < s.size(); ++i) {
        if (!isDigit(s[i])) return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(s[i] - '0');
        // Passes only when magnitude * 10 + digit stays at or below 2^63.
        if (magnitude > (kLimit - digit) / 10) return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    // 2^63 is allowed only as a negative value, which gives INT64_MIN.
    if (!negative && magnitude == kLimit) return std::nullopt;
    const std::int64_t value =
        negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    if (value < min || value > max) return std::nullopt;
    return value;
}

std::optional<Decimal> decimalFromDouble(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    char buf[40];
    // For 0.1 this writes "1.00000000000000e-01"; toDecimal then keeps digits "1" with scale 1.
    std::snprintf(buf, sizeof buf, "%.14e", value);  // d.dddddddddddddde±x: 15 significant digits
    Written w;
    const char* p = buf;
    if (*p == '-') {
        w.negative = true;
        ++p;
    }
    // Collects the digits and skips the point.
    for (; *p && *p != 'e'; ++p)
        if (isDigit(*p)) w.digits += *p;
    w.integerDigits = 1;
    if (*p == 'e') w.exponent = std::strtol(p + 1, nullptr, 10);
    return toDecimal(w);
}

// The value is value × 10^-scale: 12345 with scale 2 is 123.45. Negating in unsigned keeps
// INT64_MIN's magnitude exact.
Decimal decimalFromScaled(std::int64_t value, int scale) {
    Written w;
    w.negative = value < 0;
    const std::uint64_t magnitude =
        w.negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    w.digits = std::to_string(magnitude);
    w.integerDigits = w.digits.size();
    w.exponent = -scale;
    return toDecimal(w);
}

}  // namespace fu::sys
