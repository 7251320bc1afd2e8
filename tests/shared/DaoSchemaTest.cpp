/*
 * Checks GenericDAO's schema helpers against a freshly built Divisions database, opened through
 * OpenDatabaseRetry in SetUp and closed in TearDown, the database before the workspace. Table and
 * field probes match names case by case. Added fields keep the type and size they were given. An
 * AutoNumber added to a table that already has rows numbers those rows, and adding a field that
 * already exists throws RuntimeError.
 */
#include <gtest/gtest.h>

#include "DaoTestSupport.h"
#include "platform/db/dao/TableDef.h"
#include "shared/GenericDAO.h"
#include "shared/GenericTools.h"

namespace shared_test {
namespace {

class DaoSchema : public DaoSharedTest {
protected:
    void SetUp() override {
        DaoSharedTest::SetUp();
        std::string p = path;
        // ASSERT_TRUE in SetUp stops the test before its body, so no test runs against a database
        // that failed to open. The path goes through a local copy, so the fixture's path stays as
        // built.
        ASSERT_TRUE(GenericDAO::OpenDatabaseRetry(p, false, "Admin", "", ws, db));
    }
    void TearDown() override {
        GenericTools::CloseObject(db);
        GenericTools::CloseObject(ws);
        DaoSharedTest::TearDown();
    }
    std::shared_ptr<fu::dao::Workspace> ws;
    std::shared_ptr<fu::dao::Database> db;
};

TEST_F(DaoSchema, ProbesCompareNamesExactly) {
    EXPECT_TRUE(GenericDAO::TableExists(*db, "Divisions"));
    // A lower-case spelling of an existing table counts as absent. Parameters is a table the
    // builder never creates.
    EXPECT_FALSE(GenericDAO::TableExists(*db, "divisions"));
    EXPECT_FALSE(GenericDAO::TableExists(*db, "Parameters"));
    auto td = db->TableDefs()["Divisions"];
    EXPECT_TRUE(GenericDAO::FieldExists(*td, "Division ID"));
    EXPECT_FALSE(GenericDAO::FieldExists(*td, "division id"));
    EXPECT_FALSE(GenericDAO::FieldExists(*td, "Major Version Number"));
}

TEST_F(DaoSchema, AddedFieldsHaveTheirTypesAndAcceptEmptyTexts) {
    auto td = db->TableDefs()["Divisions"];
    GenericDAO::AddField(*td, "Notes", fu::dao::dbMemo);
    GenericDAO::AddField(*td, "Major Version Number", fu::dao::dbInteger);
    GenericDAO::AddTextField(*td, "Type Code", 20);

    // The definition is fetched again so the checks read the stored schema rather than the object
    // that was just changed.
    auto fresh = db->TableDefs()["Divisions"];
    EXPECT_EQ(fresh->Fields()["Notes"]->Type(), fu::dao::dbMemo);
    EXPECT_EQ(fresh->Fields()["Major Version Number"]->Type(), fu::dao::dbInteger);
    EXPECT_EQ(fresh->Fields()["Type Code"]->Type(), fu::dao::dbText);
    EXPECT_EQ(fresh->Fields()["Type Code"]->Size(), 20);

    db->Execute("UPDATE Divisions SET Notes = '', [Type Code] = '' WHERE ID = 1");
    auto rs = db->OpenRecordset("SELECT * FROM Divisions ORDER BY ID", fu::dao::dbOpenDynaset);
    EXPECT_EQ(rs->value("Notes").toText(), "");
    // The UPDATE setting '' on both added text columns must succeed, and the value reads back as
    // an empty string, not as Null.
    EXPECT_FALSE(rs->value("Notes").isNull());
    rs->Close();

    // A table without an AutoNumber gets one; its rows are numbered.
    auto work = db->CreateTableDef("Work Table");
    work->Fields().Append(work->CreateField("Code", fu::dao::dbText, 8));
    db->TableDefs().Append(work);
    db->Execute("INSERT INTO [Work Table] (Code) VALUES ('A')");
    db->Execute("INSERT INTO [Work Table] (Code) VALUES ('B')");
    // Two rows exist before the column is added, so the query below checks that both received
    // numbers.
    GenericDAO::AddAutoNumberField(*db->TableDefs()["Work Table"], "ID");
    auto id = db->TableDefs()["Work Table"]->Fields()["ID"];
    EXPECT_EQ(id->Type(), fu::dao::dbLong);
    EXPECT_EQ(id->Attributes() & fu::dao::dbAutoIncrField, fu::dao::dbAutoIncrField);
    auto w = db->OpenRecordset("SELECT * FROM [Work Table] WHERE ID IS NULL", fu::dao::dbOpenSnapshot);
    EXPECT_TRUE(w->Eof()) << "existing rows are numbered";
    w->Close();

    // Type Code already exists after the earlier AddTextField, so this second add is refused by
    // the engine.
    EXPECT_THROW(GenericDAO::AddTextField(*db->TableDefs()["Divisions"], "Type Code", 20), fu::sys::RuntimeError)
        << "an engine refusal reaches the caller";
}

}  // namespace
}  // namespace shared_test
