// The report engine over 10,000, 100,000 and 1,000,000 rows.
//
// A grouped report (two group levels, a formula field, totals): the time until its
// preview window holds its first page, and the time to write the whole report as a PDF
// file, each from opening the job; against the bare reads of the same rows in the
// report's order (SQLite stepping the statement, and the engine's keyed cursor the
// report reads through). The report's table has an index in the report's order, as the
// delivered tables have for the shipped reports (odometer readings and transactions by
// Asset ID and date); the first page of the same report over a table without one is
// timed too, since its rows must then be sorted whole before the first of them is known.
//
// The date-range reports as users run them (BM_DateRange...): the shipped definitions
// of 009 (Odometer Listing by Asset) and 013 (Gas Mileage Costs), with the selection and
// sort their prompt windows write, for the prompts' default fortnight and for the whole
// history, over a main database in the delivered schema whose odometer readings and
// transactions number 10,000 / 100,000 / 1,000,000 each: 500 assets, each read and
// each with a transaction once a day up to the day the benchmark's clock shows
// (12/14/2026), so the fortnight holds the same rows at every size while the history
// grows (20 days to five and a half years); every third transaction a fill. And over a
// dozen assets with the same rows between them (histories about 40 times as long, as
// copies of the demonstration fleet would give). The time until the preview window holds
// the first page, from opening the job.
//
//   build/bin/report_bench
//   build/bin/report_bench --benchmark_filter=/1000000    the peak memory of 1,000,000 rows
//
// Counters: rows; per_row (the time per row of the report); pages; peak_rss_mb, the
// process's peak resident memory so far (run one size per process to read a size's
// own). The fleet databases and the definition are written in a private temporary
// folder, removed at the end; the rows the report keeps while it is laid out go to the
// system's temporary folder and are gone with the job.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "BenchSupport.h"
#include "platform/db/Engine.h"
#include "platform/db/Session.h"
#include "platform/print/PreviewWindow.h"
#include "platform/print/PrintEngine.h"
#include "platform/system/Heap.h"
#include "shared/ReportRules.h"

