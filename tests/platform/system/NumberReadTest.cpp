/*
 * Table tests for the fu::sys number readers. readNumber in the plain style takes only signed
 * decimals with an optional exponent. The display style also accepts comma groups, a dollar sign
 * and parentheses for a negative amount. readDecimal keeps exact digits and a scale up to 28
 * digits, readWholeNumber checks an inclusive range, readSingle checks float range, and
 * decimalFromDouble and decimalFromScaled build Decimals from stored values. An empty optional
 * means the text is refused, never turned into infinity, a wrapped value or a partial read.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "platform/system/NumberRead.h"

namespace {

using fu::sys::Decimal;
using fu::sys::NumberStyle;

// 1 followed by 309 zeros is 10^309, above the largest double (about 1.8e308), so every reader
// must refuse it.
const std::string k310Digits = "1" + std::string(309, '0');

// Hostile and ordinary texts, each read in the plain and in the display style.
TEST(NumberRead, HostileAndOrdinaryTextsInBothStyles) {
    // Each row gives the expected plain and display results. Hex, nan, inf, exponent overflow, a
    // lone sign and trailing junk are refused in both styles.
    const struct {
        std::string text;
        std::optional<double> plain, display;
    } cases[] = {
        {k310Digits, std::nullopt, std::nullopt},
        {"-" + k310Digits, std::nullopt, std::nullopt},
        {"1e400", std::nullopt, std::nullopt},
        {"1e-400", std::nullopt, std::nullopt},
        {"1e99999999999999999999", std::nullopt, std::nullopt},
        {"0x1A", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"NaN", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"-Infinity", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"   ", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {".", std::nullopt, std::nullopt},
        {"$", std::nullopt, std::nullopt},
        {"()", std::nullopt, std::nullopt},
        {"12abc", std::nullopt, std::nullopt},
        {"1.2.3", std::nullopt, std::nullopt},
        {"1 2", std::nullopt, std::nullopt},
        {"1e", std::nullopt, std::nullopt},
        {" 12 ", 12.0, 12.0},
        {"\t42\r\n", 42.0, 42.0},
        {"0012", 12.0, 12.0},
        {"-0.5", -0.5, -0.5},
        {"+7", 7.0, 7.0},
        {".5", 0.5, 0.5},
        {"5.", 5.0, 5.0},
        {"1e3", 1000.0, 1000.0},
        {"1.5E-2", 0.015, 0.015},
        {"1,234.50", std::nullopt, 1234.5},
        {"1,234", std::nullopt, 1234.0},
        {"12,345,678", std::nullopt, 12345678.0},
        {"$1,234.50", std::nullopt, 1234.5},
        {"($5.00)", std::nullopt, -5.0},
        {"-$3", std::nullopt, -3.0},
        {"$-3", std::nullopt, -3.0},
        {"1,23", std::nullopt, std::nullopt},
        {"1,234,56", std::nullopt, std::nullopt},
        {",123", std::nullopt, std::nullopt},
        {"1,", std::nullopt, std::nullopt},
        {"(-5)", std::nullopt, std::nullopt},
        {"$1,234e3", std::nullopt, std::nullopt},
        {"5%", std::nullopt, std::nullopt},
    };
    // Whitespace at either end, including tab and CR LF, is trimmed. Commas are accepted only in
    // the display style, in full groups of three: "1,23", ",123" and "1," are refused.
    for (const auto& c : cases) {
        EXPECT_EQ(fu::sys::readNumber(c.text), c.plain) << '"' << c.text << "\" plain";
        EXPECT_EQ(fu::sys::readNumber(c.text, NumberStyle::Display), c.display) << '"' << c.text << "\" display";
    }
}

TEST(NumberRead, ExactDecimalsKeepEveryTypedDigit) {
    // Decimal{negative, digits, scale} means digits × 10^-scale. Trailing zeros move into the
    // scale: "1500" becomes "15" with scale -2, and "-0.000" becomes the default zero without a
    // sign.
    const struct {
        const char* text;
        std::optional<Decimal> value;
        const char* shown;  // toText of the value
    } cases[] = {
        {"1.50", Decimal{false, "15", 1}, "1.5"},
        {"1500", Decimal{false, "15", -2}, "1500"},
        {"-0.0010", Decimal{true, "1", 3}, "-0.001"},
        {"-0.000", Decimal{}, "0"},
        {"2.675", Decimal{false, "2675", 3}, "2.675"},
        {"1e3", Decimal{false, "1", -3}, "1000"},
        {"1234567890123456789012345678", Decimal{false, "1234567890123456789012345678", 0},
         "1234567890123456789012345678"},
        {"0.1234567890123456789012345678", Decimal{false, "1234567890123456789012345678", 28},
         "0.1234567890123456789012345678"},
        {"12345678901234567890123456789", std::nullopt, ""},    // 29 digits
        {"0.00000000000000000000000000001", std::nullopt, ""},  // 29 places
        {"1e28", std::nullopt, ""},
        {"1,234.5", std::nullopt, ""},  // the plain style
    };
    // The expected text is checked only when both sides hold a value. Up to 28 digits or 28 places
    // are accepted. "1e28" is refused, since written out it has 29 digits.
    for (const auto& c : cases) {
        const auto d = fu::sys::readDecimal(c.text);
        EXPECT_EQ(d, c.value) << c.text;
        if (d && c.value) {
            EXPECT_EQ(d->toText(), c.shown) << c.text;
        }
    }
    // Parentheses make the amount negative: $1,234.50 becomes 12345 with scale 1.
    EXPECT_EQ(fu::sys::readDecimal("($1,234.50)", NumberStyle::Display), (Decimal{true, "12345", 1}));
    EXPECT_EQ(fu::sys::readDecimal(k310Digits), std::nullopt);
    // What money code multiplies with: the digits as one integer and their scale.
    EXPECT_EQ(fu::sys::readDecimal("-12.345")->unscaled(), -12345);
    // Here unscaled gives no value.
    EXPECT_EQ(fu::sys::readDecimal("0.1234567890123456789")->unscaled(), std::nullopt);
}

TEST(NumberRead, WholeNumbersWithinTheirRange) {
    using fu::sys::kIntegerMax;
    using fu::sys::kIntegerMin;
    using fu::sys::kLongMax;
    using fu::sys::kLongMin;
    // Both bounds are inclusive: 32767 passes and 32768 fails for the Integer range. Decimal
    // points, exponents, a gap after the sign and a value outside the caller's own range (5 in
    // 6..10) are all refused.
    const struct {
        const char* text;
        std::int64_t min, max;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"32767", kIntegerMin, kIntegerMax, 32767},
        {"32768", kIntegerMin, kIntegerMax, std::nullopt},
        {"-32768", kIntegerMin, kIntegerMax, -32768},
        {"-32769", kIntegerMin, kIntegerMax, std::nullopt},
        {"2147483647", kLongMin, kLongMax, 2147483647},
        {"2147483648", kLongMin, kLongMax, std::nullopt},
        {" +42 ", kLongMin, kLongMax, 42},
        {"9223372036854775807", INT64_MIN, INT64_MAX, INT64_MAX},
        {"9223372036854775808", INT64_MIN, INT64_MAX, std::nullopt},
        {"-9223372036854775808", INT64_MIN, INT64_MAX, INT64_MIN},
        {"-9223372036854775809", INT64_MIN, INT64_MAX, std::nullopt},
        {"99999999999999999999999", INT64_MIN, INT64_MAX, std::nullopt},
        {"12.0", kLongMin, kLongMax, std::nullopt},
        {"1e3", kLongMin, kLongMax, std::nullopt},
        {"12a", kLongMin, kLongMax, std::nullopt},
        {"", kLongMin, kLongMax, std::nullopt},
        {"-", kLongMin, kLongMax, std::nullopt},
        {"- 5", kLongMin, kLongMax, std::nullopt},
        {"5", 6, 10, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(fu::sys::readWholeNumber(c.text, c.min, c.max), c.value) << c.text;
}

TEST(NumberRead, DoublesAndCurrencyAsDecimals) {
    // A double is taken at the 15 digits the VB runtime sees, not its binary noise.
    EXPECT_EQ(fu::sys::decimalFromDouble(2.675)->toText(), "2.675");
    // 0.1 + 0.2 is slightly above 0.3 as a double, but it reads as exactly 0.3.
    EXPECT_EQ(fu::sys::decimalFromDouble(0.1 + 0.2)->toText(), "0.3");
    EXPECT_EQ(fu::sys::decimalFromDouble(-1234.5)->toText(), "-1234.5");
    // A large whole double is written out in full, without an exponent.
    EXPECT_EQ(fu::sys::decimalFromDouble(1e20)->toText(), "100000000000000000000");
    EXPECT_EQ(fu::sys::decimalFromDouble(0.0)->toText(), "0");
    EXPECT_EQ(fu::sys::decimalFromDouble(std::numeric_limits<double>::infinity()), std::nullopt);
    // Currency in ten-thousandths, exact to its last digit at both ends of its range.
    EXPECT_EQ(fu::sys::decimalFromScaled(INT64_MAX, 4).toText(), "922337203685477.5807");
    // The value is the integer over 10^4, exact at both ends of int64: INT64_MIN gives
    // -922337203685477.5808. 21250 gives 2.1250, and the trailing zero is dropped in the text.
    EXPECT_EQ(fu::sys::decimalFromScaled(INT64_MIN, 4).toText(), "-922337203685477.5808");
    EXPECT_EQ(fu::sys::decimalFromScaled(21250, 4).toText(), "2.125");
    EXPECT_EQ(fu::sys::decimalFromScaled(-7, 0).toText(), "-7");
    // Converting back gives the same double that the literal 2.675 does.
    EXPECT_EQ(fu::sys::readDecimal("2.675")->toDouble(), 2.675);
}

}  // namespace

namespace {

// Singles: what a float cannot hold is refused, not turned into infinity.
TEST(NumberRead, SinglesWithinAFloatsRange) {
    // 3.4028234e38, about the largest float, is accepted, while 3.5e38 and -1e39 are refused.
    // 1e-50 reads as 0.0f rather than being refused.
    const struct {
        std::string text;
        std::optional<float> value;
    } cases[] = {
        {"12.5", 12.5f},          {" -3 ", -3.0f},         {"3.4028234e38", 3.4028234e38f},
        {"3.5e38", std::nullopt}, {"-1e39", std::nullopt}, {k310Digits, std::nullopt},
        {"0x1A", std::nullopt},   {"nan", std::nullopt},   {"inf", std::nullopt},
        {"1e-50", 0.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(fu::sys::readSingle(c.text), c.value) << '"' << c.text << '"';
    // The display style applies to singles too, with the dollar sign and the comma group.
    EXPECT_EQ(fu::sys::readSingle("$1,234.5", NumberStyle::Display), 1234.5f);
}

}  // namespace
