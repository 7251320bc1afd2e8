/*
 * A Variant holds one of Null, Boolean, Long, Double, Currency, Date, Text or Binary and converts
 * between them in the runtime's manner. Null reads as zero or empty text, and True as -1. Text
 * goes through number reading. Currency is an integer count of ten-thousandths, so amounts of up
 * to four decimals stay exact. A conversion that cannot be made raises TypeConversion, and a
 * currency out of range raises Overflow.
 */
#include "platform/db/Variant.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/db/Errors.h"
#include "platform/system/NumberRead.h"

namespace fu::db {

namespace {
// Under the default rounding mode, halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
// Callers keep d inside the int64 range.
std::int64_t roundHalfEven(double d) {
    return static_cast<std::int64_t>(std::nearbyint(d));  // default rounding mode: to even
}

std::string scaledToText(std::int64_t s) {
    const bool neg = s < 0;
    // Negating s + 1 and adding 1 as unsigned takes the magnitude even of INT64_MIN, whose plain
    // negation overflows.
    const std::uint64_t a = neg ? static_cast<std::uint64_t>(-(s + 1)) + 1 : static_cast<std::uint64_t>(s);
    std::string text = std::to_string(a / 10000);
    std::uint64_t frac = a % 10000;
    // Trailing zeros are dropped: 12345 gives "1.2345", 15000 gives "1.5", 5 gives "0.0005", and
    // 20000 gives "2" with no point.
    if (frac != 0) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04llu", static_cast<unsigned long long>(frac));
        std::string f(buf);
        while (!f.empty() && f.back() == '0') f.pop_back();
        text += "." + f;
    }
    return neg ? "-" + text : text;
}

std::string doubleToText(double d) {
    char buf[40];
    // Fifteen significant digits, so 0.1 + 0.2 shows as "0.3"; very large or small values come out
    // in exponent form.
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}
}  // namespace

Variant Variant::currencyFromScaled(std::int64_t tenThousandths) {
    Variant v;
    v.v_ = Money{tenThousandths};
    return v;
}

// Currency holds ±922,337,203,685,477.5807: ten-thousandths in 64 bits. Beyond is the
// runtime's Overflow, never a wrapped amount.
constexpr std::int64_t kCurrencyWholeMax = INT64_MAX / 10000;

Variant Variant::currencyFromDouble(double amount) {
    if (std::isnan(amount)) raise(ErrorCode::TypeConversion);
    // std::round sends halves away from zero: 1.23455 scales to about 12345.5, which becomes
    // 12346, i.e. 1.2346. Infinities fail the range test below and raise Overflow.
    const double scaled = std::round(amount * 10000.0);
    // 2^63 is exact as a double; every double below it converts.
    if (!(scaled < 9223372036854775808.0 && scaled >= -9223372036854775808.0)) raise(ErrorCode::Overflow);
    return currencyFromScaled(static_cast<std::int64_t>(scaled));
}

// Maps the index of v_'s alternative to Kind. This holds only while the alternatives keep this
// order; any index past Text counts as Binary.
Variant::Kind Variant::kind() const {
    switch (v_.index()) {
        case 0:
            return Kind::Null;
        case 1:
            return Kind::Boolean;
        case 2:
            return Kind::Long;
        case 3:
            return Kind::Double;
        case 4:
            return Kind::Currency;
        case 5:
            return Kind::Date;
        case 6:
            return Kind::Text;
        default:
            return Kind::Binary;
    }
}

bool Variant::toBool() const {
    switch (kind()) {
        case Kind::Null:
            return false;
        case Kind::Boolean:
            return std::get<bool>(v_);
        case Kind::Long:
            return std::get<std::int64_t>(v_) != 0;
        case Kind::Double:
            return std::get<double>(v_) != 0.0;
        case Kind::Currency:
            return std::get<Money>(v_).scaled != 0;
        case Kind::Text: {
            const std::string& s = std::get<std::string>(v_);
            // Only these spellings read as words. Other text must read as a number, nonzero being
            // true, so "yes" raises TypeConversion. Date and Binary raise too.
            if (s == "True" || s == "true" || s == "TRUE") return true;
            if (s == "False" || s == "false" || s == "FALSE") return false;
            return toDouble() != 0.0;
        }
        default:
            raise(ErrorCode::TypeConversion);
    }
}

