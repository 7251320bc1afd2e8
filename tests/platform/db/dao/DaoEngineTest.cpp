/*
 * Tests the engine, workspace and database layer. This covers the engine's version text, unique
 * names among open workspaces, and the error numbers and texts of failed opens, including files
 * held by a helper process acting as workstation WS-B. It also covers building and listing table
 * definitions, fields and indexes, fields added to a table that has rows, enforced relations,
 * compaction to the old format, and files created in an old version.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DaoFixture.h"
#include "HelperProcess.h"
#include "platform/db/dao/Dao.h"

namespace fu::dao::test {
namespace {

using fu::db::Variant;
using fu::test::HelperProcess;

TEST_F(DaoTest, EngineVersionIsThreeSixAndComparesAsText) {
    EXPECT_EQ(DBEngine().Version(), "3.6");
    // The version is a string, so the comparison is lexical.
    EXPECT_FALSE(DBEngine().Version() < std::string("3.6"));
    DBEngine().Idle(dbFreeLocks);  // callable at any time
}

TEST_F(DaoTest, WorkspaceNamesAreUniqueAmongOpenWorkspaces) {
    auto a = workspace("fleet1");
    // A second open workspace with the same name is refused with 3367.
    auto e = failureOf([&] { workspace("fleet1"); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number, 3367);
    auto b = workspace("fleet2");
    EXPECT_EQ(b->Name(), "fleet2");
    a->Close();
    auto again = workspace("fleet1");  // free once the first one closed
    EXPECT_EQ(again->Name(), "fleet1");
    // Index 0 is the engine's own default workspace.
    EXPECT_EQ(DBEngine().Workspaces(0)->Name(), "#Default Workspace#");
}

TEST_F(DaoTest, OpenFailuresCarryTheNumbersTheOpenRetryActsOn) {
    std::filesystem::create_directories(dataDir() / "sub");
    {
        std::ofstream foreign(dataPath("FOREIGN.MDB"));
        // The file has the database extension but holds plain text, so it must be refused as an
        // unknown format.
        foreign << "Standard Jet DB -- not one of ours, just text of the right name";
    }
    struct Case {
        std::string path;
        long number;
        std::string says;
    };
    // Each case pairs a path with the number and description text its open failure must carry.
    for (const Case& c : {Case{dataPath("MISSING.MDB"), 3024, "Could not find file"},
                          Case{dataPath("nofolder/KD.MDB"), 3044, "is not a valid path"},
                          Case{dataPath("FOREIGN.MDB"), 3343, "Unrecognized database format"}}) {
        auto ws = workspace("probe");
        auto e = failureOf([&] { ws->OpenDatabase(c.path, false, false, ""); });
        ASSERT_TRUE(e) << c.path;
        EXPECT_EQ(e->number, c.number) << c.path << ": " << e->description;
        EXPECT_NE(e->description.find(c.says), std::string::npos) << e->description;
        // None of these failures is flagged as a lock, so code that retries opens on lock failures
        // would not retry them.
        EXPECT_FALSE(e->isLock);
        ws->Close();
    }
    // The file name is matched without regard to case.
    auto ws = workspace("probe");
    EXPECT_TRUE(ws->OpenDatabase(dataPath("kd.mdb"))->isOpen());
}

TEST_F(DaoTest, AFileHeldExclusivelyOrSharedElsewhereIsInUse) {
    HelperProcess helper("engine", "WS-B");
    // The helper holds the file exclusively, so even a shared open fails with 3356 and names the
    // user and machine.
    ASSERT_EQ(helper.call("openx " + path), "ok");
    auto ws = workspace("probe");
    auto shared = failureOf([&] { ws->OpenDatabase(path); });
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->number, 3356);
    EXPECT_NE(shared->description.find("opened exclusively by user 'Helper' on machine 'WS-B'"), std::string::npos)
        << shared->description;
    ASSERT_EQ(helper.call("close"), "ok");
    ASSERT_EQ(helper.call("open " + path), "ok");
    // With the helper holding the file shared, an exclusive open fails instead with 3045.
    auto exclusive = failureOf([&] { ws->OpenDatabase(path, true); });
    ASSERT_TRUE(exclusive);
    EXPECT_EQ(exclusive->number, 3045);
    EXPECT_NE(exclusive->description.find("file already in use"), std::string::npos) << exclusive->description;
    ASSERT_EQ(helper.call("close"), "ok");
    // Once the helper closes, the exclusive open succeeds.
    EXPECT_TRUE(ws->OpenDatabase(path, true)->isOpen());
}

TEST_F(DaoTest, TableDefsListTheStoredTablesWithTheirFieldsAndIndexes) {
    auto db = workspace("ws")->OpenDatabase(path);
    auto td = db->CreateTableDef("Assets Period Costs");
    auto id = td->CreateField("ID", dbLong);
    id->setAttributes(dbAutoIncrField);
    td->Fields().Append(id);
    auto code = td->CreateField("Asset ID", dbText, 20);
    code->setAllowZeroLength(true);
    code->setRequired(true);
    td->Fields().Append(code);
    td->Fields().Append(td->CreateField("Notes", dbMemo));
    auto pk = td->CreateIndex("PrimaryKey");
    pk->setPrimary(true);
    pk->Fields().Append(pk->CreateField("ID"));
    td->Indexes().Append(pk);
    auto byCode = td->CreateIndex("ByCode");
    auto f = byCode->CreateField("Asset ID");
    f->setAttributes(dbDescending);
    byCode->Fields().Append(f);
    td->Indexes().Append(byCode);
    db->TableDefs().Append(td);

    auto& defs = db->TableDefs();
    ASSERT_EQ(defs.Count(), 2);
    EXPECT_NE(defs.find("Vehicles"), nullptr);
    EXPECT_NE(defs.find("Assets Period Costs"), nullptr);
    // Table names are found without regard to case.
    EXPECT_NE(defs.find("vehicles"), nullptr);

    auto stored = db->TableDefs()["Assets Period Costs"];
    ASSERT_EQ(stored->Fields().Count(), 3);
    EXPECT_EQ(stored->Fields()[0]->Attributes() & dbAutoIncrField, dbAutoIncrField);
    EXPECT_EQ(stored->Fields()[1]->Type(), dbText);
    EXPECT_EQ(stored->Fields()[1]->Size(), 20);
    EXPECT_TRUE(stored->Fields()[1]->Required());
    EXPECT_TRUE(stored->Fields()[1]->AllowZeroLength());
    EXPECT_EQ(stored->Fields()[2]->Type(), dbMemo);
    auto storedPk = stored->Indexes()["PrimaryKey"];
    EXPECT_TRUE(storedPk->Primary());
    // A primary index reads back as unique without setUnique having been called.
    EXPECT_TRUE(storedPk->Unique());
    auto storedByCode = stored->Indexes()["ByCode"];
    EXPECT_FALSE(storedByCode->Unique());
    EXPECT_EQ(storedByCode->Fields()[0]->Attributes() & dbDescending, dbDescending);

    // An existing name is refused by the engine and the list stays as it was.
    auto twice = db->CreateTableDef("Vehicles");
    twice->Fields().Append(twice->CreateField("X", dbLong));
    // The refused duplicate name gives 3010 and leaves the count at 2.
    EXPECT_EQ(failureOf([&] { db->TableDefs().Append(twice); })->number, 3010);
    EXPECT_EQ(db->TableDefs().Count(), 2);
}

TEST_F(DaoTest, FieldsAppendedToATableWithRowsGiveFalseAndNumberTheRows) {
    auto db = workspace("ws")->OpenDatabase(path);
    auto td = db->CreateTableDef("Odometer Entries");
    td->Fields().Append(td->CreateField("Reading", dbLong));
    db->TableDefs().Append(td);
    for (int i = 0; i < 3; ++i)
        db->Execute("INSERT INTO [Odometer Entries] (Reading) VALUES (?)", 0, {Variant(i * 10)});

    auto live = db->TableDefs()["Odometer Entries"];
    live->Fields().Append(live->CreateField("Retired", dbBoolean));
    auto counter = live->CreateField("ID", dbLong);
    counter->setAttributes(dbAutoIncrField);
    live->Fields().Append(counter);
    auto text = live->CreateField("Unit", dbText, 20);
    text->setAllowZeroLength(true);
    live->Fields().Append(text);
    // Adding a field name that already exists to a stored table gives 3191, while the same clash
    // in an unsaved definition gives 3367, as the next test shows.
    EXPECT_EQ(failureOf([&] { live->Fields().Append(live->CreateField("Reading", dbLong)); })->number, 3191);

    auto rs = db->OpenRecordset("SELECT * FROM [Odometer Entries] ORDER BY Reading");
    std::vector<long long> ids;
    while (!rs->Eof()) {
        EXPECT_EQ(rs->Fields("Retired").Value(), Variant(false));
        ids.push_back(rs->Fields("ID").Value().toLong());
        rs->MoveNext();
    }
    // The appended counter numbers the existing rows 1 to 3 in order, and the new Boolean field
    // reads false on each.
    EXPECT_EQ(ids, (std::vector<long long>{1, 2, 3}));
    rs->AddNew();
    // The next new row continues the counter at 4.
    EXPECT_EQ(rs->Fields("ID").Value().toLong(), 4);
    rs->Fields("Unit") = Variant("");
    rs->Update();
}

TEST_F(DaoTest, RelationsAreAppendedAndReadBack) {
    auto db = workspace("ws")->OpenDatabase(path);
    auto td = db->CreateTableDef("Fuel");
    td->Fields().Append(td->CreateField("Vehicle", dbLong));
    db->TableDefs().Append(td);
    auto rel = db->CreateRelation("VehiclesFuel", "Vehicles", "Fuel", 0);
    auto f = rel->CreateField("ID");
    f->setForeignName("Vehicle");
    rel->Fields().Append(f);
    db->Relations().Append(rel);
    auto plan = db->CreateTableDef("Plan");
    plan->Fields().Append(plan->CreateField("A", dbLong));
    // Field names clash without regard to case, so 'a' is refused beside 'A'.
    EXPECT_EQ(failureOf([&] { plan->Fields().Append(plan->CreateField("a", dbText)); })->number, 3367);
    auto& rels = db->Relations();
    ASSERT_EQ(rels.Count(), 1);
    EXPECT_EQ(rels[0]->Table(), "Vehicles");
    EXPECT_EQ(rels[0]->ForeignTable(), "Fuel");
    EXPECT_EQ(rels[0]->Fields()[0]->ForeignName(), "Vehicle");
    // Enforced: a fuel row for a vehicle that does not exist is refused.
    auto e = failureOf([&] { db->Execute("INSERT INTO Fuel (Vehicle) VALUES (99)"); });
    ASSERT_TRUE(e);
    // No vehicle has ID 99, so the relation refuses the row with 3201, which is not flagged as a
    // lock.
    EXPECT_EQ(e->number, 3201);
    EXPECT_FALSE(e->isLock);
}

TEST_F(DaoTest, CompactionIsRefusedWhileOpenAndCanWriteTheOldFormat) {
    const std::string dest = dataPath("KDFFFF.TMP");
    {
        auto db = workspace("ws")->OpenDatabase(path);
        EXPECT_EQ(db->Version(), "4.0");
        // Compacting a file that is still open is refused with 3196.
        auto e = failureOf([&] { DBEngine().CompactDatabase(path, dest, "", 0); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->number, 3196);
        db->Close();
        // After Close, compaction writes the 3.0 format to dest.
        DBEngine().CompactDatabase(path, dest, "", dbVersion30);
    }
    EXPECT_TRUE(std::filesystem::exists(dest));
    auto copy = workspace("ws2")->OpenDatabase(dest);
    EXPECT_EQ(copy->Version(), "3.0");
    // The copy keeps all 3 Vehicles rows.
    EXPECT_EQ(copy->OpenRecordset("SELECT * FROM Vehicles", dbOpenSnapshot)->RecordCount(), 3);
    copy->Close();
    // A destination that exists is refused.
    EXPECT_EQ(failureOf([&] { DBEngine().CompactDatabase(path, dest); })->number, 3204);
}

TEST_F(DaoTest, AnOldFormatMarkerFileReportsItsOldVersionText) {
    const std::string old = dataPath("OLD.MDB");
    auto created = DBEngine().CreateDatabase(old, dbLangGeneral, dbVersion20);
    EXPECT_EQ(created->Version(), "2.0");
    created->Close();
    auto db = workspace("ws")->OpenDatabase(old, true, true);
    EXPECT_EQ(db->Version(), "2.0");
    // The file reopened with both flags set reports that it is not updatable.
    EXPECT_FALSE(db->Updatable());
    auto again = failureOf([&] { DBEngine().CreateDatabase(old, dbLangGeneral); });
    ASSERT_TRUE(again);
    // Creating a database over an existing file is refused with 3204.
    EXPECT_EQ(again->number, 3204);
}

}  // namespace
}  // namespace fu::dao::test
