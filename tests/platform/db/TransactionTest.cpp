#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "EngineFixture.h"
#include "HelperProcess.h"

namespace fu::db::test {
namespace {

using fu::test::HelperProcess;

class TransactionTest : public fu::test::FuTest {
protected:
    std::string text(Session& s, std::int64_t key) { return (*s.readRow("Vehicles", key))[2].toText(); }
};

TEST_F(TransactionTest,
       AnotherProcessHoldingATransactionBlocksNeitherReadsNorOtherWritesAndShowsNothingUntilItCommits) {
    const std::string path = makeDatabase(dataPath("KD.MDB"), 3);
    HelperProcess a("engine", "WS-A");
    ASSERT_EQ(a.call("open " + path), "ok");
    ASSERT_EQ(a.call("begin"), "ok");
    ASSERT_EQ(a.call("lock Vehicles 1"), "ok");
    ASSERT_EQ(a.call("set Vehicles 1 Description held by A"), "ok");
    ASSERT_EQ(a.call("insert Vehicles Description new of A"), "ok 4");
    // A sees its own uncommitted work, in row reads and in queries.
    EXPECT_EQ(a.call("get Vehicles 1 2"), "ok held by A");
    EXPECT_EQ(a.call("count SELECT * FROM Vehicles"), "ok 4");

    auto b = Session::open(dataPath("kd.mdb"));  // another spelling of the same file
    EXPECT_EQ(b->query("SELECT * FROM Vehicles").size(), 3u);
    EXPECT_EQ(text(*b, 1), "Vehicle 1");
    EXPECT_FALSE(b->readRow("Vehicles", 4));
    EXPECT_NO_THROW(b->updateRow("Vehicles", 2, {{"Description", Variant("changed by B")}}));
    const auto added = b->insertRow("Vehicles", {{"Description", Variant("added by B")}});
    EXPECT_GT(added, 4);  // A's reserved number is never given out again
    EXPECT_EQ(b->execute("UPDATE Vehicles SET Code = 'B' WHERE ID = 3"), 1);
    EXPECT_TRUE(errorOf([&] { b->updateRow("Vehicles", 1, {{"Description", Variant("x")}}); }));
    // The edit ends, but the transaction keeps the row until it ends.
    ASSERT_EQ(a.call("unlock Vehicles 1"), "ok");
    EXPECT_TRUE(errorOf([&] { b->lockRow("Vehicles", 1); }));

    ASSERT_EQ(a.call("commit"), "ok");
    EXPECT_EQ(text(*b, 1), "held by A");
    EXPECT_EQ(text(*b, 4), "new of A");
    EXPECT_EQ(text(*b, 2), "changed by B");
    EXPECT_EQ(b->query("SELECT * FROM Vehicles").size(), 5u);
    // The commit ended A's hold on the row.
    EXPECT_NO_THROW(b->lockRow("Vehicles", 1));
}

TEST_F(TransactionTest, AHalfReadCursorDelaysNoCommitElsewhere) {
    const std::string path = makeDatabase(dataPath("KD.MDB"), 450);
    HelperProcess a("engine", "WS-A");
    ASSERT_EQ(a.call("open " + path), "ok");
    ASSERT_EQ(a.call("cursor SELECT * FROM Vehicles ORDER BY Description"), "ok 450");
    auto b = Session::open(path);
    b->setCommandTimeout(1);
    EXPECT_NO_THROW(b->execute("UPDATE Vehicles SET Code = 'X' WHERE ID < 10"));
    EXPECT_NO_THROW(b->deleteRow("Vehicles", 400));
    EXPECT_EQ(b->query("SELECT * FROM Vehicles WHERE Code = 'X'").size(), 9u);
    // Rows are read by key: the row deleted meanwhile is a hole, the rest read.
    EXPECT_EQ(a.call("readall"), "ok 449");
}

TEST_F(TransactionTest, RollbackForgetsTheWritesAndNestedLevelsEndSeparately) {
    const std::string path = makeDatabase(dataPath("KD.MDB"), 2);
    auto s = Session::open(path);
    s->beginTrans();
    s->updateRow("Vehicles", 1, {{"Description", Variant("outer")}});
    s->beginTrans();
    s->updateRow("Vehicles", 2, {{"Description", Variant("inner")}});
    EXPECT_EQ(s->transactionLevel(), 2);
    s->rollback();
    EXPECT_EQ(text(*s, 2), "Vehicle 2");
    EXPECT_EQ(text(*s, 1), "outer");
    s->commitTrans();
    EXPECT_EQ(s->transactionLevel(), 0);
    auto other = Session::open(path);
    EXPECT_EQ(text(*other, 1), "outer");
    EXPECT_EQ(text(*other, 2), "Vehicle 2");

    s->beginTrans();
    s->execute("DELETE FROM Vehicles");
    EXPECT_EQ(s->query("SELECT * FROM Vehicles").size(), 0u);
    EXPECT_EQ(other->query("SELECT * FROM Vehicles").size(), 2u);
    s->rollback();
    EXPECT_EQ(s->query("SELECT * FROM Vehicles").size(), 2u);

    auto e = errorOf([&] { s->commitTrans(); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code(), ErrorCode::NotInTransaction);
}

TEST_F(TransactionTest, RowsAddedBySqlInsideATransactionKeepTheirNumbersThroughTheCommit) {
    const std::string path = makeDatabase(dataPath("KD.MDB"), 2);
    auto s = Session::open(path);
    auto other = Session::open(path);
    s->beginTrans();
    EXPECT_EQ(s->execute("INSERT INTO Vehicles (Code, Description) VALUES ('T', 'mine')"), 1);
    auto mine = s->query("SELECT ID FROM Vehicles WHERE Code = 'T'");
    ASSERT_EQ(mine.size(), 1u);
    const auto id = (*mine.row(0))[0].toLong();
    EXPECT_EQ(id, 3);
    // Another session adds a row meanwhile: it gets another number.
    EXPECT_EQ(other->insertRow("Vehicles", {{"Code", Variant("O")}}), 4);
    EXPECT_EQ(s->execute("UPDATE Vehicles SET Description = 'still mine' WHERE ID = ?", {Variant(id)}), 1);
    s->commitTrans();
    EXPECT_EQ((*other->readRow("Vehicles", 3))[2].toText(), "still mine");
    EXPECT_EQ((*other->readRow("Vehicles", 4))[1].toText(), "O");
}

TEST_F(TransactionTest, AStatementInsideATransactionCommitsOnlyTheRowsItTouchedAndLocked) {
    const std::string path = makeDatabase(dataPath("KD.MDB"), 2);
    auto s = Session::open(path);
    auto other = Session::open(path);
    s->beginTrans();
    EXPECT_EQ(s->execute("UPDATE Vehicles SET Description = ? WHERE Code LIKE 'C*'", {Variant("renamed")}), 2);
    // Added and held by another session after the statement ran.
    const auto added = other->insertRow("Vehicles", {{"Code", Variant("C3")}, {"Description", Variant("theirs")}});
    other->lockRow("Vehicles", added);
    s->commitTrans();
    EXPECT_EQ((*other->readRow("Vehicles", 1))[2].toText(), "renamed");
    EXPECT_EQ((*other->readRow("Vehicles", 2))[2].toText(), "renamed");
    EXPECT_EQ((*other->readRow("Vehicles", added))[2].toText(), "theirs");
}

TEST_F(TransactionTest, AWriteRefusedInsideATransactionIsRefusedAtOnceAndTheRestCommits) {
    const std::string path = makeDatabase(dataPath("KD.MDB"), 2);
    auto s = Session::open(path);
    s->beginTrans();
    s->updateRow("Vehicles", 1, {{"Code", Variant("OK")}});
    auto e = errorOf([&] { s->updateRow("Vehicles", 2, {{"Code", Variant("TOO LONG")}}); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), 3163);
    s->commitTrans();
    auto other = Session::open(path);
    EXPECT_EQ((*other->readRow("Vehicles", 1))[1].toText(), "OK");
    EXPECT_EQ((*other->readRow("Vehicles", 2))[1].toText(), "C2");
}

TEST_F(TransactionTest, AStepReadTogetherSeesItsOwnWritesAndTakesThemOutWhenItFails) {
    const std::string path = makeDatabase(dataPath("KD.MDB"), 3);
    auto s = Session::open(path);
    auto other = Session::open(path);
    s->beginTrans();
    s->updateRow("Vehicles", 1, {{"Description", Variant("before the step")}});
    EXPECT_THROW(s->readTogether([&] {
        s->lockRow("Vehicles", 2);
        s->updateRow("Vehicles", 2, {{"Description", Variant("in the step")}});
        const std::int64_t added = s->insertRow("Vehicles", {{"Description", Variant("added in the step")}});
        EXPECT_EQ(text(*s, 2), "in the step");
        EXPECT_EQ(text(*s, added), "added in the step");
        EXPECT_EQ(s->query("SELECT ID FROM Vehicles WHERE Description IN ('in the step', 'added in the step')").size(),
                  2u);
        throw std::runtime_error("the step fails");
    }),
                 std::runtime_error);
    // The step's writes are gone, the transaction's earlier one stays, and nothing is
    // in the file yet.
    EXPECT_EQ(text(*s, 2), "Vehicle 2");
    EXPECT_EQ(text(*s, 1), "before the step");
    EXPECT_EQ(s->query("SELECT ID FROM Vehicles").size(), 3u);
    EXPECT_EQ(text(*other, 1), "Vehicle 1");
    // A step that ends well keeps its writes for the commit.
    s->readTogether([&] { s->updateRow("Vehicles", 3, {{"Description", Variant("kept")}}); });
    s->commitTrans();
    EXPECT_EQ(text(*other, 1), "before the step");
    EXPECT_EQ(text(*other, 2), "Vehicle 2");
    EXPECT_EQ(text(*other, 3), "kept");
}

// A step written straight into the file: its reads see its writes, other sessions and
// processes read the file as it was until the step commits, and its locks last as long
// as the step.
TEST_F(TransactionTest, AStepWrittenIntoTheFileIsSeenByOthersOnlyOnceItCommits) {
    const std::string path = makeDatabase(dataPath("KD.MDB"), 3);
    auto s = Session::open(path);
    auto other = Session::open(path);
    HelperProcess a("engine", "WS-A");
    ASSERT_EQ(a.call("open " + path), "ok");
    std::int64_t added = 0;
    const bool committed = s->writeStep([&] {
        EXPECT_EQ(s->transactionLevel(), 1);
        s->lockRow("Vehicles", 1);
        s->updateRow("Vehicles", 1, {{"Description", Variant("in the step")}});
        added = s->insertRow("Vehicles", {{"Description", Variant("added in the step")}});
        EXPECT_EQ(s->execute("UPDATE Vehicles SET Code = 'S' WHERE ID = 2"), 1);
        EXPECT_EQ(text(*s, 1), "in the step");
        EXPECT_EQ(s->query("SELECT ID FROM Vehicles WHERE Code = 'S' OR ID = ?", {Variant(added)}).size(), 2u);
        EXPECT_EQ(text(*other, 1), "Vehicle 1");
        EXPECT_FALSE(other->readRow("Vehicles", added));
        EXPECT_EQ(a.call("get Vehicles 1 2"), "ok Vehicle 1");
        EXPECT_EQ(a.call("count SELECT * FROM Vehicles"), "ok 3");
        EXPECT_TRUE(errorOf([&] { other->lockRow("Vehicles", 2); })) << "a row the step wrote is held";
        s->unlockRow("Vehicles", 1);
        EXPECT_TRUE(errorOf([&] { other->lockRow("Vehicles", 1); })) << "the step keeps the rows it wrote";
        return true;
    });
    EXPECT_TRUE(committed);
    EXPECT_EQ(s->transactionLevel(), 0);
    EXPECT_EQ(text(*other, 1), "in the step");
    EXPECT_EQ(text(*other, added), "added in the step");
    EXPECT_EQ(a.call("get Vehicles 2 1"), "ok S");
    EXPECT_NO_THROW(other->lockRow("Vehicles", 1));
    EXPECT_NO_THROW(other->lockRow("Vehicles", 2));
}

// A step that decides not to keep its writes, fails, or meets a row held elsewhere
// leaves nothing; a write refused inside it is taken out alone; inside a transaction the
// caller holds it is part of that transaction.
TEST_F(TransactionTest, AStepWrittenIntoTheFileKeepsAllOfItsWritesOrNone) {
    const std::string path = makeDatabase(dataPath("KD.MDB"), 3);
    auto s = Session::open(path);
    auto other = Session::open(path);
    HelperProcess a("engine", "WS-A");
    ASSERT_EQ(a.call("open " + path), "ok");
    ASSERT_EQ(a.call("lock Vehicles 3"), "ok");
    const auto write = [&](const char* what) {
        s->updateRow("Vehicles", 1, {{"Description", Variant(what)}});
        s->insertRow("Vehicles", {{"Description", Variant(what)}});
    };
    struct Case {
        const char* what;
        std::function<bool()> step;
        int number;  // the error the step ends with (0: none)
    } cases[] = {
        {"not kept", [&] { return write("not kept"), false; }, 0},
        {"failed",
         [&]() -> bool {
             write("failed");
             throw std::runtime_error("the step fails");
         },
         -1},
        {"held elsewhere",
         [&] {
             return write("held"), s->updateRow("Vehicles", 3, {{"Code", Variant("X")}}), true;
         },
         3260},
        {"nested level undone",
         [&] {
             s->beginTrans();
             write("nested");
             s->rollback();
             return false;
         },
         0},
    };
    for (const auto& c : cases) {
        int number = 0;
        try {
            EXPECT_FALSE(s->writeStep(c.step)) << c.what;
        } catch (const EngineError& e) {
            number = e.number();
            EXPECT_TRUE(e.isLockConflict()) << c.what;
        } catch (const std::runtime_error&) {
            number = -1;
        }
        EXPECT_EQ(number, c.number) << c.what;
        EXPECT_EQ(s->transactionLevel(), 0) << c.what;
        EXPECT_EQ(text(*other, 1), "Vehicle 1") << c.what;
        EXPECT_EQ(other->query("SELECT * FROM Vehicles").size(), 3u) << c.what;
        EXPECT_NO_THROW(other->lockRow("Vehicles", 1)) << c.what << ": the step's locks are gone";
        other->unlockRow("Vehicles", 1);
    }

    // A write refused inside a step is taken out alone.
    EXPECT_TRUE(s->writeStep([&] {
        EXPECT_TRUE(errorOf([&] {
            s->insertRow("Vehicles", {{"ID", Variant(2)}, {"Description", Variant("twice")}});
        }));
        EXPECT_TRUE(errorOf([&] { s->updateRow("Vehicles", 2, {{"Code", Variant("TOO LONG")}}); }));
        s->beginTrans();
        s->updateRow("Vehicles", 2, {{"Description", Variant("kept nested")}});
        s->commitTrans();
        write("kept");
        return true;
    }));
    EXPECT_EQ(text(*other, 1), "kept");
    EXPECT_EQ(text(*other, 2), "kept nested");
    EXPECT_EQ(other->query("SELECT * FROM Vehicles").size(), 4u);

    // Inside a transaction the caller holds, the step is part of it.
    s->beginTrans();
    EXPECT_TRUE(s->writeStep([&] { return write("inside"), true; }));
    EXPECT_EQ(text(*s, 1), "inside");
    EXPECT_EQ(text(*other, 1), "kept");
    s->rollback();
    EXPECT_EQ(text(*s, 1), "kept");
    EXPECT_EQ(other->query("SELECT * FROM Vehicles").size(), 4u);
}

// The numbers a step gave its rows stay given when it keeps none of them, even once
// every session has closed the file.
TEST_F(TransactionTest, NumbersAStepGaveOutAreNotGivenAgain) {
    const std::string path = makeDatabase(dataPath("KD.MDB"), 3);
    std::int64_t given = 0;
    {
        auto s = Session::open(path);
        EXPECT_FALSE(s->writeStep([&] {
            given = s->insertRow("Vehicles", {{"Description", Variant("not kept")}});
            s->insertRow("Vehicles", {{"Description", Variant("nor this")}});
            return false;
        }));
    }
    auto later = Session::open(path);
    EXPECT_GT(later->insertRow("Vehicles", {{"Description", Variant("later")}}), given + 1);
}

TEST_F(TransactionTest, AWriterKilledMidCommitLeavesAFileHoldingExactlyWholeCommits) {
    const std::string path = makeDatabase(dataPath("KD.MDB"));
    HelperProcess a("engine", "WS-A");
    ASSERT_EQ(a.call("open " + path), "ok");
    ASSERT_EQ(a.call("batches 200"), "ok started");
    auto watcher = Session::open(path);
    // Wait for a few commits by looking at the data, never at a clock.
    for (int i = 0; i < 100000 && watcher->query("SELECT ID FROM Vehicles", {}, CursorKind::Snapshot).size() < 1000;
         ++i) {
    }
    watcher.reset();
    a.kill();
    // The writer dies inside a commit nearly every time (its journal is left behind);
    // the first to open after the crash may well be a read-only session.
    auto s = Session::open(path, OpenOptions{false, true, "Admin"});
    EXPECT_TRUE(checkIntegrity(path));
    const auto rows = s->query("SELECT ID FROM Vehicles", {}, CursorKind::Snapshot).size();
    EXPECT_GE(rows, 1000u);
    EXPECT_EQ(rows % 200, 0u) << rows;
    EXPECT_TRUE(userRoster(path).size() == 1);
}

}  // namespace
}  // namespace fu::db::test