namespace {

namespace fs = std::filesystem;
using fu::db::ColumnDef;
using fu::db::JetType;

std::optional<fu::bench::ScratchFolder> g_folder;
std::string g_definition;

const char* kReportOrder =
    "SELECT * FROM [Maintenance Transactions] ORDER BY [Division ID], [Class ID], [Asset ID], [ID]";

ColumnDef column(const std::string& name, JetType type, int size = 0) {
    ColumnDef c;
    c.name = name;
    c.type = type;
    c.size = size;
    return c;
}

// The database of `rows` transactions, with (or without) an index in the report's order.
const std::string& database(int rows, bool indexed) {
    static std::map<std::pair<int, bool>, std::string> made;
    auto& path = made[{rows, indexed}];
    if (!path.empty()) return path;
    path = g_folder->file("KD-" + std::to_string(rows) + (indexed ? "" : "-plain") + ".MDB");
    fu::db::createDatabase(path);
    {
        auto s = fu::db::Session::open(path);
        fu::db::TableDef t;
        t.name = "Maintenance Transactions";
        t.columns = {column("ID", JetType::Long),
                     column("Asset ID", JetType::Text, 10),
                     column("Division ID", JetType::Text, 4),
                     column("Class ID", JetType::Text, 4),
                     column("Transaction Date", JetType::Date),
                     column("Mileage", JetType::Single),
                     column("Total Cost", JetType::Currency)};
        if (indexed) {
            fu::db::IndexDef order;
            order.name = "Report Order";
            for (const char* f : {"Division ID", "Class ID", "Asset ID"}) order.fields.push_back(fu::db::IndexField{f});
            t.indexes.push_back(order);
        }
        s->createTable(t);
    }
    // The rows go in with SQLite directly, as the engine stores them (dates as text,
    // currency as its amount), so building the fixture takes no time to speak of.
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    fu::bench::exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO \"Maintenance Transactions\" (\"ID\", \"Asset ID\", \"Division ID\", \"Class ID\", "
                       "\"Transaction Date\", \"Mileage\", \"Total Cost\") VALUES (?, ?, ?, ?, ?, ?, ?)",
                       -1, &st, nullptr);
    for (int i = 0; i < rows; ++i) {
        const std::string asset = "A" + std::to_string(1000 + i % 500), division = "D" + std::to_string(i % 7),
                          cls = "C" + std::to_string(i % 13),
                          date = fu::sys::DateTime::fromParts(2007, 1 + i % 12, 1 + i % 28).toIso();
        sqlite3_bind_int(st, 1, i + 1);
        sqlite3_bind_text(st, 2, asset.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, division.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, cls.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 6, 1000.0 + i);
        sqlite3_bind_double(st, 7, (123456 + i) / 10000.0);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    fu::bench::exec(db, "COMMIT");
    sqlite3_close(db);
    return path;
}

void writeDefinition() {
    g_definition = g_folder->file("kdr900.rpt");
    std::ofstream(g_definition)
        << "FLEET-REPORT 1\nTABLE \"Maintenance Transactions\"\nFORMULA RptTitle1 = \"Costs by Division\"\n"
        << "FORMULA PerMile = {Maintenance Transactions.Total Cost} / {Maintenance Transactions.Mileage}\n"
        << "SORT {Maintenance Transactions.Asset ID} ASCENDING\n"
        << "GROUP {Maintenance Transactions.Division ID}\n"
        << "GROUPFOOTER \"Total for \" & {Maintenance Transactions.Division ID}\n"
        << "GROUP {Maintenance Transactions.Class ID}\n"
        << "COLUMN \"Asset\" WIDTH 1.2 = {Maintenance Transactions.Asset ID}\n"
        << "COLUMN \"Date\" WIDTH 1.2 = {Maintenance Transactions.Transaction Date}\n"
        << "COLUMN \"Miles\" WIDTH 1.2 RIGHT FORMAT \"###0.0\" = {Maintenance Transactions.Mileage}\n"
        << "COLUMN \"Per mile\" WIDTH 1.2 RIGHT FORMAT \"###0.00\" = {@PerMile}\n"
        << "COLUMN \"Cost\" WIDTH 1.6 RIGHT FORMAT \"$#,##0.00;($#,##0.00)\" = {Maintenance Transactions.Total Cost}\n"
        << "TOTAL COUNT \"Asset\"\nTOTAL SUM \"Cost\"\n";
}

std::int16_t openLocatedJob(const std::string& db) {
    const std::int16_t job = fu::print::PEOpenPrintJob(g_definition);
    fu::print::PETableLocation l;
    l.Location = db;
    fu::print::PESetNthTableLocation(job, 0, l);
    return job;
}

void counters(benchmark::State& state, int rows) {
    state.counters["rows"] = rows;
    state.counters["per_row"] =
        benchmark::Counter(rows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_rss_mb"] = fu::bench::peakMegabytes();
}

void BM_BareQuerySqlite(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const std::string& db = database(rows, true);
    fu::bench::stepBareQuery(state, db,
                             "SELECT * FROM \"Maintenance Transactions\" ORDER BY \"Division ID\", \"Class ID\", "
                             "\"Asset ID\", \"ID\"",
                             -1);
    counters(state, rows);
}

void BM_BareQueryThroughTheEngine(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const std::string& db = database(rows, true);
    for (auto _ : state) {
        fu::db::OpenOptions o;
        o.readOnly = true;
        auto s = fu::db::Session::open(db, o);
        auto c = s->query(kReportOrder);
        std::size_t n = 0;
        for (std::size_t i = 0; c.has(i); ++i) n += c.row(i) ? 1 : 0;
        benchmark::DoNotOptimize(n);
    }
    counters(state, rows);
}

// Times, once per iteration, a job `open` makes from its opening until its preview
// window holds its first page.
void timeFirstPage(benchmark::State& state, int rows, const std::function<std::int16_t()>& open) {
    for (auto _ : state) {
        const std::int16_t job = open();
        fu::print::PEOutputToWindow(job, "Report", 0, 0, 900, 700, 0, 0);
        // Returns with the preview on the screen holding its first page, drawn.
        if (!fu::print::PEStartPrintJob(job, 1)) state.SkipWithError("the preview could not be shown");
        state.PauseTiming();
        fu::print::PEClosePrintJob(job);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["peak_rss_mb"] = fu::bench::peakMegabytes();
}

void firstPage(benchmark::State& state, bool indexed) {
    const int rows = static_cast<int>(state.range(0));
    const std::string& db = database(rows, indexed);
    timeFirstPage(state, rows, [&] { return openLocatedJob(db); });
}

void BM_FirstPreviewPage(benchmark::State& state) { firstPage(state, true); }
void BM_FirstPreviewPageWithoutAnIndex(benchmark::State& state) { firstPage(state, false); }

void BM_WholePdf(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const std::string& db = database(rows, true);
    const std::string pdf = g_folder->file("costs.pdf");
    for (auto _ : state) {
        const std::int16_t job = openLocatedJob(db);
        fu::print::PEExportOptions o;
        o.formatDLLName = "crxf_pdf";
        o.destinationDLLName = "u2ddisk";
        o.destinationOptions = pdf;
        fu::print::PEExportTo(job, o);
        if (!fu::print::PEStartPrintJob(job, 1)) state.SkipWithError("the PDF could not be written");
        fu::print::PEClosePrintJob(job);
    }
    counters(state, rows);
    state.counters["pdf_mb"] = static_cast<double>(fs::file_size(pdf)) / (1024.0 * 1024.0);
}

// ---------------------------------------------------------------------------------
// The date-range reports as users run them.

// The main database of `rows` readings and `rows` transactions of `assets` assets, in
// the delivered schema.
const std::string& fleetDatabase(int rows, int assets) {
    static std::map<std::pair<int, int>, std::string> made;
    auto& path = made[{rows, assets}];
    if (!path.empty()) return path;
    path = g_folder->file("fleet-" + std::to_string(rows) + "-" + std::to_string(assets) + ".MDB");
    fu::bench::createMainDatabase(path, {"Vehicles", "Odometer Entries", "Maintenance Transactions"});
    // Straight into the file in one transaction, as the engine stores the values.
    fu::bench::Raw raw(path);
    raw.exec("PRAGMA synchronous=OFF; BEGIN");
    sqlite3_stmt* vehicle = nullptr;
    sqlite3_stmt* reading = nullptr;
    sqlite3_stmt* transaction = nullptr;
    sqlite3_prepare_v2(raw.db,
                       "INSERT INTO \"Vehicles\" (\"Asset ID\", \"Description\", \"Division ID\", \"Class ID\", "
                       "\"No_Longer_In_Service\") VALUES (?, 'Half Ton Pickup', 'PW', 'PU', 0)",
                       -1, &vehicle, nullptr);
    sqlite3_prepare_v2(raw.db,
                       "INSERT INTO \"Odometer Entries\" (\"Asset ID\", \"Date\", \"Mileage\", \"Date Created\") "
                       "VALUES (?, ?, ?, ?)",
                       -1, &reading, nullptr);
    sqlite3_prepare_v2(raw.db,
                       "INSERT INTO \"Maintenance Transactions\" (\"Asset ID\", \"Transaction Date\", \"Mileage\", "
                       "\"Internal Fuel Units\", \"Internal Fuel Cost\", \"Outside Fuel Units\", \"Outside Fuel "
                       "Cost\", \"Outside Cost\", \"Date Created\") VALUES (?, ?, ?, 0, 0, ?, ?, ?, ?)",
                       -1, &transaction, nullptr);
    const auto id = [](int asset) {
        char text[16];
        std::snprintf(text, sizeof text, "PK-%04d", asset);
        return std::string(text);
    };
    for (int a = 0; a < assets; ++a) {
        sqlite3_bind_text(vehicle, 1, id(a).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(vehicle);
        sqlite3_reset(vehicle);
    }
    const int days = rows / assets;
    const auto today = fu::sys::DateTime::fromParts(2026, 12, 14);
    for (int i = 0; i < rows; ++i) {
        const int a = i % assets, k = i / assets;
        const auto when = today.addDays(k - (days - 1));
        const std::string asset = id(a), date = when.toIso(), readAt = when.addSeconds(9 * 3600).toIso(),
                          boughtAt = when.addSeconds(16 * 3600).toIso();
        const double mileage = 10000.0 + 3 * a + 40.0 * k;
        sqlite3_bind_text(reading, 1, asset.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(reading, 2, date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(reading, 3, mileage);
        sqlite3_bind_text(reading, 4, readAt.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(reading);
        sqlite3_reset(reading);
        const bool fill = k % 3 == 0;
        sqlite3_bind_text(transaction, 1, asset.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(transaction, 2, date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(transaction, 3, mileage + 20);
        sqlite3_bind_double(transaction, 4, fill ? 12.5 : 0);
        sqlite3_bind_double(transaction, 5, fill ? 45.0 : 0);
        sqlite3_bind_double(transaction, 6, fill ? 0 : 80.0);
        sqlite3_bind_text(transaction, 7, boughtAt.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(transaction);
        sqlite3_reset(transaction);
    }
    for (auto* st : {vehicle, reading, transaction}) sqlite3_finalize(st);
    raw.exec("COMMIT");
    return path;
}

// 009 or 013 as their prompt windows ask for them: the default fortnight (11/30/2026 to
// 12/14/2026), or the whole history (from 1/1/2000).
void dateRangeFirstPage(benchmark::State& state, int report, bool history) {
    const int rows = static_cast<int>(state.range(0));
    const std::string& db = fleetDatabase(rows, static_cast<int>(state.range(1)));
    const std::string range = std::string(" >= Date(") + (history ? "2000,1,1" : "2026,11,30") + ") AND ";
    std::string definition, selection;
    std::vector<std::string> sorts;
    if (report == 9) {
        definition = std::string(FU_SHIPPED_REPORTS) + "/kdr009.rpt";
        selection = "{Odometer Entries.Date}" + range + "{Odometer Entries.Date} <= Date(2026,12,14)";
        sorts = {"{Odometer Entries.Asset ID}", "{Odometer Entries.Date}"};
    } else {
        definition = std::string(FU_SHIPPED_REPORTS) + "/kdr013.rpt";
        selection =
            "({Maintenance Transactions.Outside Fuel Cost} <> 0 OR {Maintenance Transactions.Internal Fuel Cost} <> "
            "0) AND {Maintenance Transactions.Transaction Date}" +
            range + "{Maintenance Transactions.Transaction Date} <= Date(2026,12,14)";
    }
    timeFirstPage(state, rows, [&] {
        const std::int16_t job = fu::print::PEOpenPrintJob(definition);
        fu::print::PETableLocation l;
        l.Location = db;
        for (std::int16_t t = 0; t < fu::print::PEGetNTables(job); ++t) fu::print::PESetNthTableLocation(job, t, l);
        fu::print::PESetSelectionFormula(job, selection);
        for (std::size_t i = 0; i < sorts.size(); ++i)
            fu::print::PESetNthSortField(job, static_cast<std::int16_t>(i), sorts[i], 1);
        return job;
    });
}

// Arguments: rows, assets.
void BM_DateRangeFirstPage009Fortnight(benchmark::State& state) { dateRangeFirstPage(state, 9, false); }
void BM_DateRangeFirstPage009History(benchmark::State& state) { dateRangeFirstPage(state, 9, true); }
void BM_DateRangeFirstPage013Default(benchmark::State& state) { dateRangeFirstPage(state, 13, false); }
void BM_DateRangeFirstPage013History(benchmark::State& state) { dateRangeFirstPage(state, 13, true); }

const std::vector<std::int64_t> kSizes{10000, 100000, 1000000};

BENCHMARK(BM_BareQuerySqlite)->ArgsProduct({kSizes})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareQueryThroughTheEngine)->ArgsProduct({kSizes})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstPreviewPage)->ArgsProduct({kSizes})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstPreviewPageWithoutAnIndex)
    ->ArgsProduct({kSizes})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_DateRangeFirstPage009Fortnight)
    ->ArgsProduct({kSizes, {500}})
    ->Args({10000, 12})
    ->Args({1000000, 12})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DateRangeFirstPage009History)
    ->ArgsProduct({kSizes, {500}})
    ->Args({10000, 12})
    ->Args({1000000, 12})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DateRangeFirstPage013Default)
    ->ArgsProduct({kSizes, {500}})
    ->Args({10000, 12})
    ->Args({1000000, 12})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DateRangeFirstPage013History)
    ->ArgsProduct({kSizes, {500}})
    ->Args({10000, 12})
    ->Args({1000000, 12})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_WholePdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WholePdf)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    fu::sys::keepFreedHeap();
    const int rc = fu::bench::runBenchmarks(argc, argv, true, [] {
        g_folder.emplace("fu-report-bench");
        writeDefinition();
        // The shipped 009 and 013 measure their distances by the program's meter rule.
        ReportRules::InstallDistanceRule();
        if (!fu::print::PEOpenEngine()) throw std::runtime_error("the report engine did not start");
    });
    fu::print::PECloseEngine();
    g_folder.reset();
    return rc;
}
