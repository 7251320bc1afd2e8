#pragma once

#include <compare>
#include <cstdint>

#include "platform/db/Variant.h"

// Money as the program counts it: exact amounts with four decimals, kept in
// ten-thousandths as the engine's values carry a currency amount
// (Variant::currencyFromScaled), so sums and products never pass through binary
// fractions. Every cost roll-up,
// total and priced amount goes through here (see docs/architecture.md, D4 and D11).
namespace fu::rules {

// The runtime error number of an amount outside the currency range.
inline constexpr long kOverflowError = 6;

// An exact decimal number: digits x 10^-scale (12.345 is {12345, 3}). A quantity is
// taken as the decimal the user typed, never as the nearest binary fraction.
struct Decimal {
    std::int64_t digits = 0;
    int scale = 0;

    // The decimal of a double's shortest round-trip text: 0.1 is {1, 1}, not the
    // binary value just above it. Not finite: the overflow error.
    static Decimal fromDouble(double value);
};

class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromScaled(std::int64_t tenThousandths) { return Money(tenThousandths); }
    // Whole cents, for amounts written out in code.
    static Money fromCents(std::int64_t cents);

    // The amount of a stored value: Null counts as 0 (docs/architecture.md, D4);
    // currency and whole numbers exactly; a fractional number as CCur converts it; a
    // Boolean as -1 or 0. Text, dates and binary values raise the engine's type
    // conversion error (a typed amount is read as digits and scale, see Decimal).
    static Money fromVariant(const fu::db::Variant& value);

    constexpr std::int64_t scaled() const { return scaled_; }
    fu::db::Variant toVariant() const { return fu::db::Variant::currencyFromScaled(scaled_); }

    // Exact; a result outside the currency range raises the overflow error.
    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money operator-() const;
    Money& operator+=(Money other) { return *this = *this + other; }
    Money& operator-=(Money other) { return *this = *this - other; }

    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(std::int64_t scaled) : scaled_(scaled) {}
    std::int64_t scaled_ = 0;
};

// CCur: the amount nearest the number, a tie going to the even ten-thousandth.
Money ccur(Decimal value);
// A double goes through its shortest decimal text first (0.00005 is a tie, so 0).
Money ccur(double value);

// Price times quantity, the exact product rounded half to even to four decimals:
// 10 x 1.2345 = 12.3450, 0.1 x 1.2345 = 0.1234, 3 x 0.3333 = 0.9999.
Money multiply(Money price, Decimal quantity);
Money multiply(Money price, double quantity);

}  // namespace fu::rules
