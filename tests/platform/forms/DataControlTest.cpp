#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "platform/db/Errors.h"
#include "platform/db/ado/Connection.h"
#include "platform/db/ado/Recordset.h"
#include "platform/db/dao/Recordset.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Form.h"

namespace fu::forms::test {
namespace {

class frmList : public Form {
public:
    frmList() : Form("frmList") {
        resize(500, 300);
        adoList = add<AdoDataControl>("adoList");
        grdList = add<DataGrid>("grdList");
        grdList->setGeometry(0, 0, 480, 280);
    }
    AdoDataControl* adoList;
    DataGrid* grdList;
};

class DataControls : public DataTest {
protected:
    frmList& list(const std::string& source) {
        auto& f = Forms::get<frmList>();
        f.Load();
        configure(f.adoList, source, fu::ado::adUseClient, 10);
        f.grdList->setDataSource(f.adoList);
        return f;
    }
};

TEST_F(DataControls, AGridOverAHundredThousandRowTableReadsOnlyTheRowsItShows) {
    other->execute(
        "CREATE TABLE Readings (ID COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, [Asset ID] TEXT(10), "
        "Miles LONG)");
    // One statement over five copies of ten digits makes the 100,000 rows.
    other->execute("CREATE TABLE Digits (D LONG)");
    for (int d = 0; d < 10; ++d) other->execute("INSERT INTO Digits (D) VALUES (?)", {d});
    other->execute(
        "INSERT INTO Readings ([Asset ID], Miles) SELECT 'A' & (a.D + b.D * 10 + c.D * 100 + d.D * 1000 + "
        "e.D * 10000), (a.D + b.D * 10 + c.D * 100 + d.D * 1000 + e.D * 10000) * 3 "
        "FROM Digits AS a, Digits AS b, Digits AS c, Digits AS d, Digits AS e "
        "ORDER BY e.D, d.D, c.D, b.D, a.D");

    auto& f = list("SELECT * FROM Readings WHERE ID = -1");
    f.grdList->setColumns({{"ID", "Readings.ID", "", 600, false},
                           {"Asset ID", "Readings.Asset ID", "", 1200, true},
                           {"Miles", "Miles", "#,##0", 1200, true}});
    ASSERT_TRUE(f.adoList->Refresh());
    EXPECT_EQ(f.grdList->RowCount(), 0);
    f.adoList->setRecordSource("SELECT * FROM Readings ORDER BY ID");
    ASSERT_TRUE(f.adoList->Refresh());
    f.Show();
    settle();
    f.grab();  // paints the rows in view now

    RowSource* rows = f.grdList->rowSource();
    EXPECT_EQ(f.grdList->RowCount(), 100000);
    EXPECT_EQ(f.adoList->Recordset()->RecordCount(), 100000);
    EXPECT_EQ(f.grdList->Row(), 0);
    EXPECT_EQ(f.grdList->ColumnText(1), "A0");
    const long long first = rows->rowsFetched();
    EXPECT_GT(first, 0);
    EXPECT_LE(first, 2 * RowSourceModel::kPageSize);

    f.grdList->setRow(99999);
    f.grab();
    EXPECT_EQ(f.grdList->ColumnText(1), "A99999");
    EXPECT_EQ(f.grdList->ColumnText(2), "299,997");
    f.grdList->setRow(50000);
    f.grab();
    EXPECT_EQ(f.grdList->ColumnText(0), "50001");  // a hidden column still has its value
    EXPECT_LE(rows->rowsFetched(), 6 * RowSourceModel::kPageSize);
}

TEST_F(DataControls, RefreshRunsTheRecordSourceAgainAndShowsRowsAddedElsewhere) {
    auto& f = list("SELECT * FROM Divisions ORDER BY Description");
    EXPECT_TRUE(f.grdList->Visible());   // before the window shows
    EXPECT_FALSE(f.adoList->Visible());  // the data control is never seen
    ASSERT_TRUE(f.adoList->Refresh());
    EXPECT_EQ(f.grdList->RowCount(), 3);
    other->execute("INSERT INTO Divisions ([Division ID], Description) VALUES ('AA', 'Airport')");
    EXPECT_EQ(f.grdList->RowCount(), 3);  // nothing is read until asked
    ASSERT_TRUE(f.adoList->Refresh());
    EXPECT_EQ(f.grdList->RowCount(), 4);
    EXPECT_EQ(f.adoList->Recordset()->RecordCount(), 4);
    EXPECT_EQ(f.grdList->Row(), 0);
    EXPECT_EQ(f.grdList->ColumnText(2), "Airport");  // no columns given: every field
    f.grdList->setRow(1);
    EXPECT_EQ(f.grdList->ColumnText(5), "3/4/2026");                         // a date without a format of its own
    EXPECT_EQ(f.grdList->ColumnValue(5), CellValue("2026-03-04 00:00:00"));  // its value as stored

    // A re-query of the recordset followed by the grid's own Refresh, as the grid
    // services do, shows the change too.
    other->execute("DELETE * FROM Divisions WHERE [Division ID] = 'AA'");
    f.grdList->setVisible(false);  // hidden while it is read again
    EXPECT_FALSE(f.grdList->Visible());
    f.adoList->Recordset()->Requery();
    f.grdList->Refresh();
    f.grdList->setVisible(true);
    EXPECT_TRUE(f.grdList->Visible());

    EXPECT_EQ(f.adoList->Recordset()->RecordCount(), 3);
    EXPECT_EQ(f.grdList->RowCount(), 3);
    EXPECT_EQ(f.grdList->ColumnText(2), "Parks");

    // The grid's own Refresh on a source that fails now: the error goes to the
    // caller and the grid shows no rows.
    f.adoList->setRecordSource("SELECT * FROM Vehicles");
    ASSERT_TRUE(f.adoList->Refresh());
    EXPECT_EQ(f.grdList->RowCount(), 3);
    other->execute("DROP TABLE Vehicles");
    EXPECT_THROW(f.grdList->Refresh(), fu::sys::RuntimeError);
    EXPECT_EQ(f.grdList->RowCount(), 0);
}

// A Refresh that brings other fields binds the grid's columns again, also when they
// have the names of the fields before but come from another table.
TEST_F(DataControls, AGridBindsItsColumnsAgainWhenARefreshBringsOtherFields) {
    other->execute("CREATE TABLE Makers (Code TEXT(4), Name TEXT(20))");
    other->execute("CREATE TABLE Models (Code TEXT(4), Name TEXT(20))");
    other->execute("INSERT INTO Makers (Code, Name) VALUES ('M1', 'Maker One')");
    other->execute("INSERT INTO Models (Code, Name) VALUES ('X1', 'Model One')");
    auto& f = list("SELECT * FROM Makers");
    f.grdList->setColumns({{"Maker", "Makers.Name", "", 1200, true}, {"Code", "Code", "", 600, true}});
    ASSERT_TRUE(f.adoList->Refresh());
    EXPECT_EQ(f.grdList->ColumnText(0), "Maker One");
    EXPECT_EQ(f.grdList->ColumnText(1), "M1");
    f.adoList->setRecordSource("SELECT * FROM Models");
    ASSERT_TRUE(f.adoList->Refresh());
    EXPECT_EQ(f.grdList->ColumnText(0), "") << "the models have no Makers.Name";
    EXPECT_EQ(f.grdList->ColumnText(1), "X1");
    f.adoList->setRecordSource("SELECT Name, Code FROM Makers");  // the same fields in another order
    ASSERT_TRUE(f.adoList->Refresh());
    EXPECT_EQ(f.grdList->ColumnText(0), "Maker One");
    EXPECT_EQ(f.grdList->ColumnText(1), "M1");
}

TEST_F(DataControls, ErrorEventCarriesNumberAndDescriptionAndMaySuppressTheBox) {
    struct Case {
        const char* what;
        bool missingFile;
        bool cancel;
        std::int32_t number;
    };
    const std::int32_t noTable = fu::db::errorInfo(fu::db::ErrorCode::NoSuchTable).adoNumber;
    for (const Case& c : {Case{"no such table, box suppressed", false, true, noTable},
                          Case{"no such table, box shown", false, false, noTable},
                          Case{"missing file, box shown", true, false, fu::ado::adErrFail}}) {
        SCOPED_TRACE(c.what);
        auto& f = list("SELECT * FROM Divisions");
        ASSERT_TRUE(f.adoList->Refresh());
        ASSERT_EQ(f.grdList->RowCount(), 3);
        if (c.missingFile)
            f.adoList->setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dataPath("NONE.MDB"));
        else
            f.adoList->setRecordSource("SELECT * FROM [No Such Table]");
        std::vector<std::pair<long, std::string>> events;
        QObject::connect(f.adoList, &DataControl::Error,
                         [&](long number, const std::string& description, bool& cancel) {
                             events.emplace_back(number, description);
                             cancel = c.cancel;
                         });
        std::string description;
        {
            // The description the box must show: the one the event carried.
            fu::ado::Connection probe;
            try {
                if (c.missingFile)
                    probe.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dataPath("NONE.MDB"));
                else {
                    probe.Open(connect());
                    probe.Execute("SELECT * FROM [No Such Table]");
                }
            } catch (const fu::sys::RuntimeError& e) {
                description = e.description();
            }
        }
        ASSERT_FALSE(description.empty());
        if (!c.cancel) dialogs->expectMsgBox(description, MbOKOnly | MbExclamation, IdOK);
        EXPECT_FALSE(f.adoList->Refresh());
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].first, c.number);
        EXPECT_EQ(events[0].second, description);
        EXPECT_EQ(f.adoList->Recordset(), nullptr);
        EXPECT_EQ(f.adoList->RecordCount(), 0);
        EXPECT_EQ(f.grdList->RowCount(), 0);  // the grid empties with its control
        EXPECT_TRUE(dialogs->verifyAllShown());
        f.Unload();
    }
}

