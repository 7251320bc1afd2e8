// Engine core speed against raw SQLite on the same kind of file (rollback journal,
// full sync), the two measured pair by pair in one run so the disk's mood between two
// separate runs does not skew the ratio:
//   - row locks taken and released, alone and while another session really holds
//     10,000 (a third holds one row of the table, so no table lock stands in for them),
//     and the holder's own cost per lock at 100 / 1,000 / 10,000 held;
//   - single-row updates each committed on its own;
//   - n inserts and n updates in one transaction, n = 10 ... 10,000;
//   - a read by key and a query inside a transaction with pending writes;
//   - one UPDATE over a whole table of 10,000 or 100,000 rows;
//   - another workstation's reads and writes while one session holds a 1,000-write
//     transaction on a large file (100,000 assets, 1,000,000 readings), against idle.
// Ratios are "times_raw": the engine's time over raw SQLite's (1.0 = as fast as raw).
// Run: build/bin/engine_bench [--benchmark_filter=...]; the files go to a scratch folder
// under TMPDIR, so TMPDIR=/dev/shm runs every case on a memory file system (the lock
// cases name the kind of folder in their label).
#include <benchmark/benchmark.h>
#include <linux/magic.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "BenchSupport.h"
#include "DeliveredTables.h"
#include "EqualWork.h"
#include "platform/db/Engine.h"
#include "platform/db/Session.h"
#include "platform/system/Heap.h"

namespace {

using namespace fu::db;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

using Folder = fu::bench::ScratchFolder;

ColumnDef column(const std::string& name, JetType type, int size = 0, bool autoIncrement = false) {
    ColumnDef c;
    c.name = name;
    c.type = type;
    c.size = size;
    c.autoIncrement = autoIncrement;
    return c;
}

IndexDef index(const std::string& name, const std::string& field, bool primary = false) {
    IndexDef ix;
    ix.name = name;
    ix.primary = primary;
    ix.fields = {IndexField{field}};
    return ix;
}

// The shape of the program's tables: an AutoNumber key with its "PrimaryKey" index,
// text of a declared width, an amount and a date, one more index.
void createVehicles(Session& s, const std::string& name = "Vehicles") {
    TableDef t;
    t.name = name;
    t.columns = {column("ID", JetType::Long, 0, true), column("Code", JetType::Text, 10),
                 column("Description", JetType::Text, 30), column("Amount", JetType::Currency),
                 column("Bought", JetType::Date)};
    t.indexes = {index("PrimaryKey", "ID", true), index("Code", "Code")};
    s.createTable(t);
}

using fu::bench::DeliveredFile;
using fu::bench::deliveredWrites;
using fu::bench::Raw;
using fu::bench::unequalWork;

// One prepared statement of a raw connection, bound and run in one call.
struct RawStatement {
    sqlite3_stmt* st = nullptr;
    RawStatement(Raw& raw, const char* sql) { sqlite3_prepare_v2(raw.db, sql, -1, &st, nullptr); }
    ~RawStatement() { sqlite3_finalize(st); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;
    // Binds integers and texts in order, runs to the end; the rows read.
    int run(std::initializer_list<std::variant<long long, std::string>> values) {
        int i = 0;
        for (const auto& v : values) {
            ++i;
            if (const auto* n = std::get_if<long long>(&v))
                sqlite3_bind_int64(st, i, *n);
            else
                sqlite3_bind_text(st, i, std::get<std::string>(v).c_str(), -1, SQLITE_TRANSIENT);
        }
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) ++rows;
        sqlite3_reset(st);
        return rows;
    }
};

// Rows written straight into a table the engine made: the big files are built fast.
void rawFill(const std::string& path, const std::string& table, long long rows,
             const std::function<std::string(long long)>& valuesOfRow, const std::string& columns) {
    Raw raw(path);
    raw.exec("BEGIN");
    for (long long i = 1; i <= rows; ++i) {
        raw.exec("INSERT INTO \"" + table + "\" (" + columns + ") VALUES (" + valuesOfRow(i) + ")");
    }
    raw.exec("COMMIT");
}

std::string vehicleValues(long long i) {
    return "'C" + std::to_string(i % 1000) + "', 'Vehicle " + std::to_string(i) + "', " + std::to_string(i % 500) +
           ", '2020-01-01 00:00:00'";
}
const char* kVehicleColumns = "Code, Description, Amount, Bought";

std::string vehiclesFile(const Folder& f, long long rows) {
    const std::string path = f.path() + "/KD.MDB";
    createDatabase(path);
    {
        auto s = Session::open(path);
        createVehicles(*s);
    }
    rawFill(path, "Vehicles", rows, vehicleValues, kVehicleColumns);
    return path;
}

void setRatio(benchmark::State& state, const char* unit, double engine, double raw, double scale) {
    state.counters[std::string("engine_") + unit] = benchmark::Counter(engine * scale);
    state.counters[std::string("raw_") + unit] = benchmark::Counter(raw * scale);
    state.counters["times_raw"] = benchmark::Counter(raw > 0 ? engine / raw : 0);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Rounds timed pair by pair: the medians, and the median of the rounds' ratios (one
// slow sync of the disk then moves no figure).
void setMedians(benchmark::State& state, const char* unit, const std::vector<double>& engine,
                const std::vector<double>& raw, double scale) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < engine.size() && i < raw.size(); ++i)
        ratios.push_back(raw[i] > 0 ? engine[i] / raw[i] : 0);
    state.counters[std::string("engine_") + unit] = benchmark::Counter(median(engine) * scale);
    state.counters[std::string("raw_") + unit] = benchmark::Counter(median(raw) * scale);
    state.counters["times_raw"] = benchmark::Counter(median(ratios));
}

