// Engine core speed: row locks taken and released, and single-row updates each
// committed on its own, through the engine and through raw SQLite on the same file.
// Run: build/bin/engine_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/db/Engine.h"
#include "platform/db/Session.h"

namespace {

using namespace fu::db;

struct Fixture {
    std::string folder;
    std::string path;
    Fixture() {
        char tmpl[] = "/tmp/fu-engine-bench-XXXXXX";
        folder = mkdtemp(tmpl);
        path = folder + "/KD.MDB";
        createDatabase(path);
        auto s = Session::open(path);
        TableDef t;
        t.name = "Vehicles";
        ColumnDef id;
        id.name = "ID";
        id.type = JetType::Long;
        id.autoIncrement = true;
        ColumnDef d;
        d.name = "Description";
        d.type = JetType::Text;
        d.size = 30;
        t.columns = {id, d};
        s->createTable(t);
        s->beginTrans();
        for (int i = 0; i < 1000; ++i) s->insertRow("Vehicles", {{"Description", Variant("Vehicle")}});
        s->commitTrans();
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

struct Raw {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    explicit Raw(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_busy_timeout(db, 5000);
        sqlite3_prepare_v2(db, "UPDATE Vehicles SET Description = ? WHERE rowid = ?", -1, &st, nullptr);
    }
    ~Raw() {
        sqlite3_finalize(st);
        sqlite3_close_v2(db);
    }
    void update(std::int64_t key, const std::string& text) {
        sqlite3_bind_text(st, 1, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, key);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
};

void RowLockTakeAndRelease(benchmark::State& state) {
    auto s = Session::open(fixture().path);
    std::int64_t key = 1;
    for (auto _ : state) {
        s->lockRow("Vehicles", key);
        s->unlockRow("Vehicles", key);
        key = key % 1000 + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RowLockTakeAndRelease);

void EngineUpdateAndCommit(benchmark::State& state) {
    auto s = Session::open(fixture().path);
    std::int64_t key = 1;
    for (auto _ : state) {
        s->updateRow("Vehicles", key, {{"Description", Variant("Engine " + std::to_string(key))}});
        key = key % 1000 + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EngineUpdateAndCommit)->Unit(benchmark::kMicrosecond);

void RawSqliteUpdateAndCommit(benchmark::State& state) {
    Raw raw(fixture().path);
    std::int64_t key = 1;
    for (auto _ : state) {
        raw.update(key, "Raw " + std::to_string(key));
        key = key % 1000 + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RawSqliteUpdateAndCommit)->Unit(benchmark::kMicrosecond);

// Both ways interleaved in one measurement, so the ratio is not skewed by the disk's
// mood between two separate runs: engine updates per second / raw updates per second.
void EngineToRawUpdateRatio(benchmark::State& state) {
    auto s = Session::open(fixture().path);
    Raw raw(fixture().path);
    using clock = std::chrono::steady_clock;
    clock::duration engine{}, direct{};
    std::int64_t key = 1;
    for (auto _ : state) {
        auto t0 = clock::now();
        for (int i = 0; i < 20; ++i) s->updateRow("Vehicles", key + i, {{"Description", Variant("Engine")}});
        auto t1 = clock::now();
        for (int i = 0; i < 20; ++i) raw.update(key + i, "Raw");
        auto t2 = clock::now();
        engine += t1 - t0;
        direct += t2 - t1;
        key = key % 900 + 1;
    }
    const double e = std::chrono::duration<double>(engine).count();
    const double r = std::chrono::duration<double>(direct).count();
    state.counters["engine_per_s"] = benchmark::Counter(20.0 * static_cast<double>(state.iterations()) / e);
    state.counters["raw_per_s"] = benchmark::Counter(20.0 * static_cast<double>(state.iterations()) / r);
    state.counters["engine_to_raw"] = benchmark::Counter(r / e);
}
BENCHMARK(EngineToRawUpdateRatio)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
