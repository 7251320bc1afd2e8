// The asset list over a fleet of 20,000 assets: the time until the list's grid shows
// its first page (the list's data control runs its record source, the grid reads the
// rows it shows), timed against the bare SQLite statement of the same query stepped
// to its first page and to its end.
//
//   build/bin/asset_list_bench
//
// The data control and grid are the window kit's, set up as the asset list sets up
// its own (client cursor, cache size 10, read-only, the 25 columns with their
// formats). The fleet database is built once in a private temporary folder and
// removed at the end.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/Engine.h"
#include "platform/db/Session.h"
#include "platform/db/ado/AdoConstants.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/DataGrid.h"
#include "platform/system/Heap.h"
#include "shared/GenericADO.h"

namespace {

namespace fs = std::filesystem;
using fu::db::ColumnDef;
using fu::db::IndexDef;
using fu::db::IndexField;
using fu::db::JetType;
using fu::db::Session;
using fu::db::TableDef;

constexpr int kAssets = 20000;
constexpr int kFirstPage = 25;  // rows the list shows at its design size, with room

fs::path g_dir;
std::string g_path;

// The asset list's record source with the in-service filter.
const char* const kListSource =
    "SELECT Vehicles.*, Divisions.Description FROM Vehicles LEFT JOIN Divisions ON Vehicles.[Division ID] = "
    "Divisions.[Division ID] WHERE No_Longer_In_Service = False ORDER BY Vehicles.[Asset ID]";
// The same query as SQLite runs it.
const char* const kBareSource =
    "SELECT \"Vehicles\".*, \"Divisions\".\"Description\" FROM \"Vehicles\" LEFT JOIN \"Divisions\" ON "
    "\"Vehicles\".\"Division ID\" = \"Divisions\".\"Division ID\" WHERE \"No_Longer_In_Service\" = 0 ORDER BY "
    "\"Vehicles\".\"Asset ID\"";

ColumnDef column(const std::string& name, JetType type, int size = 0) {
    ColumnDef c;
    c.name = name;
    c.type = type;
    c.size = size;
    return c;
}
ColumnDef counter() {
    ColumnDef c = column("ID", JetType::Long);
    c.autoIncrement = true;
    c.required = true;
    return c;
}
IndexDef index(const std::string& name, std::initializer_list<const char*> fields, bool unique = false) {
    IndexDef ix;
    ix.name = name;
    for (const char* f : fields) ix.fields.push_back(IndexField{f});
    ix.unique = unique;
    return ix;
}
IndexDef primaryKey() {
    IndexDef ix = index("PrimaryKey", {"ID"}, true);
    ix.primary = true;
    ix.required = true;
    return ix;
}

// The columns of the delivered Vehicles table the list shows, with its indexes.
void createTables(Session& s) {
    std::vector<ColumnDef> cols{counter(),
                                column("Asset ID", JetType::Text, 12),
                                column("Description", JetType::Text, 30),
                                column("VIN/Serial Number", JetType::Text, 30),
                                column("Division ID", JetType::Text, 4),
                                column("Location ID", JetType::Text, 4),
                                column("Class ID", JetType::Text, 4),
                                column("Entry Date", JetType::Date),
                                column("Purchase Date", JetType::Date),
                                column("Purchase Price", JetType::Currency),
                                column("Replacement Date", JetType::Date),
                                column("Fuel Type", JetType::Long),
                                column("Meter Type", JetType::Text, 1),
                                column("Model Year", JetType::Text, 4),
                                column("Life Maintenance Cost", JetType::Currency),
                                column("Life Operational Cost", JetType::Currency),
                                column("Life Fuel Cost", JetType::Currency),
                                column("Life Usage Cost", JetType::Currency),
                                column("Notes", JetType::Memo),
                                column("Type", JetType::Text, 4),
                                column("Secondary Asset ID", JetType::Text, 12),
                                column("Created By", JetType::Text, 20),
                                column("Date Created", JetType::Date),
                                column("Updated By", JetType::Text, 20),
                                column("Last Updated", JetType::Date),
                                column("No_Longer_In_Service", JetType::Boolean)};
    s.createTable(
        TableDef{"Vehicles",
                 cols,
                 {primaryKey(), index("Asset ID", {"Asset ID"}, true), index("Division ID", {"Division ID"})}});
    s.createTable(
        TableDef{"Divisions",
                 {counter(), column("Division ID", JetType::Text, 4), column("Description", JetType::Text, 30)},
                 {primaryKey(), index("Division ID", {"Division ID"})}});
}

void exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string m = err ? err : "?";
        sqlite3_free(err);
        throw std::runtime_error(m + ": " + sql);
    }
}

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
    g_dir = fs::temp_directory_path() / ("asset-list-bench-" + std::to_string(::getpid()));
    fs::create_directories(g_dir);
    g_path = (g_dir / "KD.MDB").string();
    fu::db::createDatabase(g_path);
    {
        auto s = Session::open(g_path);
        createTables(*s);
    }
    fillFleet();
}

