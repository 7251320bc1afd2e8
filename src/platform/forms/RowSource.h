#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/db/Variant.h"

namespace fu::forms {

// One value of a row; nothing is Null.
using CellValue = std::optional<std::string>;
using RowValues = std::vector<CellValue>;
// A row as a grid keeps it: each value as the source holds it (Null where there is
// none), made into text only for the cells shown, in their column's format.
using ValueRow = std::vector<fu::db::Variant>;

// What a grid shows: the rows of a query, read a page at a time. The data controls
// implement it over their record source; fetching is counted so the grid's laziness
// can be checked.
class RowSource {
public:
    virtual ~RowSource() = default;

    virtual std::vector<std::string> columnNames() const = 0;
    // "Table.Field" for each column that comes from a table ("" for others), so a
    // grid column can name its field qualified even where the bare name is unique.
    virtual std::vector<std::string> qualifiedNames() const { return {}; }
    // Whether a column holds dates (shown in the general date form when the grid
    // column has no format of its own).
    virtual bool columnIsDate(int /*column*/) const { return false; }
    // Rows known so far: all of them unless moreRows() says there are more to read.
    virtual int rowCount() const = 0;
    // Whether rows past rowCount() may exist (a large result is read as it is shown).
    virtual bool moreRows() const { return false; }
    // Reads on until at least `rows` rows are known, or the result ends.
    virtual void readRowsTo(int /*rows*/) {}
    // The columns a viewer reads. Each call adds to what earlier calls named; a
    // source may leave the other columns unread (and Null) until one is named.
    virtual void needColumns(const std::vector<int>& /*columns*/) {}
    // Runs the query again (rows added or changed elsewhere appear).
    virtual void refresh() = 0;

    // Rows first .. first+count-1 (fewer at the end), counted.
    std::vector<RowValues> fetch(int first, int count) {
        auto rows = fetchRows(first, count);
        fetched_ += static_cast<long long>(rows.size());
        return rows;
    }
    // The same rows as values, counted alike: a source that reads typed values hands
    // them over as they are (a date stays a date until it is shown), the others their
    // texts as Text values.
    std::vector<ValueRow> fetchValues(int first, int count) {
        auto rows = fetchValueRows(first, count);
        fetched_ += static_cast<long long>(rows.size());
        return rows;
    }
    long long rowsFetched() const { return fetched_; }
    void resetFetchCount() { fetched_ = 0; }

protected:
    virtual std::vector<RowValues> fetchRows(int first, int count) = 0;
    virtual std::vector<ValueRow> fetchValueRows(int first, int count) {
        std::vector<ValueRow> out;
        for (auto& row : fetchRows(first, count)) {
            ValueRow values(row.size());
            for (std::size_t c = 0; c < row.size(); ++c)
                if (row[c]) values[c] = fu::db::Variant(std::move(*row[c]));
            out.push_back(std::move(values));
        }
        return out;
    }

private:
    long long fetched_ = 0;
};

}  // namespace fu::forms
