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

using fu::bench::Raw;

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

// --- both sides the same work ------------------------------------------------------------

// The columns a raw statement writes, as its text names them: an INSERT's list, an
// UPDATE's SET (not the key its WHERE names).
std::vector<std::string> writtenColumns(const std::string& sql) {
    std::vector<std::string> out;
    const bool insert = sql.rfind("INSERT", 0) == 0;
    std::size_t from = insert ? sql.find('(') : sql.find(" SET ");
    const std::size_t to = insert ? sql.find(')', from) : sql.find(" WHERE ", from);
    if (from == std::string::npos || to == std::string::npos) return out;
    for (std::size_t at = sql.find('"', from); at != std::string::npos && at < to; at = sql.find('"', at + 1)) {
        const std::size_t end = sql.find('"', at + 1);
        out.push_back(sql.substr(at + 1, end - at - 1));
        at = end;
    }
    if (out.empty()) {  // bare names: Code, Description, ...
        std::string list = sql.substr(from + (insert ? 1 : 5), to - from - (insert ? 1 : 5));
        for (std::size_t a = 0; a <= list.size();) {
            std::size_t b = list.find(',', a);
            if (b == std::string::npos) b = list.size();
            std::string name = list.substr(a, b - a);
            name.erase(0, name.find_first_not_of(' '));
            name = name.substr(0, name.find_first_of(" =")).substr(0, name.find_last_not_of(' ') + 1);
            out.push_back(name);
            a = b + 1;
        }
    }
    return out;
}

// The size of a value that decides where it lands and what it costs: a date's year, a
// text's length, a number's order.
std::string sizeOf(const Variant& v) {
    switch (v.kind()) {
        case Variant::Kind::Date:
            return "date " + v.toText().substr(0, 4);
        case Variant::Kind::Text: {
            const std::string t = v.toText();
            if (auto d = fu::sys::DateTime::fromIso(t); d && t.size() >= 10) return "date " + t.substr(0, 4);
            return "text of " + std::to_string(t.size());
        }
        case Variant::Kind::Null:
            return "null";
        default: {
            const double x =
                v.kind() == Variant::Kind::Currency ? static_cast<double>(v.currencyScaled()) / 10000.0 : v.toDouble();
            return "number of order " +
                   std::to_string(x == 0 ? -99 : static_cast<int>(std::floor(std::log10(std::fabs(x)))));
        }
    }
}

// Why the engine's write and raw SQLite's statement with its values are not the same
// work, or "" when they are: they must write the same columns in the same order, each
// value of the same kind and size as its counterpart (a date of the same year, a text as
// long, a number of the same order), differing in nothing but the values.
std::string unequalWork(const std::string& rawSql, const Values& engine, const std::vector<Variant>& raw) {
    const std::vector<std::string> columns = writtenColumns(rawSql);
    if (columns.size() != engine.size() || raw.size() < engine.size())
        return "the engine writes " + std::to_string(engine.size()) + " columns, raw SQLite " +
               std::to_string(columns.size()) + " (" + rawSql + ")";
    for (std::size_t c = 0; c < engine.size(); ++c) {
        if (columns[c] != engine[c].first)
            return "column " + std::to_string(c + 1) + ": the engine writes '" + engine[c].first + "', raw SQLite '" +
                   columns[c] + "'";
        const std::string e = sizeOf(engine[c].second), r = sizeOf(raw[c]);
        if (e != r) return "'" + columns[c] + "': the engine writes a " + e + ", raw SQLite a " + r;
    }
    return "";
}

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

// --- the delivered tables ------------------------------------------------------------------

// n rows added to (or changed in) one of the program's own tables in one engine
// transaction, as its windows write them, against the same statements in one raw SQLite
// transaction on the same file: `Maintenance Transactions` (a unique index over three
// columns, required), `Odometer Entries` (an index over two columns), each with its
// index on the date.
struct DeliveredWrites {
    const char* table;
    const char* date;  // the column of the date's index
    // The columns an insert gives and an update sets, in the order raw binds them.
    std::vector<std::string> inserted, updated;
};

