// The grids whose first column keeps each row's numeric key out of sight (a sliver of a
// few twips): no key shows there, of any number of digits, and the keys still act on the
// row they are pressed on (Space and a double-click open it, Delete removes it, Insert
// opens a new one), in every such grid of the program.
#include <gtest/gtest.h>

#include <QTabWidget>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "DatabaseProbe.h"
#include "EventLoop.h"
#include "GridPaint.h"
#include "ProgramWindowTest.h"
#include "app/windows/ProgramWindows.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "shared/DetailFormBase.h"
#include "shared/GenericToolsOpeners.h"
#include "shared/TollbrakenGlobals.h"

namespace app_test {
namespace {

using namespace fu::forms;
using fu::test::scalar;
using fu::test::settle;

// A grid with a sliver key column, the rows it is tried on and what its keys do there.
struct SliverGrid {
    const char* window;  // the window that holds the grid
    const char* grid;
    int twips;           // the key column's width, as the window gives it
    const char* opener;  // the list the window is opened from, "" for a list window
    long openedId;       // the row that window is opened on
    const char* database;
    const char* table;    // the grid's rows
    const char* newRow;   // a row of the grid with the key {id}, among rows of shorter keys
    const char* detail;   // the window Space, a double-click and Insert open
    bool adds;            // Insert opens a new row
    const char* removal;  // the question Delete asks, answered Yes; "" where Delete removes nothing
    const char* notice;   // the notice the removal gives, or ""
};

void PrintTo(const SliverGrid& g, std::ostream* os) { *os << g.window << "." << g.grid; }

// The two keys added to each grid's rows: the grids hold rows of keys of one and two
// digits already (the demonstration data), or get them here.
const std::vector<long> kAddedKeys{913, 123456};

constexpr const char* kDeleteQuestion = "Are you sure you want to delete this record?";
constexpr const char* kRemoveQuestion = "Are you sure you want to remove this entry?";

const SliverGrid kGrids[] = {
    {"frmInventoryList", "InventoryGrid", 15, "", 0, "KD.MDB", "Vehicles",
     "INSERT INTO Vehicles (ID, [Asset ID], Description, No_Longer_In_Service) VALUES ({id}, 'AA-{id}', 'Sliver "
     "{id}', False)",
     "frmInventoryMaint", true, kDeleteQuestion,
     "WARNING: Accumulating rermoved Asset costs into the Deleted Asset in not yet functional. This data will be "
     "permanently lost."},
    {"frmOdometerList", "grdOdometers", 45, "", 0, "KD.MDB", "Odometer Entries",
     "INSERT INTO [Odometer Entries] (ID, [Asset ID], Mileage, [Date]) VALUES ({id}, 'PW-101', 0, #6/1/2026#)",
     "frmOdometerMaint", true, kDeleteQuestion, ""},
    {"frmInventoryMaint", "grdMaintenance", 45, "frmInventoryList", 2, "KD.MDB", "Maintenance Transactions",
     "INSERT INTO [Maintenance Transactions] (ID, [Asset ID], [Transaction Date], Type_ID) VALUES ({id}, 'PW-101', "
     "#12/31/2026#, 0)",
     "frmTransactionMaint", true, kRemoveQuestion, ""},
    {"frmInventoryMaint", "grdSchedule", 75, "frmInventoryList", 2, "KD.MDB", "Maintenance Schedule",
     "INSERT INTO [Maintenance Schedule] (ID, [Asset ID], [Line Item], [Type ID]) VALUES ({id}, 'PW-101', 9, 1)",
     "frmSchedMaintAsset", true, kDeleteQuestion, ""},
    {"frmInventoryMaint", "OdometerGrid", 30, "frmInventoryList", 2, "KD.MDB", "Odometer Entries",
     "INSERT INTO [Odometer Entries] (ID, [Asset ID], Mileage, [Date]) VALUES ({id}, 'PW-101', 999999, "
     "#6/1/2026#)",
     "frmOdometerMaint", true, kRemoveQuestion, ""},
    {"WorkstationList", "WorkstationGrid", 60, "", 0, "KD_USERS.MDB", "Application Workstation List",
     "INSERT INTO [Application Workstation List] (ID, [Workstation Name], [Allow Access], Active) VALUES ({id}, "
     "'WS-{id}', True, True)",
     "WorkstationMaint", true, kDeleteQuestion, ""},
    {"UserMaint", "grdAccessLog", 15, "UserList", 1, "KD_USERS.MDB", "Access Log",
     "INSERT INTO [Access Log] (ID, [User ID], [Computer ID], [Time In]) VALUES ({id}, 1, 1, #6/1/2026 8:00#)",
     "frmAccessMaint", false, "", ""},
    {"WorkstationMaint", "grdActivity", 15, "WorkstationList", 1, "KD_USERS.MDB", "Access Log",
     "INSERT INTO [Access Log] (ID, [User ID], [Computer ID], [Time In]) VALUES ({id}, 1, 1, #6/1/2026 8:00#)",
     "frmAccessMaint", false, "", ""},
};

// Keys of one and two digits where the delivered data gives a grid none.
struct ShortKeys {
    const char* grid;
    std::vector<long> keys;
};
const ShortKeys kShortKeys[] = {
    {"grdSchedule", {48}},
    {"WorkstationGrid", {42}},
    {"grdAccessLog", {7, 42}},
    {"grdActivity", {7, 42}},
};

std::string withId(std::string text, long id) {
    for (std::size_t at; (at = text.find("{id}")) != std::string::npos;) text.replace(at, 4, std::to_string(id));
    return text;
}

class SliverColumns : public fu::test::ProgramWindowTest, public ::testing::WithParamInterface<SliverGrid> {
protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        fu::test::logOnToDeliveredCopy(dataDir());
        TollbrakenGlobals::UsersDBPath = dataPath("KD_USERS.MDB");
        TollbrakenGlobals::UsersConnect =
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + TollbrakenGlobals::UsersDBPath + ";Mode=Share Deny None";
        TollbrakenGlobals::CurrentUserID = 1;
        TollbrakenGlobals::IsAdministrator = true;
        ProgramWindows::registerAll();
    }
    void TearDown() override {
        ProgramWindowTest::TearDown();
        Forms::clearRegistry();
    }
    std::string database() const { return dataPath(GetParam().database); }
    long count(long id) const {
        return std::stol(scalar(database(), "SELECT COUNT(*) FROM [" + std::string(GetParam().table) +
                                                "] WHERE ID = " + std::to_string(id)));
    }

