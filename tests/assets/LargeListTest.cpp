#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AssetTestSupport.h"
#include "assets/frmInventoryList.h"
#include "assets/frmOdometerList.h"
#include "assets/frmOdometerMaint.h"
#include "doors/SessionAccess.h"
#include "platform/db/Session.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Form.h"
#include "platform/forms/KeyCodes.h"

namespace assets_test {
namespace {

using namespace fu::forms;

// A fleet far larger than the screen: the lists must show their first rows having
// read little more than those, and never a photograph.
constexpr int kAssets = 12000;
constexpr int kReadingsPerAsset = 4;
constexpr int kPhotographed = 150;  // the first assets, all on the first screens
constexpr int kPhotographBytes = 48 * 1024;

std::string assetIdOf(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "LG%05d", i);
    return buf;
}

void run(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    ASSERT_EQ(rc, SQLITE_OK) << (err ? err : "") << "\n" << sql;
}

// What one session of the engine does on the file while a list comes up.
struct FileReads {
    sqlite3* db = nullptr;
    long long rowsStepped = 0;  // rows any statement produced

    static int onTrace(unsigned, void* self, void*, void*) {
        ++static_cast<FileReads*>(self)->rowsStepped;
        return 0;
    }
    void start(sqlite3* session) {
        db = session;
        // Nothing read before counts: the page cache starts empty.
        sqlite3_db_release_memory(db);
        int current = 0, highest = 0;
        sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 1);
        rowsStepped = 0;
        sqlite3_trace_v2(db, SQLITE_TRACE_ROW, &FileReads::onTrace, this);
    }
    // Pages read from the file since start.
    int pagesRead() const {
        int current = 0, highest = 0;
        sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 0);
        return current;
    }
    void stop() { sqlite3_trace_v2(db, 0, nullptr, nullptr); }
};

class LargeList : public AssetTest {
protected:
    void SetUp() override {
        AssetTest::SetUp();
        if (HasFatalFailure()) return;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((folder + "/KD.MDB").c_str(), &db), SQLITE_OK);
        run(db, "BEGIN");
        sqlite3_stmt* v = nullptr;
        sqlite3_stmt* o = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO \"Vehicles\" (\"Asset ID\", \"Description\", \"No_Longer_In_Service\", "
                           "\"Photograph\") VALUES (?, ?, 0, ?)",
                           -1, &v, nullptr);
        sqlite3_prepare_v2(db,
                           "INSERT INTO \"Odometer Entries\" (\"Asset ID\", \"Date\", \"Mileage\") VALUES (?, "
                           "'2026-01-05 00:00:00', ?)",
                           -1, &o, nullptr);
        const std::vector<unsigned char> photograph(kPhotographBytes, 0x5A);
        for (int a = 1; a <= kAssets; ++a) {
            const std::string id = assetIdOf(a);
            sqlite3_bind_text(v, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(v, 2, ("Large " + id).c_str(), -1, SQLITE_TRANSIENT);
            if (a <= kPhotographed)
                sqlite3_bind_blob(v, 3, photograph.data(), kPhotographBytes, SQLITE_STATIC);
            else
                sqlite3_bind_null(v, 3);
            sqlite3_step(v);
            sqlite3_reset(v);
            for (int r = 0; r < kReadingsPerAsset; ++r) {
                sqlite3_bind_text(o, 1, id.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_double(o, 2, 1000.0 * r + a % 100);
                sqlite3_step(o);
                sqlite3_reset(o);
            }
        }
        sqlite3_finalize(v);
        sqlite3_finalize(o);
        run(db, "COMMIT");
        sqlite3_close(db);
    }

    static sqlite3* sessionDb(AdoDataControl& control) {
        return fu::db::SessionAccess::parts(*control.session()).conn.db();
    }

    // The rows a screen of the grid shows, read as painting them would.
    static std::vector<std::string> firstScreen(DataGrid& grid, int column) {
        std::vector<std::string> out;
        const int rows = std::min(grid.tableModel()->rowCount(), 40);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < grid.ColumnCount(); ++c) grid.tableModel()->data(grid.tableModel()->index(r, c));
            out.push_back(grid.tableModel()->text(r, column));
        }
        return out;
    }
};

// Fewer rows stepped than a tenth of the list, and not the pages the first screens'
// photographs fill (each is a dozen pages).
constexpr long long kRowsAllowed = kAssets / 10;
constexpr int kPagesAllowed = kPhotographed * 2;