TEST_F(DataControls, KeepsOneConnectionAcrossRefreshesAndOpensAnotherWhenItWasClosed) {
    auto& f = list("SELECT * FROM Divisions WHERE [Division ID] = 'RD'");
    ASSERT_TRUE(f.adoList->Refresh());
    auto conn = f.adoList->Recordset()->ActiveConnection();
    conn->BeginTrans();
    conn->Execute("UPDATE Divisions SET Description = 'Streets' WHERE [Division ID] = 'RD'");
    ASSERT_TRUE(f.adoList->Refresh());
    EXPECT_EQ(f.adoList->Recordset()->ActiveConnection(), conn);
    // The control reads through its own session: its own uncommitted change shows
    // there, and nowhere else.
    EXPECT_EQ(f.adoList->Recordset()->Fields("Description").Value().toText(), "Streets");
    EXPECT_EQ(stored("SELECT Description FROM Divisions WHERE [Division ID] = 'RD'").toText(), "Roads");
    conn->CommitTrans();
    EXPECT_EQ(stored("SELECT Description FROM Divisions WHERE [Division ID] = 'RD'").toText(), "Streets");

    conn->Close();  // a window closes the reference it took
    ASSERT_TRUE(f.adoList->Refresh());
    auto again = f.adoList->Recordset()->ActiveConnection();
    EXPECT_NE(again, conn);
    EXPECT_EQ(again->State(), fu::ado::adStateOpen);
    EXPECT_EQ(f.adoList->Recordset()->RecordCount(), 1);
}

