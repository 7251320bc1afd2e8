#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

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
// empty.
void createMainDatabase(const std::string& path, std::initializer_list<const char*> tables);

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

// Steps a bare SQLite statement over the file to rowsWanted rows (every row when
// negative), reading every column as text, once per iteration; counter "rows".
void stepBareQuery(benchmark::State& state, const std::string& path, const char* sql, int rowsWanted);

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