    // The window of the case shown (from its list, for a detail window), its grid's page
    // to the front.
    DataGrid* showGrid() {
        const SliverGrid& c = GetParam();
        if (*c.opener) {
            opener = Forms::open(c.opener);
            opener->Show();
            settle();
            long row = 0;
            auto* list = opener->findChild<DataGrid*>();
            GenericTools::ShowDetailForm(*list, *Forms::open(c.window), false, c.openedId, row, true);
        } else {
            Forms::open(c.window)->Show();
        }
        settle();
        window = Forms::loadedByName(c.window);
        if (!window) return nullptr;
        grid = window->findChild<DataGrid*>(c.grid);
        toFront();
        return grid;
    }
    // The tab page that holds the grid to the front (the window brings back the page of
    // the control it last had the focus in).
    void toFront() {
        for (QWidget* w = grid ? grid->parentWidget() : nullptr; w; w = w->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(w))
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->widget(i)->isAncestorOf(grid)) tabs->setCurrentIndex(i);
        settle();
    }
    // The grid's row of that key, or -1.
    static int rowOf(DataGrid& grid, long id) {
        for (int r = 0; r < grid.RowCount(); ++r)
            if (grid.tableModel()->text(r, 0) == std::to_string(id)) return r;
        return -1;
    }
    // The user leaves the detail window for another of the program's and comes back.
    void comeBack() {
        for (Form* f : {opener, window}) {
            if (!f) continue;
            f->activateWindow();
            settle();
        }
        toFront();
    }
    // The detail window a key opened: its row, in add mode or not; then cancelled.
    void expectDetail(long id, bool addMode, const std::string& how) {
        auto* detail = dynamic_cast<DetailFormBase*>(Forms::loadedByName(GetParam().detail));
        ASSERT_NE(detail, nullptr) << how;
        EXPECT_EQ(detail->AddMode, addMode) << how;
        if (!addMode) {
            EXPECT_EQ(detail->DataID, id) << how;
        }
        detail->CancelButton_Click();
        settle();
        comeBack();
    }

    Form* opener = nullptr;
    Form* window = nullptr;
    DataGrid* grid = nullptr;
};

