/*
 * Builds a fresh in-memory SQLite database for each SqlTestDb, with one table per schema() entry
 * and the Jet functions registered, and gives a ColumnLookup that reports the same tables' column
 * names, so a statement translated with fakeColumns() runs against tables of the same layout.
 * run() translates a Jet statement and hands the SQL to query(), which binds parameters by
 * position and returns every row as text; scalar() narrows query() to one value. SQLite errors
 * become non-fatal test failures unless the caller of query() asks for the message instead. Tables
 * start empty; tests fill them through exec() or handle().
 */
#pragma once

// An in-memory SQLite database laid out as the engine lays out the program's tables
// (text COLLATE NOCASE, dates as "yyyy-mm-dd hh:mm:ss" text, Booleans 0/1), with the
// Jet functions registered, and a fake ColumnLookup over the same tables.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/db/Sqlite.h"
#include "platform/db/sql/JetSql.h"
#include "platform/system/TextCase.h"

namespace fu::test::sql {

using Value = std::variant<std::nullptr_t, long long, double, std::string>;
using Row = std::vector<std::string>;  // each column as text, "NULL" for Null

// One column of a test table; the constructor turns type into the SQL column type.
struct Column {
    std::string name;
    const char* type;  // "INTEGER", "REAL", "TEXT", "DATE", "BOOL"
};

// The tables of the program that the tests use, in the program's field order (the
// columns the tests need, not every one).
inline const std::vector<std::pair<std::string, std::vector<Column>>>& schema() {
    // Built once on the first call, so the returned reference stays valid for the whole run; the
    // order here is the order in which the tables are created.
    static const std::vector<std::pair<std::string, std::vector<Column>>> s = {
        {"Vehicles",
         {{"ID", "INTEGER"},
          {"Asset ID", "TEXT"},
          {"Description", "TEXT"},
          {"Division ID", "TEXT"},
          {"Class ID", "TEXT"},
          {"Fuel Type", "INTEGER"},
          {"VIN/Serial Number", "TEXT"},
          {"No_Longer_In_Service", "BOOL"},
          {"Purchase Date", "DATE"}}},
        {"Divisions", {{"ID", "INTEGER"}, {"Division ID", "TEXT"}, {"Description", "TEXT"}}},
        {"Maintenance Schedule",
         {{"ID", "INTEGER"},
          {"Asset ID", "TEXT"},
          {"Line Item", "INTEGER"},
          {"Description", "TEXT"},
          {"Type ID", "INTEGER"},
          {"Monthly Frequently", "INTEGER"},
          {"Usage Frequency", "INTEGER"}}},
        {"Maintenance Types", {{"ID", "INTEGER"}, {"Description", "TEXT"}, {"Notes", "TEXT"}}},
        {"Fuel Types", {{"ID", "INTEGER"}, {"Description", "TEXT"}, {"Notes", "TEXT"}}},
        {"Parameters",
         {{"ID", "INTEGER"},
          {"Internal_Fuel_Available", "BOOL"},
          {"Transaction Close Out Date", "DATE"},
          {"Deleted Inventory ID", "INTEGER"}}},
        {"Application User List",
         {{"ID", "INTEGER"}, {"User Name", "TEXT"}, {"Allow Access", "BOOL"}, {"Administrator", "BOOL"}}},
        {"Application Workstation List", {{"ID", "INTEGER"}, {"Workstation Name", "TEXT"}}},
        {"Access Log",
         {{"ID", "INTEGER"},
          {"User ID", "INTEGER"},
          {"Computer ID", "INTEGER"},
          {"Time In", "DATE"},
          {"Time Out", "DATE"},
          {"Terminated", "BOOL"}}},
        {"Activity Log", {{"User ID", "INTEGER"}}},
        {"Maintenance Transactions",
         {{"ID", "INTEGER"},
          {"Asset ID", "TEXT"},
          {"Transaction Date", "DATE"},
          {"Type_ID", "INTEGER"},
          {"When Posted", "DATE"},
          {"Internal Fuel Cost", "REAL"},
          {"Outside Oil Units", "REAL"},
          {"New Outside Oil Units", "REAL"},
          {"Oil", "REAL"},
          {"New Internal Oil Units", "REAL"}}},
        {"Maintenance_Performed",
         {{"ID", "INTEGER"},
          {"Maintenance_Entry_ID", "INTEGER"},
          {"Maintenance_Type_ID", "INTEGER"},
          {"Cost", "REAL"}}},
        {"Odometer Entries",
         {{"ID", "INTEGER"}, {"Asset ID", "TEXT"}, {"Mileage", "INTEGER"}, {"Reading Date", "DATE"}}},
        {"Fiscal Periods",
         {{"ID", "INTEGER"},
          {"Fiscal Year", "INTEGER"},
          {"Period", "INTEGER"},
          {"Start Date", "DATE"},
          {"End Date", "DATE"}}},
        {"Internal Pricing Log", {{"ID", "INTEGER"}, {"Effective Date", "DATE"}, {"Labor Rate", "REAL"}}},
        {"Internal Fuel Pricing Log",
         {{"ID", "INTEGER"},
          {"Fuel Type", "INTEGER"},
          {"Effective Date", "DATE"},
          {"Fuel Price", "REAL"},
          {"Notes", "TEXT"}}},
        {"Inventory Classes", {{"ID", "INTEGER"}, {"Class ID", "TEXT"}, {"Description", "TEXT"}}},
        {"List Definitions", {{"ID", "INTEGER"}, {"Name", "TEXT"}}},
        {"Lists", {{"Table Name", "TEXT"}, {"Position", "INTEGER"}, {"Value", "TEXT"}}},
        {"Select and Sort Queries", {{"ID", "INTEGER"}, {"Primary Table", "TEXT"}, {"Query Name", "TEXT"}}},
        {"Selection Criteria", {{"ID", "INTEGER"}, {"Query ID", "INTEGER"}, {"Line Number", "INTEGER"}}},
        {"Sort Criteria", {{"ID", "INTEGER"}, {"Query ID", "INTEGER"}, {"Line Number", "INTEGER"}}},
        {"Assets Annual Costs", {{"ID", "INTEGER"}, {"Asset ID", "TEXT"}, {"Fiscal Year", "INTEGER"}}},
        {"Assets Lifetime Costs", {{"ID", "INTEGER"}, {"Asset ID", "TEXT"}}},
        {"Assets Period Costs",
         {{"ID", "INTEGER"}, {"Asset ID", "TEXT"}, {"Fiscal Year", "INTEGER"}, {"Period", "INTEGER"}}},
        {"Fuel Annual Costs", {{"ID", "INTEGER"}, {"Fuel Type", "INTEGER"}, {"Fiscal Year", "INTEGER"}}},
        {"Fuel Period Costs",
         {{"ID", "INTEGER"}, {"Fuel Type", "INTEGER"}, {"Fiscal Year", "INTEGER"}, {"Period", "INTEGER"}}},
    };
    return s;
}

// The fake ColumnLookup: the schema above, names matched without regard to case.
inline fu::db::sql::ColumnLookup fakeColumns() {
    // Scans the tables in order and takes the first whose name equals the one asked for ignoring
    // ASCII case, e.g. vehicles finds Vehicles; its column names come back in schema order, and an
    // unknown table gives nullopt.
    return [](const std::string& table) -> std::optional<std::vector<std::string>> {
        for (const auto& [name, cols] : schema()) {
            if (fu::sys::equalsIgnoringAsciiCase(name, table)) {
                std::vector<std::string> out;
                for (const auto& c : cols) out.push_back(c.name);
                return out;
            }
        }
        return std::nullopt;
    };
}

// Wraps a name in double quotes and doubles each quote inside it, so a"b becomes "a""b"; spaces
// and slashes, as in VIN/Serial Number, need nothing more.
inline std::string quoted(const std::string& n) {
    std::string out = "\"";
    for (char c : n) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

class SqlTestDb {
public:
    SqlTestDb() {
        // A failed open fails the test but does not stop construction.
        EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        // As every connection of the engine: a double-quoted name SQLite does not know is
        // an error, so a dialect string that reached SQLite double-quoted would fail here.
        fu::db::configureConnection(db_);
        // Registered on this connection so that translated SQL calling the Jet functions can be
        // prepared here.
        fu::db::sql::registerJetFunctions(db_);
        // Type mapping: Purchase Date of DATE becomes "Purchase Date" TEXT, a TEXT column gets
        // COLLATE NOCASE so its comparisons ignore case, and a BOOL column becomes INTEGER NOT
        // NULL DEFAULT 0, so a row inserted without it holds 0, not Null.
        for (const auto& [name, cols] : schema()) {
            std::string sql = "CREATE TABLE " + quoted(name) + " (";
            for (std::size_t i = 0; i < cols.size(); ++i) {
                const std::string t = cols[i].type;
                if (i) sql += ", ";
                sql += quoted(cols[i].name) + " ";
                if (t == "TEXT")
                    sql += "TEXT COLLATE NOCASE";
                else if (t == "DATE")
                    sql += "TEXT";
                else if (t == "BOOL")
                    sql += "INTEGER NOT NULL DEFAULT 0";
                else
                    sql += t;
            }
            exec(sql + ")");
        }
    }
    // Closing the connection discards the in-memory database and its rows.
    ~SqlTestDb() { sqlite3_close(db_); }
    // Copying is deleted because each copy would close the same handle in its destructor.
    SqlTestDb(const SqlTestDb&) = delete;
    SqlTestDb& operator=(const SqlTestDb&) = delete;

    sqlite3* handle() { return db_; }

    // Runs one or more statements without reading rows; a failure shows the SQL and SQLite's
    // message, and the test goes on.
    void exec(const std::string& sql) {
        char* msg = nullptr;
        const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg);
        EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (msg ? msg : "");
        // The message is allocated by SQLite and freed here; freeing the null left by success does
        // nothing.
        sqlite3_free(msg);
    }

    // Runs SQL (already SQLite's) with parameters; the rows as text. Fails the test
    // (and returns no rows) when SQLite refuses it.
    std::vector<Row> query(const std::string& sql, const std::vector<Value>& params = {},
                           std::vector<std::string>* names = nullptr, std::string* error = nullptr) {
        std::vector<Row> rows;
        sqlite3_stmt* st = nullptr;
        // When error is given, a statement SQLite cannot prepare writes its message there and the
        // test is not failed, so a test can check the refusal itself; either way no rows come
        // back.
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            if (error)
                *error = sqlite3_errmsg(db_);
            else
                ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
            return rows;
        }
        // A mismatch between placeholders and values fails the test, but binding and stepping
        // still go on.
        EXPECT_EQ(sqlite3_bind_parameter_count(st), static_cast<int>(params.size())) << sql;
        for (std::size_t i = 0; i < params.size(); ++i) {
            // SQLite numbers parameters from 1.
            const int k = static_cast<int>(i) + 1;
            std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, std::nullptr_t>)
                        sqlite3_bind_null(st, k);
                    else if constexpr (std::is_same_v<T, long long>)
                        sqlite3_bind_int64(st, k, v);
                    else if constexpr (std::is_same_v<T, double>)
                        sqlite3_bind_double(st, k, v);
                    else
                        sqlite3_bind_text(st, k, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
                },
                params[i]);
        }
        // Names come from the prepared statement before any step, so they are filled even when no
        // row comes back.
        if (names) {
            names->clear();
            for (int c = 0; c < sqlite3_column_count(st); ++c) names->push_back(sqlite3_column_name(st, c));
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            Row r;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                // SQLite gives null text for a Null value, written as NULL, so a Null and the text
                // NULL look the same in a Row.
                const unsigned char* t = sqlite3_column_text(st, c);
                r.push_back(t ? reinterpret_cast<const char*>(t) : "NULL");
            }
            rows.push_back(std::move(r));
        }
        // A step that ends other than DONE is reported like a failed prepare, yet the rows read up
        // to that point are still returned.
        if (rc != SQLITE_DONE) {
            if (error)
                *error = sqlite3_errmsg(db_);
            else
                ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
        }
        sqlite3_finalize(st);
        return rows;
    }

    // Translates a Jet statement with the fake lookup and runs it.
    std::vector<Row> run(const std::string& jet, const std::vector<Value>& params = {},
                         fu::db::sql::Translation* out = nullptr) {
        // Nothing is caught here, so an exception from translate reaches the test.
        const auto tr = fu::db::sql::translate(jet, fakeColumns());
        // The caller may keep the whole Translation to inspect the SQL produced.
        if (out) *out = tr;
        return query(tr.sql, params);
    }

    // One value of a query of one row and one column.
    std::string scalar(const std::string& sql, const std::vector<Value>& params = {}) {
        const auto rows = query(sql, params);
        // Anything but exactly one row of one column fails the test and yields an empty string; an
        // empty table, for instance, gives 0 rows.
        if (rows.size() != 1 || rows[0].size() != 1) {
            ADD_FAILURE() << sql << ": " << rows.size() << " rows";
            return {};
        }
        return rows[0][0];
    }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace fu::test::sql
