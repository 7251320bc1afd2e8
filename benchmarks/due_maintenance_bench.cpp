// The maintenance-due list over a fleet of 100,000 assets with 4 schedule lines each
// and 1,000,000 odometer readings, timed against the bare SQLite statements it runs
// (the same translated SQL, prepared once, bound and stepped), so the cost of the
// engine layer and the rules shows apart from the cost of the reads themselves. Each
// figure is taken after a warm-up and repeated; the medians are the figures to quote.
//
//   build/bin/due_maintenance_bench
//
// The fleet database is built once in a private temporary folder and removed at the
// end. Every asset has 10 odometer readings and 5 transactions, each with one task
// line, so each asset's queries return realistic row counts.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "platform/db/Engine.h"
#include "platform/db/Session.h"
#include "platform/db/sql/JetSql.h"
#include "platform/system/Heap.h"
#include "rules/DueMaintenanceData.h"

namespace {

using fu::db::Session;
using fu::sys::DateTime;

constexpr int kAssets = 100000;
constexpr int kLinesPerAsset = 4;
constexpr int kReadingsPerAsset = 10;
constexpr int kTransactionsPerAsset = 5;

std::optional<fu::bench::ScratchFolder> g_folder;
std::string g_path;

using fu::bench::exec;

std::string assetIdOf(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "A%05d", i);
    return buf;
}

