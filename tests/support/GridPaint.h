#pragma once

#include <QImage>
#include <QSet>

#include <algorithm>
#include <string>

#include "platform/forms/DataGrid.h"

namespace fu::test {

// What shows of a column meant to keep a row's key out of sight, judged by what the grid
// paints: "" when the column is there, drawn narrower than a column that could show a
// digit, and each shown row's cell (the current row's aside, for its focus frame) is one
// colour inside its grid lines, whatever its value; otherwise what is wrong, with the
// values that show.
inline std::string sliverFaults(fu::forms::DataGrid& grid, int column) {
    if (grid.isColumnHidden(column)) return "hidden, not a sliver";
    const int x0 = grid.columnViewportPosition(column);
    const int width = grid.columnWidth(column);
    if (width < 1 || x0 < 0 || x0 >= grid.viewport()->width()) return "not drawn";
    std::string faults;
    if (grid.ColumnWidth(column) >= fu::forms::DataGrid::kSliverTwips)
        faults += "drawn " + std::to_string(width) + " px wide;";
    const QImage image = grid.viewport()->grab().toImage();
    const int line = grid.showGrid() ? 1 : 0;  // the grid line at the right and bottom of a cell
    for (int row = grid.rowAt(0); row >= 0 && grid.rowViewportPosition(row) < image.height(); ++row) {
        if (row == grid.Row()) continue;
        const int y0 = grid.rowViewportPosition(row);
        QSet<QRgb> colours;
        for (int y = std::max(y0, 0); y < y0 + grid.rowHeight(row) - line && y < image.height(); ++y)
            for (int x = x0; x < x0 + width - line; ++x) colours.insert(image.pixel(x, y));
        if (colours.size() > 1)
            faults += " row " + std::to_string(row) + " shows \"" + grid.tableModel()->text(row, column) + "\";";
        if (row + 1 >= grid.tableModel()->rowCount()) break;
    }
    return faults;
}

}  // namespace fu::test
