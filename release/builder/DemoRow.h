#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/system/DateTime.h"

namespace fu::release {

// An exact currency amount in ten-thousandths, as the engine stores currency.
struct Currency {
    std::int64_t tenThousandths = 0;

    static constexpr Currency cents(std::int64_t c) { return Currency{c * 100}; }
    Currency operator+(Currency o) const { return Currency{tenThousandths + o.tenThousandths}; }
    Currency operator-(Currency o) const { return Currency{tenThousandths - o.tenThousandths}; }
    auto operator<=>(const Currency&) const = default;
};

// Price times quantity, rounded half away from zero to a whole ten-thousandth.
Currency multiply(Currency price, double quantity);

// One stored value: Null, Boolean, whole number, fractional number, currency, text, date.
using Value = std::variant<std::monostate, bool, std::int64_t, double, Currency, std::string, fu::sys::DateTime>;

inline bool isNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

// One row to insert: its table and its columns in order. A row carries its AutoNumber
// key where it has one, so the rows that refer to it are written with the same value.
struct Row {
    std::string table;
    std::vector<std::pair<std::string, Value>> values;

    Row& set(const std::string& column, Value value);  // replaces or appends
    bool has(const std::string& column) const;
    // The value of a column (without regard to case); Null when the row does not set it.
    const Value& get(const std::string& column) const;

    // Typed reads; a Null reads as 0, "" or false, which is how the program counts
    // an empty amount in its sums.
    std::int64_t integer(const std::string& column) const;
    double number(const std::string& column) const;
    Currency currency(const std::string& column) const;
    std::string text(const std::string& column) const;
    fu::sys::DateTime date(const std::string& column) const;  // throws when not a date
    bool flag(const std::string& column) const;

    bool operator==(const Row&) const = default;
};

}  // namespace fu::release