// The value row i of a round writes into a column of the delivered tables, the same for
// either side. The dates spread over ten years whatever i, so the rows 1 ... n the
// engine updates and n + 1 ... 2n raw SQLite updates (and the rows each side adds) lie
// among the same entries of every index; the round moves every value, so that no write
// changes nothing (SQLite and the engine both skip such a write, and its commit has
// nothing to sync). Round 0 fills the table.
Variant deliveredValue(const std::string& column, long long i, long long round) {
    const long long k = i + round;
    const int year = static_cast<int>(2017 + k * 3 % 10), month = static_cast<int>(k % 12 + 1);
    if (column == "Asset ID") return Variant("A" + std::to_string(100 + k % 500));
    if (column == "Transaction Date" || column == "Date")
        return Variant(fu::sys::DateTime::fromParts(year, month, static_cast<int>(k % 28 + 1)));
    if (column == "Date Created" || column == "Last Updated")
        return Variant(fu::sys::DateTime::fromParts(2026, 6, 15, 9, 0, static_cast<int>(k % 60)));
    if (column == "Created By" || column == "Updated By") return Variant("BENCH");
    if (column == "Notes") return Variant("note " + std::to_string(100000 + k % 900000));
    if (column == "Work Order Number") return Variant(std::to_string(10000 + k % 90000));
    if (column == "Year") return Variant(static_cast<long>(year));
    if (column == "Period") return Variant(static_cast<long>(month));
    if (column == "Mileage") return Variant(static_cast<double>(10000 + k % 90000));
    if (column == "Time" || column == "Internal Fuel Units" || column == "Oil") return Variant(1.25 + k % 7);
    // Every other column of these tables is an amount.
    return Variant::currencyFromScaled(1234500 + k % 997 * 100);
}

const DeliveredWrites& deliveredWrites(bool transactions) {
    static const DeliveredWrites mt{
        "Maintenance Transactions",
        "Transaction Date",
        {"Asset ID", "Transaction Date", "Work Order Number", "Mileage", "Time", "Internal Fuel Units",
         "Internal Fuel Cost", "Oil", "Oil Cost", "Internal Time Cost", "Outside Cost", "Parts Cost", "Notes", "Period",
         "Year", "Created By", "Date Created"},
        {"Transaction Date", "Mileage", "Outside Cost", "Notes", "Updated By", "Last Updated"}};
    static const DeliveredWrites odometer{"Odometer Entries",
                                          "Date",
                                          {"Asset ID", "Date", "Mileage", "Notes", "Created By", "Date Created"},
                                          {"Date", "Mileage", "Notes", "Updated By", "Last Updated"}};
    return transactions ? mt : odometer;
}