// --- row locks ------------------------------------------------------------------------

void RowLockTakeAndRelease(benchmark::State& state) {
    Folder f("fu-engine-bench");
    auto s = Session::open(vehiclesFile(f, 1000));
    std::int64_t key = 1;
    for (auto _ : state) {
        s->lockRow("Vehicles", key);
        s->unlockRow("Vehicles", key);
        key = key % 1000 + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RowLockTakeAndRelease);

// Row locks held for real: a session's transaction updates rows of a table of 20,000 one
// by one (statements of 1,000 rows), while a third session holds row 20,000, so the
// transaction's move to the table's lock is refused and it holds every row it wrote.
struct RowLockHolders {
    Folder folder{"fu-engine-bench"};
    std::string path;
    std::unique_ptr<Session> holder, third;
    std::int64_t held = 0;

    RowLockHolders() {
        path = vehiclesFile(folder, 20000);
        {
            auto s = Session::open(path);
            createVehicles(*s, "Others");
        }
        holder = Session::open(path);
        third = Session::open(path);
        third->lockRow("Vehicles", 20000);
    }
    void begin() {
        holder->beginTrans();
        held = 0;
    }
    // Grows the holder's transaction to n rows (1 ... n) of Vehicles.
    void holdUpTo(std::int64_t n) {
        while (held < n) {
            const std::int64_t to = std::min(n, held + 1000);
            holder->execute("UPDATE Vehicles SET Amount = 1 WHERE ID > ? AND ID <= ?",
                            {Variant(static_cast<long long>(held)), Variant(static_cast<long long>(to))});
            held = to;
        }
        // Rows, not the table: a row it wrote is refused, one beyond them is not.
        if (n > 0 && !errorOf([&] { third->lockRow("Vehicles", n); }))
            throw std::runtime_error("the holder does not hold its rows");
        if (errorOf([&] { third->lockRow("Vehicles", 19999); }))
            throw std::runtime_error("the holder holds the table, not rows");
        third->unlockRow("Vehicles", 19999);
    }
    void end() { holder->rollback(); }
    static std::optional<EngineError> errorOf(const std::function<void()>& fn) {
        try {
            fn();
        } catch (const EngineError& e) {
            return e;
        }
        return std::nullopt;
    }
};

// Seconds per lock taken and released by s on rows of table it does not hold.
double takeAndRelease(Session& s, const std::string& table, std::int64_t firstKey, int n = 2000) {
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) {
        s.lockRow(table, firstKey + i);
        s.unlockRow(table, firstKey + i);
    }
    return seconds(Clock::now() - t0) / n;
}

