// The list windows whose rows need other records on file first (odometer readings and
// transactions need assets): the window's own check comes before the list's, so without
// those records Insert, Space and a double-click say what is missing, on an empty list
// too, and open nothing; Delete asks for no such records; with them, the list's own
// checks stand.
#include <gtest/gtest.h>

#include <string>

#include "DatabaseProbe.h"
#include "EventLoop.h"
#include "ProgramWindowTest.h"
#include "app/windows/ProgramWindows.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "shared/DetailFormBase.h"

namespace app_test {
namespace {

using namespace fu::forms;
using fu::test::execute;
using fu::test::settle;

struct ListWithPrecondition {
    const char* list;
    const char* grid;
    const char* rows;     // the list's rows: emptied, with the rows that hang off them
    const char* detail;   // the window its keys open
    const char* missing;  // the window's message when what it needs is missing
    const char* needed;   // the records it needs: emptied
};

void PrintTo(const ListWithPrecondition& l, std::ostream* os) { *os << l.list; }

const ListWithPrecondition kLists[] = {
    {"frmOdometerList", "grdOdometers", "DELETE FROM [Odometer Entries]", "frmOdometerMaint",
     "You must first define some Assets.", "DELETE FROM Vehicles"},
    {"frmTransactionList", "grdTransactions",
     "DELETE FROM Maintenance_Performed; DELETE FROM [Maintenance Transactions]", "frmTransactionMaint",
     "You must first define some Assets.", "DELETE FROM Vehicles"},
};

constexpr const char* kNoRecords = "There are no records for which to display detail.";

class ListPreconditions : public fu::test::ProgramWindowTest,
                          public ::testing::WithParamInterface<ListWithPrecondition> {
protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        mainPath = fu::test::logOnToDeliveredCopy(dataDir());
        ProgramWindows::registerAll();
    }
    void TearDown() override {
        ProgramWindowTest::TearDown();
        Forms::clearRegistry();
    }
    void run(const std::string& statements) {
        for (std::size_t from = 0; from < statements.size();) {
            const std::size_t end = std::min(statements.find(';', from), statements.size());
            execute(mainPath, statements.substr(from, end - from));
            from = end + 1;
        }
    }
    // The list shown (read again when it is already open), its grid.
    DataGrid& grid() {
        Form* list = Forms::open(GetParam().list);
        list->Show();
        list->activateWindow();
        settle();
        return *list->findChild<DataGrid*>(GetParam().grid);
    }
    // The user's way of opening a row or a new one on the grid.
    static void open(DataGrid& g, const std::string& how) {
        if (how == "double-click") {
            const QPoint middle(g.viewport()->width() / 2, g.viewport()->height() / 2);
            fu::test::mouseClickAt(g.viewport(), middle);
            fu::test::mouseClickAt(g.viewport(), middle);
        } else {
            fu::test::pressKey(&g, how == "Insert" ? Qt::Key_Insert : Qt::Key_Space, how == "Space" ? " " : "");
        }
        settle();
    }
    DetailFormBase* detail() { return dynamic_cast<DetailFormBase*>(Forms::loadedByName(GetParam().detail)); }

    std::string mainPath;
};

// Without what the window needs, every opener says so and opens nothing, on a list with
// rows and on an empty one; Delete asks for nothing of the sort.
TEST_P(ListPreconditions, WithoutWhatItNeedsEveryOpenerSaysSoOnAnEmptyListToo) {
    const ListWithPrecondition& l = GetParam();
    run(l.needed);
    for (const bool empty : {false, true}) {
        if (empty) {
            // Opened again on the emptied list.
            Forms::loadedByName(l.list)->Unload();
            settle();
            run(l.rows);
        }
        for (const char* how : {"Insert", "Space", "double-click"}) {
            SCOPED_TRACE(std::string(how) + (empty ? " on an empty list" : " on a list with rows"));
            DataGrid& g = grid();
            ASSERT_EQ(g.RowCount() == 0, empty);
            dialogs->expectMsgBox(l.missing, MbExclamation, IdOK);
            open(g, how);
            EXPECT_TRUE(dialogs->verifyAllShown());
            EXPECT_EQ(detail(), nullptr);
        }
        DataGrid& g = grid();
        const long rows = g.RowCount();
        if (empty)
            dialogs->expectMsgBox(kNoRecords, MbOKOnly, IdOK);
        else
            dialogs->expectMsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion, IdNo);
        fu::test::pressKey(&g, Qt::Key_Delete);
        settle();
        EXPECT_TRUE(dialogs->verifyAllShown());
        EXPECT_EQ(grid().RowCount(), rows);
    }
}

// With what the window needs on file, an empty list answers as every list does, and
// Insert opens a new row.
TEST_P(ListPreconditions, WithWhatItNeedsTheListsOwnChecksStand) {
    const ListWithPrecondition& l = GetParam();
    run(l.rows);
    for (const char* how : {"Space", "double-click"}) {
        SCOPED_TRACE(how);
        DataGrid& g = grid();
        ASSERT_EQ(g.RowCount(), 0);
        dialogs->expectMsgBox(kNoRecords, MbOKOnly, IdOK);
        open(g, how);
        EXPECT_TRUE(dialogs->verifyAllShown());
        EXPECT_EQ(detail(), nullptr);
    }
    open(grid(), "Insert");
    ASSERT_NE(detail(), nullptr);
    EXPECT_TRUE(detail()->AddMode);
    detail()->CancelButton_Click();
    settle();
}

INSTANTIATE_TEST_SUITE_P(EveryListWhoseRowsNeedOthers, ListPreconditions, ::testing::ValuesIn(kLists),
                         [](const ::testing::TestParamInfo<ListWithPrecondition>& info) {
                             return std::string(info.param.list);
                         });

}  // namespace
}  // namespace app_test
