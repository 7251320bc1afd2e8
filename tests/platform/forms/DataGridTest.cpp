/*
 * Exercises the grid control over in-memory row sources. bigTable builds a source whose rows are
 * computed from their index, so a test can predict any row's values, and a source counts the rows
 * it was asked for. The shown helper gives the one-grid window its six columns, attaches the
 * source, shows it and paints it, after which each test moves the current or first row, changes
 * columns or widths, or sends keys and clicks and checks what the grid reports. BlockSource
 * reveals its rows a block at a time, so the grid must ask it to read further before it can reach
 * the end.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>

#include "EventLoop.h"
#include "FormsTestSupport.h"
#include "GridPaint.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Form.h"
#include "platform/forms/MemoryRowSource.h"
#include "platform/forms/Screen.h"

namespace fu::forms::test {
namespace {

// A 500 by 300 window holding a single grid that fills most of it, so only part of a long list is
// on screen.
class frmAssetList : public Form {
public:
    frmAssetList() : Form("frmAssetList") {
        resize(500, 300);
        grdAssets = add<DataGrid>("grdAssets");
        grdAssets->setGeometry(0, 0, 480, 280);
    }
    DataGrid* grdAssets;
};

// Row i is computed on demand: for i = 7 the row is "8", "A100007", "Truck 7", Null (7 % 7 is 0),
// "1007.5" and the fixed timestamp. The field names include table-qualified ones such as
// "Vehicles.Description".
std::shared_ptr<MemoryRowSource> bigTable(int rows) {
    return std::make_shared<MemoryRowSource>(
        std::vector<std::string>{"ID", "Asset ID", "Vehicles.Description", "Divisions.Description", "Cost",
                                 "Purchased"},
        rows, [](int i) {
            return RowValues{std::to_string(i + 1),           "A" + std::to_string(100000 + i),
                             "Truck " + std::to_string(i),    i % 7 == 0 ? CellValue() : CellValue("Roads"),
                             std::to_string(1000 + i) + ".5", "2026-01-02 00:00:00"};
        });
}

class DataGrids : public FormsTest {
protected:
    // Each column is given as caption, field, format and width; the width given is what
    // ColumnWidth reports back (2400 for column 2).
    frmAssetList& shown(std::shared_ptr<MemoryRowSource> source) {
        auto& f = Forms::get<frmAssetList>();
        f.grdAssets->setColumns({{"ID", "ID", "", 15, true},
                                 {"Asset ID", "Asset ID", "", 1200, true},
                                 {"Description", "Vehicles.Description", "", 2400, true},
                                 {"Division", "Divisions.Description", "", 1800, true},
                                 {"Cost", "Cost", "\"$\"#,##0.00", 1200, true},
                                 {"Purchased", "Purchased", "MM/dd/yyyy", 1200, true}});
        f.grdAssets->setRowSource(std::move(source));
        f.Show();
        settle();
        // grab forces a paint, which is when the grid asks the source for the rows it displays;
        // the fetch counts in the tests depend on it.
        f.grab();  // paints the visible cells now
        return f;
    }
};

TEST_F(DataGrids, AGridOverAHundredThousandRowsReadsOnlyWhatItShows) {
    auto source = bigTable(100000);
    auto& f = shown(source);
    DataGrid* g = f.grdAssets;
    EXPECT_EQ(g->RowCount(), 100000);
    // After the first paint only the visible rows and at most two pages of them have been read,
    // out of 100000.
    const long long first = source->rowsFetched();
    EXPECT_GT(first, 0);
    EXPECT_LE(first, 2 * RowSourceModel::kPageSize);

    // Jumping to row 50000 reads at most three further pages around it; its Asset ID is "A" +
    // (100000 + 50000).
    g->setRow(50000);
    f.grab();
    EXPECT_EQ(g->Row(), 50000);
    EXPECT_EQ(g->ColumnText(1), "A150000");
    EXPECT_LE(source->rowsFetched() - first, 3 * RowSourceModel::kPageSize);

    // setFirstRow scrolls the view without moving the current row.
    g->setFirstRow(70000);
    f.grab();
    EXPECT_EQ(g->FirstRow(), 70000);
    EXPECT_EQ(g->Row(), 50000);  // scrolling leaves the current row

    g->setRow(99999);
    f.grab();
    EXPECT_EQ(g->ColumnText(2), "Truck 99999");
    // Even after visiting three distant places, the total read stays within eight pages.
    EXPECT_LE(source->rowsFetched(), 8 * RowSourceModel::kPageSize);
}

TEST_F(DataGrids, ColumnsShowTheirFieldsInTheirFormats) {
    auto& f = shown(bigTable(20));
    DataGrid* g = f.grdAssets;
    g->setRow(7);
    // Row 7 shows ID 8; the Cost text is formatted by the column's format while ColumnValue
    // returns the source's raw "1007.5".
    EXPECT_EQ(g->ColumnText(0), "8");
    EXPECT_EQ(g->ColumnText(2), "Truck 7");  // qualified field names
    // Row 7 has a Null division: the text is empty and ColumnValue holds no value.
    EXPECT_EQ(g->ColumnText(3), "");         // Null
    EXPECT_FALSE(g->ColumnValue(3).has_value());
    EXPECT_EQ(g->ColumnText(4), "$1,007.50");
    EXPECT_EQ(*g->ColumnValue(4), "1007.5");
    EXPECT_EQ(g->ColumnText(5), "01/02/2026");
    EXPECT_EQ(g->model()->headerData(2, Qt::Horizontal).toString().toStdString(), "Description");
    EXPECT_EQ(g->ColumnWidth(2), 2400);
    g->setColumnVisible(0, false);
    EXPECT_TRUE(g->isColumnHidden(0));
    EXPECT_EQ(g->Row(), 7);
    // The grid's height holds more than three rows but fewer than all 20.
    EXPECT_GT(g->VisibleRows(), 3);
    EXPECT_LT(g->VisibleRows(), 20);
}

// A width of -1 leaves the column at the header's default width unless its caption needs more; an
// explicit width is kept even when the caption is wider.
TEST_F(DataGrids, AColumnOfTheDefaultWidthIsWidenedToItsCaptionAndASetWidthIsKept) {
    auto& f = Forms::get<frmAssetList>();
    DataGrid* g = f.grdAssets;
    QHeaderView* header = g->horizontalHeader();
    const QFontMetrics fm(header->font());
    const int standard = header->defaultSectionSize();
    // A caption wider than the default width, a short one, and a long one in a set width.
    const std::string wide = "A Caption Far Wider Than The Default Column Width";
    g->setColumns({{wide, "ID", "", -1, true}, {"ID", "ID", "", -1, true}, {wide, "ID", "", 600, true}});
    g->setRowSource(bigTable(3));
    EXPECT_GT(fm.horizontalAdvance(QString::fromStdString(wide)), standard);
    // The first column's caption is wider than the default, so its section grows to at least the
    // caption's text width.
    EXPECT_GE(header->sectionSize(0), fm.horizontalAdvance(QString::fromStdString(wide)));
    // "ID" fits in the default width, so that column is left at the default.
    EXPECT_EQ(header->sectionSize(1), standard);
    EXPECT_EQ(g->ColumnWidth(2), 600);

    // Without columns of its own the grid shows its source's fields, widened the same way.
    g->setColumns({});
    g->setRowSource(std::make_shared<MemoryRowSource>(std::vector<std::string>{wide, "ID"}, 1, [](int) {
        return RowValues{"1", "2"};
    }));
    ASSERT_EQ(g->ColumnCount(), 2);
    EXPECT_GE(header->sectionSize(0), fm.horizontalAdvance(QString::fromStdString(wide)));
    EXPECT_EQ(header->sectionSize(1), standard);
}

// Columns of 15 to 75 twips count as slivers: the grid paints no value in them but still reports
// each row's key through ColumnText.
TEST_F(DataGrids, ASliverColumnPaintsNoValueAndKeepsItsKeys) {
    // Keys of 1 to 7 digits among rows of a list; the current row is one without them.
    const std::vector<std::string> ids{"7", "42", "913", "4071", "123456", "1000000", "5"};
    std::vector<RowValues> rows;
    for (const std::string& id : ids) rows.push_back({id, "A" + id});
    auto& f = Forms::get<frmAssetList>();
    DataGrid* g = f.grdAssets;
    f.Show();
    settle();
    for (int twips : {15, 30, 45, 60, 75}) {
        g->setColumns({{"ID", "ID", "", twips, true}, {"Asset ID", "Asset ID", "", 1200, true}});
        // A fresh source from the same rows is attached on each pass, after the columns are set.
        g->setRowSource(std::make_shared<MemoryRowSource>(std::vector<std::string>{"ID", "Asset ID"}, rows));
        g->setRow(static_cast<int>(ids.size()) - 1);
        EXPECT_TRUE(g->IsSliver(0)) << twips;
        EXPECT_FALSE(g->IsSliver(1)) << twips;
        // The sliver keeps its set width; the extra pixel allows for rounding in the
        // twips-to-pixels conversion.
        EXPECT_LE(g->columnWidth(0), Screen::toPixelsX(twips) + 1) << twips;  // not widened
        // An empty result from sliverFaults means no value was found painted in column 0.
        EXPECT_EQ(fu::test::sliverFaults(*g, 0), "") << twips;
        // The window still reads each row's key there.
        for (int r = 0; r < static_cast<int>(ids.size()); ++r) {
            g->setRow(r);
            EXPECT_EQ(g->ColumnText(0), ids[static_cast<std::size_t>(r)]) << twips;
        }
    }
    // Widened by the user, the column shows its values again, and the check sees them.
    g->setRow(static_cast<int>(ids.size()) - 1);
    g->setColumnWidth(0, 1200);
    EXPECT_FALSE(g->IsSliver(0));
    // Once widened the column is no longer a sliver, and the check reports the values it finds
    // painted there, among them the key "123456".
    EXPECT_NE(fu::test::sliverFaults(*g, 0).find("shows \"123456\""), std::string::npos);
}

// Refresh asks the source to read its rows again; until then the grid keeps the row count it had.
TEST_F(DataGrids, RefreshRunsTheQueryAgain) {
    auto source = std::make_shared<MemoryRowSource>(std::vector<std::string>{"ID", "Description"},
                                                    std::vector<RowValues>{{"1", "Parks"}, {"2", "Roads"}});
    auto& f = Forms::get<frmAssetList>();
    f.grdAssets->setRowSource(source);
    f.Show();
    settle();
    // No columns were set, so the grid shows both source fields.
    EXPECT_EQ(f.grdAssets->ColumnCount(), 2);  // no columns given: every field of the source
    source->setRows({{"1", "Parks"}, {"2", "Roads"}, {"3", "Water"}});
    // The source now holds three rows, but the grid still reports the two it read.
    EXPECT_EQ(f.grdAssets->RowCount(), 2);
    f.grdAssets->Refresh();
    EXPECT_EQ(source->refreshCount(), 1);
    EXPECT_EQ(f.grdAssets->RowCount(), 3);
    f.grdAssets->setRow(2);
    EXPECT_EQ(f.grdAssets->ColumnText(1), "Water");
    // Row 3 is past the last index (2), so setRow leaves the current row unchanged.
    f.grdAssets->setRow(3);  // beyond the end: stays
    EXPECT_EQ(f.grdAssets->Row(), 2);
}

// KeyDown's code is passed by reference: a handler that sets it to 0 keeps the grid from acting on
// that key.
TEST_F(DataGrids, KeysClicksAndFocusReachTheWindow) {
    auto& f = shown(bigTable(30));
    DataGrid* g = f.grdAssets;
    std::vector<int> keys;
    int dbl = 0, clicks = 0;
    QObject::connect(g, &DataGrid::KeyDown, [&](int& code, int) {
        keys.push_back(code);
        // Space, Insert and Delete are swallowed; Down is left to the grid.
        if (code == KeySpace || code == KeyInsert || code == KeyDelete) code = 0;
    });
    QObject::connect(g, &DataGrid::DblClick, [&] { ++dbl; });
    QObject::connect(g, &DataGrid::Click, [&] { ++clicks; });
    QObject::connect(g, &DataGrid::GotFocus, [g] { g->setHeadFontBold(true); });
    QObject::connect(g, &DataGrid::LostFocus, [g] { g->setHeadFontBold(false); });
    g->setRow(3);
    // The grid got the focus when the window opened, so it is cleared first to make the following
    // SetFocus raise GotFocus.
    g->clearFocus();  // the grid took the focus when the window opened
    settle();
    EXPECT_FALSE(g->HeadFontBold());
    g->SetFocus();
    settle();
    EXPECT_TRUE(g->HeadFontBold());
    for (int k : {Qt::Key_Space, Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Down})
        pressKey(g, k, k == Qt::Key_Space ? " " : "");
    EXPECT_EQ(keys, (std::vector<int>{KeySpace, KeyInsert, KeyDelete, KeyDown}));
    // Of the four keys only Down reached the grid, moving the current row from 3 to 4.
    EXPECT_EQ(g->Row(), 4);  // only the key left to the grid moved it
    mouseClick(g->viewport());
    EXPECT_EQ(clicks, 1);
    // The double click is sent straight to the viewport as a MouseButtonDblClick event at point
    // (20, 20).
    QMouseEvent dblEvent(QEvent::MouseButtonDblClick, QPointF(20, 20), g->viewport()->mapToGlobal(QPoint(20, 20)),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g->viewport(), &dblEvent);
    EXPECT_EQ(dbl, 1);
    g->clearFocus();
    settle();
    EXPECT_FALSE(g->HeadFontBold());
}

// Rows known a block at a time, as a query's keys are read.
class BlockSource : public MemoryRowSource {
public:
    // The source holds all rows, but reports only block rows as known at first.
    BlockSource(int rows, int block)
        : MemoryRowSource({"ID", "Asset ID"}, rows,
                          [](int i) {
                              return RowValues{std::to_string(i + 1), "A" + std::to_string(100000 + i)};
                          }),
          total_(rows),
          block_(block),
          known_(block) {}
    // known_ grows in whole blocks and can pass total_, so the count is capped at total_.
    int rowCount() const override { return std::min(known_, total_); }
    bool moreRows() const override { return known_ < total_; }
    // Grows known_ a block at a time until it reaches rows or total_; with total 5000 and block
    // 100 a read to 5000 takes 49 steps from the first 100.
    void readRowsTo(int rows) override {
        while (known_ < rows && known_ < total_) known_ += block_;
    }

private:
    int total_, block_, known_;
};

// Only 100 of 5000 rows are known when the window opens, so End and Ctrl+End must make the source
// read to the end before moving to row 4999.
TEST_F(DataGrids, EndAndCtrlEndGoToTheLastRowOfTheWholeListHomeToTheFirst) {
    auto& f = Forms::get<frmAssetList>();
    f.grdAssets->setRowSource(std::make_shared<BlockSource>(5000, 100));
    f.Show();
    settle();
    DataGrid* g = f.grdAssets;
    g->setRow(2);
    g->SetFocus();
    settle();
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int row;
    } cases[] = {{Qt::Key_End, Qt::NoModifier, 4999},
                 {Qt::Key_Home, Qt::NoModifier, 0},
                 {Qt::Key_End, Qt::ControlModifier, 4999},
                 {Qt::Key_Home, Qt::ControlModifier, 0}};
    for (const auto& c : cases) {
        pressKey(g, c.key, QString(), c.mods);
        EXPECT_EQ(g->Row(), c.row) << c.key << " " << c.mods;
    }
    pressKey(g, Qt::Key_End);
    // The last row's Asset ID is "A" + (100000 + 4999).
    EXPECT_EQ(g->ColumnText(1), "A104999");
}

}  // namespace
}  // namespace fu::forms::test
