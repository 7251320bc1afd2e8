/*
 * Serves a grid's rows either from a vector held in memory or, when a row maker is set, by calling
 * it with each row number as rows are fetched. rowCount and fetchRows both choose the source by
 * whether makeRow_ is set, and setRows goes back to held rows by clearing the maker.
 */
#include "platform/forms/MemoryRowSource.h"

#include <algorithm>

namespace fu::forms {

MemoryRowSource::MemoryRowSource(std::vector<std::string> columns, std::vector<RowValues> rows)
    : columns_(std::move(columns)), rows_(std::move(rows)) {}

MemoryRowSource::MemoryRowSource(std::vector<std::string> columns, int count, std::function<RowValues(int)> makeRow)
    : columns_(std::move(columns)), count_(count), makeRow_(std::move(makeRow)) {}

int MemoryRowSource::rowCount() const { return makeRow_ ? count_ : static_cast<int>(rows_.size()); }

void MemoryRowSource::setRows(std::vector<RowValues> rows) {
    makeRow_ = nullptr;
    count_ = -1;
    rows_ = std::move(rows);
}

std::vector<RowValues> MemoryRowSource::fetchRows(int first, int count) {
    std::vector<RowValues> out;
    const int n = rowCount();
    // The range is clipped to the rows there are. With 10 rows, first 8 and count 5 return rows 8
    // and 9, and a negative first starts at row 0.
    const int last = std::min(n, first + count);
    for (int i = std::max(0, first); i < last; ++i)
        out.push_back(makeRow_ ? makeRow_(i) : rows_[static_cast<std::size_t>(i)]);
    return out;
}

}  // namespace fu::forms
