#include <gtest/gtest.h>
#include <sqlite3.h>

#include "EngineFixture.h"

namespace fu::db::test {
namespace {

class TimeoutTest : public fu::test::FuTest {};

TEST_F(TimeoutTest, AStatementRunningPastTheCommandTimeoutEndsWithTheTimeoutError) {
    const std::string path = makeDatabase(dataPath("KD.MDB"), 200);
    auto s = Session::open(path);
    s->setCommandTimeout(1);
    // Some 1.6 billion combinations: far longer than a second.
    const std::string slow = "SELECT Count(*) AS N FROM Vehicles AS a, Vehicles AS b, Vehicles AS c, Vehicles AS d";
    for (int viaQuery = 0; viaQuery < 2; ++viaQuery) {
        auto e = errorOf([&] {
            if (viaQuery)
                s->query(slow);
            else
                s->execute(slow);
        });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->code(), ErrorCode::Timeout);
        EXPECT_EQ(e->adoNumber(), static_cast<std::int32_t>(0x80040E31u));
        EXPECT_FALSE(e->isLockConflict());
    }
    // The session goes on working.
    EXPECT_EQ(s->query("SELECT * FROM Vehicles WHERE ID < 3").size(), 2u);
}

TEST_F(TimeoutTest, AFileLockThatOutlastsTheShortWaitSurfacesAsALockErrorNotAHang) {
    const std::string path = makeDatabase(dataPath("KD.MDB"), 1);
    auto s = Session::open(path);
    // A program outside the engine keeps SQLite's own write lock on the file.
    sqlite3* outsider = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &outsider), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(outsider, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto e = errorOf([&] { s->updateRow("Vehicles", 1, {{"Code", Variant("X")}}); });
    sqlite3_exec(outsider, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(outsider);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code(), ErrorCode::FileBusy);
    EXPECT_TRUE(e->isLockConflict());
    EXPECT_FALSE(e->holder().sameProgram);
    // Nothing of the refused write stays behind, and the next one goes through.
    EXPECT_FALSE(s->holdsRowLock("Vehicles", 1));
    EXPECT_NO_THROW(s->updateRow("Vehicles", 1, {{"Code", Variant("Y")}}));
}

}  // namespace
}  // namespace fu::db::test