// What the folder's file system is (the scratch folder follows TMPDIR): "tmpfs" or "disk".
std::string folderKind(const std::string& path) {
    struct statfs st {};
    if (statfs(path.c_str(), &st) != 0) return "?";
    return st.f_type == TMPFS_MAGIC ? "tmpfs" : "disk";
}

// A lock taken and released by another session while none is held anywhere, and while
// one session holds 10,000 row locks; on a row of that same table and of another table.
// Each round measures both, paired (none held before and after the rows are held); the
// figures are medians of the rounds.
void RowLockWhileAnotherSessionHoldsRows(benchmark::State& state) {
    RowLockHolders h;
    auto me = Session::open(h.path);
    state.SetLabel(folderKind(h.folder.path()));
    // The first calls of a session pay for setting it up.
    takeAndRelease(*me, "Vehicles", 30001);
    takeAndRelease(*me, "Others", 30001);
    std::vector<double> freeSame, busySame, freeOther, busyOther, same, other;
    for (auto _ : state) {
        const double fs0 = takeAndRelease(*me, "Vehicles", 30001), fo0 = takeAndRelease(*me, "Others", 30001);
        h.begin();
        h.holdUpTo(10000);
        const double bs = takeAndRelease(*me, "Vehicles", 30001), bo = takeAndRelease(*me, "Others", 30001);
        h.end();
        const double fs = (fs0 + takeAndRelease(*me, "Vehicles", 30001)) / 2;
        const double fo = (fo0 + takeAndRelease(*me, "Others", 30001)) / 2;
        freeSame.push_back(fs);
        busySame.push_back(bs);
        freeOther.push_back(fo);
        busyOther.push_back(bo);
        same.push_back(bs / fs);
        other.push_back(bo / fo);
    }
    state.counters["free_same_table_us"] = benchmark::Counter(median(freeSame) * 1e6);
    state.counters["busy_same_table_us"] = benchmark::Counter(median(busySame) * 1e6);
    state.counters["same_table_times_free"] = benchmark::Counter(median(same));
    state.counters["free_other_table_us"] = benchmark::Counter(median(freeOther) * 1e6);
    state.counters["busy_other_table_us"] = benchmark::Counter(median(busyOther) * 1e6);
    state.counters["other_table_times_free"] = benchmark::Counter(median(other));
}
BENCHMARK(RowLockWhileAnotherSessionHoldsRows)->Iterations(5)->Unit(benchmark::kMillisecond);

// The holder's own cost of one more lock taken and released while its transaction holds
// 100, 1,000 and 10,000 row locks (the move to the table lock refused as above), paired
// in each round; medians of the rounds.
void RowLockHolderOwnCost(benchmark::State& state) {
    RowLockHolders h;
    state.SetLabel(folderKind(h.folder.path()));
    takeAndRelease(*h.holder, "Vehicles", 30001);
    const std::int64_t levels[] = {100, 1000, 10000};
    std::vector<double> at[3], ratios;
    for (auto _ : state) {
        h.begin();
        for (int i = 0; i < 3; ++i) {
            h.holdUpTo(levels[i]);
            at[i].push_back(takeAndRelease(*h.holder, "Vehicles", 30001));
        }
        h.end();
        ratios.push_back(at[2].back() / at[0].back());
    }
    state.counters["at_100_us"] = benchmark::Counter(median(at[0]) * 1e6);
    state.counters["at_1000_us"] = benchmark::Counter(median(at[1]) * 1e6);
    state.counters["at_10000_us"] = benchmark::Counter(median(at[2]) * 1e6);
    state.counters["at_10000_times_at_100"] = benchmark::Counter(median(ratios));
}
BENCHMARK(RowLockHolderOwnCost)->Iterations(5)->Unit(benchmark::kMillisecond);

