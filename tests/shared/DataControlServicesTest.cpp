/*
 * Tests two helpers against small recording types in place of real data controls. ConfigureAdodc
 * is checked for the exact order and values of everything it sets. DaoGridRefreshKeepRow is driven
 * with a grid over 80 rows held in memory. Without the final flag it only notes the current row.
 * With it, the control is refreshed while the grid is hidden, and the grid then comes back to the
 * noted row and is shown again.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "SharedTestSupport.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Form.h"
#include "platform/forms/MemoryRowSource.h"
#include "shared/GenericADO.h"
#include "shared/GenericDAO.h"

namespace shared_test {
namespace {

using namespace fu::forms;

// A data control that records what is set on it, in order.
struct RecordingAdodc {
    // Each setter appends "Name=value", so the log records order and values, and any extra call
    // makes the comparison fail.
    std::vector<std::string> log;
    void setCacheSize(long n) { log.push_back("CacheSize=" + std::to_string(n)); }
    void setCursorLocation(int n) { log.push_back("CursorLocation=" + std::to_string(n)); }
    void setCursorType(int n) { log.push_back("CursorType=" + std::to_string(n)); }
    void setCommandTimeout(int n) { log.push_back("CommandTimeout=" + std::to_string(n)); }
    void setCommandType(long n) { log.push_back("CommandType=" + std::to_string(n)); }
    void setConnectionTimeout(int n) { log.push_back("ConnectionTimeout=" + std::to_string(n)); }
    void setConnectionString(const std::string& s) { log.push_back("ConnectionString=" + s); }
    void setMode(int n) { log.push_back("Mode=" + std::to_string(n)); }
    void setRecordSource(const std::string& s) { log.push_back("RecordSource=" + s); }
};

TEST(ConfigureAdodc, SetsTheNineSettingsInOrderAndNothingElse) {
    RecordingAdodc adodc;
    // Example: the arguments 3 and 10 come back as CursorLocation=3 and CacheSize=10, while the
    // other values are fixed by ConfigureAdodc itself.
    GenericADO::ConfigureAdodc(adodc, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/KD.MDB",
                               "SELECT * FROM Divisions WHERE ID = -1", 3, 10);
    EXPECT_EQ(adodc.log,
              (std::vector<std::string>{"CacheSize=10", "CursorLocation=3", "CursorType=1", "CommandTimeout=15",
                                        "CommandType=1", "ConnectionTimeout=2",
                                        "ConnectionString=Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/KD.MDB",
                                        "Mode=16", "RecordSource=SELECT * FROM Divisions WHERE ID = -1"}));
}

// A data control over rows in memory: Refresh runs its query again.
struct MemoryDataControl {
    struct Rs {
        MemoryRowSource* rows;
        long RecordCount() const { return rows->rowCount(); }
        // The count is capped at the limit: with 80 rows and a limit of 50 it gives 50.
        long RecordCountUpTo(long limit) const { return std::min(RecordCount(), limit); }
    };
    std::shared_ptr<MemoryRowSource> rows;
    DataGrid* grid = nullptr;
    int refreshes = 0;
    bool gridVisibleAtRefresh = true;
    void Refresh() {
        ++refreshes;
        // Records whether the grid was visible at the moment of the refresh, which the test checks
        // afterwards.
        gridVisibleAtRefresh = grid->isVisible();
    }
    // The returned Rs holds a raw pointer into rows, so it is usable only while this control keeps
    // its row source.
    std::shared_ptr<Rs> Recordset() { return std::make_shared<Rs>(Rs{rows.get()}); }
};

class frmChildGrid : public Form {
public:
    frmChildGrid() : Form("frmChildGrid") {
        resize(400, 300);
        grdHistory = add<DataGrid>("grdHistory");
        grdHistory->Move(120, 120, 5000, 3000);
    }
    DataGrid* grdHistory;
};

class DataControlServices : public SharedTest {};

TEST_F(DataControlServices, DaoGridRefreshKeepRowRefreshesTheControlHiddenAndComesBackToTheRow) {
    auto& f = Forms::get<frmChildGrid>();
    MemoryDataControl ctl;
    // Row r holds ID r+1, so the 80 rows carry IDs 1 through 80.
    ctl.rows = std::make_shared<MemoryRowSource>(std::vector<std::string>{"ID"}, 80,
                                                 [](int r) { return RowValues{std::to_string(r + 1)}; });
    ctl.grid = f.grdHistory;
    f.grdHistory->setRowSource(ctl.rows);
    f.Show();
    settle();
    f.grdHistory->setRow(40);
    bool reposition = false;
    long row = 0;
    // Without the final flag nothing is refreshed; row receives the grid's current row, 40.
    GenericDAO::DaoGridRefreshKeepRow(*f.grdHistory, ctl, reposition, row);
    EXPECT_EQ(ctl.refreshes, 0);
    EXPECT_EQ(row, 40);
    // The grid is moved to row 0, so landing on 40 after the forced refresh shows that the saved
    // row was used.
    f.grdHistory->setRow(0);
    GenericDAO::DaoGridRefreshKeepRow(*f.grdHistory, ctl, reposition, row, true);
    EXPECT_EQ(ctl.refreshes, 1);
    EXPECT_FALSE(ctl.gridVisibleAtRefresh) << "hidden while it is refreshed";
    EXPECT_EQ(f.grdHistory->Row(), 40);
    EXPECT_TRUE(f.grdHistory->isVisible());
}

}  // namespace
}  // namespace shared_test
