/*
 * Shared plumbing for the benchmark programs. runBenchmarks moves --folder=DIR into
 * FU_BENCH_FOLDER before the benchmark library parses the command line, so scratchParent and every
 * ScratchFolder made afterwards use that folder. createMainDatabase builds empty delivered tables
 * through the engine, while Raw, exec and BareQuery work on SQLite directly for the timed
 * comparisons. pairedRounds and stepBareQuery run inside a benchmark's iteration loop and report
 * through its counters.
 */
#include "BenchSupport.h"

#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/vfs.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "builder/DeliveredSchema.h"
#include "platform/db/Engine.h"
#include "platform/db/Session.h"

namespace fu::bench {

std::string scratchParent() {
    const char* chosen = std::getenv("FU_BENCH_FOLDER");
    // An empty FU_BENCH_FOLDER counts as unset.
    if (chosen && *chosen) return chosen;
    return std::filesystem::temp_directory_path().string();
}

std::string fileSystemKind(const std::string& folder) {
    struct statfs fs {};
    // Any statfs failure reports "unknown", and ramfs is reported as "tmpfs" too.
    if (statfs(folder.c_str(), &fs) != 0) return "unknown";
    return fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC ? "tmpfs" : "disk";
}

ScratchFolder::ScratchFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::path(scratchParent()) / (prefix + "-XXXXXX")).string();
    // mkdtemp overwrites the six X characters in place, so the pattern must be a writable buffer;
    // afterwards it holds the created folder's name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    dir_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dir_, ec);
}

void createMainDatabase(const std::string& path, std::initializer_list<const char*> tables,
                        const std::vector<std::string>& leftOut) {
    fu::db::createDatabase(path);
    auto s = fu::db::Session::open(path);
    const fu::release::DatabaseDef* kd = fu::release::deliveredDatabase(fu::release::kMainDatabase);
    for (const char* table : tables) {
        // A copy, so removing indexes here leaves the delivered definition unchanged for later
        // calls.
        fu::db::TableDef def = *kd->table(table);
        for (const auto& name : leftOut) {
            const auto ix = std::find_if(def.indexes.begin(), def.indexes.end(),
                                         [&](const fu::db::IndexDef& i) { return i.name == name; });
            // Each name in leftOut must be an index of every listed table; a name given twice
            // fails on its second search.
            if (ix == def.indexes.end()) throw std::runtime_error(std::string(table) + " has no index " + name);
            def.indexes.erase(ix);
        }
        s->createTable(def);
    }
}

void exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        // err can be null when SQLite sets no message, and sqlite3_free accepts null.
        std::string m = err ? err : "?";
        sqlite3_free(err);
        throw std::runtime_error(m + ": " + sql);
    }
}

Raw::Raw(const std::string& path) {
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // Rollback journal with a full sync per commit; the busy timeout waits up to 5000 ms on a
    // locked database instead of failing at once.
    exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL");
    sqlite3_busy_timeout(db, 5000);
}

Raw::~Raw() { sqlite3_close_v2(db); }

BareQuery::BareQuery(const std::string& path, const std::string& sql) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, sql.c_str(), -1, &st_, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + ": " + sql);
}

BareQuery::~BareQuery() {
    sqlite3_finalize(st_);
    sqlite3_close(db_);
}

long long BareQuery::run(int rowsWanted) {
    long long rows = 0;
    // A rowsWanted of 0 steps nothing and returns 0; stepping also stops at the statement's last
    // row.
    while ((rowsWanted < 0 || rows < rowsWanted) && sqlite3_step(st_) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st_); ++c) {
            // Asking for each column's value makes SQLite produce it; DoNotOptimize keeps the
            // compiler from dropping the unused result.
            if (sqlite3_column_type(st_, c) == SQLITE_BLOB)
                benchmark::DoNotOptimize(sqlite3_column_blob(st_, c));
            else
                benchmark::DoNotOptimize(sqlite3_column_text(st_, c));
        }
        ++rows;
    }
    // Reset so that the next run starts again from the first row.
    sqlite3_reset(st_);
    return rows;
}

void stepBareQuery(benchmark::State& state, const std::string& path, const char* sql, int rowsWanted) {
    BareQuery query(path, sql);
    long long rows = 0;
    for (auto _ : state) rows = query.run(rowsWanted);
    // The count from the last iteration's run.
    state.counters["rows"] = static_cast<double>(rows);
}

namespace {
double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // For an even count this is the upper of the two middle values: 4 values give v[2].
    return v.empty() ? 0 : v[v.size() / 2];
}
}  // namespace

void pairedRounds(benchmark::State& state, const std::string& a, const std::function<void()>& first,
                  const std::string& b, const std::function<void()>& second) {
    using Clock = std::chrono::steady_clock;
    const auto timed = [](const std::function<void()>& fn) {
        const auto t0 = Clock::now();
        fn();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    std::vector<double> x, y, ratios;
    // Alternating keeps either function from always running first.
    bool firstFirst = true;
    for (auto _ : state) {
        double tx = 0, ty = 0;
        if (firstFirst) {
            tx = timed(first);
            ty = timed(second);
        } else {
            ty = timed(second);
            tx = timed(first);
        }
        firstFirst = !firstFirst;
        x.push_back(tx);
        y.push_back(ty);
        // The ratio of first over second: 20 ms against 10 ms gives 2, and a zero second time
        // records 0.
        ratios.push_back(ty > 0 ? tx / ty : 0);
    }
    state.counters[a + "_ms"] = medianOf(x) * 1e3;
    state.counters[b + "_ms"] = medianOf(y) * 1e3;
    state.counters["times_" + b] = medianOf(ratios);
    state.counters["times_" + b + "_min"] = ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
    state.counters["times_" + b + "_max"] = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so 204800 gives 200.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

int runBenchmarks(int argc, char** argv, bool widgets, const std::function<void()>& setUp) {
    std::unique_ptr<QApplication> app;
    std::vector<char*> qtArgs{argv[0], const_cast<char*>("-platform"), const_cast<char*>("offscreen"), nullptr};
    int qtArgc = 3;
    if (widgets) app = std::make_unique<QApplication>(qtArgc, qtArgs.data());
    // Our own option first: the benchmark library refuses arguments it does not know.
    const std::string folderOption = "--folder=";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Only arguments starting with --folder= are taken, and a later one overwrites an earlier
        // one.
        if (a.rfind(folderOption, 0) != 0) continue;
        setenv("FU_BENCH_FOLDER", a.substr(folderOption.size()).c_str(), 1);
        // The rest shift left over the taken argument and argc shrinks; i then steps back so the
        // argument moved into slot i is checked too: prog --folder=/dev/shm --benchmark_filter=X
        // becomes prog --benchmark_filter=X with argc 2.
        for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
        argv[--argc] = nullptr;
        --i;
    }
    const std::string parent = scratchParent();
    if (!std::filesystem::is_directory(parent)) {
        std::fprintf(stderr, "No such folder for the benchmark's files: %s\n", parent.c_str());
        return 1;
    }
    benchmark::AddCustomContext("scratch_folder", parent + " (" + fileSystemKind(parent) + ")");
    benchmark::Initialize(&argc, argv);
    // Anything left over that the library does not know stops the run with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // setUp runs after the library has parsed its options and before any benchmark runs.
    setUp();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace fu::bench