// --- single writes, each committed on its own -------------------------------------------

// Both ways interleaved in one measurement: engine updates per second / raw updates per
// second.
void EngineToRawUpdateRatio(benchmark::State& state) {
    Folder f("fu-engine-bench");
    const std::string path = vehiclesFile(f, 1000);
    auto s = Session::open(path);
    Raw raw(path);
    const char* updateSql = "UPDATE Vehicles SET Description = ? WHERE rowid = ?";
    RawStatement update(raw, updateSql);
    // The same rows, each side's value of the same length as the other's: the two take
    // turns, and a write that changed nothing would be skipped.
    const Values engineRow{{"Description", Variant("Engine")}};
    if (const std::string why = unequalWork(updateSql, engineRow, {Variant("SQLite")}); !why.empty()) {
        state.SkipWithError(("the two sides do unequal work: " + why).c_str());
        return;
    }
    Clock::duration engine{}, direct{};
    std::int64_t key = 1;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < 20; ++i) s->updateRow("Vehicles", key + i, engineRow);
        auto t1 = Clock::now();
        for (int i = 0; i < 20; ++i) update.run({std::string("SQLite"), static_cast<long long>(key + i)});
        auto t2 = Clock::now();
        engine += t1 - t0;
        direct += t2 - t1;
        key = key % 900 + 1;
    }
    const double e = seconds(engine), r = seconds(direct);
    state.counters["engine_per_s"] = benchmark::Counter(20.0 * static_cast<double>(state.iterations()) / e);
    state.counters["raw_per_s"] = benchmark::Counter(20.0 * static_cast<double>(state.iterations()) / r);
    state.counters["engine_to_raw"] = benchmark::Counter(r / e);
}
BENCHMARK(EngineToRawUpdateRatio)->Unit(benchmark::kMillisecond);

// --- many writes in one transaction -----------------------------------------------------

// n rows added (or n rows changed, by key) in one engine transaction against n in one
// raw SQLite transaction on the same table.
void TransactionOfNWrites(benchmark::State& state, bool updates) {
    const long long n = state.range(0);
    Folder f("fu-engine-bench");
    const std::string path = vehiclesFile(f, updates ? n : 100);
    auto s = Session::open(path);
    Raw raw(path);
    const char* insertSql = "INSERT INTO Vehicles (Code, Description, Amount) VALUES (?, ?, ?)";
    const char* updateSql = "UPDATE Vehicles SET Description = ? WHERE rowid = ?";
    RawStatement insert(raw, insertSql);
    RawStatement update(raw, updateSql);
    std::vector<double> engine, direct;
    int round = 0;
    for (auto _ : state) {
        // Each side its own text of the same length: the updates change the same rows one
        // side after the other, and SQLite skips a row write that changes nothing (its
        // commit would then have nothing to sync). Both add codes of one letter.
        const std::string round6 = std::to_string(100000 + ++round);
        const std::string text = "Engine " + round6, rawText = "SQLite " + round6;
        const Values engineRow = updates ? Values{{"Description", Variant(text)}}
                                         : Values{{"Code", Variant("E")},
                                                  {"Description", Variant(text)},
                                                  {"Amount", Variant(static_cast<long long>(n))}};
        const std::vector<Variant> rawRow =
            updates ? std::vector<Variant>{Variant(rawText)}
                    : std::vector<Variant>{Variant("R"), Variant(rawText), Variant(static_cast<long long>(n))};
        if (const std::string why = unequalWork(updates ? updateSql : insertSql, engineRow, rawRow); !why.empty()) {
            state.SkipWithError(("the two sides do unequal work: " + why).c_str());
            break;
        }
        auto t0 = Clock::now();
        s->beginTrans();
        for (long long i = 1; i <= n; ++i) {
            if (updates) {
                s->updateRow("Vehicles", i, {{"Description", Variant(text)}});
            } else {
                s->insertRow("Vehicles",
                             {{"Code", Variant("E")}, {"Description", Variant(text)}, {"Amount", Variant(i)}});
            }
        }
        s->commitTrans();
        auto t1 = Clock::now();
        raw.exec("BEGIN");
        for (long long i = 1; i <= n; ++i) {
            if (updates)
                update.run({rawText, i});
            else
                insert.run({std::string("R"), rawText, i});
        }
        raw.exec("COMMIT");
        auto t2 = Clock::now();
        engine.push_back(seconds(t1 - t0));
        direct.push_back(seconds(t2 - t1));
    }
    setMedians(state, "ms", engine, direct, 1e3);
}
BENCHMARK_CAPTURE(TransactionOfNWrites, inserts, false)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TransactionOfNWrites, updates, true)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