TEST_F(DataControls, ARowReadFailingWhileTheGridPaintsIsReportedOnceThroughError) {
    auto& f = list("SELECT * FROM Divisions ORDER BY Description");
    ASSERT_TRUE(f.adoList->Refresh());
    std::vector<long> numbers;
    QObject::connect(f.adoList, &DataControl::Error, [&](long number, const std::string&, bool& cancel) {
        numbers.push_back(number);
        cancel = true;
    });
    f.adoList->Recordset()->ActiveConnection()->Close();  // rows not read yet cannot be read now
    EXPECT_EQ(f.grdList->ColumnText(2), "");
    f.grdList->setRow(2);
    EXPECT_EQ(f.grdList->ColumnText(2), "");
    EXPECT_TRUE(numbers.empty());  // not inside the paint
    settle();
    EXPECT_EQ(numbers, std::vector<long>{fu::db::errorInfo(fu::db::ErrorCode::ObjectClosed).adoNumber});
    ASSERT_TRUE(f.adoList->Refresh());  // a new connection: the rows read again
    EXPECT_EQ(f.grdList->ColumnText(2), "Parks");
}

TEST_F(DataControls, DaoDataControlOpensItsDatabaseAndRecordSource) {
    DaoDataControl data(nullptr, "Data1");
    data.setDatabaseName(path);
    data.setRecordSource("Divisions");  // a bare table name: every row of the table
    ASSERT_TRUE(data.Refresh());
    EXPECT_EQ(data.RecordCount(), 3);
    EXPECT_EQ(data.rows()->rowCount(), 3);
    auto db = data.Database();
    data.setRecordSource("SELECT * FROM [Divisions] WHERE [ID] = 2");
    ASSERT_TRUE(data.Refresh());
    EXPECT_EQ(data.Database(), db);  // the same database while the name stays
    EXPECT_EQ(data.Recordset()->Fields("Description").Value().toText(), "Parks");

    std::vector<long> numbers;
    QObject::connect(&data, &DataControl::Error, [&](long n, const std::string&, bool& cancel) {
        numbers.push_back(n);
        cancel = true;
    });
    data.setDatabaseName(dataPath("MISSING.MDB"));
    EXPECT_FALSE(data.Refresh());
    EXPECT_EQ(numbers, std::vector<long>{3024});  // the engine's own number for a missing file
    EXPECT_EQ(data.Recordset(), nullptr);
}

}  // namespace
}  // namespace fu::forms::test
