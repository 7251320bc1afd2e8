#include <gtest/gtest.h>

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
            if (viaQuery) s->query(slow);
            else s->execute(slow);
        });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->code(), ErrorCode::Timeout);
        EXPECT_EQ(e->adoNumber(), static_cast<std::int32_t>(0x80040E31u));
        EXPECT_FALSE(e->isLockConflict());
    }
    // The session goes on working.
    EXPECT_EQ(s->query("SELECT * FROM Vehicles WHERE ID < 3").size(), 2u);
}

}  // namespace
}  // namespace fu::db::test
