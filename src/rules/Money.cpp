#include "rules/Money.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "platform/db/Errors.h"
#include "platform/system/NumberRead.h"
#include "platform/system/RuntimeError.h"

namespace fu::rules {

namespace {

using Wide = __int128;

// Powers of ten up to 10^38, the largest that a signed 128-bit number holds.
constexpr int kMaxPower = 38;

Wide powerOfTen(int n) {
    Wide p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

[[noreturn]] void overflow() { throw fu::sys::RuntimeError(kOverflowError, "Overflow"); }

std::int64_t narrow(Wide value) {
    if (value > INT64_MAX || value < INT64_MIN) overflow();
    return static_cast<std::int64_t>(value);
}

// The exact number value x 10^-scale as ten-thousandths, rounded half to even.
std::int64_t toScaled(Wide value, int scale) {
    if (value == 0) return 0;
    const int shift = scale - 4;
    if (shift <= 0) {
        // Whole ten-thousandths already: only larger, and checked.
        if (-shift > kMaxPower) overflow();
        const Wide factor = powerOfTen(-shift);
        const Wide limit = (value < 0 ? -static_cast<Wide>(INT64_MIN) : static_cast<Wide>(INT64_MAX)) / factor + 1;
        if ((value < 0 ? -value : value) >= limit) overflow();
        return narrow(value * factor);
    }
    // |value| < 2^127 < half of 10^39: anything shifted further is a fraction below half.
    if (shift > kMaxPower) return 0;
    const Wide divisor = powerOfTen(shift);
    Wide quotient = value / divisor;
    const Wide rest = value % divisor;
    const Wide restSize = rest < 0 ? -rest : rest;
    const Wide beyondHalf = restSize - (divisor - restSize);  // > 0 above half, 0 at a tie
    if (beyondHalf > 0 || (beyondHalf == 0 && quotient % 2 != 0)) quotient += value < 0 ? -1 : 1;
    return narrow(quotient);
}

}  // namespace

Decimal Decimal::fromDouble(double value) {
    if (!std::isfinite(value)) overflow();
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    if (ec != std::errc()) overflow();
    std::string_view s(text, static_cast<std::size_t>(end - text));
    Decimal d;
    bool negative = false;
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') {
        negative = true;
        ++i;
    }
    bool fraction = false;
    for (; i < s.size() && s[i] != 'e'; ++i) {
        if (s[i] == '.') {
            fraction = true;
            continue;
        }
        // At most 17 significant digits; a long fixed form pads the whole part with
        // zeros, which become a negative scale rather than overflow the digits.
        if (!fraction && d.digits > (INT64_MAX - 9) / 10) {
            --d.scale;
            continue;
        }
        d.digits = d.digits * 10 + (s[i] - '0');
        if (fraction) ++d.scale;
    }
    // The exponent of to_chars' own text: a double's stays within ±400.
    if (i < s.size()) d.scale -= static_cast<int>(fu::sys::readWholeNumber(s.substr(i + 1), -400, 400).value_or(0));
    if (negative) d.digits = -d.digits;
    return d;
}

Money Money::fromCents(std::int64_t cents) { return Money(toScaled(static_cast<Wide>(cents), 2)); }

Money Money::fromVariant(const fu::db::Variant& value) {
    using Kind = fu::db::Variant::Kind;
    switch (value.kind()) {
        case Kind::Null:
            return Money();
        case Kind::Currency:
            return Money(value.currencyScaled());
        case Kind::Long:
            return Money(toScaled(static_cast<Wide>(value.toLong()), 0));
        case Kind::Boolean:
            return Money(value.toBool() ? -10000 : 0);
        case Kind::Double:
            return ccur(value.toDouble());
        default:
            fu::db::raise(fu::db::ErrorCode::TypeConversion);
    }
}

Money Money::operator+(Money other) const {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(scaled_, other.scaled_, &sum)) overflow();
    return Money(sum);
}

Money Money::operator-(Money other) const {
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(scaled_, other.scaled_, &difference)) overflow();
    return Money(difference);
}

Money Money::operator-() const { return Money() - *this; }

Money ccur(Decimal value) { return Money::fromScaled(toScaled(static_cast<Wide>(value.digits), value.scale)); }

Money ccur(double value) { return ccur(Decimal::fromDouble(value)); }

Money multiply(Money price, Decimal quantity) {
    const Wide product = static_cast<Wide>(price.scaled()) * static_cast<Wide>(quantity.digits);
    return Money::fromScaled(toScaled(product, 4 + quantity.scale));
}

Money multiply(Money price, double quantity) { return multiply(price, Decimal::fromDouble(quantity)); }

}  // namespace fu::rules