TEST_F(LargeList, TheAssetListShowsItsFirstRowsWithoutReadingTheRestOrAnyPhotograph) {
    auto& list = Forms::get<frmInventoryList>();
    list.Show();
    settle();
    FileReads reads;
    reads.start(sessionDb(*list.adoAssets));
    // Every asset, so no condition on the rows makes the file read past a photograph.
    list.chkInService->setValue(Unchecked);
    settle();
    const auto ids = firstScreen(*list.InventoryGrid, 1);
    reads.stop();
    ASSERT_GE(ids.size(), 3U);
    EXPECT_EQ(ids[0], "DELETED");
    EXPECT_EQ(ids[1], assetIdOf(1));
    EXPECT_EQ(ids[2], assetIdOf(2));
    EXPECT_EQ(list.InventoryGrid->tableModel()->text(1, 2), "Large " + assetIdOf(1));
    EXPECT_LT(reads.rowsStepped, kRowsAllowed);
    EXPECT_LT(reads.pagesRead(), kPagesAllowed);

    // The rest is there when asked for, in order.
    DataGrid& grid = *list.InventoryGrid;
    EXPECT_EQ(grid.RowCount(), kAssets + 12);
    EXPECT_EQ(grid.tableModel()->text(grid.RowCount() - 1, 1), "UT-402");
    grid.setRow(kAssets / 2);
    EXPECT_EQ(grid.ColumnText(1), assetIdOf(kAssets / 2)) << "the row keeps its place in the order";
    EXPECT_EQ(list.adoAssets->Recordset()->RecordCount(), kAssets + 12);
}

TEST_F(LargeList, TheOdometerListShowsItsFirstReadingsWithoutReadingTheRestOrAnyPhotograph) {
    auto& list = Forms::get<frmOdometerList>();
    list.Show();
    settle();
    FileReads reads;
    reads.start(sessionDb(*list.adoOdometers));
    list.RefreshOdometerList();
    settle();
    const auto assetIds = firstScreen(*list.grdOdometers, 1);
    const auto descriptions = firstScreen(*list.grdOdometers, 2);
    reads.stop();
    ASSERT_GE(assetIds.size(), 40U);
    // The demonstration readings come first (their Asset IDs sort before), then the
    // large fleet's, each asset's readings together and joined to its description.
    const auto first = std::find(assetIds.begin(), assetIds.end(), assetIdOf(1));
    ASSERT_NE(first, assetIds.end());
    const auto at = static_cast<std::size_t>(first - assetIds.begin());
    ASSERT_LT(at + kReadingsPerAsset, assetIds.size());
    for (int r = 0; r < kReadingsPerAsset; ++r) EXPECT_EQ(descriptions[at + r], "Large " + assetIdOf(1));
    EXPECT_EQ(assetIds[at + kReadingsPerAsset], assetIdOf(2));
    EXPECT_LT(reads.rowsStepped, kRowsAllowed);
    EXPECT_LT(reads.pagesRead(), kPagesAllowed);
    EXPECT_GE(list.grdOdometers->RowCount(), kAssets * kReadingsPerAsset);
}

// Opening a reading far down the list, and coming back to the list, reads the keys up to
// it and a page past, not the whole list (nor does telling whether it has rows).
TEST_F(LargeList, EditingAReadingFarDownTheOdometerListReadsOnlyTheKeysNearIt) {
    auto& list = Forms::get<frmOdometerList>();
    list.Show();
    settle();
    DataGrid& grid = *list.grdOdometers;
    constexpr int kRow = 300;
    ASSERT_TRUE(grid.tableModel()->canFetchMore(QModelIndex()) || grid.RowCount() > kRow);
    while (grid.RowCount() <= kRow) grid.tableModel()->fetchMore(QModelIndex());
    grid.setRow(kRow);
    const std::string id = grid.ColumnText(0);
    FileReads reads;
    reads.start(sessionDb(*list.adoOdometers));
    int code = KeySpace;
    emit grid.KeyDown(code, 0);
    settle();
    auto* maint = Forms::existing<frmOdometerMaint>();
    ASSERT_NE(maint, nullptr);
    EXPECT_EQ(maint->DataID, std::stol(id));
    maint->CancelButton_Click();
    settle();
    list.activateWindow();
    settle();
    reads.stop();
    // The keys up to the row and a page or two past it, and the pages shown: a tenth of
    // the readings is far more than that, and far less than all of them.
    EXPECT_LT(reads.rowsStepped, kAssets * kReadingsPerAsset / 10);
    EXPECT_EQ(grid.Row(), kRow) << "the row opened is current again";
    EXPECT_EQ(grid.ColumnText(0), id);
}

}  // namespace
}  // namespace assets_test
