// libFuzzer target: any text as a statement of the SQL dialect. It is translated
// against a few tables; what translates is run on an in-memory SQLite connection
// holding those tables, with the dialect's functions, for a bounded number of steps.
// Nothing may crash, hang or trip a sanitizer: a refusal is a runtime error or a
// failed statement.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/sql/JetSql.h"
#include "platform/system/RuntimeError.h"

namespace {

const std::vector<std::pair<std::string, std::vector<std::string>>>& tables() {
    static const std::vector<std::pair<std::string, std::vector<std::string>>> t{
        {"Vehicles", {"ID", "Asset ID", "Description", "Mileage", "Cost", "Purchase Date", "Retired"}},
        {"Divisions", {"ID", "Code", "Description"}},
    };
    return t;
}

std::optional<std::vector<std::string>> columns(const std::string& name) {
    for (const auto& [table, cols] : tables())
        if (sqlite3_stricmp(table.c_str(), name.c_str()) == 0) return cols;
    return std::nullopt;
}

// Stops a statement after so many virtual-machine steps, and a function after so many
// polls: the fuzzer looks for crashes, not for slow queries.
int steps = 0;
int stopAfterSteps(void*) { return ++steps > 200 ? 1 : 0; }

sqlite3* connection() {
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        sqlite3_open(":memory:", &d);
        sqlite3_exec(d,
                     "CREATE TABLE \"Vehicles\" (\"ID\" INTEGER PRIMARY KEY, \"Asset ID\" TEXT COLLATE NOCASE, "
                     "\"Description\" TEXT COLLATE NOCASE, \"Mileage\" REAL, \"Cost\" REAL, \"Purchase Date\" TEXT, "
                     "\"Retired\" INTEGER);"
                     "CREATE TABLE \"Divisions\" (\"ID\" INTEGER PRIMARY KEY, \"Code\" TEXT COLLATE NOCASE, "
                     "\"Description\" TEXT COLLATE NOCASE);"
                     "INSERT INTO \"Vehicles\" VALUES (1, 'TRUCK-1', 'Dump truck', 12345.6, 99.5, "
                     "'2026-01-02 00:00:00', 0), (2, 'VAN-2', NULL, NULL, -3, NULL, 1);"
                     "INSERT INTO \"Divisions\" VALUES (1, 'NORTH', 'North yard'), (2, 'SOUTH', NULL);",
                     nullptr, nullptr, nullptr);
        // Texts a function may make stay small, so a long String() is refused quickly.
        sqlite3_limit(d, SQLITE_LIMIT_LENGTH, 100000);
        static int polls = 0;
        fu::db::sql::registerJetFunctions(d, [] { return ++polls % 4 == 0; });
        sqlite3_progress_handler(d, 100, stopAfterSteps, nullptr);
        return d;
    }();
    return db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fu::db::sql::Translation t;
    try {
        t = fu::db::sql::translate(text, columns);
    } catch (const fu::sys::RuntimeError&) {
        return 0;
    }
    sqlite3* db = connection();
    sqlite3_exec(db, "SAVEPOINT fuzz", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, t.sql.c_str(), static_cast<int>(t.sql.size()), &st, nullptr) == SQLITE_OK && st) {
        steps = 0;
        for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) sqlite3_bind_text(st, i, "7", 1, SQLITE_STATIC);
        for (int row = 0; row < 50 && sqlite3_step(st) == SQLITE_ROW; ++row)
            for (int c = 0; c < sqlite3_column_count(st); ++c) (void)sqlite3_column_text(st, c);
    }
    sqlite3_finalize(st);
    // Whatever a statement changed goes back, so every input meets the same tables.
    sqlite3_exec(db, "ROLLBACK TO fuzz; RELEASE fuzz", nullptr, nullptr, nullptr);
    return 0;
}
