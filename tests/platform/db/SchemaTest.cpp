/*
 * Tests the schema side of a Session against a fresh database whose Vehicles table holds three
 * rows: tables, columns and indexes declared and read back, seeks on named indexes, column changes
 * on a file in use, relations, views and the format version kept in the file. SetUp makes the
 * database and opens one session s, which every test starts from. Tests that need a second point
 * of view open another Session on the same path or a helper process. Failures are caught with
 * errorOf and checked by engine number, such as 3022 for a duplicate key or 3015 for an unknown
 * index.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "EngineFixture.h"
#include "HelperProcess.h"

namespace fu::db::test {
namespace {

class SchemaTest : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        path = makeDatabase(dataPath("KD.MDB"), 3);
        // Opened after makeDatabase, so every test starts with one live session on a file holding
        // the three Vehicles rows.
        s = Session::open(path);
    }
    // Linear search by exact name that returns nullptr when nothing matches; the pointer points
    // into cols, so callers here only test it against null.
    const ColumnDef* find(const std::vector<ColumnDef>& cols, const std::string& name) {
        for (const auto& c : cols) {
            if (c.name == name) return &c;
        }
        return nullptr;
    }
    std::string path;
    // Held by unique_ptr so a test can reset it and close the session before changing the file
    // from outside.
    std::unique_ptr<Session> s;
};

TEST_F(SchemaTest, TablesColumnsAndIndexesReadBackAsDeclaredWithoutTheEnginesOwnTables) {
    TableDef t;
    t.name = "Divisions";
    ColumnDef code = col("Division ID", JetType::Text, 4);
    code.required = true;
    code.allowZeroLength = false;
    ColumnDef notes = col("Notes", JetType::Memo);
    ColumnDef rate = col("Rate", JetType::Single);
    rate.defaultValue = "0";
    t.columns = {col("ID", JetType::Long, 0, true),
                 code,
                 notes,
                 rate,
                 col("Count", JetType::Integer),
                 col("Flag", JetType::Byte),
                 col("Photo", JetType::LongBinary),
                 col("Big", JetType::Double)};
    // The flags are positional; the last one is what reads back as ignoreNulls, and byCode's first
    // field is marked descending.
    IndexDef pk{"PrimaryKey", {IndexField{"ID"}}, true, true, true, false};
    IndexDef byCode{"CodeDesc", {IndexField{"Division ID", true}, IndexField{"Rate"}}, false, false, false, true};
    t.indexes = {pk, byCode};
    s->createTable(t);

    // Only user tables are listed, in name order, and the lowercase lookup of "divisions" still
    // finds the new table.
    EXPECT_EQ(s->tables(), (std::vector<std::string>{"Divisions", "Vehicles"}));
    const auto cols = s->columns("divisions");
    ASSERT_EQ(cols.size(), 8u);
    EXPECT_TRUE(cols[0].autoIncrement);
    EXPECT_EQ(cols[1].name, "Division ID");
    EXPECT_EQ(cols[1].type, JetType::Text);
    EXPECT_EQ(cols[1].size, 4);
    EXPECT_TRUE(cols[1].required);
    EXPECT_FALSE(cols[1].allowZeroLength);
    EXPECT_EQ(cols[2].type, JetType::Memo);
    // Memo was given no allowZeroLength here, so true is the value it takes by default.
    EXPECT_TRUE(cols[2].allowZeroLength);
    EXPECT_EQ(cols[3].type, JetType::Single);
    EXPECT_EQ(cols[3].defaultValue, "0");
    EXPECT_EQ(cols[4].type, JetType::Integer);
    EXPECT_EQ(cols[5].type, JetType::Byte);
    EXPECT_EQ(cols[6].type, JetType::LongBinary);
    EXPECT_EQ(cols[7].type, JetType::Double);

    const auto ix = s->indexes("Divisions");
    ASSERT_EQ(ix.size(), 2u);
    EXPECT_EQ(ix[0].name, "PrimaryKey");
    EXPECT_TRUE(ix[0].primary);
    EXPECT_TRUE(ix[0].unique);
    EXPECT_EQ(ix[1].fields.size(), 2u);
    EXPECT_TRUE(ix[1].fields[0].descending);
    EXPECT_TRUE(ix[1].ignoreNulls);
    // Both tables have their own "PrimaryKey".
    EXPECT_EQ(s->indexes("Vehicles")[0].name, "PrimaryKey");

    // Required, non-empty and the default, through a row operation.
    auto e = errorOf([&] { s->insertRow("Divisions", {{"Notes", Variant("x")}}); });
    ASSERT_TRUE(e);
    // 3314 is the missing required column: the insert gives Notes only, so Division ID stays
    // unset.
    EXPECT_EQ(e->number(), 3314);
    e = errorOf([&] { s->insertRow("Divisions", {{"Division ID", Variant("")}}); });
    ASSERT_TRUE(e);
    // 3315 is the empty string refused by a required column that disallows zero length.
    EXPECT_EQ(e->number(), 3315);
    const auto id = s->insertRow("Divisions", {{"Division ID", Variant("N")}});
    // Column 3 is Rate, whose declared default "0" comes back as the Single value 0.0.
    EXPECT_EQ((*s->readRow("Divisions", id))[3], Variant(0.0));
    // Bookkeeping tables are nowhere to be seen.
    EXPECT_FALSE(s->tableExists("__fu_meta"));
}

TEST_F(SchemaTest, SeekFindsARowOnANamedIndexOfSeveralFields) {
    IndexDef ix{"CodeDescription", {IndexField{"Code"}, IndexField{"Description"}}, false, true, false, false};
    s->createIndex("Vehicles", ix);
    // The lookup ignores case on both fields, so "c2" and "VEHICLE 2" reach row 2; C2 paired with
    // Vehicle 3 matches no row.
    EXPECT_EQ(s->seek("Vehicles", "CodeDescription", {Variant("c2"), Variant("VEHICLE 2")}).value_or(-1), 2);
    EXPECT_FALSE(s->seek("Vehicles", "CodeDescription", {Variant("C2"), Variant("Vehicle 3")}));
    auto dup = errorOf([&] {
        s->insertRow("Vehicles", {{"Code", Variant("C1")}, {"Description", Variant("vehicle 1")}});
    });
    ASSERT_TRUE(dup);
    // The index's second flag makes it unique, and a key differing only in case counts as a
    // duplicate of row 1.
    EXPECT_EQ(dup->number(), 3022);
    EXPECT_FALSE(dup->isLockConflict());
    // A duplicate key carries its own ADO number rather than the generic one, and is not reported
    // as a lock conflict.
    EXPECT_NE(dup->adoNumber(), static_cast<std::int32_t>(0x80004005u));
    auto missing = errorOf([&] { s->seek("Vehicles", "NoSuchIndex", {Variant(1)}); });
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->number(), 3015);
    // A table opened on the index runs in its order.
    auto t = s->openTable("Vehicles", "CodeDescription");
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t.baseTable(), "Vehicles");
    s->dropIndex("Vehicles", "CodeDescription");
    // Once the unique index is dropped, the same duplicate pair is accepted.
    EXPECT_NO_THROW(s->insertRow("Vehicles", {{"Code", Variant("C1")}, {"Description", Variant("vehicle 1")}}));
}

TEST_F(SchemaTest, AnIndexOnTheKeyAloneIsSeenAtOnceWhicheverSessionAddsOrDropsIt) {
    // Such an index changes no schema: only a row of the engine's own table says it is there.
    auto other = Session::open(path);
    // Vehicles starts with its primary key alone, and key 9 lies beyond the three rows.
    ASSERT_EQ(s->indexes("Vehicles").size(), 1u);
    EXPECT_FALSE(s->seek("Vehicles", "PrimaryKey", {Variant(9)}));
    const IndexDef byKey{"ByKey", {IndexField{"ID"}}, false, true, false, false};
    // Added by the other session, yet s sees it on its next call without reopening.
    other->createIndex("Vehicles", byKey);
    EXPECT_EQ(s->indexes("Vehicles").size(), 2u);
    EXPECT_EQ(s->seek("Vehicles", "ByKey", {Variant(2)}).value_or(-1), 2);
    other->dropIndex("Vehicles", "ByKey");
    EXPECT_EQ(s->indexes("Vehicles").size(), 1u);
    auto gone = errorOf([&] { s->seek("Vehicles", "ByKey", {Variant(2)}); });
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->number(), 3015);
    s->createIndex("Vehicles", byKey);
    EXPECT_EQ(s->seek("Vehicles", "ByKey", {Variant(3)}).value_or(-1), 3);
    EXPECT_EQ(other->seek("Vehicles", "ByKey", {Variant(3)}).value_or(-1), 3);
}

TEST_F(SchemaTest, ColumnsAreAddedRenamedAndDroppedOnALiveFile) {
    // Keeping a second session open shows that column changes need no exclusive hold on the file.
    auto other = Session::open(path);  // a second session keeps the file open
    ColumnDef flag = col("Retired", JetType::Boolean);
    flag.defaultValue = "True";
    s->addColumn("Vehicles", flag);
    s->addColumn("Vehicles", col("Oil", JetType::Text, 10));
    // Column 6 is the first added column; rows already present read False even though the declared
    // default is True.
    EXPECT_EQ(other->readRow("Vehicles", 1)->at(6), Variant(false));  // rows already there are False
    const auto added = other->insertRow("Vehicles", {{"Code", Variant("N")}});
    EXPECT_EQ(other->readRow("Vehicles", added)->at(6), Variant(true));  // new rows take the default
    s->renameColumn("Vehicles", "Oil", "Outside Oil Units");
    EXPECT_TRUE(find(s->columns("Vehicles"), "Outside Oil Units"));
    EXPECT_EQ(s->execute("ALTER TABLE Vehicles DROP COLUMN [Outside Oil Units]"), 0);
    EXPECT_FALSE(find(s->columns("Vehicles"), "Outside Oil Units"));
    auto e = errorOf([&] { s->dropColumn("Vehicles", "ID"); });
    ASSERT_TRUE(e);
    // 3280 refuses dropping ID, which the primary key index uses.
    EXPECT_EQ(e->number(), 3280);
    e = errorOf([&] { s->addColumn("Vehicles", col("code", JetType::Text, 5)); });
    ASSERT_TRUE(e);
    // 3191 refuses the new column because "code" differs from the existing Code only by case.
    EXPECT_EQ(e->number(), 3191);
}

TEST_F(SchemaTest, AnAutoNumberColumnAddedToATableWithRowsNumbersThem) {
    TableDef t;
    t.name = "Fuel Types";
    t.columns = {col("Description", JetType::Text, 30)};
    s->createTable(t);
    for (const char* d : {"Diesel", "Petrol", "Gas"}) s->insertRow("Fuel Types", {{"Description", Variant(d)}});
    IndexDef ix{"ByDescription", {IndexField{"Description"}}, false, true, false, false};
    s->createIndex("Fuel Types", ix);
    // The table is rebuilt with the new AutoNumber column, which numbers existing rows 1 to 3 in
    // insertion order, so Gas, inserted third, gets 3.
    s->addColumn("Fuel Types", col("ID", JetType::Long, 0, true));
    auto rows = s->query("SELECT ID, Description FROM [Fuel Types] ORDER BY ID");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ((*rows.row(0))[0], Variant(1));
    EXPECT_EQ((*rows.row(2))[0], Variant(3));
    EXPECT_EQ((*rows.row(2))[1].toText(), "Gas");
    // The counter continues after the numbered rows, so the next insert gets 4.
    EXPECT_EQ(s->insertRow("Fuel Types", {{"Description", Variant("Electric")}}), 4);
    // The index survived the rebuild.
    EXPECT_TRUE(errorOf([&] { s->insertRow("Fuel Types", {{"Description", Variant("diesel")}}); }));
}

TEST_F(SchemaTest, RelationsRefuseOrphansAndDeletingReferencedRows) {
    TableDef t;
    t.name = "Maintenance Transactions";
    t.columns = {col("ID", JetType::Long, 0, true), col("Vehicle ID", JetType::Long)};
    s->createTable(t);
    RelationDef r;
    r.name = "VehiclesTransactions";
    r.table = "Vehicles";
    r.foreignTable = "Maintenance Transactions";
    r.fields = {RelationField{"ID", "Vehicle ID"}};
    s->createRelation(r);
    ASSERT_EQ(s->relations().size(), 1u);
    EXPECT_EQ(s->relations()[0].fields[0].foreignName, "Vehicle ID");

    EXPECT_NO_THROW(s->insertRow("Maintenance Transactions", {{"Vehicle ID", Variant(1)}}));
    auto orphan = errorOf([&] { s->insertRow("Maintenance Transactions", {{"Vehicle ID", Variant(99)}}); });
    ASSERT_TRUE(orphan);
    // 3201 is an orphan: no Vehicles row has ID 99, and the message names the referenced table.
    EXPECT_EQ(orphan->number(), 3201);
    EXPECT_NE(orphan->description().find("'Vehicles'"), std::string::npos) << orphan->description();
    auto referenced = errorOf([&] { s->deleteRow("Vehicles", 1); });
    ASSERT_TRUE(referenced);
    // 3200 refuses deleting Vehicles row 1 because a transaction row refers to it.
    EXPECT_EQ(referenced->number(), 3200);
    EXPECT_FALSE(referenced->isLockConflict());
    EXPECT_NE(referenced->adoNumber(), static_cast<std::int32_t>(0x80004005u));
    // Row 2 has no referencing transaction, so it deletes freely.
    EXPECT_NO_THROW(s->deleteRow("Vehicles", 2));
    s->dropRelation("VehiclesTransactions");
    EXPECT_NO_THROW(s->deleteRow("Vehicles", 1));
}

TEST_F(SchemaTest, ASchemaChangeWaitsForNoOneButRefusesATableWithRowsHeldElsewhere) {
    fu::test::HelperProcess a("engine", "WS-A");
    ASSERT_EQ(a.call("open " + path), "ok");
    ASSERT_EQ(a.call("lock Vehicles 1"), "ok");
    auto e = errorOf([&] { s->addColumn("Vehicles", col("Extra", JetType::Long)); });
    ASSERT_TRUE(e);
    // 3262 refuses the change as a whole while another process holds any row of the table, naming
    // that holder.
    EXPECT_EQ(e->number(), 3262);
    EXPECT_EQ(e->holder().computerName, "WS-A");
    ASSERT_EQ(a.call("unlock Vehicles 1"), "ok");
    EXPECT_NO_THROW(s->addColumn("Vehicles", col("Extra", JetType::Long)));
    // The other session sees the new column on its next read.
    EXPECT_EQ(a.call("get Vehicles 1 6"), "ok ");
}

TEST_F(SchemaTest, ViewsAreQueriedLikeTablesButAreNotTables) {
    s->createView("ActiveVehicles", "SELECT ID, Code FROM Vehicles WHERE ID > 1");
    // A view is absent from tables() and counted by views(), yet tableExists finds it under a
    // different case.
    EXPECT_EQ(s->tables(), (std::vector<std::string>{"Vehicles"}));
    ASSERT_EQ(s->views().size(), 1u);
    EXPECT_EQ(s->query("SELECT * FROM ActiveVehicles").size(), 2u);
    EXPECT_TRUE(s->tableExists("activevehicles"));
}

TEST_F(SchemaTest, TheFormatVersionIsKeptPerFile) {
    EXPECT_EQ(s->formatVersion(), "4.0");
    // The session is closed before the version is rewritten directly in the file.
    s.reset();
    setFormatVersion(path, "2.0");
    EXPECT_EQ(formatVersion(path), "2.0");
    EXPECT_EQ(Session::open(path)->formatVersion(), "2.0");
    createDatabase(dataPath("OLD.MDB"), "3.0");
    // Looked up under a lowercase name, which the test expects to resolve to the file just
    // created.
    EXPECT_EQ(formatVersion(dataPath("old.mdb")), "3.0");
}

}  // namespace
}  // namespace fu::db::test
