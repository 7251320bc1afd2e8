// The transaction list over 100,000 transactions: the time until the list's grid
// shows its first page (the list's data control runs its record source, the grid reads
// the rows it shows), timed against the bare SQLite statement of the same query stepped
// to its first page and to its end.
//
//   build/bin/transaction_list_bench
//
// The list is the program's own window (frmTransactionList) on the delivered main
// database, whose demonstration transactions are copied until the table holds 100,000
// rows. The database is built once in a private temporary folder and removed at the end.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "builder/DeliveredFiles.h"
#include "ledger/frmTransactionList.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Forms.h"
#include "shared/TollbrakenGlobals.h"

namespace {

namespace fs = std::filesystem;

constexpr long kTransactions = 100000;
constexpr int kFirstPage = 25;  // rows the list shows at its design size, with room

fs::path g_dir;
std::string g_path;

// The list's record source, and the same query as SQLite runs it.
const char* const kListSource = "SELECT * FROM [Maintenance Transactions] ORDER BY [Asset ID], [Transaction Date]";
const char* const kBareSource =
    "SELECT * FROM \"Maintenance Transactions\" ORDER BY \"Asset ID\", \"Transaction Date\"";

void exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string m = err ? err : "?";
        sqlite3_free(err);
        throw std::runtime_error(m + ": " + sql);
    }
}

long count(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM \"Maintenance Transactions\"", -1, &st, nullptr);
    sqlite3_step(st);
    const long n = static_cast<long>(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    return n;
}

// The demonstration rows copied (without their IDs) until there are enough, straight
// into the file in one transaction: the engine's row operations would commit each row
// with a full sync. The copies keep every stored value as the program wrote it.
void fillTransactions() {
    sqlite3* db = nullptr;
    sqlite3_open(g_path.c_str(), &db);
    std::vector<std::string> columns;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM \"Maintenance Transactions\" LIMIT 0", -1, &st, nullptr);
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            if (std::string(sqlite3_column_name(st, c)) != "ID") columns.push_back(sqlite3_column_name(st, c));
        sqlite3_finalize(st);
    }
    std::string list;
    for (const auto& c : columns) list += (list.empty() ? "\"" : ", \"") + c + "\"";
    exec(db, "BEGIN");
    while (count(db) < kTransactions)
        exec(db, "INSERT INTO \"Maintenance Transactions\" (" + list + ") SELECT " + list +
                     " FROM \"Maintenance Transactions\"");
    exec(db,
         "DELETE FROM \"Maintenance Transactions\" WHERE \"ID\" > (SELECT \"ID\" FROM \"Maintenance "
         "Transactions\" ORDER BY \"ID\" LIMIT 1 OFFSET " +
             std::to_string(kTransactions - 1) + ")");
    exec(db, "COMMIT");
    sqlite3_close(db);
}

void buildLedger() {
    g_dir = fs::temp_directory_path() / ("transaction-list-bench-" + std::to_string(::getpid()));
    fs::create_directories(g_dir);
    fu::release::writeDeliveredDatabases(g_dir.string(), fu::sys::DateTime::fromParts(2026, 12, 14));
    g_path = (g_dir / "KD.MDB").string();
    fillTransactions();
    TollbrakenGlobals::MainDBPath = g_path;
    TollbrakenGlobals::MainConnect =
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + g_path + ";Mode=Share Deny None;Persist Security Info=False";
}

// The list's refresh and the first page as its grid shows it: every cell's text.
void BM_ListFirstPage(benchmark::State& state) {
    auto& list = fu::forms::Forms::get<frmTransactionList>();
    list.Load();
    auto& grid = *list.grdTransactions;
    for (auto _ : state) {
        list.adoTransactions->setRecordSource(kListSource);
        list.adoTransactions->Refresh();
        const int rows = std::min(kFirstPage, grid.RowCount());
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < grid.ColumnCount(); ++c) benchmark::DoNotOptimize(grid.tableModel()->text(r, c));
    }
    state.counters["rows"] = grid.RowCount();
    fu::forms::Forms::unloadAll();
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
    // The window needs a widget application; no display is needed.
    std::vector<char*> qtArgs{argv[0], const_cast<char*>("-platform"), const_cast<char*>("offscreen"), nullptr};
    int qtArgc = 3;
    QApplication app(qtArgc, qtArgs.data());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    buildLedger();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(g_dir, ec);
    return 0;
}
