/*
 * Helpers for data grids: a heading that is bold while the grid has the focus, a Yes/No display
 * for boolean columns, and a re-query that keeps the user's row. GridRefreshKeepRow needs two
 * calls. The first only records the grid's row and arms Reposition. The second hides the grid,
 * runs requery, asks KeepRowPositions where to put the top and current rows, and shows the grid
 * again. The short overload runs the grid's own Refresh and counts its rows.
 */
#include "shared/GenericToolsGrid.h"

#include <QStyledItemDelegate>

#include <algorithm>

#include "platform/forms/DataGrid.h"
#include "platform/forms/Form.h"
#include "platform/forms/Services.h"

namespace GenericTools {

namespace {

// Booleans reach the grid as "True" and "False", an empty value as nothing.
class YesNoDelegate : public QStyledItemDelegate {
public:
    YesNoDelegate(QObject* parent, QString nullText) : QStyledItemDelegate(parent), nullText_(std::move(nullText)) {}
    QString displayText(const QVariant& value, const QLocale&) const override {
        const QString t = value.toString();
        if (t.isEmpty()) return nullText_;
        // "-1" and "1" also read as true and "0" as false; any other text is shown as it stands.
        if (t == "True" || t == "-1" || t == "1") return QStringLiteral("Yes");
        if (t == "False" || t == "0") return QStringLiteral("No");
        return t;
    }

private:
    QString nullText_;
};

}  // namespace

void WatchGridFocus(fu::forms::DataGrid& Grid, bool clickFocuses) {
    fu::forms::DataGrid* g = &Grid;
    // The grid is the connection's context object, so each connection is dropped when the grid
    // goes.
    QObject::connect(g, &fu::forms::DataGrid::GotFocus, g, [g] { g->setHeadFontBold(true); });
    QObject::connect(g, &fu::forms::DataGrid::LostFocus, g, [g] { g->setHeadFontBold(false); });
    if (clickFocuses) QObject::connect(g, &fu::forms::DataGrid::Click, g, [g] { g->setFocus(); });
}

void ShowYesNoColumn(fu::forms::DataGrid& Grid, int Column, const std::string& NullText) {
    // The delegate's parent is the grid, so the grid deletes it along with itself.
    Grid.setItemDelegateForColumn(Column, new YesNoDelegate(&Grid, QString::fromStdString(NullText)));
}

std::optional<KeepRowPlan> KeepRowPositions(long row, long count, long visibleRows) {
    if (count <= 0) return std::nullopt;
    if (row < 0) row = 0;
    // Worked case: row 50, count 100, visibleRows 20 gives top 40 and last 81, so topRow is 39 and
    // currentRow 50. For row 120 it gives top 110, so topRow is 80 and currentRow 99.
    const long top = row - visibleRows / 2;
    const long last = count - visibleRows + 1;
    KeepRowPlan plan{};
    // The max keeps topRow at 0 or above when the list is shorter than a page. With count 10,
    // visibleRows 20 and row 8, last is -9, which would otherwise give -10.
    plan.topRow = top < 1 ? 0 : std::max(std::min(top, last) - 1, 0L);
    plan.currentRow = row < count ? row : count - 1;
    return plan;
}

void GridRefreshKeepRow(fu::forms::DataGrid& Grid, const std::function<void()>& requery,
                        const std::function<long()>& recordCount, bool showBeforePositioning, bool& Reposition,
                        long& Row, bool giveFocus) {
    // First call: nothing is re-queried; the next call with Reposition true brings this row back.
    if (!Reposition) {
        Row = Grid.Row();
        Reposition = true;
    } else {
        // The pointer of the window that is active now, not the screen's.
        fu::forms::HourglassScope hourglass(fu::forms::Forms::lastActive());
        // Hidden for the moment of its refresh, the grid keeps the focus it has.
        fu::forms::FocusHold keepFocus(&Grid);
        Grid.setVisible(false);
        try {
            requery();
        } catch (...) {
            Grid.setVisible(true);
            throw;
        }
        if (showBeforePositioning) Grid.setVisible(true);
        if (Row < 0) Row = 0;
        if (const auto plan = KeepRowPositions(Row, recordCount(), Grid.VisibleRows())) {
            // The top row is made current and scrolled to the top first; the current row is then
            // set further down, within that page.
            Grid.setRow(static_cast<int>(plan->topRow));
            // The model may be missing or shorter than the plan when recordCount disagrees with
            // it.
            if (auto* model = Grid.model(); model && plan->topRow < model->rowCount())
                Grid.scrollTo(model->index(static_cast<int>(plan->topRow), 0), QAbstractItemView::PositionAtTop);
            Grid.setRow(static_cast<int>(plan->currentRow));
        }
        Grid.setVisible(true);
    }
    // Runs on both calls, the recording one and the re-querying one.
    if (giveFocus) Grid.setFocus();
}

void GridRefreshKeepRow(fu::forms::DataGrid& Grid, bool& Reposition, long& Row, bool giveFocus) {
    // Refresh is the requery and RowCount the count; the grid is shown only after positioning.
    GridRefreshKeepRow(
        Grid, [&Grid] { Grid.Refresh(); }, [&Grid] { return static_cast<long>(Grid.RowCount()); }, false, Reposition,
        Row, giveFocus);
}

}  // namespace GenericTools
