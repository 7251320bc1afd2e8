/*
 * Checks the cursors that Session::query and Session::openTable hand back. A keyset cursor holds
 * keys and reads rows from the table by page, so it shows changes that other sessions commit once
 * a page is read again. A snapshot holds copies of the rows it read. SetUp gives each test a
 * 250-row Vehicles file and two sessions on it: s reads the file and other changes rows behind s's
 * cursors. The tests also cover taking rows out of a cursor, adding keys to one, opening a table
 * in index order, column metadata and a closed session.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"

namespace fu::db::test {
namespace {

class CursorTest : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        // The tests rely on row i having ID i and the Description "Vehicle i".
        path = makeDatabase(dataPath("KD.MDB"), 250);
        s = Session::open(path);
        other = Session::open(path);
    }
    // Dereferences the optional row unchecked, so it is used only at positions expected to hold a
    // row, never at holes.
    std::string text(Cursor& c, std::size_t i) {
        return (*c.row(i))[static_cast<std::size_t>(c.columnIndex("Description"))].toText();
    }
    std::string path;
    std::unique_ptr<Session> s, other;
};

TEST_F(CursorTest, AKeysetShowsLaterCommittedValuesAndHolesWhileASnapshotKeepsWhatItRead) {
    auto keyset = s->query("SELECT * FROM Vehicles WHERE ID <= 220 ORDER BY ID DESC");
    auto snapshot = s->query("SELECT * FROM Vehicles WHERE ID <= 220 ORDER BY ID DESC", {}, CursorKind::Snapshot);
    ASSERT_EQ(keyset.kind(), CursorKind::Keyset);
    ASSERT_EQ(keyset.size(), 220u);
    ASSERT_EQ(snapshot.size(), 220u);
    EXPECT_EQ(keyset.key(0), 220);
    // A snapshot keeps no key to read a row back by, so key() answers -1.
    EXPECT_EQ(snapshot.key(0), -1);
    EXPECT_EQ(text(keyset, 219), "Vehicle 1");  // the last page
    EXPECT_EQ(text(keyset, 0), "Vehicle 220");

    other->updateRow("Vehicles", 220, {{"Description", Variant("changed")}});
    other->deleteRow("Vehicles", 219);
    // A page already read stays as read until it is read again.
    EXPECT_EQ(text(keyset, 0), "Vehicle 220");
    // Dropping the page that holds position 0 makes the next read fetch the current rows,
    // including the deleted neighbour at position 1.
    keyset.invalidate(0);
    EXPECT_EQ(text(keyset, 0), "changed");
    // Row 219 is a hole: its key stays in the keyset, but row() returns no value.
    EXPECT_FALSE(keyset.row(1).has_value());
    EXPECT_EQ(text(snapshot, 0), "Vehicle 220");
    EXPECT_EQ(snapshot.size(), 220u);

    // Requery reads the keys (or the rows) again.
    keyset.requery();
    snapshot.requery();
    EXPECT_EQ(keyset.size(), 219u);
    EXPECT_EQ(snapshot.size(), 219u);
    EXPECT_EQ(text(snapshot, 0), "changed");
    // With 219 gone, key 218 moves up to position 1; value_or(99) turns a missing key into a
    // failed comparison instead of a throw.
    EXPECT_EQ(keyset.positionOfKey(218).value_or(99), 1u);
}

// Rows handed over whole leave nothing behind in the cursor: asked for again, they are
// read again (as they are now); a snapshot's rows are copies.
TEST_F(CursorTest, RowsTakenFromAKeysetAreReadAgainWhenNextAskedForASnapshotsAreCopied) {
    auto keyset = s->query("SELECT * FROM Vehicles WHERE ID <= 40 ORDER BY ID");
    auto snapshot = s->query("SELECT * FROM Vehicles WHERE ID <= 40 ORDER BY ID", {}, CursorKind::Snapshot);
    const auto at = static_cast<std::size_t>(keyset.columnIndex("Description"));
    // The delete comes after both cursors were built, so the keyset still holds key 3 while the
    // snapshot already has its row.
    other->deleteRow("Vehicles", 3);
    for (Cursor* c : {&keyset, &snapshot}) {
        // Positions 30 to 39 are all that exist of 30+20, so 10 rows come back, starting with ID
        // 31.
        const auto taken = c->takeRows(30, 20);  // past the end: as far as the result goes
        ASSERT_EQ(taken.size(), 10u);
        ASSERT_TRUE(taken.front().has_value());
        EXPECT_EQ((*taken.front())[at].toText(), "Vehicle 31");
    }
    const auto first = keyset.takeRows(0, 4);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_FALSE(first[2].has_value()) << "deleted since the keys were read";
    ASSERT_TRUE(first[3].has_value());
    EXPECT_EQ((*first[3])[at].toText(), "Vehicle 4");
    other->updateRow("Vehicles", 4, {{"Description", Variant("changed")}});
    // Taking the rows emptied them from the keyset, so this read fetches the page again and sees
    // the update.
    EXPECT_EQ(text(keyset, 3), "changed") << "its page was read again";
    EXPECT_EQ(text(snapshot, 3), "Vehicle 4");
    const auto copied = snapshot.takeRows(3, 1);
    ASSERT_EQ(copied.size(), 1u);
    ASSERT_TRUE(copied.front().has_value());
    EXPECT_EQ((*copied.front())[at].toText(), "Vehicle 4");
    EXPECT_EQ(text(snapshot, 3), "Vehicle 4") << "a snapshot keeps its rows";
}

TEST_F(CursorTest, RowsAddedThroughTheSessionJoinTheKeysetAndTheTableOpensInIndexOrder) {
    // A query that matches nothing is still a keyset on its base table, so keys can be added to
    // it.
    auto c = s->query("SELECT * FROM Vehicles WHERE ID = -1");
    ASSERT_EQ(c.kind(), CursorKind::Keyset);
    EXPECT_EQ(c.size(), 0u);
    const auto id = s->reserveAutoNumber("Vehicles");
    // insertRow returns the new row's key, and appendKey puts it at the end of this cursor, making
    // size 1.
    c.appendKey(s->insertRow("Vehicles", {{"ID", Variant(id)}, {"Description", Variant("new")}}));
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(text(c, 0), "new");
    EXPECT_EQ(c.baseTable(), "Vehicles");

    s->createIndex("Vehicles",
                   IndexDef{"ByDescription", {IndexField{"Description", true}}, false, false, false, false});
    // The table's 250 rows plus the new one give 251.
    auto t = s->openTable("Vehicles", "ByDescription");
    EXPECT_EQ(t.size(), 251u);
    // "Vehicle 99" first and "new" last means descending text order compared without case ("n"
    // sorts before "v").
    EXPECT_EQ(text(t, 0), "Vehicle 99");
    EXPECT_EQ(text(t, 250), "new");
    // Lower-case "vehicle 42" still finds the row; the key that seek returns is mapped to a
    // position in t.
    const auto at = s->seek("Vehicles", "ByDescription", {Variant("vehicle 42")});
    ASSERT_TRUE(at);
    EXPECT_EQ(text(t, *t.positionOfKey(*at)), "Vehicle 42");
}

TEST_F(CursorTest, ColumnsCarryTheirTypesAndTheirTable) {
    auto c = s->query("SELECT ID, Amount, Bought, Active, Description, ID * 2 AS Twice FROM Vehicles WHERE ID = 1");
    ASSERT_EQ(c.columns().size(), 6u);
    EXPECT_TRUE(c.columns()[0].autoIncrement);
    EXPECT_EQ(c.columns()[1].type, JetType::Currency);
    EXPECT_EQ(c.columns()[2].type, JetType::Date);
    EXPECT_EQ(c.columns()[3].type, JetType::Boolean);
    EXPECT_EQ(c.columns()[4].table, "Vehicles");
    // An expression column has no source column, yet it still gets a type.
    EXPECT_EQ(c.columns()[5].column, "");
    EXPECT_EQ(c.columns()[5].type, JetType::Long);
    EXPECT_EQ(c.kind(), CursorKind::Snapshot);  // an expression cannot be read back by key
    // Column names are looked up without regard to case.
    EXPECT_EQ(c.columnIndex("twice"), 5);
}

TEST_F(CursorTest, ACursorOutlivingItsSessionRefusesToRead) {
    auto c = s->query("SELECT * FROM Vehicles");
    // Closing the session makes its cursors refuse to read, with ObjectClosed, and the session
    // itself refuses new queries.
    s->close();
    auto e = errorOf([&] { c.row(0); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code(), ErrorCode::ObjectClosed);
    EXPECT_TRUE(errorOf([&] { s->query("SELECT * FROM Vehicles"); }));
}

}  // namespace
}  // namespace fu::db::test
