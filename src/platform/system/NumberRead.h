#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fu::sys {

// How a number may be written where the program reads one from outside input (a box,
// a setting, a file, a text column).
enum class NumberStyle {
    // Blanks around, an optional sign, digits with at most one decimal point (at least
    // one digit), an optional exponent ("1.5e3"). Nothing else: no "0x1A", "nan",
    // "inf", thousands separators or currency signs.
    Plain,
    // Plain, or an amount as the program itself displays one: "$" after an optional
    // sign, "," between groups of three integer digits, parentheses for a negative:
    // "$1,234.50", "($5.00)", "-$3", "1,234". For the "is it a number" checks of
    // boxes that show a display format.
    Display,
};

// An exact decimal number: ±digits × 10^-scale. Digits carry no leading or trailing
// zeros, so 1.50 is {"15", 1}, 1500 is {"15", -2} and zero has no digits at all.
struct Decimal {
    bool negative = false;
    std::string digits;
    int scale = 0;

    bool isZero() const { return digits.empty(); }
    // ±digits as one integer when they fit in 18 digits (the value is that times
    // 10^-scale), for exact money arithmetic.
    std::optional<std::int64_t> unscaled() const;
    // Plain text without exponent: "-1234.5", "0.001", "1500", "0".
    std::string toText() const;
    // The nearest double; nothing when a double cannot hold the value.
    std::optional<double> toDouble() const;
    bool operator==(const Decimal&) const = default;
};

// The number a text holds, or nothing when the text is not wholly one or the double
// cannot hold it (1e400, a 310-digit number, 1e-400). Never throws.
std::optional<double> readNumber(std::string_view text, NumberStyle style = NumberStyle::Plain);

// The number a text holds as a Single (float): nothing also when a Single cannot hold
// it (beyond ±3.4028235e38).
std::optional<float> readSingle(std::string_view text, NumberStyle style = NumberStyle::Plain);

// The exact decimal a text holds: at most 28 significant digits, 28 integer digits and
// 28 decimal places (the range of the VB runtime's Decimal); nothing otherwise.
std::optional<Decimal> readDecimal(std::string_view text, NumberStyle style = NumberStyle::Plain);

// A whole number: blanks around, an optional sign and digits only, within [min, max].
std::optional<std::int64_t> readWholeNumber(std::string_view text, std::int64_t min, std::int64_t max);

// The ranges of the engine's Integer and Long fields.
inline constexpr std::int64_t kIntegerMin = -32768, kIntegerMax = 32767;
inline constexpr std::int64_t kLongMin = -2147483648LL, kLongMax = 2147483647LL;

// A double as the VB runtime sees it in decimal: rounded to 15 significant digits, so
// 2.675 is 2.675 and 0.1 + 0.2 is 0.3. Nothing for infinities and NaN.
std::optional<Decimal> decimalFromDouble(double value);
// value × 10^-scale exactly; a currency amount in ten-thousandths has scale 4.
Decimal decimalFromScaled(std::int64_t value, int scale);

}  // namespace fu::sys