void setSpread(benchmark::State& state, const std::string& name, const std::vector<double>& ratios) {
    if (ratios.empty()) return;
    state.counters[name + "_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters[name + "_max"] = *std::max_element(ratios.begin(), ratios.end());
}

void DeliveredTableWrites(benchmark::State& state, bool transactions, bool updates) {
    DeliveredFile file(deliveredWrites(transactions), updates, state.range(0), true);
    std::vector<double> engine, direct, ratios;
    long long round = 0;
    for (auto _ : state) {
        file.makeRows(++round);
        if (const std::string why = file.unequal(); !why.empty()) {
            state.SkipWithError(("the two sides do unequal work: " + why).c_str());
            break;
        }
        engine.push_back(file.engineWrites());
        direct.push_back(file.rawWrites());
        ratios.push_back(direct.back() > 0 ? engine.back() / direct.back() : 0);
    }
    setMedians(state, "ms", engine, direct, 1e3);
    setSpread(state, "times_raw", ratios);
}
// A round of 10 or 100 writes lasts a fraction of a millisecond, so one preempted round
// moves a median of few: those sizes run more rounds. 16 is the most rows a transaction
// holds one by one before it takes the table lock; around 50, raw SQLite's rows share
// pages and cost it least, so the ratio is highest there.
#define FU_DELIVERED_WRITES(name, transactions, updates)                 \
    BENCHMARK_CAPTURE(DeliveredTableWrites, name, transactions, updates) \
        ->Arg(10)                                                        \
        ->Arg(16)                                                        \
        ->Arg(50)                                                        \
        ->Arg(100)                                                       \
        ->Iterations(51)                                                 \
        ->Unit(benchmark::kMillisecond);                                 \
    BENCHMARK_CAPTURE(DeliveredTableWrites, name, transactions, updates) \
        ->Arg(1000)                                                      \
        ->Arg(10000)                                                     \
        ->Iterations(9)                                                  \
        ->Unit(benchmark::kMillisecond)
FU_DELIVERED_WRITES(transactions_inserts, true, false);
FU_DELIVERED_WRITES(transactions_updates, true, true);
FU_DELIVERED_WRITES(odometer_inserts, false, false);
FU_DELIVERED_WRITES(odometer_updates, false, true);

// What the date's index costs a write: the same n writes into the delivered table with
// its index on the date and into one without it (each in a file of its own, filled
// alike), by the engine and by raw SQLite, the four timed one after the other in every
// round, their order turning round by round. "engine_times_without" and
// "raw_times_without": the median of the rounds' ratios of the time with the index over
// the time without it.
void DateIndexCost(benchmark::State& state, bool transactions, bool updates) {
    const long long n = state.range(0);
    DeliveredFile with(deliveredWrites(transactions), updates, n, true);
    DeliveredFile without(deliveredWrites(transactions), updates, n, false);
    std::vector<double> engineWith, engineWithout, rawWith, rawWithout, engineRatios, rawRatios;
    long long round = 0;
    for (auto _ : state) {
        ++round;
        with.makeRows(round);
        without.makeRows(round);
        if (const std::string why = with.unequal() + without.unequal(); !why.empty()) {
            state.SkipWithError(("the two sides do unequal work: " + why).c_str());
            break;
        }
        double ew = 0, eo = 0, rw = 0, ro = 0;
        const std::function<void()> runs[] = {[&] { ew = with.engineWrites(); }, [&] { eo = without.engineWrites(); },
                                              [&] { rw = with.rawWrites(); }, [&] { ro = without.rawWrites(); }};
        for (int k = 0; k < 4; ++k) runs[(k + round) % 4]();
        engineWith.push_back(ew);
        engineWithout.push_back(eo);
        rawWith.push_back(rw);
        rawWithout.push_back(ro);
        engineRatios.push_back(eo > 0 ? ew / eo : 0);
        rawRatios.push_back(ro > 0 ? rw / ro : 0);
    }
    state.counters["engine_with_ms"] = median(engineWith) * 1e3;
    state.counters["engine_without_ms"] = median(engineWithout) * 1e3;
    state.counters["engine_times_without"] = median(engineRatios);
    state.counters["raw_with_ms"] = median(rawWith) * 1e3;
    state.counters["raw_without_ms"] = median(rawWithout) * 1e3;
    state.counters["raw_times_without"] = median(rawRatios);
    setSpread(state, "engine_times_without", engineRatios);
    setSpread(state, "raw_times_without", rawRatios);
}
#define FU_DATE_INDEX_COST(name, transactions, updates)           \
    BENCHMARK_CAPTURE(DateIndexCost, name, transactions, updates) \
        ->Arg(10)                                                 \
        ->Arg(100)                                                \
        ->Iterations(51)                                          \
        ->Unit(benchmark::kMillisecond);                          \
    BENCHMARK_CAPTURE(DateIndexCost, name, transactions, updates) \
        ->Arg(1000)                                               \
        ->Iterations(9)                                           \
        ->Unit(benchmark::kMillisecond)
FU_DATE_INDEX_COST(transactions_inserts, true, false);
FU_DATE_INDEX_COST(transactions_updates, true, true);
FU_DATE_INDEX_COST(odometer_inserts, false, false);
FU_DATE_INDEX_COST(odometer_updates, false, true);

// A read inside a transaction holding n pending updates: the engine's row read by key
// (or a query of one row by key) against raw SQLite's read by key, each a statement of
// its own as every engine call is. The transaction's first read completes the updates
// from the file (their cost, not the reads'): it is made before the timing starts.
void ReadInsideTransaction(benchmark::State& state, bool viaQuery) {
    const long long n = state.range(0);
    const long long rows = std::max<long long>(n, 1000);
    Folder f("fu-engine-bench");
    const std::string path = vehiclesFile(f, rows);
    auto s = Session::open(path);
    Raw raw(path);
    RawStatement read(raw, "SELECT ID, Code, Description, Amount, Bought FROM Vehicles WHERE ID = ?");
    s->beginTrans();
    for (long long i = 1; i <= n; ++i) s->updateRow("Vehicles", i, {{"Description", Variant("pending")}});
    benchmark::DoNotOptimize(s->readRow("Vehicles", 1));
    std::mt19937 random(7);
    std::uniform_int_distribution<long long> keys(1, rows);
    const int reads = 200;
    double engine = 0, direct = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < reads; ++i) {
            const long long key = keys(random);
            if (viaQuery) {
                auto c = s->query("SELECT * FROM Vehicles WHERE ID = ?", {Variant(key)}, CursorKind::Snapshot);
                benchmark::DoNotOptimize(c.row(0));
            } else {
                benchmark::DoNotOptimize(s->readRow("Vehicles", key));
            }
        }
        auto t1 = Clock::now();
        for (int i = 0; i < reads; ++i) benchmark::DoNotOptimize(read.run({keys(random)}));
        auto t2 = Clock::now();
        engine += seconds(t1 - t0);
        direct += seconds(t2 - t1);
    }
    s->rollback();
    const double k = static_cast<double>(state.iterations()) * reads;
    setRatio(state, "us", engine / k, direct / k, 1e6);
}
BENCHMARK_CAPTURE(ReadInsideTransaction, readRow, false)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(5);
BENCHMARK_CAPTURE(ReadInsideTransaction, query, true)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(5);

