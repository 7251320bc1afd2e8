#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "HelperProcess.h"
#include "platform/db/LockFilePath.h"

namespace fu::db::test {
namespace {

using fu::test::HelperProcess;

class RowLockTest : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        path = makeDatabase(dataPath("KD.MDB"), 3);
    }
    std::string path;
};

bool rosterHas(const std::string& path, const std::string& computer) {
    const auto r = userRoster(path);
    return std::any_of(r.begin(), r.end(),
                       [&](const RosterEntry& e) { return e.computerName == computer && e.connected; });
}

TEST_F(RowLockTest, ARowHeldByAnotherProcessIsRefusedAtOnceNamingItsHolderUntilTheHolderDies) {
    HelperProcess a("engine", "WS-A");
    HelperProcess b("engine", "WS-B");
    ASSERT_EQ(a.call("open " + path), "ok");
    ASSERT_EQ(b.call("open " + path), "ok");
    ASSERT_EQ(a.call("lock Vehicles 2"), "ok");

    const std::string refused = b.call("lock Vehicles 2");
    EXPECT_EQ(refused.rfind("error 3260 0 WS-A|Helper|", 0), 0u) << refused;
    EXPECT_NE(refused.find("machine 'WS-A'"), std::string::npos) << refused;
    // Other rows stay free.
    EXPECT_EQ(b.call("lock Vehicles 3"), "ok");

    auto mine = Session::open(path);
    auto e = errorOf([&] { mine->lockRow("Vehicles", 2); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code(), ErrorCode::RowLocked);
    EXPECT_EQ(e->holder().computerName, "WS-A");
    EXPECT_FALSE(e->holder().sameProgram);

    EXPECT_TRUE(rosterHas(path, "WS-A"));
    EXPECT_TRUE(rosterHas(path, "WS-B"));
    a.kill();
    EXPECT_EQ(b.call("lock Vehicles 2"), "ok");
    EXPECT_FALSE(rosterHas(path, "WS-A"));
    EXPECT_TRUE(rosterHas(path, "WS-B"));
}

TEST_F(RowLockTest, TwoSessionsOfOneProcessConflictAndTheErrorSaysTheHolderIsThisProgram) {
    auto first = Session::open(path, OpenOptions{false, false, "Clerk"});
    auto second = Session::open(path);
    first->lockRow("Vehicles", 1);
    EXPECT_TRUE(first->holdsRowLock("Vehicles", 1));
    auto e = errorOf([&] { second->lockRow("vehicles", 1); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), 3260);
    EXPECT_TRUE(e->isLockConflict());
    EXPECT_TRUE(e->holder().sameProgram);
    EXPECT_EQ(e->holder().userName, "Clerk");
    // A statement meets the same refusal, with the same flag.
    auto statement = errorOf([&] { second->execute("DELETE FROM Vehicles WHERE ID = 1"); });
    ASSERT_TRUE(statement);
    EXPECT_EQ(statement->number(), 3260);
    EXPECT_TRUE(statement->holder().sameProgram);
    // The holder itself takes it again without trouble.
    EXPECT_NO_THROW(first->lockRow("Vehicles", 1));
    first->unlockRow("Vehicles", 1);
    EXPECT_NO_THROW(second->lockRow("Vehicles", 1));
    // Closing a session releases what it holds.
    second->close();
    EXPECT_NO_THROW(first->lockRow("Vehicles", 1));
}

TEST_F(RowLockTest, RowOperationsAndStatementsRefuseAHeldRowAndChangeNothing) {
    HelperProcess a("engine", "WS-A");
    ASSERT_EQ(a.call("open " + path), "ok");
    ASSERT_EQ(a.call("lock Vehicles 2"), "ok");
    auto s = Session::open(path);

    struct Case {
        const char* what;
        std::function<void()> op;
    } cases[] = {
        {"UPDATE of every row", [&] { s->execute("UPDATE Vehicles SET Description = 'changed'"); }},
        {"UPDATE of the held row",
         [&] {
             s->execute("UPDATE Vehicles SET Description = ? WHERE ID = ?", {Variant("x"), Variant(2)});
         }},
        {"DELETE of every row", [&] { s->execute("DELETE FROM Vehicles"); }},
        {"row update",
         [&] {
             s->updateRow("Vehicles", 2, {{"Description", Variant("x")}});
         }},
        {"row delete", [&] { s->deleteRow("Vehicles", 2); }},
    };
    for (const auto& c : cases) {
        auto e = errorOf(c.op);
        ASSERT_TRUE(e) << c.what;
        EXPECT_EQ(e->code(), ErrorCode::RowLocked) << c.what;
        EXPECT_EQ(e->holder().computerName, "WS-A") << c.what;
    }
    auto all = s->query("SELECT Description FROM Vehicles ORDER BY ID");
    ASSERT_EQ(all.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ((*all.row(i))[0].toText(), "Vehicle " + std::to_string(i + 1));

    // A statement that leaves the held row alone goes through.
    EXPECT_EQ(s->execute("UPDATE Vehicles SET Description = 'changed' WHERE ID <> 2"), 2);
    // After the holder lets go the whole statement runs.
    ASSERT_EQ(a.call("unlock Vehicles 2"), "ok");
    EXPECT_EQ(s->execute("UPDATE Vehicles SET Description = 'all'"), 3);
}

TEST_F(RowLockTest, LocksTakenInsideATransactionLastUntilItEnds) {
    auto s = Session::open(path);
    auto other = Session::open(path);
    s->beginTrans();
    s->lockRow("Vehicles", 1);
    s->updateRow("Vehicles", 1, {{"Description", Variant("in transaction")}});
    s->unlockRow("Vehicles", 1);  // the edit ends; the transaction still holds the row
    EXPECT_TRUE(errorOf([&] { other->lockRow("Vehicles", 1); }));
    s->commitTrans();
    EXPECT_FALSE(errorOf([&] { other->lockRow("Vehicles", 1); }));
}

// Rows locked together are all taken or none: one held by another process refuses the
// whole set naming that holder, and the others stay free for anyone.
TEST_F(RowLockTest, RowsLockedTogetherAreAllTakenOrNoneNamingTheHolder) {
    HelperProcess a("engine", "WS-A");
    HelperProcess b("engine", "WS-B");
    ASSERT_EQ(a.call("open " + path), "ok");
    ASSERT_EQ(b.call("open " + path), "ok");
    ASSERT_EQ(a.call("lock Vehicles 2"), "ok");

    auto s = Session::open(path);
    const std::vector<std::pair<std::string, std::int64_t>> rows{{"Vehicles", 1}, {"Vehicles", 2}, {"vehicles", 3}};
    auto e = errorOf([&] { s->lockRows(rows); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), 3260);
    EXPECT_EQ(e->holder().computerName, "WS-A");
    for (std::int64_t key : {1, 2, 3}) EXPECT_FALSE(s->holdsRowLock("Vehicles", key)) << key;
    EXPECT_EQ(b.call("lock Vehicles 1"), "ok");
    EXPECT_EQ(b.call("lock Vehicles 3"), "ok");
    ASSERT_EQ(b.call("unlock Vehicles 1"), "ok");
    ASSERT_EQ(b.call("unlock Vehicles 3"), "ok");

    // Undone as a whole too where the set holds a row the session's transaction holds
    // already and a row of another table: the transaction's hold stays one hold, which
    // ends with it (beside an edit, row by row), and the other table's row is free.
    s->lockRow("Vehicles", 1);
    s->beginTrans();
    s->updateRow("Vehicles", 3, {{"Description", Variant("held by the transaction")}});
    EXPECT_TRUE(errorOf([&] { s->lockRows({{"Vehicles", 3}, {"Trips", 1}, {"Vehicles", 2}}); }));
    EXPECT_FALSE(s->holdsRowLock("Trips", 1));
    s->rollback();
    EXPECT_EQ(b.call("lock Vehicles 3"), "ok");
    EXPECT_EQ(b.call("lock Trips 1"), "ok");
    ASSERT_EQ(b.call("unlock Vehicles 3"), "ok");
    ASSERT_EQ(b.call("unlock Trips 1"), "ok");
    s->unlockRow("Vehicles", 1);

    a.kill();
    ASSERT_NO_THROW(s->lockRows(rows));
    for (std::int64_t key : {1, 2, 3}) {
        EXPECT_TRUE(s->holdsRowLock("Vehicles", key)) << key;
        EXPECT_EQ(b.call("lock Vehicles " + std::to_string(key)).rfind("error 3260", 0), 0u) << key;
    }
    for (std::int64_t key : {1, 2, 3}) s->unlockRow("Vehicles", key);
    EXPECT_EQ(b.call("lock Vehicles 2"), "ok");
}

// Thousands of row locks held elsewhere: each is refused naming its holder, the rows
// around them stay free, and when the holder is killed every one of them is free, also
// once a new session has taken the dead one's place in the roster.
TEST_F(RowLockTest, ThousandsOfRowsHeldByAKilledProcessAreFreedEvenAfterItsRosterPlaceIsTakenAgain) {
    HelperProcess a("engine", "WS-A");
    ASSERT_EQ(a.call("open " + path), "ok");
    auto mine = Session::open(path, OpenOptions{false, false, "Mine"});
    ASSERT_EQ(a.call("lockmany Vehicles 1 3000"), "ok");
    for (std::int64_t key : {1, 2, 1500, 2999, 3000}) {
        auto e = errorOf([&] { mine->lockRow("Vehicles", key); });
        ASSERT_TRUE(e) << key;
        EXPECT_EQ(e->code(), ErrorCode::RowLocked);
        EXPECT_EQ(e->holder().computerName, "WS-A");
        EXPECT_EQ(e->holder().userName, "Helper");
        EXPECT_FALSE(e->holder().sameProgram);
    }
    EXPECT_NO_THROW(mine->lockRow("Vehicles", 3001));
    a.kill();
    EXPECT_FALSE(rosterHas(path, "WS-A"));
    // The dead session's place in the roster goes to the next session that opens.
    HelperProcess c("engine", "WS-C");
    ASSERT_EQ(c.call("open " + path), "ok");
    EXPECT_TRUE(rosterHas(path, "WS-C"));
    EXPECT_EQ(c.call("lockmany Vehicles 1 1000"), "ok");
    EXPECT_EQ(c.call("lock Vehicles 3001").rfind("error 3260 0 ", 0), 0u) << "the row this session holds";
    for (std::int64_t key = 1001; key <= 3000; ++key) ASSERT_NO_THROW(mine->lockRow("Vehicles", key)) << key;
    for (std::int64_t key = 1001; key <= 3000; ++key) mine->unlockRow("Vehicles", key);
    EXPECT_EQ(c.call("lockmany Vehicles 1001 3000"), "ok");
}

// Many sessions taking and releasing the same few rows at once, on threads of this
// process and in other processes, one of them killed while it works: a row is never
// held by two at once, and what the killed one held is free.
TEST_F(RowLockTest, SessionsRacingForTheSameRowsNeverHoldOneTogetherAndAKilledOnesRowsAreFree) {
    HelperProcess churner("engine", "WS-K");
    ASSERT_EQ(churner.call("open " + path), "ok");
    ASSERT_EQ(churner.call("churn Vehicles 101 40"), "ok started");
    constexpr int kThreads = 6;
    constexpr int kKeys = 3;
    std::array<std::atomic<int>, kKeys + 1> holder{};
    for (auto& h : holder) h = -1;
    std::atomic<int> overlaps{0}, taken{0}, ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            auto s = Session::open(path);
            std::mt19937 random(static_cast<unsigned>(t));
            // All at once: each waits until every session is open.
            for (++ready; ready < kThreads;) std::this_thread::yield();
            for (int i = 0; i < 2000; ++i) {
                const int key = 1 + static_cast<int>(random() % kKeys);
                try {
                    s->lockRow("Vehicles", key);
                } catch (const EngineError&) {
                    continue;
                }
                ++taken;
                if (holder[key].exchange(t) != -1) ++overlaps;
                std::this_thread::sleep_for(std::chrono::microseconds(20));  // held a moment
                holder[key] = -1;
                s->unlockRow("Vehicles", key);
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    churner.kill();
    for (auto& th : threads) th.join();
    EXPECT_EQ(overlaps, 0);
    EXPECT_GT(taken, 0);
    auto s = Session::open(path);
    for (int key = 101; key <= 140; ++key) EXPECT_NO_THROW(s->lockRow("Vehicles", key)) << key;
}

// A roster slot of the lock file held as another process's session holds it (an open
// file description of its own): the descriptor, or -1.
int holdSlot(const std::string& lockPath, int slot) {
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return -1;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 1024 + slot;
    fl.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Writes a slot's record as a session of the given layout mark writes it.
bool writeSlotRecord(int fd, int slot, const std::string& mark) {
    const std::string record = mark +
                               "\x1f"
                               "S\x1f"
                               "token\x1f"
                               "OTHERPC\x1f"
                               "clerk";
    return ::pwrite(fd, record.c_str(), record.size() + 1, 4096 + slot * 256) ==
           static_cast<ssize_t>(record.size() + 1);
}

// A workstation of an earlier build lays out its locks differently: neither would see
// the other's row locks, so a session never joins a file such a session holds open, and
// says which workstation holds it. Here the earlier build's session is its slot held with
// the record that build writes (the build before this one did not make the file whole:
// its shorter file is not taken for damage).
TEST_F(RowLockTest, AFileHeldOpenByASessionOfAnotherLockLayoutIsNotJoinedAndItsWorkstationIsNamed) {
    auto first = Session::open(path);
    const int slot = 200;
    for (const char* mark : {"FU1", "FU2", "FU3"}) {
        SCOPED_TRACE(mark);
        const int fd = holdSlot(lockFilePath(path), slot);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(writeSlotRecord(fd, slot, mark));
        for (const off_t length : {off_t{6} << 20, off_t{3} << 20}) {
            ASSERT_EQ(::ftruncate(fd, length), 0);
            auto e = errorOf([&] { Session::open(path); });
            ASSERT_TRUE(e);
            EXPECT_EQ(e->number(), 3051);
            EXPECT_NE(e->description().find("open on workstation 'OTHERPC', which runs another version of the program"),
                      std::string::npos)
                << e->description();
            EXPECT_EQ(e->description().find("permission"), std::string::npos) << e->description();
        }
        ASSERT_EQ(::ftruncate(fd, off_t{6} << 20), 0);
        EXPECT_NE(first->readRow("Vehicles", 1), std::nullopt) << "the session already in goes on";
        ::close(fd);  // that workstation leaves: the file is joined again
        EXPECT_FALSE(errorOf([&] { Session::open(path); }));
    }
}

// A session of this build that has taken its slot but not yet written its record (its
// process held up for a moment, as under load) is waited for, not taken for another
// layout.
TEST_F(RowLockTest, ASessionWhoseRecordIsStillOnItsWayIsWaitedFor) {
    auto first = Session::open(path);
    const int slot = 201;
    const int fd = holdSlot(lockFilePath(path), slot);
    ASSERT_GE(fd, 0);
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        writeSlotRecord(fd, slot, "FU4");
    });
    const auto e = errorOf([&] { Session::open(path); });
    late.join();
    EXPECT_FALSE(e) << e->description();
    ::close(fd);
}

TEST_F(RowLockTest, TheRosterListsEveryLiveSessionWithItsComputerAndUser) {
    auto s1 = Session::open(path, OpenOptions{false, false, "Admin"});
    {
        auto s2 = Session::open(path, OpenOptions{false, true, "Reader"});
        const auto r = userRoster(path);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[1].loginName, "Reader");
        EXPECT_EQ(r[0].computerName, s1->computerName());
    }
    EXPECT_EQ(userRoster(path).size(), 1u);
}

}  // namespace
}  // namespace fu::db::test
