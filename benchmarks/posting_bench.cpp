// Posting 10,000 transactions of 500 assets into the five cost roll-ups with the
// program's posting step (each transaction its own engine transaction: row lock,
// re-read, roll-up rows found by their index and created or updated, the stamp), against
// a raw-SQLite replay of the same per-transaction statements on a copy of the same file
// (rollback journal, full sync, as the engine runs). Both runs start from the same
// unposted file; the roll-ups they leave are compared before the figures are reported.
// "times_raw" is the posting step's time over the replay's, the median of five rounds.
// Run: build/bin/posting_bench [--folder=/dev/shm for the files on a memory file system]
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "builder/DeliveredSchema.h"
#include "platform/db/Cursor.h"
#include "platform/db/Engine.h"
#include "platform/db/Session.h"
#include "platform/db/TransactionScope.h"
#include "platform/system/Heap.h"
#include "rules/CostRollUps.h"
#include "rules/Money.h"
#include "rules/Posting.h"

namespace {

namespace fs = std::filesystem;
using fu::db::Variant;
using Clock = std::chrono::steady_clock;

constexpr int kAssets = 500;
constexpr int kTransactions = 10000;

using Folder = fu::bench::ScratchFolder;

// The tables posting reads and writes, as delivered, with 500 assets (three fuel types
// and some without) and 10,000 unposted transactions over two fiscal years.
void makeFile(const std::string& path) {
    fu::db::createDatabase(path);
    auto s = fu::db::Session::open(path, fu::db::OpenOptions{true, false});
    const fu::release::DatabaseDef* kd = fu::release::deliveredDatabase(fu::release::kMainDatabase);
    for (const char* table : {"Vehicles", "Maintenance Transactions", "Assets Period Costs", "Assets Annual Costs",
                              "Assets Lifetime Costs", "Fuel Period Costs", "Fuel Annual Costs"})
        s->createTable(*kd->table(table));
    fu::db::TransactionScope scope(*s);
    for (int a = 0; a < kAssets; ++a) {
        s->insertRow("Vehicles",
                     {{"Asset ID", Variant("A-" + std::to_string(a))},
                      {"Fuel Type", a % 10 == 9 ? Variant::null() : Variant(static_cast<long>(a % 3 + 1))}});
    }
    for (int t = 0; t < kTransactions; ++t) {
        const int period = t % 12 + 1;
        const int year = 2025 + (t / 12) % 2;
        const auto cents = [t](int base) { return fu::rules::Money::fromCents(base + t % 997).toVariant(); };
        s->insertRow("Maintenance Transactions",
                     {{"Asset ID", Variant("A-" + std::to_string((t * 7) % kAssets))},
                      {"Transaction Date", Variant(fu::sys::DateTime::fromParts(year, period, 10))},
                      {"Year", Variant(year)},
                      {"Period", Variant(period)},
                      {"Internal Fuel Units", Variant(10.5 + t % 7)},
                      {"Internal Fuel Cost", cents(3150)},
                      {"Oil", Variant(0.5)},
                      {"Oil Cost", cents(120)},
                      {"Time", Variant(1.25)},
                      {"Internal Time Cost", cents(5300)},
                      {"Outside Fuel Units", Variant(4.2)},
                      {"Outside Fuel Cost", cents(1499)},
                      {"Outside Cost", cents(2500)},
                      {"Outside Oil Cost", cents(899)},
                      {"Parts Cost", cents(1733)},
                      {"Total Internal Cost", Variant(0L)},
                      {"Total Outside Cost", Variant(0L)},
                      {"Type_ID", Variant(0L)}});
    }
    scope.commit();
}

using fu::bench::Raw;

struct Statement {
    sqlite3_stmt* st = nullptr;
    Statement(Raw& raw, const std::string& sql) {
        if (sqlite3_prepare_v2(raw.db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(raw.db)) + ": " + sql);
    }
    ~Statement() { sqlite3_finalize(st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* reset() {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return st;
    }
    void run() {
        if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error("step failed");
    }
};

// The roll-up statements of one table: find the row by its keys, update its amounts or
// insert a new row.
struct RawRollUp {
    const fu::rules::RollUpTable* table;
    std::unique_ptr<Statement> find;
    std::unique_ptr<Statement> update;
    std::unique_ptr<Statement> insert;
};

std::string bracketed(const std::string& name) { return "[" + name + "]"; }

// Replays the per-transaction statements of posting with raw SQLite: read the row, find
// the asset, then for each roll-up find-and-update or insert, then stamp the row; one
// SQLite transaction per posted transaction.
void rawReplay(const std::string& path) {
    Raw raw(path);
    Statement ids(raw, "SELECT ID FROM [Maintenance Transactions] WHERE [When Posted] IS NULL ORDER BY ID");
    std::vector<long long> pending;
    while (sqlite3_step(ids.st) == SQLITE_ROW) pending.push_back(sqlite3_column_int64(ids.st, 0));
    std::vector<std::string> amountColumns;  // the transaction fields the roll-ups read
    Statement read(raw,
                   "SELECT [Asset ID], [Year], [Period], [When Posted], [Internal Fuel Units], [Internal Fuel Cost], "
                   "[Oil], [Oil Cost], [Time], [Internal Time Cost], [Outside Fuel Units], [Outside Fuel Cost], "
                   "[Outside Cost], [Parts Cost], [Outside Oil Cost] FROM [Maintenance Transactions] WHERE ID = ?");
    Statement asset(raw, "SELECT [Fuel Type] FROM [Vehicles] WHERE [Asset ID] = ? ORDER BY ID");
    Statement stamp(raw,
                    "UPDATE [Maintenance Transactions] SET [When Posted] = ?, [Total Internal Cost] = ?, "
                    "[Total Outside Cost] = ?, [Posted Fuel Type ID] = ? WHERE ID = ?");
    std::vector<RawRollUp> rollUps;
    for (const fu::rules::RollUpTable& t : fu::rules::rollUpTables()) {
        std::string where;
        std::string keys;
        std::string marks;
        for (const auto& k : t.keys) {
            where += (where.empty() ? "" : " AND ") + bracketed(k.field) + " = ?";
            keys += (keys.empty() ? "" : ", ") + bracketed(k.field);
            marks += marks.empty() ? "?" : ", ?";
        }
        std::string columns;
        std::string sets;
        for (const auto& a : t.amounts) {
            columns += ", " + bracketed(a.rollUpField);
            sets += (sets.empty() ? "" : ", ") + bracketed(a.rollUpField) + " = ?";
            marks += ", ?";
        }
        rollUps.push_back(RawRollUp{
            &t,
            std::make_unique<Statement>(raw, "SELECT ID" + columns + " FROM " + bracketed(t.table) + " WHERE " + where),
            std::make_unique<Statement>(raw, "UPDATE " + bracketed(t.table) + " SET " + sets + " WHERE ID = ?"),
            std::make_unique<Statement>(raw, "INSERT INTO " + bracketed(t.table) + " (" + keys + columns.substr(0) +
                                                 ") VALUES (" + marks + ")")});
    }
    const std::string when = "2026-06-15 09:00:00";
    for (long long id : pending) {
        raw.exec("BEGIN IMMEDIATE");
        sqlite3_stmt* r = read.reset();
        sqlite3_bind_int64(r, 1, id);
        if (sqlite3_step(r) != SQLITE_ROW) throw std::runtime_error("no row");
        const std::string assetId = reinterpret_cast<const char*>(sqlite3_column_text(r, 0));
        const long long year = sqlite3_column_int64(r, 1);
        const long long period = sqlite3_column_int64(r, 2);
        // Amounts in the transaction's order of the asset roll-up list.
        const double units[] = {sqlite3_column_double(r, 4), sqlite3_column_double(r, 6), sqlite3_column_double(r, 8),
                                sqlite3_column_double(r, 10)};
        const auto money = [r](int i) { return std::llround(sqlite3_column_double(r, i) * 10000); };
        const long long fuelCost = money(5), oilCost = money(7), timeCost = money(9), outFuelCost = money(11),
                        outCost = money(12), parts = money(13), outOil = money(14);
        const long long totalIn = fuelCost + oilCost + timeCost + parts;
        const long long totalOut = outOil + outFuelCost + outCost;
        // Each read ends once its row is read, as the engine's do: a statement left
        // standing on a row would keep the file's read lock past the commit, which no
        // workstation sharing the file may do, and spare the next BEGIN its checks.
        sqlite3_reset(r);
        sqlite3_stmt* a = asset.reset();
        sqlite3_bind_text(a, 1, assetId.c_str(), -1, SQLITE_TRANSIENT);
        long long fuelType = 0;
        if (sqlite3_step(a) == SQLITE_ROW && sqlite3_column_type(a, 0) != SQLITE_NULL)
            fuelType = sqlite3_column_int64(a, 0);
        sqlite3_reset(a);
        const double assetAmounts[] = {units[0],          fuelCost / 10000.0, units[1],          oilCost / 10000.0,
                                       units[2],          timeCost / 10000.0, units[3],          outFuelCost / 10000.0,
                                       outCost / 10000.0, parts / 10000.0,    totalIn / 10000.0, totalOut / 10000.0};
        const double fuelAmounts[] = {units[0], fuelCost / 10000.0, units[3], outFuelCost / 10000.0};
        for (RawRollUp& ru : rollUps) {
            const bool fuel = ru.table->byFuelType();
            if (fuel && fuelType == 0) continue;
            const double* amounts = fuel ? fuelAmounts : assetAmounts;
            const std::size_t n = ru.table->amounts.size();
            const auto bindKeys = [&](sqlite3_stmt* st) {
                int i = 1;
                for (const auto& k : ru.table->keys) {
                    switch (k.source) {
                        case fu::rules::KeySource::AssetId:
                            sqlite3_bind_text(st, i++, assetId.c_str(), -1, SQLITE_TRANSIENT);
                            break;
                        case fu::rules::KeySource::FiscalYear:
                            sqlite3_bind_int64(st, i++, year);
                            break;
                        case fu::rules::KeySource::Period:
                            sqlite3_bind_int64(st, i++, period);
                            break;
                        case fu::rules::KeySource::FuelType:
                            sqlite3_bind_int64(st, i++, fuelType);
                            break;
                    }
                }
                return i;
            };
            sqlite3_stmt* f = ru.find->reset();
            bindKeys(f);
            if (sqlite3_step(f) == SQLITE_ROW) {
                sqlite3_stmt* u = ru.update->reset();
                for (std::size_t i = 0; i < n; ++i)
                    sqlite3_bind_double(u, static_cast<int>(i + 1),
                                        sqlite3_column_double(f, static_cast<int>(i + 1)) + amounts[i]);
                sqlite3_bind_int64(u, static_cast<int>(n + 1), sqlite3_column_int64(f, 0));
                sqlite3_reset(f);
                ru.update->run();
            } else {
                sqlite3_reset(f);
                sqlite3_stmt* ins = ru.insert->reset();
                int i = bindKeys(ins);
                for (std::size_t j = 0; j < n; ++j) sqlite3_bind_double(ins, i++, amounts[j]);
                ru.insert->run();
            }
        }
        sqlite3_stmt* st = stamp.reset();
        sqlite3_bind_text(st, 1, when.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 2, totalIn / 10000.0);
        sqlite3_bind_double(st, 3, totalOut / 10000.0);
        sqlite3_bind_int64(st, 4, fuelType);
        sqlite3_bind_int64(st, 5, id);
        stamp.run();
        raw.exec("COMMIT");
    }
}

void postingStep(const std::string& path) {
    auto s = fu::db::Session::open(path);
    const fu::sys::DateTime when = fu::sys::DateTime::fromParts(2026, 6, 15, 9, 0, 0);
    for (const fu::rules::TransactionState& t : fu::rules::transactionsInIdOrder(*s)) {
        if (t.posted) continue;
        if (fu::rules::postTransaction(*s, t.id, when).outcome != fu::rules::PostingOutcome::Posted)
            throw std::runtime_error("transaction " + std::to_string(t.id) + " was not posted");
    }
}

// A roll-up's rows as (keys -> sum of its amounts), to check that both runs agree.
std::map<std::string, double> rollUpSums(const std::string& path) {
    auto s = fu::db::Session::open(path);
    std::map<std::string, double> out;
    for (const fu::rules::RollUpTable& t : fu::rules::rollUpTables()) {
        std::string keys;
        for (const auto& k : t.keys) keys += std::string(keys.empty() ? "" : ", ") + "[" + k.field + "]";
        fu::db::Cursor c = s->query("SELECT * FROM [" + std::string(t.table) + "]", {}, fu::db::CursorKind::Snapshot);
        const auto& columns = c.columns();
        for (std::size_t i = 0; i < c.size(); ++i) {
            const fu::db::Row row = *c.row(i);
            std::string key = t.table;
            double sum = 0;
            for (std::size_t j = 0; j < columns.size(); ++j) {
                bool isKey = false;
                for (const auto& k : t.keys) isKey = isKey || columns[j].name == k.field;
                if (isKey)
                    key += "|" + row[j].toText();
                else if (columns[j].name != "ID")
                    sum += row[j].toDouble();
            }
            out[key] = sum;
        }
    }
    return out;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Rounds of both runs, each from fresh copies of the unposted file, the order of the
// two alternating; "times_raw" is the median of the rounds' ratios, with the lowest and
// highest beside it.
void PostingAgainstRawReplay(benchmark::State& state) {
    Folder folder("fu-posting-bench");
    const std::string source = folder.path() + "/source.mdb";
    makeFile(source);
    std::vector<double> engine, raw, ratios;
    int round = 0;
    for (auto _ : state) {
        const std::string engineFile = folder.path() + "/engine.mdb";
        const std::string rawFile = folder.path() + "/raw.mdb";
        for (const std::string& f : {engineFile, rawFile}) {
            fs::remove(f);
            fs::copy_file(source, f);
        }
        const auto timed = [](const std::function<void()>& run) {
            const auto t0 = Clock::now();
            run();
            return std::chrono::duration<double>(Clock::now() - t0).count();
        };
        double e = 0, r = 0;
        if (round++ % 2 == 0) {
            r = timed([&] { rawReplay(rawFile); });
            e = timed([&] { postingStep(engineFile); });
        } else {
            e = timed([&] { postingStep(engineFile); });
            r = timed([&] { rawReplay(rawFile); });
        }
        engine.push_back(e);
        raw.push_back(r);
        ratios.push_back(e / r);
        const auto a = rollUpSums(engineFile);
        const auto b = rollUpSums(rawFile);
        bool same = a.size() == b.size();
        for (auto ia = a.begin(), ib = b.begin(); same && ia != a.end(); ++ia, ++ib)
            same = ia->first == ib->first && std::fabs(ia->second - ib->second) < 1e-6 * (1 + std::fabs(ia->second));
        if (!same) state.SkipWithError("the two runs left different roll-ups");
    }
    state.counters["engine_s"] = median(engine);
    state.counters["raw_s"] = median(raw);
    state.counters["per_transaction_ms"] = median(engine) * 1000 / kTransactions;
    state.counters["times_raw"] = median(ratios);
    state.counters["times_raw_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["times_raw_max"] = *std::max_element(ratios.begin(), ratios.end());
}
BENCHMARK(PostingAgainstRawReplay)->Iterations(5)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    fu::sys::keepFreedHeap();
    return fu::bench::runBenchmarks(argc, argv, false, [] {});
}
