// Format's own corners. The cases every caller must agree on run through the window
// kit and the SQL function together in tests/platform/forms/FormatAgreementTest.cpp.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/system/ValueFormat.h"

namespace {

using fu::sys::DateTime;

TEST(ValueFormat, CurrencyIsExactToItsLastDigit) {
    const struct {
        // The amount is a count of ten-thousandths, so INT64_MAX reads as 922,337,203,685,477.5807
        // with no floating-point step between.
        std::int64_t tenThousandths;
        const char* format;
        const char* shown;
    } cases[] = {
        {INT64_MAX, "#,##0.0000", "922,337,203,685,477.5807"},
        {INT64_MIN, "#,##0.0000", "-922,337,203,685,477.5808"},
        {INT64_MAX, "#,##0.00", "922,337,203,685,477.58"},
        {INT64_MAX, "", "922337203685477.5807"},
        {9223372036854775, "0.000", "922337203685.478"},  // 922337203685.4775: the half goes up
        {-9223372036854775, "0.000;(0.000)", "(922337203685.478)"},
        {21250, "Currency", "$2.13"},
        {-21250, "Currency", "($2.13)"},
        {49, "0.00;(0.00);\"nil\"", "nil"},
        {50, "0.00;(0.00);\"nil\"", "0.01"},
    };
    // "Currency" rounds to two places with the half going up in size for both signs: 21250 is
    // 2.125 and shows $2.13, while -21250 shows ($2.13). The zero section is picked after
    // rounding: 49 is 0.0049, rounds to 0.00 and shows "nil", while 50 rounds to 0.01.
    for (const auto& c : cases)
        EXPECT_EQ(fu::sys::formatCurrency(c.tenThousandths, c.format), c.shown)
            << c.tenThousandths << " in " << c.format;
}

TEST(ValueFormat, PlaceholdersExponentsAndScaling) {
    const struct {
        double value;
        const char* format;
        const char* shown;
    } cases[] = {
        {9.995, "0.00E+00", "1.00E+01"},
        {-0.000123456, "0.00E-00", "-1.23E-04"},
        {123456, "0.0e+0", "1.2e+5"},
        {0, "0.00E+00", "0.00E+00"},
        {1234567, "#,##0,", "1,235"},
        {1234567890, "#,##0,,", "1,235"},
        {5551234, "###-####", "555-1234"},
        {12, "###-####", "-12"},
        {12.5, ".00", "12.50"},
        {0.5, "0%", "50%"},
        {1e300, "General Number", "1E+300"},
        {123456789012345.0, "General Number", "123456789012345"},
        {1234567890123456.0, "General Number", "1.23456789012346E+15"},
        {0.0001, "General Number", "0.0001"},
        {-0.00001, "General Number", "-1E-05"},
    };
    // Each trailing comma divides by a thousand, so 1234567 in "#,##0," is 1234.567, shown as
    // 1,235. 9.995 rounds to 10.00, which moves the exponent to E+01. "###-####" keeps its literal
    // dash even when 12 fills too few places. General Number switches to the E form past 15
    // significant digits, as 1234567890123456 shows.
    for (const auto& c : cases)
        EXPECT_EQ(fu::sys::formatNumber(c.value, c.format), c.shown) << c.value << " in " << c.format;
    // INT64_MIN has no positive counterpart in int64, yet the whole-number path still prints every
    // digit.
    EXPECT_EQ(fu::sys::formatWholeNumber(INT64_MIN, "#,##0"), "-9,223,372,036,854,775,808");
}

TEST(ValueFormat, DatesOfEveryKindAndTheFormatsThatAreForDates) {
    const DateTime d = DateTime::fromParts(2024, 12, 30, 0, 5, 0);  // a Monday, in the week of 1/1/2025
    // w counts Sunday as 1, so Monday is 2; q is the quarter; y is the day of the year, 365 for
    // December 30 of the leap year 2024.
    EXPECT_EQ(fu::sys::formatDate(d, "w ww q y"), "2 53 4 365");
    EXPECT_EQ(fu::sys::formatDate(d, "ddddd"), "12/30/2024");
    EXPECT_EQ(fu::sys::formatDate(d, "dddddd"), "Monday, December 30, 2024");
    EXPECT_EQ(fu::sys::formatDate(d, "h:nn AMPM"), "12:05 AM");
    // Quoted text and a backslash-escaped letter are copied, not read as codes, so only hh and mmm
    // are filled.
    EXPECT_EQ(fu::sys::formatDate(d, "\"h\"hh \\m mmm"), "h00 m Dec");
    // The day of serial zero shows the time alone, and midnight shows the date alone.
    EXPECT_EQ(fu::sys::generalDate(DateTime::fromParts(1899, 12, 30, 10, 30)), "10:30:00 AM");
    EXPECT_EQ(fu::sys::generalDate(DateTime::fromParts(1899, 12, 30)), "12/30/1899");
    const struct {
        const char* format;
        bool date;
    } formats[] = {
        {"mm/dd/yyyy", true}, {"hh:nn", true},     {"Long Date", true}, {"short time", true}, {"#,##0.00", false},
        {"0.0%", false},      {"Currency", false}, {"Yes/No", false},   {"\"d\"0", false},    {"\\d0", false},
        {"\"days\"", false},  {"", false},         {"mmm \"0\"", true}, {"0.00E+00", false},
    };
    // A letter inside quotes or after a backslash does not make a date format, and a quoted 0 does
    // not stop "mmm" from making one.
    for (const auto& f : formats) EXPECT_EQ(fu::sys::isDateFormat(f.format), f.date) << f.format;
}

TEST(ValueFormat, TextIsADateOrANumberOnlyWhenWhollyOne) {
    const struct {
        const char* text;
        const char* format;
        const char* shown;
    } cases[] = {
        {"2024-03-05 14:07:09", "", "3/5/2024 2:07:09 PM"},
        {"3/5/2024", "", "3/5/2024"},
        {"3/5/2024 10:30 AM", "yyyy-mm-dd hh:nn", "2024-03-05 10:30"},
        {"($5.00)", "0.00", "-5.00"},
        {"12.5 kg", "0.00", "12.5 kg"},
        {"1e400", "0.00", "1e400"},
        {"1234567890123456789012345678901", "0", "1234567890123460000000000000000"},
        {"12:30", "h:nn", "12:30"},
    };
    // Text is converted only when all of it reads as a date or a number. "12.5 kg" and the
    // overflowing "1e400" come back unchanged, "($5.00)" reads as -5, and the 31-digit number
    // keeps 15 significant digits.
    for (const auto& c : cases)
        EXPECT_EQ(fu::sys::formatText(c.text, c.format), c.shown) << c.text << " in " << c.format;
}

}  // namespace