// Rows written straight into the file in one transaction: the engine's row
// operations would commit each row with a full sync.
void fillFleet() {
    sqlite3* db = nullptr;
    sqlite3_open(g_path.c_str(), &db);
    exec(db, "BEGIN");
    for (int t = 1; t <= kLinesPerAsset; ++t)
        exec(db, "INSERT INTO \"Maintenance Types\" (\"ID\", \"Description\") VALUES (" + std::to_string(t) +
                     ", 'Task " + std::to_string(t) + "')");
    sqlite3_stmt* v = nullptr;
    sqlite3_stmt* o = nullptr;
    sqlite3_stmt* l = nullptr;
    sqlite3_stmt* x = nullptr;
    sqlite3_stmt* p = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO \"Vehicles\" (\"Asset ID\", \"Description\", \"Purchase Date\", "
                       "\"No_Longer_In_Service\") VALUES (?, ?, '2018-03-01 00:00:00', ?)",
                       -1, &v, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO \"Odometer Entries\" (\"Asset ID\", \"Date\", \"Mileage\") VALUES (?, ?, ?)",
                       -1, &o, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO \"Maintenance Schedule\" (\"Asset ID\", \"Line Item\", \"Type ID\", "
                       "\"Monthly Frequently\", \"Usage Frequency\") VALUES (?, ?, ?, ?, ?)",
                       -1, &l, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO \"Maintenance Transactions\" (\"Asset ID\", \"Transaction Date\", \"Mileage\", "
                       "\"Type_ID\") VALUES (?, ?, ?, 0)",
                       -1, &x, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO \"Maintenance_Performed\" (\"Maintenance_Entry_ID\", \"Maintenance_Type_ID\") "
                       "VALUES (?, ?)",
                       -1, &p, nullptr);
    const auto run = [](sqlite3_stmt* st) {
        sqlite3_step(st);
        sqlite3_reset(st);
    };
    const DateTime start = DateTime::fromParts(2025, 1, 6);
    for (int a = 1; a <= kAssets; ++a) {
        const std::string id = assetIdOf(a);
        sqlite3_bind_text(v, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(v, 2, ("Asset " + id).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(v, 3, a % 50 == 0 ? 1 : 0);  // one in fifty retired
        run(v);
        const double perWeek = 50.0 + a % 200;
        for (int r = 0; r < kReadingsPerAsset; ++r) {
            const std::string date = start.addDays(7 * r * 6).toIso();
            sqlite3_bind_text(o, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(o, 2, date.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(o, 3, perWeek * 6 * r);
            run(o);
        }
        for (int t = 1; t <= kLinesPerAsset; ++t) {
            sqlite3_bind_text(l, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(l, 2, t);
            sqlite3_bind_int(l, 3, t);
            sqlite3_bind_int(l, 4, t % 3 == 0 ? 0 : 3 * t);
            sqlite3_bind_int(l, 5, t % 2 == 0 ? 1000 * t : 0);
            run(l);
        }
        for (int t = 0; t < kTransactionsPerAsset; ++t) {
            const std::string date = start.addDays(76 * t).toIso();
            sqlite3_bind_text(x, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(x, 2, date.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(x, 3, perWeek * 76.0 / 7.0 * t);
            run(x);
            sqlite3_bind_int64(p, 1, sqlite3_last_insert_rowid(db));
            sqlite3_bind_int(p, 2, 1 + (a + t) % kLinesPerAsset);
            run(p);
        }
    }
    for (sqlite3_stmt* st : {v, o, l, x, p}) sqlite3_finalize(st);
    exec(db, "COMMIT");
    sqlite3_close(db);
}

void buildFleet() {
    g_folder.emplace("fu-due-bench");
    g_path = g_folder->file("KD.MDB");
    // The tables the rules read, as the delivered main database declares them.
    fu::bench::createMainDatabase(g_path,
                                  {"Vehicles", "Odometer Entries", "Maintenance Schedule", "Maintenance Transactions",
                                   "Maintenance_Performed", "Maintenance Types", "Parameters"});
    fillFleet();
}

std::string translated(const char* jet) {
    const auto noStar = [](const std::string&) -> std::optional<std::vector<std::string>> { return std::nullopt; };
    return fu::db::sql::translate(jet, noStar).sql;
}

const DateTime kToday = DateTime::fromParts(2026, 6, 15, 9, 0);
const DateTime kDueBy = DateTime::fromParts(2026, 6, 29);

// ---------------------------------------------------------------- the list

void BM_FleetMaintenanceDue(benchmark::State& state) {
    auto s = Session::open(g_path, fu::db::OpenOptions{false, true, "Admin"});
    std::size_t dueLines = 0;
    for (auto _ : state) {
        dueLines = 0;
        const auto n = fu::rules::FleetMaintenanceDue(
            *s, kDueBy, 500.0F, kToday, [&](const fu::rules::AssetDueReport& r) { dueLines += r.due.due.size(); });
        benchmark::DoNotOptimize(n);
    }
    state.counters["due_lines"] = static_cast<double>(dueLines);
}

struct Bare {
    sqlite3* db = nullptr;
    std::int64_t cells = 0;
    Bare() { sqlite3_open_v2(g_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr); }
    ~Bare() { sqlite3_close(db); }
    sqlite3_stmt* prepare(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        return st;
    }
    // Steps through every row, touching every column, and resets the statement.
    void readAll(sqlite3_stmt* st) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_TEXT) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                ++cells;
            }
        }
        sqlite3_reset(st);
    }
};

// The list's statements, bare: prepared once, bound and stepped, every column read,
// no rules. Per list: the assets; per block of assets: their schedule lines, readings,
// transactions and performances.
void BM_FleetBareQueries(benchmark::State& state) {
    Bare b;
    using namespace fu::rules::DueSql;
    sqlite3_stmt* assets = b.prepare(translated(kAssetsInService));
    std::vector<sqlite3_stmt*> perBlock;
    for (const char* q : {kFleetScheduleLines, kBlockReadings, kBlockTransactions, kBlockPerformances})
        perBlock.push_back(b.prepare(translated(q)));
    for (auto _ : state) {
        std::vector<std::string> ids;
        while (sqlite3_step(assets) == SQLITE_ROW)
            ids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(assets, 1)));
        sqlite3_reset(assets);
        for (std::size_t first = 0; first < ids.size(); first += fu::rules::kDueBlockAssets) {
            const std::size_t last = std::min(first + fu::rules::kDueBlockAssets, ids.size()) - 1;
            for (sqlite3_stmt* st : perBlock) {
                sqlite3_bind_text(st, 1, ids[first].c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, ids[last].c_str(), -1, SQLITE_TRANSIENT);
                b.readAll(st);
            }
        }
    }
    benchmark::DoNotOptimize(b.cells);
    for (sqlite3_stmt* st : perBlock) sqlite3_finalize(st);
    sqlite3_finalize(assets);
}

// ---------------------------------------------------------------- one asset (the page)

