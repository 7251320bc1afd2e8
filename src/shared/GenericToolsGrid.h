#pragma once

#include <functional>
#include <optional>
#include <string>

namespace fu::forms {
class DataGrid;
}

// Re-querying a grid while keeping the user's row.
namespace GenericTools {

// Where the grid goes after a re-query of count rows, for the remembered row (not
// negative) and the rows the grid shows: first the row put at the top of the page, then
// the row made current. Nothing when the list is empty.
struct KeepRowPlan {
    long topRow;
    long currentRow;
    bool operator==(const KeepRowPlan&) const = default;
};
std::optional<KeepRowPlan> KeepRowPositions(long row, long count, long visibleRows);

// The shared work of the ADO and DAO variants. With Reposition false: remembers the
// grid's current row in Row and arms Reposition; nothing is re-queried. With Reposition
// true: under the active window's hourglass, with the grid hidden, runs requery, then
// brings Row (0 when negative) back about half a page below the top, or the last row
// when the list got shorter. showBeforePositioning shows the grid again before the
// positioning (the data-control variant) instead of after it. giveFocus puts the focus
// on the grid in either case.
void GridRefreshKeepRow(fu::forms::DataGrid& Grid, const std::function<void()>& requery,
                        const std::function<long()>& recordCount, bool showBeforePositioning, bool& Reposition,
                        long& Row, bool giveFocus);

// Every grid of a window that takes the focus is watched so: its heading is bold while it
// has the focus and plain when it leaves; with clickFocuses a click gives it the focus.
void WatchGridFocus(fu::forms::DataGrid& Grid, bool clickFocuses);

// A Yes/No column of a grid shows "Yes" and "No", and nullText for an empty value.
void ShowYesNoColumn(fu::forms::DataGrid& Grid, int Column, const std::string& NullText);

// The same over the grid's own row source: its query runs again.
void GridRefreshKeepRow(fu::forms::DataGrid& Grid, bool& Reposition, long& Row, bool giveFocus = false);

}  // namespace GenericTools