// --- one statement over a whole table ----------------------------------------------------

void UpdateOfAWholeTable(benchmark::State& state) {
    const long long rows = state.range(0);
    Folder f("fu-engine-bench");
    const std::string path = vehiclesFile(f, rows);
    auto s = Session::open(path);
    Raw raw(path);
    double engine = 0, direct = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        s->execute("UPDATE Vehicles SET Amount = Amount + 1");
        auto t1 = Clock::now();
        raw.exec("UPDATE Vehicles SET Amount = Amount + 1");
        auto t2 = Clock::now();
        engine += seconds(t1 - t0);
        direct += seconds(t2 - t1);
    }
    const double k = static_cast<double>(state.iterations());
    setRatio(state, "ms", engine / k, direct / k, 1e3);
}
BENCHMARK(UpdateOfAWholeTable)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

// --- another workstation while one holds a long transaction ------------------------------

std::string largeFile(const Folder& f) {
    const std::string path = f.path() + "/KD.MDB";
    createDatabase(path);
    {
        auto s = Session::open(path);
        TableDef assets;
        assets.name = "Assets";
        assets.columns = {column("ID", JetType::Long, 0, true), column("Code", JetType::Text, 10),
                          column("Description", JetType::Text, 30), column("Odometer", JetType::Long)};
        assets.indexes = {index("PrimaryKey", "ID", true), index("Code", "Code")};
        s->createTable(assets);
        TableDef readings;
        readings.name = "Readings";
        readings.columns = {column("ID", JetType::Long, 0, true), column("Asset ID", JetType::Long),
                            column("Reading Date", JetType::Date), column("Reading", JetType::Long)};
        readings.indexes = {index("PrimaryKey", "ID", true), index("Asset ID", "Asset ID")};
        s->createTable(readings);
    }
    rawFill(
        path, "Assets", 100000,
        [](long long i) {
            return "'A" + std::to_string(i) + "', 'Asset " + std::to_string(i) + "', " + std::to_string(i * 10);
        },
        "Code, Description, Odometer");
    rawFill(
        path, "Readings", 1000000,
        [](long long i) {
            char date[32];
            std::snprintf(date, sizeof date, "'2021-%02lld-%02lld 00:00:00'", i % 12 + 1, i % 28 + 1);
            return std::to_string(i % 100000 + 1) + ", " + date + ", " + std::to_string(i);
        },
        "\"Asset ID\", \"Reading Date\", Reading");
    return path;
}

