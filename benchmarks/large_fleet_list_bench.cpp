// The asset list and the odometer list over a large fleet: 100,000 assets (5,000 of
// them with a 100 KB photograph) and 1,000,000 odometer readings, added to the delivered
// databases' demonstration data. Each list is timed from its data control's Refresh
// until its grid has handed over every cell of the first page, against the bare SQLite
// statement of the same record source, prepared once on a connection opened once,
// stepped to its first page (every column read, photographs included, as SQLite hands
// them over); the two also round by round ("times_bare"). Edit in the odometer list
// window (Space until the reading's window is up, and back) is timed on the large fleet
// against the same on the demonstration data alone, round by round ("times_demo"), with
// the memory the rounds leave the process holding.
//
//   build/bin/large_fleet_list_bench
//   build/bin/large_fleet_list_bench --benchmark_filter=Odometer   (one list's peak memory)
//
// Every figure is taken after a warm-up and repeated; the medians are the figures to
// quote. peak_rss_mb is the process's peak resident memory so far: run one list per
// process to read its own. The data control and grid are the window kit's, set up as
// the windows set up their own (same record sources, cursor settings and columns).
// The databases are built once in a private temporary folder and removed at the end.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "assets/frmInventoryList.h"
#include "assets/frmOdometerList.h"
#include "assets/frmOdometerMaint.h"
#include "builder/DeliveredFiles.h"
#include "platform/db/Engine.h"
#include "platform/db/Session.h"
#include "platform/db/ado/AdoConstants.h"
#include "platform/db/sql/JetSql.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/system/Heap.h"
#include "shared/GenericADO.h"
#include "shared/TollbrakenGlobals.h"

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
        exec(db, std::string("INSERT OR IGNORE INTO \"Divisions\" (\"Division ID\", \"Description\") VALUES ('") + d +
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

// The delivered databases with their demonstration data, once as delivered and once
// with the large fleet added.
std::string g_demoFolder, g_fleetFolder;

void buildFleet() {
    g_folder.emplace("fu-large-list-bench");
    const auto date = fu::sys::DateTime::fromParts(2026, 12, 14);
    for (auto* folder : {&g_demoFolder, &g_fleetFolder}) {
        *folder = g_folder->file(folder == &g_demoFolder ? "demo" : "fleet");
        std::filesystem::create_directory(*folder);
        fu::release::writeDeliveredDatabases(*folder, date);
    }
    g_path = g_fleetFolder + "/KD.MDB";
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

// The record source as SQLite runs it ("*" expanded as the engine expands it).
std::string bareSql(const char* source) {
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
    return fu::db::sql::translate(source, noStar).sql;
}

// The bare statement, prepared once on a connection opened once, stepped to its first
// page (every column, photographs included, as SQLite hands them over).
void bareFirstPage(benchmark::State& state, const char* source) {
    fu::bench::BareQuery bare(g_path, bareSql(source));
    long long rows = 0;
    for (auto _ : state) rows = bare.run(kFirstPage);
    state.counters["rows_shown"] = static_cast<double>(rows);
}

// A list's data control and grid, set up as the window sets up its own.
struct List {
    QWidget window;
    fu::forms::AdoDataControl* data = new fu::forms::AdoDataControl(&window, "adoList");
    fu::forms::DataGrid* grid = new fu::forms::DataGrid(&window, "grdList");
    const char* source;
    List(const char* recordSource, int cursorLocation, const std::vector<fu::forms::GridColumn>& columns)
        : source(recordSource) {
        const std::string connect =
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + g_path + ";Persist Security Info=False";
        GenericADO::ConfigureAdodc(*data, connect, "", cursorLocation, 10);
        data->setLockType(fu::ado::adLockReadOnly);
        grid->setColumns(columns);
        grid->setDataSource(data);
    }
    // Refresh and the first page as the grid shows it: every cell's text; the rows the
    // grid knows of, no count of them all.
    int showFirstPage() {
        data->setRecordSource(source);
        if (!data->Refresh()) throw std::runtime_error("the list came up empty");
        auto* model = grid->tableModel();
        const int shown = std::min(kFirstPage, model->rowCount());
        for (int r = 0; r < shown; ++r)
            for (int c = 0; c < grid->ColumnCount(); ++c) benchmark::DoNotOptimize(model->text(r, c));
        return shown;
    }
};

void listFirstPage(benchmark::State& state, const char* source, int cursorLocation,
                   const std::vector<fu::forms::GridColumn>& columns) {
    List list(source, cursorLocation, columns);
    int shown = 0;
    for (auto _ : state) shown = list.showFirstPage();
    state.counters["rows_shown"] = shown;
    state.counters["peak_rss_mb"] = fu::bench::peakMegabytes();
}

// The list's first page and the bare statement's, round by round ("times_bare").
void listAgainstBare(benchmark::State& state, const char* source, const std::vector<fu::forms::GridColumn>& columns) {
    List list(source, fu::ado::adUseClient, columns);
    fu::bench::BareQuery bare(g_path, bareSql(source));
    list.showFirstPage();  // warmed up, as the bare statement is by being prepared
    bare.run(kFirstPage);
    fu::bench::pairedRounds(
        state, "list", [&] { list.showFirstPage(); }, "bare", [&] { bare.run(kFirstPage); });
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
void BM_AssetListAgainstBare(benchmark::State& state) { listAgainstBare(state, kAssetSource, assetColumns()); }
void BM_OdometerListAgainstBare(benchmark::State& state) { listAgainstBare(state, kOdometerSource, odometerColumns()); }

// --- Edit in the odometer list window ------------------------------------------------

// Message boxes are answered with their first button and counted: none is expected.
class CountedBoxes final : public fu::forms::DialogResponder {
public:
    int msgBox(const fu::forms::MsgBoxRequest& r) override {
        ++shown;
        return r.buttons() == fu::forms::MbYesNo ? fu::forms::IdYes : fu::forms::IdOK;
    }
    std::string inputBox(const fu::forms::InputBoxRequest&) override { return ++shown, std::string(); }
    int shown = 0;
};

// The event loop's work, windows unloaded deleted too, as the program's own loop does.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The program's globals for a data folder, as its login leaves them.
void useData(const std::string& folder) {
    TollbrakenGlobals::DataPath = folder + "/";
    TollbrakenGlobals::DBUserID = "Admin";
    TollbrakenGlobals::IsAccessDB = true;
    TollbrakenGlobals::CurrentUserName = "Admin";
    TollbrakenGlobals::LoggedIn = true;
    TollbrakenGlobals::MainDBPath = folder + "/KD.MDB";
    TollbrakenGlobals::MainConnect = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + TollbrakenGlobals::MainDBPath +
                                     ";Mode=Share Deny None;Persist Security Info=False";
}

// The odometer list window on a data folder, its row `row` current, as the user leaves
// it before pressing Space.
frmOdometerList& odometerList(const std::string& folder, int row) {
    fu::forms::Forms::unloadAll();
    settle();
    useData(folder);
    auto& list = fu::forms::Forms::get<frmOdometerList>();
    list.Show();
    settle();
    auto& grid = *list.grdOdometers;
    while (grid.tableModel()->rowCount() <= row && grid.tableModel()->canFetchMore(QModelIndex()))
        grid.tableModel()->fetchMore(QModelIndex());
    grid.setRow(row);
    return list;
}

// Resident memory now, in megabytes.
double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Edit (Space) in the odometer list window until its detail window is up, and back
// (Cancel, the list active again, its row in place): on the large fleet's million
// readings against the same on the demonstration data, round by round. The list's row
// is the 100th of its order. "resident_growth_mb": how much more memory the process holds
// after ten more rounds on the large fleet's list, left open, than before them.
void BM_OdometerEditAgainstDemonstrationData(benchmark::State& state) {
    constexpr int kRow = 99;
    auto boxes = std::make_shared<CountedBoxes>();
    fu::forms::installDialogResponder(boxes);
    const auto editOnce = [&](frmOdometerList& list, double& back) {
        list.grdOdometers->setRow(kRow);
        const auto t0 = std::chrono::steady_clock::now();
        list.Edit();
        settle();
        const auto t1 = std::chrono::steady_clock::now();
        auto* maint = fu::forms::Forms::existing<frmOdometerMaint>();
        if (!maint || !maint->isVisible()) throw std::runtime_error("the reading's window did not open");
        maint->CancelButton_Click();
        settle();
        list.activateWindow();
        settle();
        back = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
        if (list.grdOdometers->Row() != kRow) throw std::runtime_error("the list lost its row");
        return std::chrono::duration<double>(t1 - t0).count();
    };
    const auto editRound = [&](const std::string& folder, double& back) {
        return editOnce(odometerList(folder, kRow), back);
    };
    double back = 0;
    editRound(g_fleetFolder, back);  // warmed up: the program's code and the files' pages
    editRound(g_demoFolder, back);
    std::vector<double> fleet, demo, fleetBack, demoBack, ratios;
    for (auto _ : state) {
        double fb = 0, db = 0;
        const double d = editRound(g_demoFolder, db);
        const double f = editRound(g_fleetFolder, fb);
        fleet.push_back(f);
        demo.push_back(d);
        fleetBack.push_back(fb);
        demoBack.push_back(db);
        ratios.push_back(f / d);
    }
    // The memory: the list on the large fleet open, Edit and back again and again.
    auto& list = odometerList(g_fleetFolder, kRow);
    editOnce(list, back);
    const double before = residentMegabytes();
    double most = before;
    for (int i = 0; i < 10; ++i) {
        editOnce(list, back);
        most = std::max(most, residentMegabytes());
    }
    fu::forms::Forms::unloadAll();
    settle();
    fu::forms::installDialogResponder(nullptr);
    if (boxes->shown > 0) state.SkipWithError("a message box came up");
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["fleet_edit_ms"] = median(fleet) * 1e3;
    state.counters["demo_edit_ms"] = median(demo) * 1e3;
    state.counters["fleet_back_ms"] = median(fleetBack) * 1e3;
    state.counters["demo_back_ms"] = median(demoBack) * 1e3;
    state.counters["times_demo"] = median(ratios);
    state.counters["times_demo_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["times_demo_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["resident_growth_mb"] = most - before;
}

}  // namespace

BENCHMARK(BM_AssetListFirstPage)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->Repetitions(5);
BENCHMARK(BM_AssetBareFirstPage)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->Repetitions(5);
BENCHMARK(BM_OdometerListFirstPage)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->Repetitions(5);
BENCHMARK(BM_OdometerBareFirstPage)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->Repetitions(5);
BENCHMARK(BM_AssetListAgainstBare)->Iterations(201)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdometerListAgainstBare)->Iterations(201)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdometerEditAgainstDemonstrationData)->Iterations(21)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    fu::sys::keepFreedHeap();
    const int rc = fu::bench::runBenchmarks(argc, argv, true, buildFleet);
    g_folder.reset();
    return rc;
}
