// The functions whose work grows with their input ask the statement's time-out as they
// go, so one long call ends with the statement instead of running on.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "platform/db/sql/JetSql.h"

namespace {

class JetFunctionsStop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 100000000);
        // The time-out has run out from the first question on.
        fu::db::sql::registerJetFunctions(db, [this] {
            ++asked;
            return true;
        });
    }
    void TearDown() override { sqlite3_close(db); }
    // The statement's result code once stepped, with one text bound where it asks.
    int run(const std::string& sql, const std::string& bound = "") {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        if (rc != SQLITE_OK) return rc;
        if (sqlite3_bind_parameter_count(st) > 0)
            sqlite3_bind_text(st, 1, bound.data(), static_cast<int>(bound.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
        sqlite3_finalize(st);
        return rc;
    }
    sqlite3* db = nullptr;
    int asked = 0;
};

TEST_F(JetFunctionsStop, SpaceStringAndLenEndWithTheStatementsTimeOut) {
    const struct {
        const char* sql;
        std::string bound;
    } cases[] = {
        {"SELECT jet_space(30000000)", ""},
        {"SELECT jet_string(30000000, 'x')", ""},
        {"SELECT jet_string(20000000, 'é')", ""},
        {"SELECT jet_len(?)", std::string(30000000, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        asked = 0;
        EXPECT_EQ(run(c.sql, c.bound), SQLITE_INTERRUPT);
        EXPECT_GE(asked, 1);
    }
    // Short texts are made and counted whole without asking.
    asked = 0;
    EXPECT_EQ(run("SELECT jet_len(jet_space(1000) || jet_string(1000, 'x'))"), SQLITE_ROW);
    EXPECT_EQ(asked, 0);
}

}  // namespace
