/*
 * Checks that a raw SQLite statement and the engine write the same columns in the same order, with
 * values of the same size. writtenColumns reads the column names out of the INSERT or UPDATE text.
 * unequalWork compares those names and each value's sizeOf with the engine's row, and returns ""
 * when nothing differs.
 */
#include "EqualWork.h"

#include <cmath>

namespace fu::bench {

using fu::db::Values;
using fu::db::Variant;

namespace {

// The size of a value that decides where it lands and what it costs: a date's year, a
// text's length, a number's order.
std::string sizeOf(const Variant& v) {
    switch (v.kind()) {
        case Variant::Kind::Date:
            return "date " + v.toText().substr(0, 4);
        case Variant::Kind::Text: {
            const std::string t = v.toText();
            // A text that reads as an ISO date of at least ten characters counts as a date, so an
            // engine Date and raw SQLite's date text compare equal.
            if (auto d = fu::sys::DateTime::fromIso(t); d && t.size() >= 10) return "date " + t.substr(0, 4);
            return "text of " + std::to_string(t.size());
        }
        case Variant::Kind::Null:
            return "null";
        default: {
            const double x =
                v.kind() == Variant::Kind::Currency ? static_cast<double>(v.currencyScaled()) / 10000.0 : v.toDouble();
            return "number of order " +
                   std::to_string(x == 0 ? -99 : static_cast<int>(std::floor(std::log10(std::fabs(x)))));
        }
    }
}

}  // namespace

std::vector<std::string> writtenColumns(const std::string& sql) {
    std::vector<std::string> out;
    const bool insert = sql.rfind("INSERT", 0) == 0;
    // An INSERT's names lie between its first '(' and the next ')', an UPDATE's between " SET "
    // and " WHERE "; without either marker nothing is returned.
    const std::size_t from = insert ? sql.find('(') : sql.find(" SET ");
    const std::size_t to = insert ? sql.find(')', from) : sql.find(" WHERE ", from);
    if (from == std::string::npos || to == std::string::npos) return out;
    for (std::size_t at = sql.find('"', from); at != std::string::npos && at < to; at = sql.find('"', at + 1)) {
        const std::size_t end = sql.find('"', at + 1);
        out.push_back(sql.substr(at + 1, end - at - 1));
        // Moving past the closing quote makes the next search find the next name's opening quote.
        at = end;
    }
    if (out.empty()) {  // bare names: Code, Description, ...
        std::string list = sql.substr(from + (insert ? 1 : 5), to - from - (insert ? 1 : 5));
        for (std::size_t a = 0; a <= list.size();) {
            std::size_t b = list.find(',', a);
            if (b == std::string::npos) b = list.size();
            std::string name = list.substr(a, b - a);
            name.erase(0, name.find_first_not_of(' '));
            // A name is cut at its first space or '=': "Code = ?" gives Code.
            name = name.substr(0, name.find_first_of(" ="));
            out.push_back(name);
            a = b + 1;
        }
    }
    return out;
}

std::string unequalWork(const std::string& rawSql, const Values& engine, const std::vector<Variant>& raw) {
    const std::vector<std::string> columns = writtenColumns(rawSql);
    // Raw may hold more values than the engine's row; only the first engine.size() are compared.
    if (columns.size() != engine.size() || raw.size() < engine.size())
        return "the engine writes " + std::to_string(engine.size()) + " columns, raw SQLite " +
               std::to_string(columns.size()) + " (" + rawSql + ")";
    for (std::size_t c = 0; c < engine.size(); ++c) {
        if (columns[c] != engine[c].first)
            return "column " + std::to_string(c + 1) + ": the engine writes '" + engine[c].first + "', raw SQLite '" +
                   columns[c] + "'";
        const std::string e = sizeOf(engine[c].second), r = sizeOf(raw[c]);
        if (e != r) return "'" + columns[c] + "': the engine writes a " + e + ", raw SQLite a " + r;
    }
    return "";
}

}  // namespace fu::bench
