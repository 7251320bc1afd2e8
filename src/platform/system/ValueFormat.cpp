/*
 * Routes each kind of value to the number or date engine. Numbers, currency and whole numbers
 * become Decimals and meet in numberInFormat, which shows them as serial dates under a date
 * format. A date under a number format shows as its serial number. Text is tried as a stored date,
 * a typed date, an exact decimal and a double, in that order.
 */
#include "platform/system/ValueFormat.h"

#include "platform/system/TextCase.h"
#include "platform/system/TypedDate.h"
#include "platform/system/ValueFormatEngines.h"

namespace fu::sys {

using namespace format_engines;

namespace {

bool isDateCharacter(char c) {
    // Letters are compared lower-cased, so "D" and "d" both mark a date format.
    switch (lowerAscii(c)) {
        case 'd':
        case 'w':
        case 'm':
        case 'q':
        case 'y':
        case 'h':
        case 'n':
        case 's':
            return true;
        default:
            return false;
    }
}

// A number where a date format asks for a date: its serial date, when there is one.
std::string numberInFormat(const Decimal& value, std::string_view format) {
    if (format.empty()) return generalNumber(value);
    if (!isDateFormat(format)) return numberWithFormat(value, format);
    const auto serial = value.toDouble();
    // A number with no double value, or no date at that serial, falls back to General Number
    // rather than the date format.
    if (const auto asDate = serial ? DateTime::fromSerial(*serial) : std::nullopt)
        return dateWithFormat(*asDate, format);
    return generalNumber(value);
}

}  // namespace

bool isDateFormat(std::string_view format) {
    if (isNamedDateFormat(format)) return true;
    if (isNamedNumberFormat(format)) return false;
    bool quoted = false, dateCharacter = false;
    // The scan stops at the first 0 or # outside quotes, so "d 0" is a number format. A character
    // after a backslash never counts, so "\d0" has no date character.
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == '\\')
            ++i;
        else if (c == '0' || c == '#')
            return false;
        else if (isDateCharacter(c))
            dateCharacter = true;
    }
    return dateCharacter;
}

std::string formatDecimal(const Decimal& value, std::string_view format) { return numberInFormat(value, format); }

std::string formatNumber(double value, std::string_view format) {
    const auto decimal = decimalFromDouble(value);
    // Only NaN differs from itself; any other double without a decimal form shows as Infinity with
    // its sign.
    if (!decimal) return value != value ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
    return numberInFormat(*decimal, format);
}

std::string formatCurrency(std::int64_t tenThousandths, std::string_view format) {
    // Scale 4 puts the point four digits from the right, so 12345 is 1.2345.
    return numberInFormat(decimalFromScaled(tenThousandths, 4), format);
}

std::string formatWholeNumber(std::int64_t value, std::string_view format) {
    return numberInFormat(decimalFromScaled(value, 0), format);
}

std::string formatDate(const DateTime& value, std::string_view format) {
    if (format.empty() || isDateFormat(format)) return dateWithFormat(value, format);
    return formatNumber(value.serial(), format);
}

std::string formatText(const std::string& value, std::string_view format) {
    // The stored form is checked before the empty format, so a stored date still shows as a
    // General Date. A typed date comes before the numbers, and the exact decimal before the
    // double.
    if (const auto stored = DateTime::fromIso(value)) return formatDate(*stored, format);
    if (format.empty()) return value;
    if (const auto typed = readDateTime(value)) return formatDate(*typed, format);
    if (const auto exact = readDecimal(value, NumberStyle::Display)) return formatDecimal(*exact, format);
    if (const auto number = readNumber(value, NumberStyle::Display)) return formatNumber(*number, format);
    return value;
}

std::string generalDate(const DateTime& value) { return dateWithFormat(value, ""); }

}  // namespace fu::sys
