// Money: exact sums, CCur and price x quantity rounded half to even to four decimals,
// a quantity taken as the decimal it was typed as, and overflow as an error.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include "MoneyPrinter.h"
#include "platform/db/Errors.h"
#include "platform/db/Variant.h"
#include "platform/system/RuntimeError.h"
#include "rules/Money.h"

namespace {

using fu::db::Variant;
using fu::rules::ccur;
using fu::rules::Decimal;
using fu::rules::Money;
using fu::rules::multiply;

// Builds an amount from its count of ten-thousandths, so 12345 is 1.2345. Every amount in these
// tests is written this way.
Money scaled(std::int64_t tenThousandths) { return Money::fromScaled(tenThousandths); }

struct ProductCase {
    std::int64_t price;  // ten-thousandths
    double quantity;
    std::int64_t expected;  // ten-thousandths
    const char* why;
};

// 0.1 × 1.2345 is exactly 0.12345, half way between 0.1234 and 0.1235, and it goes to the even
// last digit, 0.1234. 0.12355 likewise goes up to 0.1236. The quantity counts as its shortest
// decimal text, so 0.00015 and 0.00025 are exact ties whatever their binary values. Both give 2
// ten-thousandths: 1.5 rounds to 2, and 2.5 rounds to 2.
TEST(Money, PriceTimesQuantityRoundsTheExactProductHalfToEven) {
    const ProductCase cases[] = {
        {12345, 10.0, 123450, "10 x 1.2345 = 12.3450"},
        {12345, 0.1, 1234, "0.1 x 1.2345 = 0.12345, a tie, to the even 0.1234"},
        {3333, 3.0, 9999, "3 x 0.3333 = 0.9999"},
        {33500, 12.5, 418750, "12.5 x 3.35 = 41.875"},
        {12355, 0.1, 1236, "0.12355 is a tie going up to the even 0.1236"},
        {12345, -0.1, -1234, "a negative tie goes to the even one as well"},
        {-12355, 0.1, -1236, "a negative price likewise"},
        {1, 0.5, 0, "half a ten-thousandth goes to the even 0"},
        {3, 0.5, 2, "one and a half go to the even 2"},
        {-3, 0.5, -2, "minus one and a half to minus 2"},
        {10000, 0.00015, 2, "0.00015 as typed is a tie (its binary value lies below it)"},
        {10000, 0.00025, 2, "0.00025 as typed is a tie (its binary value lies above it)"},
        {10000, 0.00026, 3, "above the tie"},
        {12345, 0.0, 0, "nothing"},
        {42500, 1.75, 74375, "hours of labour"},
        {10000, 1e-30, 0, "far below a ten-thousandth"},
    };
    for (const ProductCase& c : cases) {
        EXPECT_EQ(multiply(scaled(c.price), c.quantity), scaled(c.expected)) << c.why;
    }
}

TEST(Money, QuantitiesGivenAsDigitsAndScaleAreExact) {
    // A Decimal stands for digits × 10^-scale: {1, 1} is 0.1, {15, 5} is 0.00015, and {3, -2} is
    // 300, so one ten-thousandth × 300 is 300 of them.
    EXPECT_EQ(multiply(scaled(12345), Decimal{1, 1}), scaled(1234));
    EXPECT_EQ(multiply(scaled(12345), Decimal{10, 0}), scaled(123450));
    EXPECT_EQ(multiply(scaled(12345), Decimal{100, 1}), scaled(123450)) << "10.0 is 10";
    EXPECT_EQ(multiply(scaled(10000), Decimal{15, 5}), scaled(2));
    EXPECT_EQ(multiply(scaled(1), Decimal{3, -2}), scaled(300)) << "a negative scale multiplies";
}

// The same number written without trailing zeros in its digits: {100, 0} is {1, -2}.
Decimal normalised(Decimal d) {
    // Each division by ten lowers the scale by one, so the value stays the same: {1200, 2} becomes
    // {12, 0}. Zero gets scale 0, so every way of writing zero compares equal.
    while (d.digits != 0 && d.digits % 10 == 0) {
        d.digits /= 10;
        --d.scale;
    }
    if (d.digits == 0) d.scale = 0;
    return d;
}

// fromDouble may keep trailing zeros in its digits, so each result is normalised first.
// 123456789012345678 has no exact double; the shortest text of its double has seventeen
// significant digits and ends with one zero before the decimal point, so its scale is -1.
TEST(Money, ShortestTextOfADoubleIsTheDecimal) {
    const struct {
        double value;
        std::int64_t digits;
        int scale;
    } cases[] = {{0.1, 1, 1},    {12.345, 12345, 3}, {-3.0, -3, 0},
                 {1e20, 1, -20}, {0.00015, 15, 5},   {1.5e-7, 15, 8},
                 {0.0, 0, 0},    {100.0, 1, -2},     {123456789012345678.0, 12345678901234568, -1}};
    for (const auto& c : cases) {
        const Decimal d = normalised(Decimal::fromDouble(c.value));
        EXPECT_EQ(d.digits, c.digits) << c.value;
        EXPECT_EQ(d.scale, c.scale) << c.value;
    }
}

// Doubles count as their shortest decimal and round half to even: 0.00005 gives 0, 0.00015 gives
// 2, 0.1 gives exactly 1000. A Decimal follows the same rule, so {-5, 5}, minus half a
// ten-thousandth, gives 0.
TEST(Money, CCurRoundsHalfToEvenToFourDecimals) {
    const struct {
        double value;
        std::int64_t expected;
    } cases[] = {{0.12345, 1234},      {0.12355, 1236}, {-0.12345, -1234}, {0.00005, 0}, {0.00015, 2},
                 {123.45678, 1234568}, {2.5, 25000},    {-7.0, -70000},    {1e-30, 0},   {0.1, 1000}};
    for (const auto& c : cases) EXPECT_EQ(ccur(c.value), scaled(c.expected)) << c.value;
    EXPECT_EQ(ccur(Decimal{12345, 5}), scaled(1234));
    EXPECT_EQ(ccur(Decimal{-5, 5}), scaled(0)) << "minus half a ten-thousandth goes to the even 0";
    EXPECT_EQ(ccur(Decimal{25, 1}), scaled(25000));
}

// Ten doubles of 0.1 added together do not make exactly 1.0. Each ccur(0.1) is 1000
// ten-thousandths, though, and ten of them make exactly 10000. INT64_MAX + INT64_MIN is -1, inside
// the range, so it must not raise the overflow error.
TEST(Money, SumsAreExact) {
    Money sum;
    for (int i = 0; i < 10; ++i) sum += ccur(0.1);
    EXPECT_EQ(sum, ccur(1.0)) << "ten times 0.1 is 1, which binary fractions miss";
    EXPECT_EQ(scaled(12345) - scaled(12346), scaled(-1));
    EXPECT_EQ(-scaled(5), scaled(-5));
    EXPECT_EQ(scaled(INT64_MAX) + scaled(INT64_MIN), scaled(-1)) << "the range's ends are amounts";
}

// Each case must throw a RuntimeError numbered kOverflowError. A case that returns normally
// records a failure naming it.
TEST(Money, AmountsOutsideTheCurrencyRangeAreTheOverflowError) {
    const Money top = scaled(INT64_MAX);  // 922,337,203,685,477.5807
    const Money bottom = scaled(INT64_MIN);
    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"sum above the top", [&] { (void)(top + scaled(1)); }},
        {"sum below the bottom", [&] { (void)(bottom + scaled(-1)); }},
        {"difference below the bottom", [&] { (void)(bottom - scaled(1)); }},
        {"difference above the top", [&] { (void)(top - scaled(-1)); }},
        {"negated bottom", [&] { (void)(-bottom); }},
        {"product above the top", [&] { (void)multiply(top, 2.0); }},
        {"product of a huge quantity", [&] { (void)multiply(scaled(1), 1e300); }},
        {"CCur of a number too large", [&] { (void)ccur(1e15); }},
        {"CCur of infinity", [&] { (void)ccur(std::numeric_limits<double>::infinity()); }},
        {"CCur of NaN", [&] { (void)ccur(std::numeric_limits<double>::quiet_NaN()); }},
        {"a whole number too large", [&] { (void)Money::fromVariant(Variant(static_cast<long long>(INT64_MAX))); }},
    };
    for (const auto& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const fu::sys::RuntimeError& e) {
            EXPECT_EQ(e.number(), fu::rules::kOverflowError) << c.what;
        }
    }
    // Neighbours of the limit that must not overflow. The top × 1.0 is the top itself. 9.2e14 is
    // 9.2e18 ten-thousandths, below INT64_MAX, while 1e15 (1e19) is beyond it.
    EXPECT_EQ(multiply(top, 1.0), top) << "the top itself is an amount";
    EXPECT_EQ(ccur(9.2e14), scaled(9200000000000000000));
}

TEST(Money, StoredValuesAreReadExactlyAndNullIsZero) {
    // Null reads as zero, a whole number 3 as 3.0000, and a double rounds like ccur (0.12345 gives
    // 0.1234). True reads as -1. Text is refused with a TypeConversion engine error rather than
    // parsed. fromCents(1798) is 17.98.
    EXPECT_EQ(Money::fromVariant(Variant::null()), Money());
    EXPECT_EQ(Money::fromVariant(Variant::currencyFromScaled(12345)), scaled(12345));
    EXPECT_EQ(Money::fromVariant(Variant(3)), scaled(30000));
    EXPECT_EQ(Money::fromVariant(Variant(0.12345)), scaled(1234));
    EXPECT_EQ(Money::fromVariant(Variant(true)), scaled(-10000));
    EXPECT_EQ(Money::fromCents(1798), scaled(179800));
    EXPECT_EQ(scaled(179800).toVariant(), Variant::currencyFromScaled(179800));
    try {
        (void)Money::fromVariant(Variant("12.50"));
        ADD_FAILURE() << "text is not an amount";
    } catch (const fu::db::EngineError& e) {
        EXPECT_EQ(e.code(), fu::db::ErrorCode::TypeConversion);
    }
}

}  // namespace