// A value bound as the engine stores it (dates as their text, amounts as numbers).
void bindStored(sqlite3_stmt* st, int i, const Variant& v) {
    switch (v.kind()) {
        case Variant::Kind::Long:
            sqlite3_bind_int64(st, i, v.toLong());
            break;
        case Variant::Kind::Double:
            sqlite3_bind_double(st, i, v.toDouble());
            break;
        case Variant::Kind::Currency:
            sqlite3_bind_double(st, i, static_cast<double>(v.currencyScaled()) / 10000.0);
            break;
        default: {
            const std::string t = v.toText();
            sqlite3_bind_text(st, i, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            break;
        }
    }
}

std::string bracketedList(const std::vector<std::string>& names, const std::string& suffix = "") {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + ("\"" + n + "\"") + suffix;
    return out;
}

constexpr long long kDeliveredRows = 20000;

// One delivered table in a file of its own (with its date's index or without it),
// filled with max(2n, 20,000) rows (a few years of a fleet's), an engine session and a
// raw connection on it; each side's n writes of a round, timed. The updates change the
// engine's rows 1 ... n and raw SQLite's n + 1 ... 2n.
class DeliveredFile {
public:
    DeliveredFile(const DeliveredWrites& d, bool updates, long long n, bool dateIndex)
        : d_(d), updates_(updates), n_(n) {
        path_ = folder_.path() + "/KD.MDB";
        fu::bench::createMainDatabase(path_, {d.table},
                                      dateIndex ? std::vector<std::string>{} : std::vector<std::string>{d.date});
        std::string marks;
        for (std::size_t c = 0; c < d.inserted.size(); ++c) marks += c ? ", ?" : "?";
        const std::string insertSql =
            "INSERT INTO \"" + std::string(d.table) + "\" (" + bracketedList(d.inserted) + ") VALUES (" + marks + ")";
        sql_ = updates ? "UPDATE \"" + std::string(d.table) + "\" SET " + bracketedList(d.updated, " = ?") +
                             " WHERE rowid = ?"
                       : insertSql;
        {
            Raw raw(path_);
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(raw.db, insertSql.c_str(), -1, &st, nullptr);
            raw.exec("BEGIN");
            for (long long i = 1; i <= std::max<long long>(2 * n, kDeliveredRows); ++i) {
                for (std::size_t c = 0; c < d.inserted.size(); ++c)
                    bindStored(st, static_cast<int>(c + 1), deliveredValue(d.inserted[c], i, 0));
                sqlite3_step(st);
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
            raw.exec("COMMIT");
        }
        session_ = Session::open(path_);
        raw_ = std::make_unique<Raw>(path_);
        sqlite3_prepare_v2(raw_->db, sql_.c_str(), -1, &st_, nullptr);
    }
    ~DeliveredFile() {
        sqlite3_finalize(st_);
        raw_.reset();
        session_.reset();
    }
    DeliveredFile(const DeliveredFile&) = delete;
    DeliveredFile& operator=(const DeliveredFile&) = delete;

    // The round's rows for either side: the engine's values and raw SQLite's, bound as
    // the engine stores them (dates as their text). They are made before either side is
    // timed: what is timed is their writing.
    void makeRows(long long round) {
        const auto& columns = updates_ ? d_.updated : d_.inserted;
        engineRows_.assign(static_cast<std::size_t>(n_), {});
        rawRows_.assign(static_cast<std::size_t>(n_), {});
        for (long long i = 1; i <= n_; ++i)
            for (const auto& c : columns) {
                const Variant v = deliveredValue(c, i, round);
                engineRows_[static_cast<std::size_t>(i - 1)].emplace_back(c, v);
                rawRows_[static_cast<std::size_t>(i - 1)].push_back(
                    v.kind() == Variant::Kind::Date ? Variant(v.toText()) : v);
            }
    }
    // Why the two sides' writes of the round are not the same work, "" when they are:
    // each row's statement (see unequalWork), and for updates the rows each changes,
    // which must lie over the same years of the date's index.
    std::string unequal() const {
        for (std::size_t i = 0; i < engineRows_.size(); ++i)
            if (auto why = unequalWork(sql_, engineRows_[i], rawRows_[i]); !why.empty())
                return "row " + std::to_string(i + 1) + ": " + why;
        if (!updates_) return "";
        auto years = [&](long long from, long long to) {
            RawStatement distinct(*raw_, ("SELECT DISTINCT substr(\"" + std::string(d_.date) + "\", 1, 4) FROM \"" +
                                          d_.table + "\" WHERE rowid >= ? AND rowid <= ? ORDER BY 1")
                                             .c_str());
            std::string out;
            sqlite3_bind_int64(distinct.st, 1, from);
            sqlite3_bind_int64(distinct.st, 2, to);
            while (sqlite3_step(distinct.st) == SQLITE_ROW)
                out += reinterpret_cast<const char*>(sqlite3_column_text(distinct.st, 0)) + std::string(" ");
            return out;
        };
        const std::string engine = years(1, n_), raw = years(n_ + 1, 2 * n_);
        if (engine != raw) return "the engine changes rows of " + engine + "and raw SQLite rows of " + raw;
        return "";
    }
    double engineWrites() {
        const auto t0 = Clock::now();
        session_->beginTrans();
        for (long long i = 1; i <= n_; ++i) {
            if (updates_)
                session_->updateRow(d_.table, i, engineRows_[static_cast<std::size_t>(i - 1)]);
            else
                session_->insertRow(d_.table, engineRows_[static_cast<std::size_t>(i - 1)]);
        }
        session_->commitTrans();
        return seconds(Clock::now() - t0);
    }
    double rawWrites() {
        const auto t0 = Clock::now();
        raw_->exec("BEGIN");
        for (long long i = 1; i <= n_; ++i) {
            const auto& values = rawRows_[static_cast<std::size_t>(i - 1)];
            for (std::size_t c = 0; c < values.size(); ++c) bindStored(st_, static_cast<int>(c + 1), values[c]);
            if (updates_) sqlite3_bind_int64(st_, static_cast<int>(values.size() + 1), n_ + i);
            sqlite3_step(st_);
            sqlite3_reset(st_);
        }
        raw_->exec("COMMIT");
        return seconds(Clock::now() - t0);
    }

private:
    const DeliveredWrites& d_;
    bool updates_;
    long long n_;
    Folder folder_{"fu-engine-bench"};
    std::string path_, sql_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<Raw> raw_;
    sqlite3_stmt* st_ = nullptr;
    std::vector<Values> engineRows_;
    std::vector<std::vector<Variant>> rawRows_;
};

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
