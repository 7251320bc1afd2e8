/*
 * Row stores its columns as an ordered list of name/value pairs matched through sameName. set
 * overwrites a matching column in place or appends a new one, so column order follows first
 * assignment. Every typed reader goes through get and converts from whichever variant alternative
 * the column holds.
 */
#include "builder/DemoRow.h"

#include <cmath>
#include <stdexcept>

#include "builder/DeliveredSchema.h"

namespace fu::release {

Currency multiply(Currency price, double quantity) {
    // Works on the raw ten-thousandths, e.g. 123456 (12.3456) times 2.5 gives 308640; llround
    // sends an exact .5 away from zero.
    return Currency{static_cast<std::int64_t>(std::llround(static_cast<double>(price.tenThousandths) * quantity))};
}

Row& Row::set(const std::string& column, Value value) {
    for (auto& [name, v] : values) {
        if (sameName(name, column)) {
            v = std::move(value);
            return *this;
        }
    }
    values.emplace_back(column, std::move(value));
    return *this;
}

bool Row::has(const std::string& column) const {
    for (const auto& [name, v] : values) {
        if (sameName(name, column)) return true;
    }
    return false;
}

const Value& Row::get(const std::string& column) const {
    // Function-local static, so the reference returned for an unset column stays valid after the
    // call.
    static const Value null;
    for (const auto& [name, v] : values) {
        if (sameName(name, column)) return v;
    }
    return null;
}

std::int64_t Row::integer(const std::string& column) const {
    const Value& v = get(column);
    if (auto i = std::get_if<std::int64_t>(&v)) return *i;
    // A true Boolean reads as -1, false as 0.
    if (auto b = std::get_if<bool>(&v)) return *b ? -1 : 0;
    if (auto d = std::get_if<double>(&v)) return static_cast<std::int64_t>(std::llround(*d));
    return 0;
}

double Row::number(const std::string& column) const {
    const Value& v = get(column);
    if (auto d = std::get_if<double>(&v)) return *d;
    if (auto i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (auto c = std::get_if<Currency>(&v)) return static_cast<double>(c->tenThousandths) / 10000.0;
    return 0.0;
}

Currency Row::currency(const std::string& column) const {
    const Value& v = get(column);
    if (auto c = std::get_if<Currency>(&v)) return *c;
    // Whole numbers count as whole currency units: 7 becomes 70000 ten-thousandths.
    if (auto i = std::get_if<std::int64_t>(&v)) return Currency{*i * 10000};
    return Currency{};
}

std::string Row::text(const std::string& column) const {
    const Value& v = get(column);
    if (auto s = std::get_if<std::string>(&v)) return *s;
    return {};
}

fu::sys::DateTime Row::date(const std::string& column) const {
    const Value& v = get(column);
    if (auto d = std::get_if<fu::sys::DateTime>(&v)) return *d;
    // Unlike the other readers, a Null or non-date value is not defaulted.
    throw std::logic_error("column " + column + " of " + table + " holds no date");
}

bool Row::flag(const std::string& column) const {
    const Value& v = get(column);
    if (auto b = std::get_if<bool>(&v)) return *b;
    return false;
}

}  // namespace fu::release