void BM_AssetMaintenanceDue(benchmark::State& state) {
    auto s = Session::open(g_path, fu::db::OpenOptions{false, true, "Admin"});
    int a = 0;
    for (auto _ : state) {
        const auto r = fu::rules::AssetMaintenanceDue(*s, assetIdOf(1 + a++ % kAssets), kDueBy, 500.0F, kToday);
        benchmark::DoNotOptimize(r);
    }
}

// The page's statements, bare: asset row, newest reading, highest-mileage
// transaction, schedule lines, performances.
void BM_AssetBareQueries(benchmark::State& state) {
    Bare b;
    using namespace fu::rules::DueSql;
    std::vector<sqlite3_stmt*> perAsset;
    for (const char* q : {kAsset, kNewestReading, kHighestTransaction, kScheduleLines, kPerformances})
        perAsset.push_back(b.prepare(translated(q)));
    int a = 0;
    for (auto _ : state) {
        const std::string id = assetIdOf(1 + a++ % kAssets);
        for (sqlite3_stmt* st : perAsset) {
            sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            b.readAll(st);
        }
    }
    for (sqlite3_stmt* st : perAsset) sqlite3_finalize(st);
}

// For comparison, bare as well: one history query per schedule line, task lines of
// the line's type left-joined to the transactions and filtered by asset. The outer
// join fixes the order of the tables, so each query walks every task line of that
// type in the whole fleet: the shape the rules avoid.
void BM_AssetBarePerLineHistory(benchmark::State& state) {
    Bare b;
    using namespace fu::rules::DueSql;
    sqlite3_stmt* schedule = b.prepare(translated(kScheduleLines));
    sqlite3_stmt* history = b.prepare(translated(
        "SELECT [Maintenance Transactions].[Transaction Date], [Maintenance Transactions].[Mileage] "
        "FROM [Maintenance_Performed] LEFT JOIN [Maintenance Transactions] "
        "ON [Maintenance_Performed].[Maintenance_Entry_ID] = [Maintenance Transactions].[ID] "
        "WHERE [Maintenance_Performed].[Maintenance_Type_ID] = ? AND [Maintenance Transactions].[Asset ID] = ? "
        "ORDER BY [Maintenance Transactions].[Transaction Date] DESC"));
    int a = 0;
    for (auto _ : state) {
        const std::string id = assetIdOf(1 + a++ % kAssets);
        std::vector<std::int64_t> types;
        sqlite3_bind_text(schedule, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(schedule) == SQLITE_ROW) types.push_back(sqlite3_column_int64(schedule, 2));
        sqlite3_reset(schedule);
        for (std::int64_t t : types) {
            sqlite3_bind_int64(history, 1, t);
            sqlite3_bind_text(history, 2, id.c_str(), -1, SQLITE_TRANSIENT);
            b.readAll(history);
        }
    }
    sqlite3_finalize(schedule);
    sqlite3_finalize(history);
}

void BM_EstimateExtraUsage(benchmark::State& state) {
    auto s = Session::open(g_path, fu::db::OpenOptions{false, true, "Admin"});
    int a = 0;
    for (auto _ : state) {
        const auto e = fu::rules::EstimateExtraUsage(*s, assetIdOf(1 + a++ % kAssets));
        benchmark::DoNotOptimize(e);
    }
}

void BM_EstimateBareQueries(benchmark::State& state) {
    Bare b;
    using namespace fu::rules::DueSql;
    sqlite3_stmt* readings = b.prepare(translated(kEstimateReadings));
    sqlite3_stmt* transactions = b.prepare(translated(kEstimateTransactions));
    int a = 0;
    for (auto _ : state) {
        const std::string id = assetIdOf(1 + a++ % kAssets);
        for (sqlite3_stmt* st : {readings, transactions}) {
            sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            b.readAll(st);
        }
    }
    sqlite3_finalize(readings);
    sqlite3_finalize(transactions);
}

}  // namespace

BENCHMARK(BM_FleetMaintenanceDue)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1)->Repetitions(5);
BENCHMARK(BM_FleetBareQueries)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1)->Repetitions(5);
BENCHMARK(BM_AssetMaintenanceDue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AssetBareQueries)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AssetBarePerLineHistory)->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(BM_EstimateExtraUsage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EstimateBareQueries)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    fu::sys::keepFreedHeap();
    const int rc = fu::bench::runBenchmarks(argc, argv, false, buildFleet);
    g_folder.reset();
    return rc;
}
