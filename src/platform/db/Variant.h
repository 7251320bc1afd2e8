#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/system/DateTime.h"

namespace fu::db {

// A value as the database interfaces hand it around: Null, or one typed value. Null
// is always distinct from 0 and from "".
class Variant {
public:
    enum class Kind { Null, Boolean, Long, Double, Currency, Date, Text, Binary };
    using Bytes = std::vector<unsigned char>;

    Variant() = default;
    Variant(bool b) : v_(b) {}
    Variant(int i) : v_(static_cast<std::int64_t>(i)) {}
    Variant(long i) : v_(static_cast<std::int64_t>(i)) {}
    Variant(long long i) : v_(static_cast<std::int64_t>(i)) {}
    Variant(unsigned int i) : v_(static_cast<std::int64_t>(i)) {}
    Variant(unsigned long i) : v_(static_cast<std::int64_t>(i)) {}
    Variant(unsigned long long i) : v_(static_cast<std::int64_t>(i)) {}
    Variant(double d) : v_(d) {}
    Variant(const char* s) : v_(std::string(s)) {}
    Variant(std::string s) : v_(std::move(s)) {}
    Variant(const fu::sys::DateTime& d) : v_(d) {}
    Variant(Bytes b) : v_(std::move(b)) {}

    static Variant null() { return Variant(); }
    // Currency: an exact amount with four decimals, given in ten-thousandths.
    static Variant currencyFromScaled(std::int64_t tenThousandths);
    // Rounds half away from zero to four decimals.
    static Variant currencyFromDouble(double amount);

    Kind kind() const;
    bool isNull() const { return kind() == Kind::Null; }

    // Conversions; a value that cannot be converted raises the engine's type
    // conversion error. Null converts to false / 0 / "" only through these calls,
    // never on its own.
    bool toBool() const;
    std::int64_t toLong() const;  // rounds half to even, as the engine does
    double toDouble() const;
    std::int64_t currencyScaled() const;  // ten-thousandths
    std::string toText() const;           // dates as "yyyy-mm-dd hh:mm:ss"; booleans "True"/"False"
    fu::sys::DateTime toDate() const;
    const Bytes& bytes() const;
    // The text a Text value holds, read in place; nullptr for any other kind.
    const std::string* heldText() const { return std::get_if<std::string>(&v_); }

    // Same kind and same value (Null equals Null); a Long and a Double of the same
    // number are not equal here: this compares what was stored.
    bool operator==(const Variant& other) const;

    // For messages and test output.
    std::string debugText() const;

private:
    struct Money {
        std::int64_t scaled;
        bool operator==(const Money&) const = default;
    };
    std::variant<std::monostate, bool, std::int64_t, double, Money, fu::sys::DateTime, std::string, Bytes> v_;
};

using Row = std::vector<Variant>;

}  // namespace fu::db
