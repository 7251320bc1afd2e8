// The asset list over a fleet of 20,000 assets: the time until the list's grid shows
// its first page (the list's data control runs its record source, the grid reads the
// rows it shows), timed against the bare SQLite statement of the same query, prepared
// once on a connection opened once, stepped to its first page (and to its end); the
// two first pages also round by round ("times_bare").
//
//   build/bin/asset_list_bench
//
// The data control and grid are the window kit's, set up as the asset list sets up
// its own (its record source, client cursor, cache size 10, read-only, its columns with
// their formats). The fleet database is built once in a private temporary folder and
// removed at the end.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "BenchSupport.h"
#include "assets/frmInventoryList.h"
#include "platform/db/ado/AdoConstants.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/DataGrid.h"
#include "platform/system/Heap.h"
#include "shared/GenericADO.h"

namespace {

constexpr int kAssets = 20000;
constexpr int kFirstPage = 25;  // rows the list shows at its design size, with room

std::optional<fu::bench::ScratchFolder> g_folder;
std::string g_path;

// The list's in-service record source as SQLite runs it.
const char* const kBareSource =
    "SELECT \"Vehicles\".*, \"Divisions\".\"Description\" FROM \"Vehicles\" LEFT JOIN \"Divisions\" ON "
    "\"Vehicles\".\"Division ID\" = \"Divisions\".\"Division ID\" WHERE \"No_Longer_In_Service\" = 0 ORDER BY "
    "\"Vehicles\".\"Asset ID\"";

// Rows written straight into the file in one transaction: the engine's row
// operations would commit each row with a full sync.
void fillFleet() {
    using fu::bench::exec;
    sqlite3* db = nullptr;
    sqlite3_open(g_path.c_str(), &db);
    exec(db, "BEGIN");
    const char* divisions[] = {"PW", "PARK", "UTIL", "FIRE"};
    for (const char* d : divisions)
        exec(db, std::string("INSERT INTO \"Divisions\" (\"Division ID\", \"Description\") VALUES ('") + d +
                     "', 'Division " + d + "')");
    sqlite3_stmt* v = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO \"Vehicles\" (\"Asset ID\", \"Description\", \"VIN/Serial Number\", \"Division "
                       "ID\", \"Class ID\", \"Purchase Date\", \"Purchase Price\", \"Model Year\", "
                       "\"No_Longer_In_Service\") VALUES (?, 'Half Ton Pickup', ?, ?, 'PU', '2018-03-01 00:00:00', "
                       "28450.0, '2018', ?)",
                       -1, &v, nullptr);
    for (int i = 1; i <= kAssets; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "A%05d", i);
        const std::string vin = std::string("VIN") + id;
        sqlite3_bind_text(v, 1, id, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(v, 2, vin.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(v, 3, divisions[i % 4], -1, SQLITE_STATIC);
        sqlite3_bind_int(v, 4, i % 10 == 0 ? 1 : 0);
        sqlite3_step(v);
        sqlite3_reset(v);
    }
    sqlite3_finalize(v);
    exec(db, "COMMIT");
    sqlite3_close(db);
}

void buildFleet() {
    g_folder.emplace("fu-asset-list-bench");
    g_path = g_folder->file("KD.MDB");
    fu::bench::createMainDatabase(g_path, {"Divisions", "Vehicles"});
    fillFleet();
}

// The list's data control and grid, set up as the asset list sets up its own.
struct AssetList {
    QWidget window;
    fu::forms::AdoDataControl* data = new fu::forms::AdoDataControl(&window, "adoAssets");
    fu::forms::DataGrid* grid = new fu::forms::DataGrid(&window, "InventoryGrid");
    AssetList() {
        std::string connect = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + g_path + ";Persist Security Info=False";
        GenericADO::ConfigureAdodc(*data, connect, "", fu::ado::adUseClient, 10);
        data->setLockType(fu::ado::adLockReadOnly);
        grid->setColumns(frmInventoryList::ListColumns());
        grid->setDataSource(data);
    }
    // The list's refresh and the first page as the grid shows it: every cell's text. Only
    // what the window itself does: the rows the grid knows of, no count of them all.
    int showFirstPage() {
        data->setRecordSource(frmInventoryList::kInServiceSource);
        data->Refresh();
        const int rows = std::min(kFirstPage, grid->tableModel()->rowCount());
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < grid->ColumnCount(); ++c) benchmark::DoNotOptimize(grid->tableModel()->text(r, c));
        return rows;
    }
};

void BM_ListFirstPage(benchmark::State& state) {
    AssetList list;
    int rows = 0;
    for (auto _ : state) rows = list.showFirstPage();
    state.counters["rows_shown"] = rows;
}

void BM_BareQueryFirstPage(benchmark::State& state) {
    fu::bench::stepBareQuery(state, g_path, kBareSource, kFirstPage);
}
void BM_BareQueryAllRows(benchmark::State& state) { fu::bench::stepBareQuery(state, g_path, kBareSource, -1); }

// The two first pages round by round: "times_bare" is the list's over the bare query's.
void BM_ListAgainstBareFirstPage(benchmark::State& state) {
    AssetList list;
    fu::bench::BareQuery bare(g_path, kBareSource);
    fu::bench::pairedRounds(
        state, "list", [&] { list.showFirstPage(); }, "bare", [&] { bare.run(kFirstPage); });
}

}  // namespace

BENCHMARK(BM_ListFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQueryFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQueryAllRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListAgainstBareFirstPage)->Iterations(201)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    fu::sys::keepFreedHeap();
    const int rc = fu::bench::runBenchmarks(argc, argv, true, buildFleet);
    g_folder.reset();
    return rc;
}
