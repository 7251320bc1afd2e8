// The function table and the connection agree: each dialect function is registered for
// exactly the argument counts the translator lets through, so a body is never reached
// with fewer arguments than it reads, even by SQL that did not come through the
// translator.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "SqlTestDb.h"
#include "platform/db/sql/JetFunctionTable.h"
#include "platform/system/RuntimeError.h"

namespace {

using fu::db::sql::kJetFunctions;
using fu::test::sql::SqlTestDb;

// Whether SQLite accepts a call with n arguments (Null each), and its message if not.
bool prepares(SqlTestDb& db, const std::string& name, int n, std::string* message) {
    std::string sql = "SELECT " + name + "(";
    for (int i = 0; i < n; ++i) sql += i ? ", NULL" : "NULL";
    sql += ")";
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &st, nullptr);
    if (rc != SQLITE_OK) *message = sqlite3_errmsg(db.handle());
    sqlite3_finalize(st);
    return rc == SQLITE_OK;
}

TEST(JetFunctionTable, EachFunctionTakesExactlyItsArgumentCounts) {
    SqlTestDb db;
    for (const auto& f : kJetFunctions) {
        const std::string name(f.sqliteName);
        if (name.rfind("jet_", 0) != 0) continue;  // SQLite's own aggregates and abs
        SCOPED_TRACE(name);
        std::string message;
        for (int n = f.minArgs; n <= f.maxArgs; ++n) EXPECT_TRUE(prepares(db, name, n, &message)) << n << message;
        if (f.minArgs > 0) {
            EXPECT_FALSE(prepares(db, name, f.minArgs - 1, &message));
            EXPECT_NE(message.find("wrong number of arguments"), std::string::npos) << message;
        }
        EXPECT_FALSE(prepares(db, name, f.maxArgs + 1, &message));
        EXPECT_EQ(static_cast<int>(f.kinds.size()), f.maxArgs) << "one kind per argument";
    }
}

TEST(JetFunctionTable, AStarStandsForNoArgumentAndIsRefusedBeforeAnythingRuns) {
    SqlTestDb db;
    for (const char* call : {"Format(*)", "Round(*)", "Weekday(*)", "UCase(*)", "Sum(*)", "Mid([Description], *)"}) {
        SCOPED_TRACE(call);
        try {
            db.run(std::string("SELECT ") + call + " AS X FROM Divisions");
            ADD_FAILURE() << "translated";
        } catch (const fu::sys::RuntimeError& e) {
            EXPECT_EQ(e.number(), 3075);
        }
    }
    // Count(*) keeps its meaning.
    EXPECT_EQ(db.run("SELECT Count(*) AS N FROM Divisions"), std::vector<fu::test::sql::Row>{{"0"}});
}

}  // namespace