double p95(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, v.size() * 95 / 100)];
}

struct Latency {
    double read = 0, write = 0;
};

// A value no earlier round wrote, above every value the file was filled with: the engine
// skips a write that changes nothing (no commit, no sync), so every round's writes are
// new values.
long long freshValue(long long round, long long i) { return 10000000 + round * 1000000 + i; }

// This workstation's reads (a row by key, one asset's readings by a query) and writes
// (one row, committed), each timed; their 95th percentiles. `round` numbers the call.
Latency measureLatency(const std::string& path, long long round) {
    auto s = Session::open(path);
    std::mt19937 random(11);
    std::uniform_int_distribution<long long> assets(1, 100000);
    std::vector<double> reads, writes;
    for (int i = 0; i < 300; ++i) {
        const long long key = assets(random);
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(s->readRow("Assets", key));
        auto c = s->query("SELECT * FROM Readings WHERE [Asset ID] = ?", {Variant(key)}, CursorKind::Snapshot);
        benchmark::DoNotOptimize(c.size());
        reads.push_back(seconds(Clock::now() - t0));
        if (i % 4 == 0) {
            auto t1 = Clock::now();
            s->updateRow("Assets", key, {{"Odometer", Variant(freshValue(round, i))}});
            writes.push_back(seconds(Clock::now() - t1));
        }
    }
    return Latency{p95(reads), p95(writes)};
}

