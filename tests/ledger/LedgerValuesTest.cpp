// How the ledger's boxes read typed amounts and quantities and show stored values.
#include <gtest/gtest.h>

#include "ledger/LedgerValues.h"

namespace ledger_test {
namespace {

TEST(LedgerValues, TypedAmountsAreExactAndRoundHalfToEven) {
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
        // Refused text gives an empty optional, so has_value() alone tells whether the text was an
        // amount.
        const auto money = LedgerValues::TypedMoney(c.typed);
        ASSERT_EQ(money.has_value(), c.amount);
        if (c.amount) {
            EXPECT_EQ(money->scaled(), c.tenThousandths);
        }
        // What a save stores: the amount, or 0 (never Null) for anything else.
        EXPECT_EQ(LedgerValues::StoredMoney(c.typed), fu::rules::Money::fromScaled(c.tenThousandths).toVariant());
    }
}

// A quantity keeps the digits typed as an exact decimal: "0.1" is digits 1 at scale 1, not a
// binary fraction.
TEST(LedgerValues, QuantitiesAreTheDecimalTyped) {
    const auto tenth = LedgerValues::TypedDecimal("0.1");
    ASSERT_TRUE(tenth);
    EXPECT_EQ(tenth->digits, 1);
    EXPECT_EQ(tenth->scale, 1);
    // Priced at 1.2345 the typed tenth gives 0.1234 (0.12345 rounds to even), not the
    // amount of the binary number nearest 0.1.
    EXPECT_EQ(fu::rules::multiply(fu::rules::Money::fromScaled(12345), *tenth).scaled(), 1234);
    EXPECT_TRUE(LedgerValues::IsQuantity("$1,234.5"));
    EXPECT_FALSE(LedgerValues::IsQuantity("1..2"));
    // The two savers differ on empty text: StoredNumberOrNull gives Null, while StoredQuantity
    // gives 0.
    EXPECT_TRUE(LedgerValues::StoredNumberOrNull("").isNull());
    EXPECT_EQ(LedgerValues::StoredQuantity("").toDouble(), 0.0);
    EXPECT_EQ(LedgerValues::StoredQuantity("2.5").toDouble(), 2.5);
}

// BoxText shows a stored value with no trailing zeros, currency sign or thousands separator.
// Scaled 123450 shows as 12.345, and Null shows as empty text.
TEST(LedgerValues, StoredValuesShowAsPlainNumbers) {
    struct Case {
        fu::db::Variant stored;
        const char* shown;
    };
    const Case cases[] = {
        {fu::db::Variant(), ""},
        {fu::db::Variant::currencyFromScaled(123450), "12.345"},
        {fu::db::Variant::currencyFromScaled(-50000), "-5"},
        {fu::db::Variant::currencyFromScaled(0), "0"},
        {fu::db::Variant(static_cast<double>(12.3f)), "12.3"},  // a single-precision column
        {fu::db::Variant(1000000.0), "1000000"},
        {fu::db::Variant(42L), "42"},
    };
    for (const auto& c : cases) EXPECT_EQ(LedgerValues::BoxText(c.stored), c.shown) << c.stored.debugText();
    // 500000 ten-thousandths is 50; the whole amount shows with no decimal point.
    EXPECT_EQ(LedgerValues::MoneyText(fu::rules::Money::fromScaled(500000)), "50");
}

}  // namespace
}  // namespace ledger_test
