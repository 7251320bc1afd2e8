// A list's delete of a row that other rows belong to: the dependent rows first, then the
// row, in one transaction; and what a vanished row means for the list.
#include <gtest/gtest.h>

#include <algorithm>

#include "DaoTestSupport.h"
#include "platform/db/ado/Connection.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/MemoryRowSource.h"
#include "shared/GenericADO.h"
#include "shared/ListFormBase.h"

namespace shared_test {
namespace {

using namespace fu::forms;

// Divisions whose vehicles go with them: a vehicle refers to its division, so the
// division alone could not be deleted.
class DivisionsWithVehicles : public ListFormBase {
public:
    // Builds the list on a grid fed by an in-memory row source whose two columns match what
    // RequeryList copies in; SetListControls gives the grid and a close button to ListFormBase.
    DivisionsWithVehicles() : ListFormBase("DivisionsWithVehicles") {
        resize(500, 300);
        grid = add<DataGrid>("grdDivisions");
        grid->Move(120, 120, 4000, 2500);
        rows = std::make_shared<MemoryRowSource>(std::vector<std::string>{"ID", "Division ID"});
        grid->setRowSource(rows);
        SetListControls(grid, add<CommandButton>("CloseButton"));
    }
    DataGrid* grid;
    std::shared_ptr<MemoryRowSource> rows;
    // Counts RequeryList calls; each test compares it before and after Delete to tell whether the
    // list was read again.
    int queries = 0;
    // Passed to DeleteWithDependentRows on every delete; showList sets its remove and failure, and
    // a test may replace remove or set vanishedRowRequeries before calling Delete.
    DependentRows vehicles;

protected:
    std::string ListQuery() const override { return "SELECT * FROM Divisions ORDER BY ID"; }
    // Reads every row the query returns through a DAO snapshot, copies ID and Division ID as text
    // into the row source, then refreshes the grid so it shows them.
    void RequeryList(const std::string& sql) override {
        ++queries;
        auto db = fu::dao::DBEngine().OpenDatabase(TollbrakenGlobals::MainDBPath, false, true);
        auto rs = db->OpenRecordset(sql, fu::dao::dbOpenSnapshot);
        std::vector<RowValues> r;
        for (; !rs->Eof(); rs->MoveNext()) r.push_back({rs->value("ID").toText(), rs->value("Division ID").toText()});
        rs->Close();
        db->Close();
        rows->setRows(r);
        grid->Refresh();
    }
    // The row source's count capped at limit: with three divisions and a limit of 1 this gives 1.
    long RecordsUpTo(long limit) const override { return std::min<long>(rows->rowCount(), limit); }
    Form& DetailWindow() override { return *this; }
    std::string DeleteTable() const override { return "Divisions"; }
    // Deleting a division goes through DeleteWithDependentRows with the vehicles, so the tests
    // below see the vehicles removed first and restored when the division cannot go.
    bool DeleteRecord(long id) override { return DeleteWithDependentRows(id, vehicles); }
};

// Division 1 ("D1") has the one vehicle of the database.
class DependentRowsDelete : public DaoSharedTest {
protected:
    DivisionsWithVehicles& showList() {
        auto& list = Forms::get<DivisionsWithVehicles>();
        // Deletes the vehicles whose text key is 'D' followed by the division's ID, so division 1
        // matches 'D1'; it runs on the connection it is handed, and the third test expects a
        // roll-back there to bring these rows back.
        list.vehicles.remove = [](fu::ado::Connection& conn, long id) {
            return GenericADO::ExecuteSql(conn,
                                          "DELETE * FROM Vehicles WHERE [Division ID] = 'D" + std::to_string(id) + "'");
        };
        // When remove returns 3000, the second test expects this text under an Error #3000 line.
        list.vehicles.failure = "The division's vehicles could not be deleted.";
        list.Show();
        settle();
        // Selects the first grid row, division 1, which owns the vehicle.
        list.grid->setRow(0);
        return list;
    }
    void answerYes() {
        dialogs->expectMsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion, IdYes);
    }
};

TEST_F(DependentRowsDelete, TheRowGoesWithItsDependentRowsAndTheListIsReadAgain) {
    auto& list = showList();
    const int queries = list.queries;
    answerYes();
    list.Delete();
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(rowCount(path, "Divisions"), 2);
    EXPECT_EQ(rowCount(path, "Vehicles"), 0);
    EXPECT_EQ(list.queries, queries + 1);
    EXPECT_EQ(list.rows->rowCount(), 2);
}

TEST_F(DependentRowsDelete, DependentRowsThatCannotGoKeepTheRowAndTheList) {
    auto& list = showList();
    // Reports 3000 without touching the table, so the division stays and no re-read follows.
    list.vehicles.remove = [](fu::ado::Connection&, long) { return 3000L; };
    const int queries = list.queries;
    answerYes();
    dialogs->expectMsgBox("Error #3000\nThe division's vehicles could not be deleted.", MbCritical, IdOK);
    list.Delete();
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(rowCount(path, "Divisions"), 3);
    EXPECT_EQ(rowCount(path, "Vehicles"), 1);
    EXPECT_EQ(list.queries, queries);
}

TEST_F(DependentRowsDelete, ARowThatCannotGoKeepsItsDependentRows) {
    auto& list = showList();
    // Another window of this program holds division 1.
    auto holder = fu::dao::DBEngine().CreateWorkspace("holder", "Admin", "");
    auto db = holder->OpenDatabase(path);
    auto held = db->OpenRecordset("SELECT * FROM Divisions WHERE ID = 1", fu::dao::dbOpenDynaset);
    // Edit holds the row's lock until CancelUpdate, so the division's delete fails after the
    // vehicles' delete has already run.
    held->Edit();
    answerYes();
    dialogs->expectMsgBox(GenericADO::kOwnLockMessage, MbExclamation, IdOK);
    list.Delete();
    EXPECT_TRUE(dialogs->verifyAllShown());
    held->CancelUpdate();
    held->Close();
    db->Close();
    EXPECT_EQ(rowCount(path, "Divisions"), 3);
    EXPECT_EQ(rowCount(path, "Vehicles"), 1) << "the vehicles removed first came back with the roll-back";
}

TEST_F(DependentRowsDelete, AVanishedRowIsSaidAndTheListReadAgainOnlyWhenTheWindowAsks) {
    // Runs once with vanishedRowRequeries off and once on, each pass showing the list again.
    for (const bool requeries : {false, true}) {
        SCOPED_TRACE(requeries);
        auto& list = showList();
        list.vehicles.vanishedRowRequeries = requeries;
        list.grid->setRow(list.rows->rowCount() - 1);
        {
            auto db = fu::dao::DBEngine().OpenDatabase(path);
            // Deletes the selected division through a separate connection, taking its ID from grid
            // column 0, so Delete finds the row gone.
            db->Execute("DELETE FROM Divisions WHERE ID = " + list.grid->ColumnText(0));
            db->Close();
        }
        const int queries = list.queries;
        const int shown = list.rows->rowCount();
        answerYes();
        dialogs->expectMsgBox("That ID is no longer on file.", MbExclamation, IdOK);
        list.Delete();
        EXPECT_TRUE(dialogs->verifyAllShown());
        // Only with vanishedRowRequeries set does the list read again and lose the vanished row.
        EXPECT_EQ(list.queries, requeries ? queries + 1 : queries);
        EXPECT_EQ(list.rows->rowCount(), requeries ? shown - 1 : shown);
        list.Unload();
        settle();
    }
}

}  // namespace
}  // namespace shared_test
