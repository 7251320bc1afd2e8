// A session's pending writes inside a transaction: what its own reads and another
// session's see, the checks each write meets when it is made, a transaction of many
// writes undone, and the locks and numbers the writes take.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include "EngineFixture.h"
#include "HelperProcess.h"
#include "platform/db/RowLocks.h"

namespace fu::db::test {
namespace {

using fu::test::HelperProcess;

class PendingWritesTest : public fu::test::FuTest {
protected:
    // The setup session is local and closes when SetUp returns, so every test opens its own
    // sessions on path. The file starts with three Vehicles rows; per the assertions they hold
    // codes C1 to C3 and descriptions "Vehicle 1" to "Vehicle 3".
    void SetUp() override {
        FuTest::SetUp();
        path = makeDatabase(dataPath("KD.MDB"), 3);
        auto s = Session::open(path);
        IndexDef byCode;
        byCode.name = "ByCode";
        byCode.unique = true;
        byCode.fields = {IndexField{"Code"}};
        // ByCode is unique, which is what refuses repeated codes in the tests below. Per the
        // assertions it compares without regard to case: "c4" seeks C4, and "c1" repeats C1.
        s->createIndex("Vehicles", byCode);
        TableDef trips;
        trips.name = "Trips";
        trips.columns = {col("ID", JetType::Long, 0, true), col("Vehicle", JetType::Long), col("Km", JetType::Long)};
        s->createTable(trips);
        // The two trips get IDs 1 and 2: vehicle 1 with 10 km and vehicle 2 with 20 km. Later
        // tests address them by these keys.
        s->insertRow("Trips", {{"Vehicle", Variant(1)}, {"Km", Variant(10)}});
        s->insertRow("Trips", {{"Vehicle", Variant(2)}, {"Km", Variant(20)}});
    }
    // Relates Trips.Vehicle to Vehicles.ID through a temporary session that closes at once.
    // attributes is passed through as given: 0 for a plain relation, 4096 in the test whose delete
    // reaches the trips.
    void relateTrips(long attributes) {
        RelationDef r;
        r.name = "VehicleTrips";
        r.table = "Vehicles";
        r.foreignTable = "Trips";
        r.fields = {RelationField{"ID", "Vehicle"}};
        r.attributes = attributes;
        Session::open(path)->createRelation(r);
    }
    static std::string description(Session& s, std::int64_t key) {
        auto row = s.readRow("Vehicles", key);
        return row ? (*row)[2].toText() : "<none>";
    }
    // Keys joined by commas; for example, keys 1, 2 and 4 give "1,2,4".
    static std::string keysOf(Cursor c) {
        std::string out;
        for (std::size_t i = 0; i < c.size(); ++i) out += (out.empty() ? "" : ",") + std::to_string(c.key(i));
        return out;
    }
    // Values of a row are joined by "=" and rows by ";", and positions where row(i) yields nothing
    // are skipped. A Null value prints as empty text, so "C9=" is code C9 with a Null description.
    static std::string rowsOf(Cursor c) {
        std::string out;
        for (std::size_t i = 0; i < c.size(); ++i) {
            auto r = c.row(i);
            if (!r) continue;
            std::string line;
            for (const auto& v : *r) line += (line.empty() ? "" : "=") + v.toText();
            out += (out.empty() ? "" : ";") + line;
        }
        return out;
    }
    std::string path;
};

// A write is checked against the file as it was read and the session's own pending rows;
// a repeat another session commits after that check must still be refused, at the commit,
// with the same error and nothing of the transaction written: for a commit of a few rows
// and for one large enough to apply its rows without checking them again.
TEST_F(PendingWritesTest, ACodeAnotherSessionCommitsAfterTheWriteIsRefusedAtTheCommit) {
    // more is 0 on the first pass and 300 on the second. The 300 extra inserts make the second
    // pass the large commit that applies its rows without rechecking them, and both passes must
    // still catch the repeat.
    for (const int more : {0, 300}) {
        SCOPED_TRACE("rows besides the repeated one: " + std::to_string(more));
        auto s = Session::open(path);
        auto other = Session::open(path);
        s->beginTrans();
        for (int i = 1; i <= more; ++i) s->insertRow("Vehicles", {{"Code", Variant("N" + std::to_string(i))}});
        s->insertRow("Vehicles", {{"Code", Variant("D1")}});
        // other is outside any transaction, so "d1" reaches the file at once, after s's "D1"
        // already passed its check. The unique index counts the two codes as repeats.
        other->insertRow("Vehicles", {{"Code", Variant("d1")}});
        auto e = errorOf([&] { s->commitTrans(); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->number(), 3022) << e->description();
        // The rollback after the failed commit ends the transaction so the next pass starts clean;
        // deleting other's row below does the same for the file.
        s->rollback();
        // The three rows of the fixture and the other session's; none of the transaction's.
        EXPECT_EQ(rowsOf(other->query("SELECT Code FROM Vehicles ORDER BY ID")), "C1;C2;C3;d1");
        other->execute("DELETE FROM Vehicles WHERE Code = 'd1'");
    }
}

TEST_F(PendingWritesTest, ASessionsReadsSeeItsPendingWritesThroughEveryPathAndAnotherSessionsDoNot) {
    auto mine = Session::open(path);
    auto theirs = Session::open(path);
    mine->beginTrans();
    // The first free key after the three fixture rows is 4, as the ASSERT_EQ below pins.
    const auto added = mine->insertRow("Vehicles", {{"Code", Variant("C4")}, {"Description", Variant("added")}});
    mine->updateRow("Vehicles", 2, {{"Description", Variant("changed")}});
    mine->deleteRow("Vehicles", 3);
    // This trip refers to the pending vehicle 4, so only mine sees a C4 group in the join below.
    mine->insertRow("Trips", {{"Vehicle", Variant(added)}, {"Km", Variant(40)}});
    ASSERT_EQ(added, 4);

    // Each entry reads through one route and gives what mine and theirs must see while the
    // transaction is open. After the commit, theirs must read what mine read here.
    struct Path {
        const char* what;
        std::function<std::string(Session&)> read;
        const char* mine;
        const char* theirs;
    } paths[] = {
        {"readRow of the added row", [](Session& s) { return description(s, 4); }, "added", "<none>"},
        {"readRow of the changed row", [](Session& s) { return description(s, 2); }, "changed", "Vehicle 2"},
        {"readRow of the deleted row", [](Session& s) { return description(s, 3); }, "<none>", "Vehicle 3"},
        {"Seek of the added code",
         [](Session& s) {
             // The code is given in lower case, so the seek finds the pending C4 through the index
             // without regard to case.
             auto k = s.seek("Vehicles", "ByCode", {Variant("c4")});
             return k ? std::to_string(*k) : std::string("no match");
         },
         "4", "no match"},
        {"Seek of the deleted code",
         [](Session& s) {
             auto k = s.seek("Vehicles", "ByCode", {Variant("C3")});
             return k ? std::to_string(*k) : std::string("no match");
         },
         "no match", "3"},
        {"keyset cursor keys", [](Session& s) { return keysOf(s.query("SELECT * FROM Vehicles ORDER BY ID")); },
         "1,2,4", "1,2,3"},
        {"keyset cursor rows",
         [](Session& s) { return rowsOf(s.query("SELECT Code, Description FROM Vehicles WHERE ID > 1 ORDER BY ID")); },
         "C2=changed;C4=added", "C2=Vehicle 2;C3=Vehicle 3"},
        {"table-type cursor on an index", [](Session& s) { return keysOf(s.openTable("Vehicles", "ByCode")); }, "1,2,4",
         "1,2,3"},
        {"join with a grouped aggregate",
         [](Session& s) {
             // Vehicle 3 had no trips, so its pending delete changes no group. The pending trip of
             // 40 km adds group C4 for mine only.
             return rowsOf(
                 s.query("SELECT Vehicles.Code, Sum(Trips.Km) AS Total, Count(*) AS N FROM Vehicles INNER JOIN Trips "
                         "ON Trips.Vehicle = Vehicles.ID GROUP BY Vehicles.Code ORDER BY Vehicles.Code",
                         {}, CursorKind::Snapshot));
         },
         "C1=10=1;C2=20=1;C4=40=1", "C1=10=1;C2=20=1"},
        {"aggregate with a condition",
         [](Session& s) {
             // Every row passes the condition for both sessions. mine counts rows 1, 2 and 4 with
             // a top of 4, while theirs counts 1, 2 and 3 with a top of 3.
             return rowsOf(s.query("SELECT Count(*) AS N, Max(ID) AS Top FROM Vehicles WHERE Description <> 'x'", {},
                                   CursorKind::Snapshot));
         },
         "3=4", "3=3"},
    };
    for (const auto& p : paths) {
        EXPECT_EQ(p.read(*mine), p.mine) << p.what;
        EXPECT_EQ(p.read(*theirs), p.theirs) << p.what;
    }
    // Columns read through the session's view still name the table they come from.
    auto c =
        mine->query("SELECT Vehicles.Code, Trips.Km FROM Vehicles INNER JOIN Trips ON Trips.Vehicle = Vehicles.ID");
    EXPECT_EQ(c.columns()[0].table, "Vehicles");
    EXPECT_EQ(c.columns()[1].table, "Trips");
    // A plain query over one table yields a keyset cursor whose base table is Vehicles, with ID
    // reported as auto-numbered and Code as text.
    auto keyed = mine->query("SELECT * FROM Vehicles");
    EXPECT_EQ(keyed.kind(), CursorKind::Keyset);
    EXPECT_EQ(keyed.baseTable(), "Vehicles");
    EXPECT_TRUE(keyed.columns()[0].autoIncrement);
    EXPECT_EQ(keyed.columns()[1].type, JetType::Text);

    mine->commitTrans();
    // After the commit every route read by theirs gives what mine read before.
    for (const auto& p : paths) EXPECT_EQ(p.read(*theirs), p.mine) << "after the commit: " << p.what;
}

TEST_F(PendingWritesTest, UniqueRelationAndValueRefusalsComeBackAtTheWriteAndTheRestCommits) {
    relateTrips(0);
    auto s = Session::open(path);
    s->beginTrans();
    s->deleteRow("Vehicles", 3);  // frees its code for a later write
    // added takes the key given to the accepted C3 insert. The later trip case and the final check
    // both use it.
    std::int64_t added = 0;
    struct Case {
        const char* what;
        std::function<void()> write;
        int number;  // 0: accepted
    } cases[] = {
        {"added row repeating a code",
         [&] {
             // C1 is still held by vehicle 1 on the file.
             s->insertRow("Vehicles", {{"Code", Variant("C1")}});
         },
         3022},
        {"changed row repeating a code in other case",
         [&] {
             // "c1" against C1: the repeat is found without regard to case.
             s->updateRow("Vehicles", 2, {{"Code", Variant("c1")}});
         },
         3022},
        {"statement repeating a code", [&] { s->execute("UPDATE Vehicles SET Code = 'C2' WHERE ID = 1"); }, 3022},
        {"statement adding a repeated code", [&] { s->execute("INSERT INTO Vehicles (Code) VALUES ('C2')"); }, 3022},
        {"code of the row deleted in the transaction",
         [&] {
             // C3 is free because vehicle 3's delete is pending in this same transaction, so the
             // insert is accepted.
             added = s->insertRow("Vehicles", {{"Code", Variant("C3")}});
         },
         0},
        {"code too long",
         [&] {
             // The value is refused as too long for the Code column, with a number of its own.
             s->updateRow("Vehicles", 1, {{"Code", Variant("TOO LONG")}});
         },
         3163},
        {"trip of no vehicle",
         [&] {
             // No vehicle 99 exists in the file or among the pending rows, so the relation refuses
             // the trip.
             s->insertRow("Trips", {{"Vehicle", Variant(99)}, {"Km", Variant(1)}});
         },
         3201},
        {"trip moved to no vehicle", [&] { s->execute("UPDATE Trips SET Vehicle = 98 WHERE Vehicle = 1"); }, 3201},
        {"vehicle with trips", [&] { s->deleteRow("Vehicles", 1); }, 3200},
        {"vehicles with trips by a statement", [&] { s->execute("DELETE FROM Vehicles WHERE ID < 3"); }, 3200},
        {"trip of the vehicle added in the transaction",
         [&] {
             // The vehicle exists only as a pending row, and the relation accepts a trip referring
             // to it. Km is left Null.
             s->insertRow("Trips", {{"Vehicle", Variant(added)}});
         },
         0},
    };
    // All cases run in one transaction in order. A refused write must leave that transaction
    // usable, so that the commit below keeps exactly the accepted writes. No refusal may read as a
    // lock conflict.
    for (const auto& c : cases) {
        auto e = errorOf(c.write);
        if (c.number == 0) {
            EXPECT_FALSE(e) << c.what << ": " << (e ? e->description() : "");
        } else {
            ASSERT_TRUE(e) << c.what;
            EXPECT_EQ(e->number(), c.number) << c.what;
            EXPECT_FALSE(e->isLockConflict()) << c.what;
        }
    }
    s->commitTrans();
    auto other = Session::open(path);
    const std::string a = std::to_string(added);
    // Vehicles 1 and 2 are unchanged, 3 is gone, and the new C3 sits under key added. The new
    // trip's Null km prints as empty after "=".
    EXPECT_EQ(rowsOf(other->query("SELECT ID, Code FROM Vehicles ORDER BY ID")), "1=C1;2=C2;" + a + "=C3");
    EXPECT_EQ(rowsOf(other->query("SELECT Vehicle, Km FROM Trips ORDER BY ID")), "1=10;2=20;" + a + "=");
}

// A required index refuses a Null in a field a write sets, whether the write is pending
// or goes to the file at once, and an index that holds the key never counts two rows as
// repeating each other.
TEST_F(PendingWritesTest, ARequiredIndexRefusesNullsTheWriteSetsAndAnIndexHoldingTheKeyNeverRepeats) {
    {
        auto s = Session::open(path);
        IndexDef km;
        km.name = "KmRequired";
        km.required = true;
        km.fields = {IndexField{"Km"}};
        // KmRequired refuses a Null Km. VehicleAndID is unique and required over Vehicle and ID,
        // so two trips of one vehicle still differ by their IDs.
        s->createIndex("Trips", km);
        IndexDef byVehicle;
        byVehicle.name = "VehicleAndID";
        byVehicle.unique = true;
        byVehicle.required = true;
        byVehicle.fields = {IndexField{"Vehicle"}, IndexField{"ID"}};
        s->createIndex("Trips", byVehicle);
    }
    // The first pass keeps every write pending until its commit; the second writes each one to the
    // file at once. The file as the first pass left it carries into the second.
    for (const bool pending : {true, false}) {
        auto s = Session::open(path);
        if (pending) s->beginTrans();
        struct Case {
            const char* what;
            std::function<void()> write;
            int number;  // 0: accepted
        } cases[] = {
            {"added without the required field",
             [&] {
                 s->insertRow("Trips", {{"Vehicle", Variant(1)}});
             },
             3058},
            {"required field emptied",
             [&] {
                 // Trip 1's Km is set to Null, which the required index refuses.
                 s->updateRow("Trips", 1, {{"Km", Variant::null()}});
             },
             3058},
            {"required field emptied by a statement", [&] { s->execute("UPDATE Trips SET Vehicle = Null"); }, 3058},
            {"other field changed, the required one left as it is",
             [&] {
                 // Trip 2 moves to vehicle 1 and its Km is left alone. This is accepted even
                 // though vehicle 1 now appears twice in the unique index.
                 s->updateRow("Trips", 2, {{"Vehicle", Variant(1)}});
             },
             0},
            {"repeated vehicle, another key",
             [&] {
                 // Km is 30 on the pending pass and 40 on the direct one, so the final check can
                 // tell each pass's added trip apart.
                 s->insertRow("Trips", {{"Vehicle", Variant(1)}, {"Km", Variant(pending ? 30 : 40)}});
             },
             0},
        };
        for (const auto& c : cases) {
            auto e = errorOf(c.write);
            if (c.number == 0) {
                EXPECT_FALSE(e) << c.what << (pending ? " (pending)" : "") << ": " << (e ? e->description() : "");
            } else {
                ASSERT_TRUE(e) << c.what << (pending ? " (pending)" : "");
                EXPECT_EQ(e->number(), c.number) << c.what << (pending ? " (pending)" : "");
                EXPECT_FALSE(e->isLockConflict()) << c.what;
            }
        }
        if (pending) s->commitTrans();
    }
    auto other = Session::open(path);
    // Trip 2 now belongs to vehicle 1, and each pass added one trip of vehicle 1: four trips in
    // all.
    EXPECT_EQ(rowsOf(other->query("SELECT Vehicle, Km FROM Trips ORDER BY ID")), "1=10;1=20;1=30;1=40");
}

// A large commit does not check its rows a second time; a table whose definition another
// session changed since they were written is checked by its new definition.
TEST_F(PendingWritesTest, ALargeCommitMeetsTheChecksOfATableAnotherSessionRedefinedMeanwhile) {
    auto s = Session::open(path);
    auto other = Session::open(path);
    TableDef notes;
    notes.name = "Notes";
    // Note is 4 wide, and "WIDE" fits it exactly.
    notes.columns = {col("ID", JetType::Long, 0, true), col("Note", JetType::Text, 4)};
    s->createTable(notes);
    for (const bool redefined : {false, true}) {
        s->beginTrans();
        // 300 inserts make this a large commit.
        for (int i = 0; i < 300; ++i) s->insertRow("Notes", {{"Note", Variant("WIDE")}});
        if (redefined) {
            // Outside the transaction, other drops Note and adds it back only 2 wide, so the
            // pending "WIDE" values no longer fit.
            other->dropColumn("Notes", "Note");
            other->addColumn("Notes", col("Note", JetType::Text, 2));
        }
        auto e = errorOf([&] { s->commitTrans(); });
        if (!redefined) {
            EXPECT_FALSE(e) << (e ? e->description() : "");
            // The first pass commits its 300 rows.
            continue;
        }
        ASSERT_TRUE(e) << "a note wider than the column came in";
        EXPECT_EQ(e->number(), 3163);
        s->rollback();
    }
    // The first pass's 300 rows remain, but their notes went with the dropped column, so none has
    // a Note. The second pass's rows were rolled back.
    EXPECT_EQ(rowsOf(other->query("SELECT Count(*), Count(Note) FROM Notes", {}, CursorKind::Snapshot)), "300=0");
}

// A table with more columns than the pending rows tell apart by their masks: updates
// of different columns, each kept as written.
TEST_F(PendingWritesTest, UpdatesOfDifferentColumnsOfAVeryWideTableEachKeepTheirValues) {
    auto s = Session::open(path);
    TableDef wide;
    wide.name = "Wide";
    wide.columns = {col("ID", JetType::Long, 0, true)};
    // 70 text columns besides ID, 71 columns in all.
    for (int i = 1; i <= 70; ++i) wide.columns.push_back(col("C" + std::to_string(i), JetType::Text, 10));
    s->createTable(wide);
    for (int i = 0; i < 2; ++i) s->insertRow("Wide", {{"C1", Variant("one")}, {"C70", Variant("seventy")}});
    s->beginTrans();
    // Row 1 gets two separate pending updates, C1 and then C3; row 2 gets C70 and C2 in one write.
    // Every one must survive beside the values from the insert.
    s->updateRow("Wide", 1, {{"C1", Variant("first")}});
    s->updateRow("Wide", 2, {{"C70", Variant("second")}, {"C2", Variant("two")}});
    s->updateRow("Wide", 1, {{"C3", Variant("three")}});
    // Row 1 keeps "seventy" in C70 from its insert and has a Null C2. Row 2 keeps "one" in C1 and
    // has a Null C3.
    EXPECT_EQ(rowsOf(s->query("SELECT C1, C2, C3, C70 FROM Wide ORDER BY ID")), "first==three=seventy;one=two==second");
    s->commitTrans();
    auto other = Session::open(path);
    EXPECT_EQ(rowsOf(other->query("SELECT C1, C2, C3, C70 FROM Wide ORDER BY ID")),
              "first==three=seventy;one=two==second");
}

TEST_F(PendingWritesTest, ACascadingRelationCarriesAPendingDeleteToTheReferringRows) {
    // The reads below show that these attributes make the relation carry vehicle 1's delete to its
    // trip.
    relateTrips(4096);
    auto s = Session::open(path);
    auto other = Session::open(path);
    s->beginTrans();
    s->deleteRow("Vehicles", 1);
    // The trip of vehicle 1 is already gone for s while it is pending; other still sees both trips
    // until the commit.
    EXPECT_EQ(rowsOf(s->query("SELECT Vehicle FROM Trips ORDER BY ID")), "2");
    EXPECT_EQ(rowsOf(other->query("SELECT Vehicle FROM Trips ORDER BY ID")), "1;2");
    s->commitTrans();
    EXPECT_EQ(rowsOf(other->query("SELECT Vehicle FROM Trips ORDER BY ID")), "2");
}

TEST_F(PendingWritesTest, RowsOfATableWithoutAKeyAreNumberedByTheFileAtTheCommitInTheOrderTheyWereWritten) {
    auto s = Session::open(path);
    TableDef notes;
    notes.name = "Notes";
    // Notes has no key column, so the keys insertRow hands out here are the ones that later
    // updates and deletes address.
    notes.columns = {col("Vehicle", JetType::Long), col("Note", JetType::Text, 20)};
    s->createTable(notes);
    s->insertRow("Notes", {{"Vehicle", Variant(1)}, {"Note", Variant("on file")}});
    auto other = Session::open(path);
    s->beginTrans();
    // first and second are keys given while the rows are pending, and the writes below address the
    // rows by them.
    const auto first = s->insertRow("Notes", {{"Vehicle", Variant(2)}, {"Note", Variant("first")}});
    s->updateRow("Vehicles", 2, {{"Description", Variant("between")}});  // another table's write in between
    const auto second = s->insertRow("Notes", {{"Vehicle", Variant(3)}, {"Note", Variant("second")}});
    s->updateRow("Notes", first, {{"Note", Variant("first, changed")}});
    s->deleteRow("Notes", second);
    // A row deleted earlier in the transaction stays deleted even when updated afterwards.
    s->updateRow("Notes", second, {{"Note", Variant("deleted rows stay deleted")}});
    EXPECT_EQ(rowsOf(s->query("SELECT Vehicle, Note FROM Notes")), "1=on file;2=first, changed");
    EXPECT_EQ(rowsOf(other->query("SELECT Vehicle, Note FROM Notes")), "1=on file");
    s->commitTrans();
    EXPECT_EQ(rowsOf(other->query("SELECT Vehicle, Note FROM Notes")), "1=on file;2=first, changed");
    // The write to Vehicles made between the two inserts is committed too.
    EXPECT_EQ(description(*other, 2), "between");
}

TEST_F(PendingWritesTest, StatementsInsideATransactionWorkOnThePendingRowsAndTheFilesViewsShowThem) {
    auto s = Session::open(path);
    auto other = Session::open(path);
    // The view is stored in the file. Per the results its LIKE pattern matches codes starting with
    // C.
    s->createView("Coded", "SELECT ID, Code FROM Vehicles WHERE Code LIKE 'C*'");
    s->beginTrans();
    // Copies vehicles 1 and 2 as pending rows D1 and D2, joining 'D' to each ID, with description
    // 'copy'.
    EXPECT_EQ(s->execute("INSERT INTO Vehicles (Code, Description) SELECT 'D' & ID, 'copy' FROM Vehicles WHERE ID < 3"),
              2);
    // The statement finds and changes the two pending copies.
    EXPECT_EQ(s->execute("UPDATE Vehicles SET Description = 'copied' WHERE Description = 'copy'"), 2);
    EXPECT_EQ(s->execute("DELETE * FROM Vehicles WHERE Code = 'C3'"), 1);
    EXPECT_EQ(s->execute("INSERT INTO Vehicles (Code) VALUES ('C9')"), 1);
    EXPECT_EQ(rowsOf(s->query("SELECT Code, Description FROM Vehicles WHERE ID > 3 ORDER BY ID")),
              "D1=copied;D2=copied;C9=");
    // Run by s, the file's view shows C3 gone and C9 added; run by other, it still shows the file.
    EXPECT_EQ(rowsOf(s->query("SELECT Code FROM Coded ORDER BY Code")), "C1;C2;C9");
    EXPECT_EQ(rowsOf(other->query("SELECT Code FROM Coded ORDER BY Code")), "C1;C2;C3");
    s->commitTrans();
    EXPECT_EQ(rowsOf(other->query("SELECT Code FROM Coded ORDER BY Code")), "C1;C2;C9");
    EXPECT_EQ(rowsOf(other->query("SELECT Code, Description FROM Vehicles WHERE ID > 3 ORDER BY ID")),
              "D1=copied;D2=copied;C9=");
}

TEST_F(PendingWritesTest, RollbackOfTenThousandPendingWritesLeavesNothing) {
    auto s = Session::open(path);
    auto other = Session::open(path);
    s->beginTrans();
    // 9997 pending trips plus the three vehicle updates make ten thousand pending writes. With the
    // two trips on file, s counts 9999.
    for (int i = 0; i < 9997; ++i) s->insertRow("Trips", {{"Vehicle", Variant(1)}, {"Km", Variant(i)}});
    for (std::int64_t k = 1; k <= 3; ++k) s->updateRow("Vehicles", k, {{"Description", Variant("pending")}});
    EXPECT_EQ(rowsOf(s->query("SELECT Count(*) FROM Trips", {}, CursorKind::Snapshot)), "9999");
    s->rollback();
    // The rollback ends the transaction: the level is back to 0.
    EXPECT_EQ(s->transactionLevel(), 0);
    for (Session* reader : {s.get(), other.get()}) {
        EXPECT_EQ(rowsOf(reader->query("SELECT Count(*) FROM Trips", {}, CursorKind::Snapshot)), "2");
        EXPECT_EQ(rowsOf(reader->query("SELECT Description FROM Vehicles ORDER BY ID")),
                  "Vehicle 1;Vehicle 2;Vehicle 3");
    }
    // The rows it changed are free, and the session goes on writing.
    EXPECT_NO_THROW(other->lockRow("Vehicles", 2));
    other->unlockRow("Vehicles", 2);
    s->beginTrans();
    // After the large rollback the same session can still start, write and commit a transaction.
    s->updateRow("Vehicles", 1, {{"Description", Variant("after")}});
    s->commitTrans();
    EXPECT_EQ(description(*other, 1), "after");
}

TEST_F(PendingWritesTest, AKilledSessionsPendingWritesVanishAndItsLocksAreFreed) {
    // Helper A begins a transaction and makes three pending writes: an insert given key 4, an
    // update of vehicle 1, and a delete of vehicle 2. Its own read of vehicle 1 sees its update.
    HelperProcess a("engine", "WS-A");
    ASSERT_EQ(a.call("open " + path), "ok");
    ASSERT_EQ(a.call("begin"), "ok");
    ASSERT_EQ(a.call("insert Vehicles Description pending of A"), "ok 4");
    ASSERT_EQ(a.call("set Vehicles 1 Description changed by A"), "ok");
    ASSERT_EQ(a.call("exec DELETE FROM Vehicles WHERE ID = 2"), "ok 1");
    ASSERT_EQ(a.call("get Vehicles 1 2"), "ok changed by A");
    auto s = Session::open(path);
    // Vehicle 2, deleted by A's pending write, is locked against this session while A lives.
    EXPECT_TRUE(errorOf([&] { s->lockRow("Vehicles", 2); }));
    // A is killed without commit or rollback, so its pending writes never reach the file and its
    // locks are freed.
    a.kill();
    EXPECT_EQ(rowsOf(s->query("SELECT ID, Description FROM Vehicles ORDER BY ID")),
              "1=Vehicle 1;2=Vehicle 2;3=Vehicle 3");
    EXPECT_NO_THROW(s->lockRow("Vehicles", 1));
    EXPECT_NO_THROW(s->lockRow("Vehicles", 2));
    // The number the dead session was given is not given again.
    EXPECT_GT(s->insertRow("Vehicles", {{"Code", Variant("N")}}), 4);
}

class WholeTableStatementTest : public PendingWritesTest {
protected:
    // Adds RowLocks::kStatementRows trips of vehicle 2 in one committed transaction, so Trips
    // holds kStatementRows + 2 rows. A statement over the whole table therefore covers more rows
    // than that limit.
    void SetUp() override {
        PendingWritesTest::SetUp();
        auto s = Session::open(path);
        s->beginTrans();
        // Km is left Null, which the count of Null Km below relies on.
        for (std::size_t i = 0; i < RowLocks::kStatementRows; ++i) s->insertRow("Trips", {{"Vehicle", Variant(2)}});
        s->commitTrans();
    }
};

TEST_F(WholeTableStatementTest,
       AStatementOverMoreRowsThanTheLimitIsRefusedWhileAnotherProcessHoldsOneRowAndRunsOnceItLetsGo) {
    HelperProcess a("engine", "WS-A");
    ASSERT_EQ(a.call("open " + path), "ok");
    // A holds trip 1 from another process.
    ASSERT_EQ(a.call("lock Trips 1"), "ok");
    auto s = Session::open(path);
    // Outside and inside a transaction alike, the whole-table UPDATE and DELETE are refused, and
    // each error names WS-A as the holder.
    for (bool inTransaction : {false, true}) {
        if (inTransaction) s->beginTrans();
        auto e = errorOf([&] { s->execute("UPDATE Trips SET Km = 5"); });
        ASSERT_TRUE(e) << inTransaction;
        EXPECT_EQ(e->code(), ErrorCode::RowLocked);
        EXPECT_EQ(e->holder().computerName, "WS-A");
        e = errorOf([&] { s->execute("DELETE * FROM Trips"); });
        ASSERT_TRUE(e) << inTransaction;
        EXPECT_EQ(e->holder().computerName, "WS-A");
        if (inTransaction) s->rollback();
    }
    // Neither statement changed anything: all the added trips still have a Null Km.
    EXPECT_EQ(rowsOf(s->query("SELECT Count(*) FROM Trips WHERE Km IS NULL", {}, CursorKind::Snapshot)),
              std::to_string(RowLocks::kStatementRows));
    ASSERT_EQ(a.call("unlock Trips 1"), "ok");

    s->beginTrans();
    // rows covers every trip, the kStatementRows added ones plus the fixture's two.
    const long rows = static_cast<long>(RowLocks::kStatementRows) + 2;
    EXPECT_EQ(s->execute("UPDATE Trips SET Km = 5"), rows);
    // The transaction holds the table: no other session takes a row of it until the end.
    const std::string refused = a.call("lock Trips 3");
    // The helper reports a refused call as text starting with "error" and the number.
    EXPECT_EQ(refused.rfind("error 3260", 0), 0u) << refused;
    // The table hold covers Trips only, so A can still write Vehicles meanwhile.
    EXPECT_EQ(a.call("set Vehicles 1 Description other tables stay free"), "ok");
    s->commitTrans();
    // Once s commits, A can lock a trip again.
    EXPECT_EQ(a.call("lock Trips 3"), "ok");
    EXPECT_EQ(rowsOf(s->query("SELECT Count(*) FROM Trips WHERE Km = 5", {}, CursorKind::Snapshot)),
              std::to_string(rows));
}

// A table lock held by another process refuses every row of the table naming that
// process, and a table lock is refused naming the process holding a row, whichever
// came first; each is free again once the other lets go.
TEST_F(WholeTableStatementTest, TableAndRowLocksOfTwoProcessesRefuseEachOtherNamingTheHolder) {
    HelperProcess a("engine", "WS-A");
    ASSERT_EQ(a.call("open " + path), "ok");
    auto s = Session::open(path);
    ASSERT_EQ(a.call("begin"), "ok");
    const long rows = static_cast<long>(RowLocks::kStatementRows) + 2;
    // A's transaction updates every trip, so A now holds the whole table.
    ASSERT_EQ(a.call("exec UPDATE Trips SET Km = 7"), "ok " + std::to_string(rows));
    // The first, a middle and the last key are each refused naming WS-A.
    for (std::int64_t key : {std::int64_t{1}, std::int64_t{500}, std::int64_t{rows}}) {
        auto e = errorOf([&] { s->lockRow("Trips", key); });
        ASSERT_TRUE(e) << key;
        EXPECT_EQ(e->code(), ErrorCode::RowLocked);
        EXPECT_EQ(e->holder().computerName, "WS-A") << key;
    }
    EXPECT_NO_THROW(s->lockRow("Vehicles", 1));  // other tables stay free
    ASSERT_EQ(a.call("commit"), "ok");
    // Now this session holds a row first (and a row of another table); the other's
    // statement over the whole table is refused naming it, and its own rows stay held.
    s->lockRow("Trips", 2);
    const std::string refused = a.call("exec UPDATE Trips SET Km = 8");
    EXPECT_EQ(refused.rfind("error 3260", 0), 0u) << refused;
    // A cannot take the row this session holds, but trip 3 is free for it.
    EXPECT_EQ(a.call("lock Trips 2").rfind("error 3260", 0), 0u);
    EXPECT_EQ(a.call("lock Trips 3"), "ok");
    ASSERT_EQ(a.call("unlock Trips 3"), "ok");
    s->unlockRow("Trips", 2);
    s->unlockRow("Vehicles", 1);
    // With both of this session's rows let go, A's statement over the whole table runs.
    EXPECT_EQ(a.call("exec UPDATE Trips SET Km = 8"), "ok " + std::to_string(rows));
}

TEST_F(WholeTableStatementTest, ATransactionHoldingManyRowsOfATableHoldsTheTableInsteadUnlessAnotherSessionHoldsOne) {
    auto s = Session::open(path);
    auto other = Session::open(path);
    // held is the number of row locks a transaction takes one by one before, per the test name, it
    // holds the table instead.
    const auto held = static_cast<std::int64_t>(RowLocks::kHeldRows);
    // Another session holds a row: the transaction keeps taking rows one by one.
    other->lockRow("Trips", 1);
    s->beginTrans();
    // The loop updates keys 2 through held + 10, which is held + 9 rows. Because other already
    // holds trip 1, the transaction keeps taking rows one by one, and the untouched key held + 20
    // stays free for other.
    for (std::int64_t k = 2; k <= held + 10; ++k) s->updateRow("Trips", k, {{"Km", Variant(k)}});
    EXPECT_NO_THROW(other->lockRow("Trips", held + 20));
    s->commitTrans();
    other->unlockRow("Trips", 1);
    other->unlockRow("Trips", held + 20);
    // Nobody else holds one: past the limit the transaction holds the table.
    s->beginTrans();
    // The same updates with nobody else holding a row: the transaction now holds the table. other
    // is refused the untouched key held + 20, the holder is reported as the same program, and s
    // reports holding that row.
    for (std::int64_t k = 2; k <= held + 10; ++k) s->updateRow("Trips", k, {{"Km", Variant(-k)}});
    auto e = errorOf([&] { other->lockRow("Trips", held + 20); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code(), ErrorCode::RowLocked);
    EXPECT_TRUE(e->holder().sameProgram);
    EXPECT_TRUE(s->holdsRowLock("Trips", held + 20));
    s->commitTrans();
    EXPECT_NO_THROW(other->lockRow("Trips", held + 20));
    // The second transaction's negative values reached the file.
    EXPECT_EQ(rowsOf(other->query("SELECT Km FROM Trips WHERE ID = 2")), "-2");
}

TEST_F(PendingWritesTest, AutoNumbersGivenInsideATransactionAreNeverGivenAgain) {
    auto s = Session::open(path);
    auto other = Session::open(path);
    s->beginTrans();
    // The reserved number is readable at once and is 4, the next after the three fixture rows.
    const auto reserved = s->reserveAutoNumber("Vehicles");  // AddNew: readable at once
    EXPECT_EQ(reserved, 4);
    std::vector<std::int64_t> mine{reserved};
    for (int i = 0; i < 20; ++i) mine.push_back(s->insertRow("Vehicles", {{"Code", Variant("S" + std::to_string(i))}}));
    // other writes outside any transaction and reserves a number as well; none of its numbers may
    // equal any of the 21 that s holds.
    const auto theirs = other->insertRow("Vehicles", {{"Code", Variant("O")}});
    const auto theirsReserved = other->reserveAutoNumber("Vehicles");
    for (auto k : mine) {
        EXPECT_NE(k, theirs);
        EXPECT_NE(k, theirsReserved);
    }
    // The reserved number is then given explicitly to the row s writes.
    s->insertRow("Vehicles", {{"ID", Variant(reserved)}, {"Code", Variant("R")}});
    s->commitTrans();
    // 3 fixture rows, 20 inserts, other's row and the reserved row R make 25. other's reserved
    // number made no row.
    EXPECT_EQ(rowsOf(other->query("SELECT Count(*) FROM Vehicles", {}, CursorKind::Snapshot)), "25");

    // A number given in a transaction that rolls back is not given again, even once
    // every session has closed the file.
    s->beginTrans();
    const auto lost = s->reserveAutoNumber("Vehicles");
    s->rollback();
    // Both sessions close here, so no session has the file open when later opens it.
    s.reset();
    other.reset();
    auto later = Session::open(path);
    EXPECT_GT(later->insertRow("Vehicles", {{"Code", Variant("L")}}), lost);
    later.reset();

    // A row another session adds outside a transaction, after this transaction first
    // read the table and before it takes its first number, keeps its number to itself
    // (the file's first session starts with no numbers counted).
    auto first = Session::open(path);
    auto second = Session::open(path);
    first->beginTrans();
    first->updateRow("Vehicles", 1, {{"Description", Variant("read first")}});
    // second writes outside a transaction, after first's update read the table and before first
    // takes its first number.
    const auto outside = second->insertRow("Vehicles", {{"Code", Variant("X")}});
    const auto inside = first->insertRow("Vehicles", {{"Code", Variant("Y")}});
    EXPECT_NE(inside, outside);
    EXPECT_FALSE(errorOf([&] { first->commitTrans(); }));
    // The count after L was 26, and X and Y make 28.
    EXPECT_EQ(rowsOf(second->query("SELECT Count(*) FROM Vehicles", {}, CursorKind::Snapshot)), "28");

    // The same by another program, which counts no numbers in the lock file: the
    // transaction's first number is above the row it added.
    first->beginTrans();
    first->updateRow("Vehicles", 1, {{"Description", Variant("read first again")}});
    sqlite3* program = nullptr;
    // A raw SQLite connection writes to the file outside the engine, beside the open sessions.
    ASSERT_EQ(sqlite3_open(path.c_str(), &program), SQLITE_OK);
    const int added = sqlite3_exec(program, "INSERT INTO Vehicles (Code) VALUES ('P')", nullptr, nullptr, nullptr);
    const std::int64_t theirsInFile = sqlite3_last_insert_rowid(program);
    sqlite3_close(program);
    ASSERT_EQ(added, SQLITE_OK);
    EXPECT_GT(first->insertRow("Vehicles", {{"Code", Variant("Z")}}), theirsInFile);
    EXPECT_FALSE(errorOf([&] { first->commitTrans(); }));
    // P and Z bring the count from 28 to 30.
    EXPECT_EQ(rowsOf(second->query("SELECT Count(*) FROM Vehicles", {}, CursorKind::Snapshot)), "30");
}

TEST_F(PendingWritesTest, ASchemaChangeOfATableWithPendingWritesIsRefusedAndOthersGoThrough) {
    auto s = Session::open(path);
    s->beginTrans();
    s->updateRow("Vehicles", 1, {{"Description", Variant("pending")}});
    // Vehicles has a pending update, so adding a column to it is refused with TableInUse. Trips
    // has no pending write, so its change goes through.
    auto e = errorOf([&] { s->addColumn("Vehicles", col("Notes", JetType::Text, 20)); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code(), ErrorCode::TableInUse);
    EXPECT_NO_THROW(s->addColumn("Trips", col("Notes", JetType::Text, 20)));
    s->commitTrans();
    EXPECT_NO_THROW(s->addColumn("Vehicles", col("Notes", JetType::Text, 20)));
    // After the commit a fresh session reads the pending description from the file.
    EXPECT_EQ(description(*Session::open(path), 1), "pending");
}

TEST_F(PendingWritesTest, BetweenTransactionsTheSessionReadsAndWritesTheFileAsItIsWhateverItsLastTransactionsDid) {
    auto s = Session::open(path);
    auto other = Session::open(path);
    const char* allVehicles = "SELECT ID, Code, Description FROM Vehicles ORDER BY ID";
    s->createView("Coded", "SELECT ID, Code FROM Vehicles WHERE Code LIKE 'C*'");
    // Row writes, statements, a write refused half way, then a transaction rolled back.
    s->beginTrans();
    s->updateRow("Vehicles", 1, {{"Description", Variant("first")}});
    EXPECT_EQ(s->execute("UPDATE Trips SET Km = 11 WHERE ID = 1"), 1);
    // The unique index refuses repeating C2, and the transaction still commits its other two
    // writes.
    EXPECT_TRUE(errorOf([&] { s->execute("INSERT INTO Vehicles (Code) VALUES ('C2')"); }).has_value());
    s->commitTrans();
    s->beginTrans();
    s->updateRow("Vehicles", 2, {{"Description", Variant("undone")}});
    // Deleting every trip is pending only; the rollback below undoes it along with vehicle 2's
    // change.
    s->execute("DELETE * FROM Trips");
    s->rollback();

    // Statements outside a transaction write the file at once.
    EXPECT_EQ(s->execute("UPDATE Vehicles SET Description = 'outside' WHERE ID = 3"), 1);
    EXPECT_EQ(s->execute("DELETE * FROM Trips WHERE ID = 2"), 1);
    // other sees the statement's write at once, with no commit in between.
    EXPECT_EQ(description(*other, 3), "outside");
    EXPECT_EQ(rowsOf(other->query("SELECT ID FROM Trips ORDER BY ID")), "1");

    struct Case {
        const char* what;
        std::function<std::string(Session&)> read;
    };
    const std::vector<Case> reads = {
        {"vehicles", [&](Session& x) { return rowsOf(x.query(allVehicles)); }},
        {"every column", [](Session& x) { return rowsOf(x.query("SELECT * FROM Vehicles ORDER BY ID")); }},
        {"trips", [](Session& x) { return rowsOf(x.query("SELECT ID, Km FROM Trips ORDER BY ID")); }},
        {"file's view", [](Session& x) { return rowsOf(x.query("SELECT Code FROM Coded ORDER BY Code")); }},
        {"row", [](Session& x) { return description(x, 2); }},
    };
    // Each read must give the same result through s and through other.
    auto same = [&](const char* when) {
        for (const Case& c : reads) EXPECT_EQ(c.read(*s), c.read(*other)) << when << ": " << c.what;
    };
    same("outside a transaction");
    // The committed transaction's writes stand, while the rolled-back change to vehicle 2 is
    // compared by the "row" read above.
    EXPECT_EQ(description(*other, 1), "first");
    EXPECT_EQ(rowsOf(other->query("SELECT Km FROM Trips WHERE ID = 1")), "11");

    // Another session's rows and columns, added between the transactions, are there.
    s->beginTrans();
    s->updateRow("Vehicles", 1, {{"Description", Variant("again")}});
    s->commitTrans();
    other->updateRow("Vehicles", 2, {{"Description", Variant("theirs")}});
    // other changes vehicle 2 and adds the Notes column between s's transactions. s's next
    // transaction must see both before it writes.
    other->addColumn("Vehicles", col("Notes", JetType::Text, 20));
    s->beginTrans();
    same("in the next transaction, before it writes");
    // s writes into the column another session added after s's last transaction.
    s->updateRow("Vehicles", 3, {{"Notes", Variant("noted")}});
    EXPECT_EQ(rowsOf(s->query("SELECT Description, Notes FROM Vehicles WHERE ID = 3")), "outside=noted");
    s->commitTrans();
    EXPECT_EQ(rowsOf(other->query("SELECT Description, Notes FROM Vehicles WHERE ID = 3")), "outside=noted");
    same("after it");
}

}  // namespace
}  // namespace fu::db::test