// Another workstation (a process of its own) keeps working until it is killed: reading
// a row every 2 ms, now and then writing one; with a transaction, it first opens one and
// makes 1,000 writes in it, and all its work stays inside it. Its writes, too, are new
// values in every round.
pid_t startOtherWorkstation(const std::string& path, bool transaction, long long round) {
    int ready[2];
    if (pipe(ready) != 0) throw std::runtime_error("pipe");
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        try {
            auto s = Session::open(path);
            std::mt19937 random(5);
            std::uniform_int_distribution<long long> readings(1, 1000000);
            if (transaction) {
                s->beginTrans();
                for (int i = 0; i < 1000; ++i)
                    s->updateRow("Readings", readings(random), {{"Reading", Variant(freshValue(round, i))}});
            }
            const char ok = 'r';
            if (write(ready[1], &ok, 1) != 1) _exit(1);
            for (long long i = 0;; ++i) {
                benchmark::DoNotOptimize(s->readRow("Readings", readings(random)));
                if (i % 50 == 0)
                    s->updateRow("Readings", readings(random), {{"Reading", Variant(freshValue(round, 1000 + i))}});
                usleep(2000);
            }
        } catch (...) {
            _exit(2);
        }
    }
    close(ready[1]);
    char c = 0;
    const bool ok = read(ready[0], &c, 1) == 1;
    close(ready[0]);
    if (!ok) throw std::runtime_error("the holder did not start");
    return pid;
}

void OtherWorkstationDuringALongTransaction(benchmark::State& state) {
    Folder f("fu-engine-bench");
    const std::string path = largeFile(f);
    // "Idle": the other workstation works the same way without a transaction.
    long long round = 0;
    auto withOther = [&](bool transaction) {
        ++round;
        const pid_t other = startOtherWorkstation(path, transaction, round);
        const Latency l = measureLatency(path, round);
        kill(other, SIGKILL);
        waitpid(other, nullptr, 0);
        return l;
    };
    // Rounds of each, alternating; the medians.
    std::vector<double> idleRead, idleWrite, busyRead, busyWrite;
    for (auto _ : state) {
        measureLatency(path, ++round);  // the file's pages into the system's cache first
        for (int pair = 0; pair < 3; ++pair) {
            const Latency idle = withOther(false);
            const Latency busy = withOther(true);
            idleRead.push_back(idle.read);
            idleWrite.push_back(idle.write);
            busyRead.push_back(busy.read);
            busyWrite.push_back(busy.write);
        }
    }
    const Latency idle{median(idleRead), median(idleWrite)}, busy{median(busyRead), median(busyWrite)};
    state.counters["idle_read_p95_ms"] = benchmark::Counter(idle.read * 1e3);
    state.counters["busy_read_p95_ms"] = benchmark::Counter(busy.read * 1e3);
    state.counters["read_times_idle"] = benchmark::Counter(busy.read / idle.read);
    state.counters["idle_write_p95_ms"] = benchmark::Counter(idle.write * 1e3);
    state.counters["busy_write_p95_ms"] = benchmark::Counter(busy.write * 1e3);
    state.counters["write_times_idle"] = benchmark::Counter(busy.write / idle.write);
}
BENCHMARK(OtherWorkstationDuringALongTransaction)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    fu::sys::keepFreedHeap();
    return fu::bench::runBenchmarks(argc, argv, false, [] {});
}