std::int64_t Variant::toLong() const {
    switch (kind()) {
        case Kind::Null:
            return 0;
        case Kind::Boolean:
            return std::get<bool>(v_) ? -1 : 0;
        case Kind::Long:
            return std::get<std::int64_t>(v_);
        case Kind::Double: {
            const double d = std::get<double>(v_);
            // 9.2e18 stays below INT64_MAX (about 9.22e18), so the rounded value always fits.
            if (!std::isfinite(d) || std::fabs(d) > 9.2e18) raise(ErrorCode::TypeConversion);
            return roundHalfEven(d);
        }
        case Kind::Currency:
            // Rounds half to even on whole units: scaled 25000 (2.5) gives 2, and 35000 gives 4.
            return roundHalfEven(static_cast<double>(std::get<Money>(v_).scaled) / 10000.0);
        case Kind::Text:
            // Text is read as a double first, so "2.5" gives 2.
            return Variant(toDouble()).toLong();
        default:
            raise(ErrorCode::TypeConversion);
    }
}

double Variant::toDouble() const {
    switch (kind()) {
        case Kind::Null:
            return 0.0;
        case Kind::Boolean:
            return std::get<bool>(v_) ? -1.0 : 0.0;
        case Kind::Long:
            return static_cast<double>(std::get<std::int64_t>(v_));
        case Kind::Double:
            return std::get<double>(v_);
        case Kind::Currency:
            return static_cast<double>(std::get<Money>(v_).scaled) / 10000.0;
        case Kind::Text: {
            const auto d = fu::sys::readNumber(std::get<std::string>(v_));
            if (!d) raise(ErrorCode::TypeConversion);
            return *d;
        }
        default:
            raise(ErrorCode::TypeConversion);
    }
}

std::int64_t Variant::currencyScaled() const {
    switch (kind()) {
        case Kind::Currency:
            return std::get<Money>(v_).scaled;
        case Kind::Long: {
            const std::int64_t whole = std::get<std::int64_t>(v_);
            // kCurrencyWholeMax is 922,337,203,685,477, so 922,337,203,685,478 raises Overflow
            // instead of wrapping when multiplied.
            if (whole > kCurrencyWholeMax || whole < -kCurrencyWholeMax) raise(ErrorCode::Overflow);
            return whole * 10000;
        }
        case Kind::Null:
            return 0;
        default:
            return currencyFromDouble(toDouble()).currencyScaled();
    }
}

std::string Variant::toText() const {
    switch (kind()) {
        case Kind::Null:
            return {};
        case Kind::Boolean:
            // The same words toBool reads back.
            return std::get<bool>(v_) ? "True" : "False";
        case Kind::Long:
            return std::to_string(std::get<std::int64_t>(v_));
        case Kind::Double:
            return doubleToText(std::get<double>(v_));
        case Kind::Currency:
            return scaledToText(std::get<Money>(v_).scaled);
        case Kind::Date:
            return std::get<fu::sys::DateTime>(v_).toIso();
        case Kind::Text:
            return std::get<std::string>(v_);
        default:
            raise(ErrorCode::TypeConversion);
    }
}

fu::sys::DateTime Variant::toDate() const {
    // Only a Date, or text that DateTime::fromIso accepts, converts; numbers raise TypeConversion.
    if (kind() == Kind::Date) return std::get<fu::sys::DateTime>(v_);
    if (kind() == Kind::Text) {
        if (auto d = fu::sys::DateTime::fromIso(std::get<std::string>(v_))) return *d;
    }
    raise(ErrorCode::TypeConversion);
}

const Variant::Bytes& Variant::bytes() const {
    if (kind() != Kind::Binary) raise(ErrorCode::TypeConversion);
    return std::get<Bytes>(v_);
}

// Compares kind and value together, so Long 1 and Double 1.0 are unequal.
bool Variant::operator==(const Variant& other) const { return v_ == other.v_; }

std::string Variant::debugText() const {
    // Marks the kind for reading: text in quotes, dates between # signs, currency with a trailing
    // @, and binary by its size only.
    switch (kind()) {
        case Kind::Null:
            return "Null";
        case Kind::Text:
            return "\"" + std::get<std::string>(v_) + "\"";
        case Kind::Binary:
            return "<" + std::to_string(std::get<Bytes>(v_).size()) + " bytes>";
        case Kind::Date:
            return "#" + toText() + "#";
        case Kind::Currency:
            return toText() + "@";
        default:
            return toText();
    }
}

}  // namespace fu::db
