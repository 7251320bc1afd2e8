// The transaction list over 100,000 transactions: the time until the list's grid
// shows its first page (the list's data control runs its record source, the grid reads
// the rows it shows), timed against the bare SQLite statement of the same query,
// prepared once on a connection opened once, stepped to its first page (and to its end);
// the two first pages also round by round ("times_bare").
//
//   build/bin/transaction_list_bench
//
// The list is the program's own window (frmTransactionList) on the delivered main
// database, whose demonstration transactions are copied until the table holds 100,000
// rows. The database is built once in a private temporary folder and removed at the end.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "builder/DeliveredFiles.h"
#include "ledger/frmTransactionList.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Form.h"
#include "shared/TollbrakenGlobals.h"

namespace {

constexpr long kTransactions = 100000;
constexpr int kFirstPage = 25;  // rows the list shows at its design size, with room

std::optional<fu::bench::ScratchFolder> g_folder;
std::string g_path;

// The list's record source, and the same query as SQLite runs it.
const char* const kListSource = "SELECT * FROM [Maintenance Transactions] ORDER BY [Asset ID], [Transaction Date]";
const char* const kBareSource =
    "SELECT * FROM \"Maintenance Transactions\" ORDER BY \"Asset ID\", \"Transaction Date\"";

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
    using fu::bench::exec;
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
    g_folder.emplace("fu-transaction-list-bench");
    fu::release::writeDeliveredDatabases(g_folder->dir().string(), fu::sys::DateTime::fromParts(2026, 12, 14));
    g_path = g_folder->file("KD.MDB");
    fillTransactions();
    TollbrakenGlobals::MainDBPath = g_path;
    TollbrakenGlobals::MainConnect =
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + g_path + ";Mode=Share Deny None;Persist Security Info=False";
}

// The list's refresh and the first page as its grid shows it: every cell's text. Only
// what the window itself does: the rows the grid knows of, no count of them all.
int showFirstPage(frmTransactionList& list) {
    auto& grid = *list.grdTransactions;
    list.adoTransactions->setRecordSource(kListSource);
    list.adoTransactions->Refresh();
    const int rows = std::min(kFirstPage, grid.tableModel()->rowCount());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < grid.ColumnCount(); ++c) benchmark::DoNotOptimize(grid.tableModel()->text(r, c));
    return rows;
}

void BM_ListFirstPage(benchmark::State& state) {
    auto& list = fu::forms::Forms::get<frmTransactionList>();
    list.Load();
    int rows = 0;
    for (auto _ : state) rows = showFirstPage(list);
    state.counters["rows_shown"] = rows;
    fu::forms::Forms::unloadAll();
}

void BM_BareQueryFirstPage(benchmark::State& state) {
    fu::bench::stepBareQuery(state, g_path, kBareSource, kFirstPage);
}
void BM_BareQueryAllRows(benchmark::State& state) { fu::bench::stepBareQuery(state, g_path, kBareSource, -1); }

// The two first pages round by round: "times_bare" is the list's over the bare query's.
void BM_ListAgainstBareFirstPage(benchmark::State& state) {
    auto& list = fu::forms::Forms::get<frmTransactionList>();
    list.Load();
    fu::bench::BareQuery bare(g_path, kBareSource);
    fu::bench::pairedRounds(
        state, "list", [&] { showFirstPage(list); }, "bare", [&] { bare.run(kFirstPage); });
    fu::forms::Forms::unloadAll();
}

}  // namespace

BENCHMARK(BM_ListFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQueryFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQueryAllRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListAgainstBareFirstPage)->Iterations(201)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    const int rc = fu::bench::runBenchmarks(argc, argv, true, buildLedger);
    g_folder.reset();
    return rc;
}
