/*
 * Copies a database into a new file in the older 3.0 format using only the object interface.
 * Tables other than system tables are rebuilt field by field and then index by index, and their
 * rows are copied by field name. Relations are added only after every table and row exists. The
 * result is then checked for kept IDs, zero-length text, primary keys, sizes, an enforced relation
 * and the next counter value.
 */
#include <gtest/gtest.h>

#include "DaoFixture.h"
#include "platform/db/dao/Dao.h"

namespace fu::dao::test {
namespace {

using fu::db::Variant;

// The format conversion's way of rebuilding a database through this interface:
// table definitions, fields, indexes, rows and relations copied one by one.
TEST_F(DaoTest, ADatabaseRebuiltDefinitionByDefinitionKeepsItsSchemaRowsAndRelations) {
    {
        // The setup runs in its own scope and closes the file before the copy opens it again.
        auto db = workspace("setup")->OpenDatabase(path);
        auto td = db->CreateTableDef("Fuel");
        td->Fields().Append(td->CreateField("Vehicle", dbLong));
        auto memo = td->CreateField("Notes", dbMemo);
        memo->setAllowZeroLength(true);
        td->Fields().Append(memo);
        db->TableDefs().Append(td);
        auto rel = db->CreateRelation("VehiclesFuel", "Vehicles", "Fuel", 0);
        auto f = rel->CreateField("ID");
        f->setForeignName("Vehicle");
        rel->Fields().Append(f);
        db->Relations().Append(rel);
        db->Execute("INSERT INTO Fuel (Vehicle, Notes) VALUES (2, '')");
        db->Execute("DELETE * FROM Vehicles WHERE ID = 1");  // a gap in the numbers
        db->Close();
    }
    auto ws = DBEngine().Workspaces(0);
    auto oldDb = ws->OpenDatabase(path, true, true);
    auto newDb = DBEngine().CreateDatabase(dataPath("NEW.MDB"), dbLangGeneral, dbVersion30);
    for (const auto& oldTd : oldDb->TableDefs()) {
        // rfind with position 0 is a prefix test, so tables whose names start with MSys are
        // skipped.
        if (oldTd->Name().rfind("MSys", 0) == 0) continue;
        auto td = newDb->CreateTableDef(oldTd->Name(), oldTd->Attributes());
        for (const auto& of : oldTd->Fields()) {
            auto f = td->CreateField(of->Name(), of->Type(), of->Size());
            // Zero-length permission is copied only for text and memo fields.
            if (of->Type() == dbText || of->Type() == dbMemo) f->setAllowZeroLength(of->AllowZeroLength());
            f->setAttributes(of->Attributes());
            f->setRequired(of->Required());
            td->Fields().Append(f);
        }
        newDb->TableDefs().Append(td);
        // Indexes are created and appended after the table is stored, so they are built on a live
        // table.
        for (const auto& oi : oldTd->Indexes()) {
            auto ix = td->CreateIndex(oi->Name());
            ix->setIgnoreNulls(oi->IgnoreNulls());
            ix->setPrimary(oi->Primary());
            ix->setRequired(oi->Required());
            ix->setUnique(oi->Unique());
            for (const auto& of : oi->Fields()) {
                auto f = ix->CreateField(of->Name());
                f->setAttributes(of->Attributes());
                ix->Fields().Append(f);
            }
            td->Indexes().Append(ix);
        }
        auto from = oldDb->OpenRecordset(oldTd->Name(), dbOpenDynaset, dbReadOnly);
        auto to = newDb->OpenRecordset(oldTd->Name(), dbOpenDynaset, dbDenyWrite | dbDenyRead);
        while (!from->Eof()) {
            to->AddNew();
            // Each destination field takes the source field of the same name, so the copy does not
            // depend on column order.
            for (int i = 0; i < to->FieldCount(); ++i) to->Fields(i) = from->Fields(to->Fields(i).Name());
            to->Update();
            from->MoveNext();
        }
    }
    // Relations come last, so a dependent row can be copied whatever order the tables are listed
    // in.
    for (const auto& oldRel : oldDb->Relations()) {
        auto rel = newDb->CreateRelation(oldRel->Name(), oldRel->Table(), oldRel->ForeignTable(), oldRel->Attributes());
        for (const auto& of : oldRel->Fields()) {
            auto f = rel->CreateField(of->Name());
            f->setForeignName(of->ForeignName());
            rel->Fields().Append(f);
        }
        newDb->Relations().Append(rel);
    }

    EXPECT_EQ(newDb->Version(), "3.0");
    // Vehicles and Fuel; system tables were skipped.
    EXPECT_EQ(newDb->TableDefs().Count(), 2);
    auto vehicles = newDb->OpenRecordset("SELECT * FROM Vehicles ORDER BY ID", dbOpenSnapshot);
    std::vector<long long> ids;
    while (!vehicles->Eof()) {
        ids.push_back(vehicles->Fields("ID").Value().toLong());
        vehicles->MoveNext();
    }
    // The counter values were copied, so the gap left by deleting ID 1 remains.
    EXPECT_EQ(ids, (std::vector<long long>{2, 3}));  // the numbers kept, gap included
    auto fuel = newDb->OpenRecordset("Fuel");
    // The zero-length memo is copied as an empty string, not as null.
    EXPECT_EQ(fuel->Fields("Notes").Value(), Variant(""));
    EXPECT_TRUE(newDb->TableDefs()["Vehicles"]->Indexes()["PrimaryKey"]->Primary());
    EXPECT_EQ(newDb->TableDefs()["Vehicles"]->Fields()["Code"]->Size(), 4);
    ASSERT_EQ(newDb->Relations().Count(), 1);
    // The copied relation is enforced.
    auto e = failureOf([&] { newDb->Execute("DELETE * FROM Vehicles WHERE ID = 2"); });
    ASSERT_TRUE(e);
    // Vehicle 2 has a Fuel row pointing at it, so deleting it is refused.
    EXPECT_EQ(e->number, 3200);
    auto next = newDb->OpenRecordset("Vehicles");
    next->AddNew();
    // The counter continues after the highest copied ID, 3, not after the row count.
    EXPECT_EQ(next->Fields("ID").Value().toLong(), 4);
    next->CancelUpdate();
    newDb->Close();
    oldDb->Close();
}

}  // namespace
}  // namespace fu::dao::test
