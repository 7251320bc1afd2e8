/*
 * Looks up, sets and builds row values by column name, matching names without regard to case and
 * taking the first pair that matches.
 */
#include "platform/db/RowValues.h"

#include <utility>

#include "platform/db/Sqlite.h"

namespace fu::db {

const Variant* findValue(const Values& values, const std::string& column) {
    for (const auto& [name, value] : values) {
        // Comparing lengths first skips the case-blind comparison for names that cannot match.
        if (name.size() == column.size() && iequals(name, column)) return &value;
    }
    return nullptr;
}

Variant valueOf(const Values& values, const std::string& column) {
    const Variant* found = findValue(values, column);
    return found ? *found : Variant::null();
}

void setValue(Values& values, const std::string& column, Variant value) {
    for (auto& [name, v] : values) {
        if (name.size() == column.size() && iequals(name, column)) {
            v = std::move(value);
            return;
        }
    }
    // A column not yet named is appended, so the order of the pairs already there is kept.
    values.emplace_back(column, std::move(value));
}

Values namedValues(const std::vector<ColumnDef>& columns, const Row& row) {
    Values out;
    out.reserve(columns.size());
    // Stops at the shorter of the two: surplus columns or values are left out, not padded with
    // Null.
    for (std::size_t i = 0; i < columns.size() && i < row.size(); ++i) out.emplace_back(columns[i].name, row[i]);
    return out;
}

}  // namespace fu::db
