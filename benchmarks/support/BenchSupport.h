#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// What the benchmark programs share: their scratch folder, the delivered tables they
// fill straight through SQLite, the bare statement they time the program against, and
// their main.
namespace fu::bench {

// A private temporary folder, removed with everything in it when the object goes. It is
// made in the folder of the option --folder=DIR (or of the environment variable
// FU_BENCH_FOLDER), else in the system's temporary folder: a benchmark run once with
// its files on disk and once on a memory file system (--folder=/dev/shm) shows what
// the disk's syncs hide.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    std::string path() const { return dir_.string(); }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }

private:
    std::filesystem::path dir_;
};

// A new main database at path holding the named tables of the delivered main database,
// empty; without the indexes named in `leftOut` (a write's cost with and without one).
void createMainDatabase(const std::string& path, std::initializer_list<const char*> tables,
                        const std::vector<std::string>& leftOut = {});

// Runs SQL straight on SQLite; std::runtime_error naming the statement on failure.
void exec(sqlite3* db, const std::string& sql);

// A raw SQLite connection on a database file, with the engine's journal and sync
// settings (rollback journal, full sync) and its busy time-out: what the engine is
// timed against.
struct Raw {
    sqlite3* db = nullptr;
    explicit Raw(const std::string& path);
    ~Raw();
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;
    void exec(const std::string& sql) { fu::bench::exec(db, sql); }
};

// A bare SQLite statement prepared once on a connection opened once (read-only), stepped
// to rowsWanted rows (every row when negative) with every column read (a blob as its
// bytes, anything else as text): what a list's first page is timed against.
class BareQuery {
public:
    BareQuery(const std::string& path, const std::string& sql);
    ~BareQuery();
    BareQuery(const BareQuery&) = delete;
    BareQuery& operator=(const BareQuery&) = delete;
    // The rows stepped.
    long long run(int rowsWanted);

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* st_ = nullptr;
};

// Steps a BareQuery once per iteration; counter "rows".
void stepBareQuery(benchmark::State& state, const std::string& path, const char* sql, int rowsWanted);

// Times two functions round by round, one after the other (the order alternating), once
// per iteration: the medians of each ("<a>_ms", "<b>_ms"), and the median, lowest and
// highest of the rounds' ratios of the first over the second ("times_<b>", "..._min",
// "..._max").
void pairedRounds(benchmark::State& state, const std::string& a, const std::function<void()>& first,
                  const std::string& b, const std::function<void()>& second);

// The process's peak resident memory so far, in megabytes.
double peakMegabytes();

// The folder scratch folders are made in, and what kind of file system holds it
// ("tmpfs", "disk").
std::string scratchParent();
std::string fileSystemKind(const std::string& folder);

// The benchmark program's main: the benchmarks named on the command line, after setUp.
// Windows and grids need a widget application (offscreen: no display needed). Takes
// --folder=DIR (see ScratchFolder); the folder and its kind head the report.
int runBenchmarks(int argc, char** argv, bool widgets, const std::function<void()>& setUp);

}  // namespace fu::bench
