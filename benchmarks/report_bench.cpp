// A grouped report over 10,000 rows: the time until its preview window shows the first
// page, and the time to write the whole report as a PDF file, each from opening the
// job, timed against the bare query of the same rows (the engine's own read, and
// SQLite stepping the statement to its end).
//
//   build/bin/report_bench
//
// The fleet database and the definition (two group levels, a formula field, totals)
// are written once in a private temporary folder, removed at the end.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "platform/db/Engine.h"
#include "platform/db/Session.h"
#include "platform/print/PrintEngine.h"

namespace {

namespace fs = std::filesystem;
using fu::db::ColumnDef;
using fu::db::JetType;
using fu::db::Variant;

constexpr int kRows = 10000;
std::optional<fu::bench::ScratchFolder> g_folder;
std::string g_db, g_definition;

ColumnDef column(const std::string& name, JetType type, int size = 0) {
    ColumnDef c;
    c.name = name;
    c.type = type;
    c.size = size;
    return c;
}

void buildFixture() {
    g_folder.emplace("fu-report-bench");
    g_db = (g_folder->dir() / "KD.MDB").string();
    fu::db::createDatabase(g_db);
    auto s = fu::db::Session::open(g_db);
    fu::db::TableDef t;
    t.name = "Maintenance Transactions";
    t.columns = {column("ID", JetType::Long),
                 column("Asset ID", JetType::Text, 10),
                 column("Division ID", JetType::Text, 4),
                 column("Class ID", JetType::Text, 4),
                 column("Transaction Date", JetType::Date),
                 column("Mileage", JetType::Single),
                 column("Total Cost", JetType::Currency)};
    s->createTable(t);
    s->close();
    // The rows go in with SQLite directly, as the engine stores them (dates as text,
    // currency as its amount), so building the fixture takes no time to speak of.
    sqlite3* db = nullptr;
    sqlite3_open(g_db.c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO \"Maintenance Transactions\" (\"ID\", \"Asset ID\", \"Division ID\", \"Class ID\", "
                       "\"Transaction Date\", \"Mileage\", \"Total Cost\") VALUES (?, ?, ?, ?, ?, ?, ?)",
                       -1, &st, nullptr);
    for (int i = 0; i < kRows; ++i) {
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
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    g_definition = (g_folder->dir() / "kdr900.rpt").string();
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

std::int16_t openLocatedJob() {
    const std::int16_t job = fu::print::PEOpenPrintJob(g_definition);
    fu::print::PETableLocation l;
    l.Location = g_db;
    fu::print::PESetNthTableLocation(job, 0, l);
    return job;
}

void BM_BareQueryThroughTheEngine(benchmark::State& state) {
    for (auto _ : state) {
        auto s = fu::db::Session::open(g_db, {false, true});
        auto c = s->query("SELECT * FROM [Maintenance Transactions]", {}, fu::db::CursorKind::Snapshot);
        std::size_t n = 0;
        for (std::size_t i = 0; i < c.size(); ++i) n += c.row(i) ? 1 : 0;
        benchmark::DoNotOptimize(n);
    }
}

void BM_BareQuerySqlite(benchmark::State& state) {
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(g_db.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM \"Maintenance Transactions\"", -1, &st, nullptr);
        std::size_t n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) ++n;
        sqlite3_finalize(st);
        sqlite3_close(db);
        benchmark::DoNotOptimize(n);
    }
}

void BM_FirstPreviewPage(benchmark::State& state) {
    for (auto _ : state) {
        const std::int16_t job = openLocatedJob();
        fu::print::PEOutputToWindow(job, "Costs", 0, 0, 900, 700, 0, 0);
        if (!fu::print::PEStartPrintJob(job, 1)) state.SkipWithError("the preview could not be shown");
        QApplication::processEvents();
        fu::print::PEClosePrintJob(job);
    }
}

void BM_WholePdf(benchmark::State& state) {
    const std::string pdf = (g_folder->dir() / "costs.pdf").string();
    for (auto _ : state) {
        const std::int16_t job = openLocatedJob();
        fu::print::PEExportOptions o;
        o.formatDLLName = "crxf_pdf";
        o.destinationDLLName = "u2ddisk";
        o.destinationOptions = pdf;
        fu::print::PEExportTo(job, o);
        if (!fu::print::PEStartPrintJob(job, 1)) state.SkipWithError("the PDF could not be written");
        fu::print::PEClosePrintJob(job);
    }
    state.counters["pdf_bytes"] = static_cast<double>(fs::file_size(pdf));
}

BENCHMARK(BM_BareQuerySqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQueryThroughTheEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPreviewPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholePdf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const int rc = fu::bench::runBenchmarks(argc, argv, true, [] {
        buildFixture();
        if (!fu::print::PEOpenEngine()) throw std::runtime_error("the report engine did not start");
    });
    fu::print::PECloseEngine();
    g_folder.reset();
    return rc;
}