std::vector<fu::forms::GridColumn> listColumns() {
    const char* money = "\"$\"#,##0.00";
    const char* fields[] = {"ID",
                            "Asset ID",
                            "Vehicles.Description",
                            "VIN/Serial Number",
                            "Division ID",
                            "Location ID",
                            "Class ID",
                            "Entry Date",
                            "Purchase Date",
                            "Purchase Price",
                            "Replacement Date",
                            "Fuel Type",
                            "Meter Type",
                            "Model Year",
                            "Life Maintenance Cost",
                            "Life Operational Cost",
                            "Life Fuel Cost",
                            "Life Usage Cost",
                            "Notes",
                            "Type",
                            "Secondary Asset ID",
                            "Created By",
                            "Date Created",
                            "Updated By",
                            "Last Updated"};
    std::vector<fu::forms::GridColumn> cols;
    for (const char* f : fields) {
        const std::string name = f;
        const bool amount = name == "Purchase Price" || name.rfind("Life ", 0) == 0;
        cols.push_back(fu::forms::GridColumn{name, name, amount ? money : "", -1, true});
    }
    return cols;
}

// The list's refresh and the first page as the grid shows it: every cell's text.
void BM_ListFirstPage(benchmark::State& state) {
    QWidget window;
    auto* data = new fu::forms::AdoDataControl(&window, "adoAssets");
    auto* grid = new fu::forms::DataGrid(&window, "InventoryGrid");
    std::string connect = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + g_path + ";Persist Security Info=False";
    GenericADO::ConfigureAdodc(*data, connect, "", fu::ado::adUseClient, 10);
    data->setLockType(fu::ado::adLockReadOnly);
    grid->setColumns(listColumns());
    grid->setDataSource(data);
    for (auto _ : state) {
        data->setRecordSource(kListSource);
        data->Refresh();
        const int rows = std::min(kFirstPage, grid->RowCount());
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < grid->ColumnCount(); ++c) benchmark::DoNotOptimize(grid->tableModel()->text(r, c));
    }
    state.counters["rows"] = grid->RowCount();
}

void bareQuery(benchmark::State& state, int rowsWanted) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(g_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    long long rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, kBareSource, -1, &st, nullptr);
        rows = 0;
        while ((rowsWanted < 0 || rows < rowsWanted) && sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            ++rows;
        }
        sqlite3_finalize(st);
    }
    state.counters["rows"] = static_cast<double>(rows);
    sqlite3_close(db);
}

void BM_BareQueryFirstPage(benchmark::State& state) { bareQuery(state, kFirstPage); }
void BM_BareQueryAllRows(benchmark::State& state) { bareQuery(state, -1); }

}  // namespace

BENCHMARK(BM_ListFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQueryFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQueryAllRows)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    fu::sys::keepFreedHeap();
    // The grid needs a widget application; no display is needed.
    std::vector<char*> qtArgs{argv[0], const_cast<char*>("-platform"), const_cast<char*>("offscreen"), nullptr};
    int qtArgc = 3;
    QApplication app(qtArgc, qtArgs.data());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    buildFleet();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(g_dir, ec);
    return 0;
}
