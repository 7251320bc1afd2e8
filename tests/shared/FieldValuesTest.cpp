// How the detail windows' boxes read typed amounts and quantities and show stored values.
#include <gtest/gtest.h>

#include "shared/FieldValues.h"

namespace shared_test {
namespace {

// Each case gives a typed text, whether TypedMoney accepts it, and its value in ten-thousandths.
// "12.345" gives 123450. "0.00015" is 1.5 ten-thousandths and rounds to the even 2, while
// "0.00005" is 0.5 and rounds to 0. A dollar sign, thousands separators, a minus, parentheses for
// a negative and an exponent ("1e3" is 10000000) are accepted. A second point, trailing letters, a
// lone "$" or a value past the currency range are refused.
TEST(FieldValues, TypedAmountsAreExactAndRoundHalfToEven) {
    struct Case {
        const char* typed;
        bool amount;
        std::int64_t tenThousandths;
    };
    const Case cases[] = {
        {"12.345", true, 123450},
        {"$1,234.50", true, 12345000},
        {"($5.00)", true, -50000},
        {"-3", true, -30000},
        {"0.00005", true, 0},
        {"0.00015", true, 2},
        {"1.23456", true, 12346},
        {"0.1", true, 1000},
        {"", false, 0},
        {"1.2.3", false, 0},
        {"12a", false, 0},
        {"$", false, 0},
        {"1e3", true, 10000000},
        {"99999999999999999999", false, 0},  // beyond currency
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto money = FieldValues::TypedMoney(c.typed);
        // ASSERT ends the whole test on a wrong acceptance, so the dereference of money below
        // never meets an empty optional.
        ASSERT_EQ(money.has_value(), c.amount);
        if (c.amount) {
            // scaled() is the whole count of ten-thousandths, so "1.23456" rounds at its fifth
            // decimal up to 12346.
            EXPECT_EQ(money->scaled(), c.tenThousandths);
        }
        // What a save stores: the amount, or 0 (never Null) for anything else.
        EXPECT_EQ(FieldValues::StoredMoney(c.typed), fu::rules::Money::fromScaled(c.tenThousandths).toVariant());
    }
}

// TypedDecimal keeps the typed digits and their decimal count, so "0.1" is 1 times ten to the
// minus 1 with no binary fraction in between.
TEST(FieldValues, QuantitiesAreTheDecimalTyped) {
    const auto tenth = FieldValues::TypedDecimal("0.1");
    ASSERT_TRUE(tenth);
    EXPECT_EQ(tenth->digits, 1);
    EXPECT_EQ(tenth->scale, 1);
    // Priced at 1.2345 the typed tenth gives 0.1234 (0.12345 rounds to even), not the
    // amount of the binary number nearest 0.1.
    EXPECT_EQ(fu::rules::multiply(fu::rules::Money::fromScaled(12345), *tenth).scaled(), 1234);
    // IsQuantity takes the same money-like forms as amounts, with the symbol and separators, but a
    // doubled point fails.
    EXPECT_TRUE(FieldValues::IsQuantity("$1,234.5"));
    EXPECT_FALSE(FieldValues::IsQuantity("1..2"));
    // The EmptyBox rule decides what an empty box stores: Null leaves the column Null, Zero stores
    // 0.0. A parsable text is stored as its double.
    EXPECT_TRUE(FieldValues::StoredNumber("", FieldValues::EmptyBox::Null).isNull());
    EXPECT_EQ(FieldValues::StoredNumber("", FieldValues::EmptyBox::Zero).toDouble(), 0.0);
    EXPECT_EQ(FieldValues::StoredNumber("2.5", FieldValues::EmptyBox::Zero).toDouble(), 2.5);
}

// A currency of 123450 ten-thousandths shows as 12.345 and -50000 as -5, without trailing zeros. A
// double of one million shows without an exponent, and Null shows as empty.
TEST(FieldValues, StoredValuesShowAsPlainNumbers) {
    struct Case {
        fu::db::Variant stored;
        const char* shown;
    };
    // static_cast<double>(12.3f) is about 12.30000019, so the expected "12.3" shows that ExactText
    // does not print every digit of the widened float.
    const Case cases[] = {
        {fu::db::Variant(), ""},
        {fu::db::Variant::currencyFromScaled(123450), "12.345"},
        {fu::db::Variant::currencyFromScaled(-50000), "-5"},
        {fu::db::Variant::currencyFromScaled(0), "0"},
        {fu::db::Variant(static_cast<double>(12.3f)), "12.3"},  // a single-precision column
        {fu::db::Variant(1000000.0), "1000000"},
        {fu::db::Variant(42L), "42"},
    };
    // debugText is streamed into the failure message so a mismatch names the stored variant.
    for (const auto& c : cases) EXPECT_EQ(FieldValues::ExactText(c.stored), c.shown) << c.stored.debugText();
    // 500000 ten-thousandths is 50.0000, shown without its zero decimals.
    EXPECT_EQ(FieldValues::MoneyText(fu::rules::Money::fromScaled(500000)), "50");
}

// The rules the windows differ in stay each window's own: how many decimals a number
// shows, what an empty box (or one that holds no value) stores, what counts as typed.
TEST(FieldValues, EachWindowKeepsItsDecimalsAndEmptyBoxRule) {
    // With eight decimals the two windows' counts round differently: at 4 the fifth digit 6 lifts
    // the result to 1.2346, and at 6 it gives 1.234568. 2.5 is not padded with zeros, and Null
    // shows empty at any count.
    const fu::db::Variant price(1.23456789);
    EXPECT_EQ(FieldValues::NumberText(price, 4), "1.2346");    // the reference windows
    EXPECT_EQ(FieldValues::NumberText(price, 6), "1.234568");  // the asset windows
    EXPECT_EQ(FieldValues::NumberText(fu::db::Variant(2.5), 4), "2.5");
    EXPECT_EQ(FieldValues::NumberText(fu::db::Variant(), 6), "");

    using FieldValues::EmptyBox;
    struct Case {
        fu::db::Variant stored;
        fu::db::Variant expected;
    };
    // An unparsable "12a" is treated like an empty box under each rule. 70000 stores Null because
    // it falls outside kIntegerMin..kIntegerMax. An impossible date (April 31) and an empty date
    // both store Null.
    const Case cases[] = {
        {FieldValues::StoredText("", EmptyBox::Null), fu::db::Variant()},
        {FieldValues::StoredText("", EmptyBox::EmptyText), fu::db::Variant(std::string())},
        {FieldValues::StoredText("PK-1", EmptyBox::Null), fu::db::Variant("PK-1")},
        {FieldValues::StoredNumber("", EmptyBox::Null), fu::db::Variant()},
        {FieldValues::StoredNumber("", EmptyBox::Zero), fu::db::Variant(0.0)},
        {FieldValues::StoredNumber("12a", EmptyBox::Zero), fu::db::Variant(0.0)},
        {FieldValues::StoredNumber("12a", EmptyBox::Null), fu::db::Variant()},
        {FieldValues::StoredNumber("$1,234.50", EmptyBox::Null), fu::db::Variant(1234.5)},
        {FieldValues::StoredWhole("12", fu::sys::kIntegerMin, fu::sys::kIntegerMax, EmptyBox::Null),
         fu::db::Variant(12L)},
        {FieldValues::StoredWhole("70000", fu::sys::kIntegerMin, fu::sys::kIntegerMax, EmptyBox::Null),
         fu::db::Variant()},
        {FieldValues::StoredWhole("", fu::sys::kLongMin, fu::sys::kLongMax, EmptyBox::Zero), fu::db::Variant(0L)},
        {FieldValues::StoredDate("4/1/2023"), fu::db::Variant(fu::sys::DateTime::fromParts(2023, 4, 1))},
        {FieldValues::StoredDate("4/31/2023"), fu::db::Variant()},
        {FieldValues::StoredDate(""), fu::db::Variant()},
    };
    // The stored values are built inside the array, so each check compares two Variants.
    for (const auto& c : cases) EXPECT_EQ(c.stored, c.expected) << c.stored.debugText();

    // An amount box may be left blank (0); a mileage takes digits and one point only.
    EXPECT_EQ(FieldValues::TypedAmount("  "), 0.0);
    // Parentheses negate the amount, so "($12.00)" is -12.0. A doubled point yields no value.
    EXPECT_EQ(FieldValues::TypedAmount("($12.00)"), -12.0);
    EXPECT_FALSE(FieldValues::TypedAmount("1..2"));
    // Unlike TypedAmount, TypedNumber yields no value for an empty text.
    EXPECT_FALSE(FieldValues::TypedNumber(""));
    EXPECT_TRUE(FieldValues::IsDecimalNumber("1234.5"));
    EXPECT_FALSE(FieldValues::IsDecimalNumber("1,234.5"));
    // A lone point holds no digit, so it is not a number.
    EXPECT_FALSE(FieldValues::IsDecimalNumber("."));
    EXPECT_TRUE(FieldValues::IsDigits("2023"));
    EXPECT_FALSE(FieldValues::IsDigits("20.3"));
    // IsDigits needs at least one digit, so empty text fails.
    EXPECT_FALSE(FieldValues::IsDigits(""));
}

// Dates show as month/day/year without leading zeros. DateTimeText adds a 12-hour time with
// seconds and AM/PM, but drops the time at midnight. ShownText uses the date-time form for dates
// and plain text for numbers, and shows binary data as empty. MediumDate gives day, short month
// name and year.
TEST(FieldValues, DatesShowAsTheWindowsShowThem) {
    const fu::db::Variant noon(fu::sys::DateTime::fromParts(2024, 3, 5, 12, 30, 0));
    const fu::db::Variant midnight(fu::sys::DateTime::fromParts(2024, 3, 5));
    EXPECT_EQ(FieldValues::DateText(noon), "3/5/2024");
    EXPECT_EQ(FieldValues::DateTimeText(noon), "3/5/2024 12:30:00 PM");
    EXPECT_EQ(FieldValues::DateTimeText(midnight), "3/5/2024");
    EXPECT_EQ(FieldValues::ShownText(noon), "3/5/2024 12:30:00 PM");
    EXPECT_EQ(FieldValues::ShownText(fu::db::Variant(42L)), "42");
    EXPECT_EQ(FieldValues::ShownText(fu::db::Variant(fu::db::Variant::Bytes{1, 2})), "");
    EXPECT_EQ(FieldValues::MediumDate(midnight.toDate()), "5-Mar-2024");
    EXPECT_EQ(FieldValues::DateText(fu::db::Variant()), "");
}

}  // namespace
}  // namespace shared_test