TEST_P(SliverColumns, NoKeyShowsAndTheKeysActOnTheirRow) {
    const SliverGrid& c = GetParam();
    std::vector<long> added = kAddedKeys;
    for (const ShortKeys& s : kShortKeys)
        if (std::string(s.grid) == c.grid) added.insert(added.begin(), s.keys.begin(), s.keys.end());
    for (long id : added) fu::test::execute(database(), withId(c.newRow, id));

    ASSERT_NE(showGrid(), nullptr);
    ASSERT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->column(0).width, c.twips);
    // One row of each length of key, in view with another row current: nothing of it shows.
    std::vector<long> tried;
    for (int digits : {1, 2, 3, 6}) {
        int row = -1;
        for (int r = 0; r < grid->RowCount() && row < 0; ++r)
            if (grid->tableModel()->text(r, 0).size() == static_cast<std::size_t>(digits)) row = r;
        ASSERT_GE(row, 0) << "no key of " << digits << " digits";
        tried.push_back(std::stol(grid->tableModel()->text(row, 0)));
        grid->setRow(row);
        grid->setFirstRow(row);
        grid->setRow(row + 1 < grid->RowCount() ? row + 1 : row - 1);
        ASSERT_GE(grid->rowViewportPosition(row), 0);
        ASSERT_LT(grid->rowViewportPosition(row), grid->viewport()->height());
        EXPECT_EQ(fu::test::sliverFaults(*grid, 0), "") << "key " << tried.back();
    }

    // Space opens the row it is pressed on, whatever the length of its key.
    for (long id : tried) {
        const int row = rowOf(*grid, id);
        ASSERT_GE(row, 0) << id;
        grid->setRow(row);
        fu::test::pressKey(grid, Qt::Key_Space, " ");
        settle();
        expectDetail(id, false, "Space on " + std::to_string(id));
    }
    // A double-click on a row opens that row.
    {
        const long id = kAddedKeys.back();
        const int row = rowOf(*grid, id);
        ASSERT_GE(row, 0);
        grid->setRow(row == 0 ? 1 : 0);
        grid->setFirstRow(row);
        ASSERT_TRUE(grid->isVisible());
        const QPoint cell(grid->columnViewportPosition(1) + 4, grid->rowViewportPosition(row) + 4);
        fu::test::mouseClickAt(grid->viewport(), cell);
        fu::test::mouseClickAt(grid->viewport(), cell);
        settle();
        expectDetail(id, false, "double-click on " + std::to_string(id));
    }
    if (c.adds) {
        fu::test::pressKey(grid, Qt::Key_Insert);
        settle();
        expectDetail(-1, true, "Insert");
    }
    // Delete removes the row it is pressed on, and only that one.
    if (*c.removal) {
        const long id = kAddedKeys.back();
        const int row = rowOf(*grid, id);
        ASSERT_GE(row, 0);
        grid->setRow(row);
        dialogs->expectMsgBox(c.removal, MbYesNo | MbQuestion, IdYes);
        if (*c.notice) dialogs->expectMsgBox(c.notice, MbInformation, IdOK);
        fu::test::pressKey(grid, Qt::Key_Delete);
        settle();
        EXPECT_TRUE(dialogs->verifyAllShown());
        EXPECT_EQ(count(id), 0);
        EXPECT_EQ(count(kAddedKeys.front()), 1);
        EXPECT_EQ(rowOf(*grid, id), -1);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryGridWithAKeySliver, SliverColumns, ::testing::ValuesIn(kGrids),
                         [](const ::testing::TestParamInfo<SliverGrid>& info) {
                             return std::string(info.param.window) + "_" + info.param.grid;
                         });

// The table above holds every grid of the program's windows that keeps a column as a
// sliver, with the width its window gives it.
class SliverWalk : public fu::test::ProgramWindowTest {};

TEST_F(SliverWalk, EveryGridWithASliverColumnIsTried) {
    ProgramWindows::registerAll();
    std::set<std::string> found;
    for (const std::string& name : Forms::registeredNames()) {
        Form* form = Forms::open(name);
        ASSERT_NE(form, nullptr) << name;
        for (DataGrid* grid : form->findChildren<DataGrid*>())
            for (int i = 0; i < grid->ColumnCount(); ++i)
                if (grid->column(i).width >= 0 && grid->column(i).width < DataGrid::kSliverTwips)
                    found.insert(name + "." + grid->objectName().toStdString() + "." + std::to_string(i) + " " +
                                 std::to_string(grid->column(i).width));
    }
    std::set<std::string> tried;
    for (const SliverGrid& c : kGrids)
        tried.insert(std::string(c.window) + "." + c.grid + ".0 " + std::to_string(c.twips));
    EXPECT_EQ(found, tried);
    Forms::releaseAll();
    Forms::clearRegistry();
}

}  // namespace
}  // namespace app_test
