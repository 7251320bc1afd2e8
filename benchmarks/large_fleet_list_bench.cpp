// The asset list and the odometer list over a large fleet: 100,000 assets (5,000 of
// them with a 100 KB photograph) and 1,000,000 odometer readings. Each list is timed
// from its data control's Refresh until its grid has handed over every cell of the
// first page, against the bare SQLite statement of the same record source stepped to
// its first page (every column read, photographs included, as SQLite hands them over).
//
//   build/bin/large_fleet_list_bench
//   build/bin/large_fleet_list_bench --benchmark_filter=Odometer   (one list's peak memory)
//
// Every figure is taken after a warm-up and repeated; the medians are the figures to
// quote. peak_rss_mb is the process's peak resident memory so far: run one list per
// process to read its own. The data control and grid are the window kit's, set up as
// the windows set up their own (same record sources, cursor settings and columns).
// The fleet database is built once in a private temporary folder and removed at the
// end.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "assets/frmInventoryList.h"
#include "platform/db/Engine.h"
#include "platform/db/Session.h"
#include "platform/db/ado/AdoConstants.h"
#include "platform/db/sql/JetSql.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/DataGrid.h"
#include "platform/system/Heap.h"
#include "shared/GenericADO.h"

namespace {

constexpr int kAssets = 100000;
constexpr int kReadingsPerAsset = 10;
constexpr int kPhotographEvery = 20;  // 5,000 photographs
constexpr int kPhotographBytes = 100 * 1024;
constexpr int kFirstPage = 25;  // rows a list shows at its design size, with room

std::optional<fu::bench::ScratchFolder> g_folder;
std::string g_path;

// The windows' record sources.
const char* const kAssetSource =
    "SELECT Vehicles.*, Divisions.Description FROM Vehicles LEFT JOIN Divisions ON Vehicles.[Division ID] = "
    "Divisions.[Division ID] WHERE No_Longer_In_Service = False ORDER BY Vehicles.[Asset ID]";
const char* const kOdometerSource =
    "SELECT * FROM [Odometer Entries] LEFT JOIN [Vehicles] ON [Odometer Entries].[Asset ID] = [Vehicles].[Asset ID] "
    "ORDER BY [Odometer Entries].[Asset ID], [Mileage]";

using fu::bench::exec;

// Rows written straight into the file in one transaction: the engine's row
// operations would commit each row with a full sync.
void fillFleet() {
    sqlite3* db = nullptr;
    sqlite3_open(g_path.c_str(), &db);
    exec(db, "BEGIN");
    const char* divisions[] = {"PW", "PARK", "UTIL", "FIRE"};
    for (const char* d : divisions)
        exec(db, std::string("INSERT INTO \"Divisions\" (\"Division ID\", \"Description\") VALUES ('") + d +
                     "', 'Division " + d + "')");
    sqlite3_stmt* v = nullptr;
    sqlite3_stmt* o = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO \"Vehicles\" (\"Asset ID\", \"Description\", \"VIN/Serial Number\", \"Division "
                       "ID\", \"Class ID\", \"Purchase Date\", \"Purchase Price\", \"Model Year\", \"Photograph\", "
                       "\"No_Longer_In_Service\") VALUES (?, 'Half Ton Pickup', ?, ?, 'PU', '2018-03-01 00:00:00', "
                       "28450.0, '2018', ?, ?)",
                       -1, &v, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO \"Odometer Entries\" (\"Asset ID\", \"Date\", \"Mileage\", \"Notes\") "
                       "VALUES (?, ?, ?, 'Fuel stop')",
                       -1, &o, nullptr);
    std::vector<unsigned char> photograph(kPhotographBytes);
    for (std::size_t i = 0; i < photograph.size(); ++i) photograph[i] = static_cast<unsigned char>(i * 131 % 251);
    for (int i = 1; i <= kAssets; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "A%06d", i);
        const std::string vin = std::string("VIN") + id;
        sqlite3_bind_text(v, 1, id, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(v, 2, vin.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(v, 3, divisions[i % 4], -1, SQLITE_STATIC);
        if (i % kPhotographEvery == 1)
            sqlite3_bind_blob(v, 4, photograph.data(), kPhotographBytes, SQLITE_STATIC);
        else
            sqlite3_bind_null(v, 4);
        sqlite3_bind_int(v, 5, i % 10 == 0 ? 1 : 0);
        sqlite3_step(v);
        sqlite3_reset(v);
        for (int r = 0; r < kReadingsPerAsset; ++r) {
            char date[32];
            std::snprintf(date, sizeof date, "2025-%02d-%02d 00:00:00", 1 + r, 1 + i % 28);
            sqlite3_bind_text(o, 1, id, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(o, 2, date, -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(o, 3, 1000.0 * r + i % 500);
            sqlite3_step(o);
            sqlite3_reset(o);
        }
    }
    sqlite3_finalize(v);
    sqlite3_finalize(o);
    exec(db, "COMMIT");
    sqlite3_close(db);
}

void buildFleet() {
    g_folder.emplace("fu-large-list-bench");
    g_path = g_folder->file("KD.MDB");
    fu::bench::createMainDatabase(g_path, {"Divisions", "Vehicles", "Odometer Entries"});
    fillFleet();
}

std::vector<fu::forms::GridColumn> columnsOf(const std::vector<std::string>& fields) {
    std::vector<fu::forms::GridColumn> cols;
    for (const auto& f : fields) cols.push_back(fu::forms::GridColumn{f, f, "", -1, true});
    return cols;
}

// The asset list's grid columns (formats aside: they cost the same on either side).
std::vector<fu::forms::GridColumn> assetColumns() {
    std::vector<fu::forms::GridColumn> cols = frmInventoryList::ListColumns();
    for (auto& c : cols) c.format.clear();
    return cols;
}

std::vector<fu::forms::GridColumn> odometerColumns() {
    return columnsOf({"Odometer Entries.ID", "Odometer Entries.Asset ID", "Description", "VIN/Serial Number",
                      "Model Year", "Mileage", "Date", "Odometer Entries.Notes", "Odometer Entries.Date Created",
                      "Odometer Entries.Created By", "Odometer Entries.Last Updated", "Odometer Entries.Updated By"});
}

// A list's Refresh and its first page as the grid shows it: every cell's text.
void listFirstPage(benchmark::State& state, const char* source, int cursorLocation,
                   const std::vector<fu::forms::GridColumn>& columns) {
    QWidget window;
    auto* data = new fu::forms::AdoDataControl(&window, "adoList");
    auto* grid = new fu::forms::DataGrid(&window, "grdList");
    const std::string connect =
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + g_path + ";Persist Security Info=False";
    GenericADO::ConfigureAdodc(*data, connect, "", cursorLocation, 10);
    data->setLockType(fu::ado::adLockReadOnly);
    grid->setColumns(columns);
    grid->setDataSource(data);
    int shown = 0;
    for (auto _ : state) {
        data->setRecordSource(source);
        if (!data->Refresh()) state.SkipWithError("the list came up empty");
        auto* model = grid->tableModel();
        shown = std::min(kFirstPage, model->rowCount());
        for (int r = 0; r < shown; ++r)
            for (int c = 0; c < grid->ColumnCount(); ++c) benchmark::DoNotOptimize(model->text(r, c));
    }
    state.counters["rows_shown"] = shown;
    state.counters["peak_rss_mb"] = fu::bench::peakMegabytes();
}

void bareFirstPage(benchmark::State& state, const char* source) {
    const auto noStar = [](const std::string& table) -> std::optional<std::vector<std::string>> {
        std::vector<std::string> names;
        sqlite3* db = nullptr;
        sqlite3_open_v2(g_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?)", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(db);
        if (names.empty()) return std::nullopt;
        return names;
    };
    const std::string sql = fu::db::sql::translate(source, noStar).sql;
    sqlite3* db = nullptr;
    sqlite3_open_v2(g_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    long long rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        rows = 0;
        while (rows < kFirstPage && sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_BLOB)
                    benchmark::DoNotOptimize(sqlite3_column_blob(st, c));
                else
                    benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            }
            ++rows;
        }
        sqlite3_finalize(st);
    }
    state.counters["rows_shown"] = static_cast<double>(rows);
    sqlite3_close(db);
}

// Both windows configure a client cursor.
void BM_AssetListFirstPage(benchmark::State& state) {
    listFirstPage(state, kAssetSource, fu::ado::adUseClient, assetColumns());
}
void BM_AssetBareFirstPage(benchmark::State& state) { bareFirstPage(state, kAssetSource); }
void BM_OdometerListFirstPage(benchmark::State& state) {
    listFirstPage(state, kOdometerSource, fu::ado::adUseClient, odometerColumns());
}
void BM_OdometerBareFirstPage(benchmark::State& state) { bareFirstPage(state, kOdometerSource); }

}  // namespace

BENCHMARK(BM_AssetListFirstPage)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->Repetitions(5);
BENCHMARK(BM_AssetBareFirstPage)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->Repetitions(5);
BENCHMARK(BM_OdometerListFirstPage)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->Repetitions(5);
BENCHMARK(BM_OdometerBareFirstPage)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->Repetitions(5);

int main(int argc, char** argv) {
    fu::sys::keepFreedHeap();
    const int rc = fu::bench::runBenchmarks(argc, argv, true, buildFleet);
    g_folder.reset();
    return rc;
}
