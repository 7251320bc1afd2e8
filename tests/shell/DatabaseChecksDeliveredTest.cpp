// Upgrades checked against the delivered databases themselves.

#include <gtest/gtest.h>

#include <filesystem>

#include "DatabaseChecksFixtures.h"
#include "builder/DeliveredFiles.h"
#include "platform/db/dao/Dao.h"
#include "platform/system/DateTime.h"
#include "rules/CostRollUps.h"

namespace checks_test {
namespace {

namespace fs = std::filesystem;
using namespace fu::forms;
namespace TG = TollbrakenGlobals;

// Takes a delivered main database back to the shape of an old one: no version fields,
// no Internal_Fuel_Available, no Type_ID with its index, no index on the readings' and
// the transactions' dates, no Maintenance_Performed,
// 16-bit oil columns, no record of the fuel type a transaction was posted under,
// single-precision roll-up quantities and none of the views the reports read, stamped
// by nothing.
void makeOld(const std::string& path) {
    // A separate Admin workspace opens the copy that is to be downgraded.
    auto ws = fu::dao::DBEngine().CreateWorkspace("downgrade", "Admin", "");
    auto db = ws->OpenDatabase(path);
    // The relations are copied into a vector first, so the loop does not walk the collection it
    // deletes from.
    for (const auto& rel :
         std::vector<std::shared_ptr<fu::dao::Relation>>(db->Relations().begin(), db->Relations().end())) {
        // Relations that touch Maintenance_Performed are removed first, so none refer to the table
        // when it is deleted.
        if (rel->Table() == "Maintenance_Performed" || rel->ForeignTable() == "Maintenance_Performed")
            db->Relations().Delete(rel->Name());
    }
    db->TableDefs().Delete("Maintenance_Performed");
    for (const char* view : {"Asset Classes", "Asset Maintenance Schedule"}) db->session().dropView(view);
    auto txn = db->TableDefs()["Maintenance Transactions"];
    // The indexes go before Type_ID itself, which Type_ID_Key covers.
    txn->Indexes().Delete("Type_ID_Key");
    txn->Indexes().Delete("Asset ID");
    txn->Indexes().Delete("Transaction Date");
    db->TableDefs()["Odometer Entries"]->Indexes().Delete("Date");
    txn->Fields().Delete("Type_ID");
    // Each oil column is deleted and added back as a 16-bit Integer, so the rebuilt column starts
    // empty.
    for (const char* oil : {"Outside Oil Units", "Oil"}) {
        txn->Fields().Delete(oil);
        txn->Fields().Append(txn->CreateField(oil, fu::dao::dbInteger));
    }
    txn->Fields().Delete("Posted Fuel Type ID");
    // Only roll-up amounts whose column is currently Double are rebuilt as Single; others are left
    // alone.
    for (const fu::rules::RollUpTable& table : fu::rules::rollUpTables()) {
        for (const fu::rules::RollUpAmount& amount : table.amounts) {
            bool quantity = false;
            for (const fu::db::ColumnDef& c : db->session().columns(table.table))
                quantity = quantity || (c.name == amount.rollUpField && c.type == fu::db::JetType::Double);
            if (!quantity) continue;
            auto td = db->TableDefs()[table.table];
            td->Fields().Delete(amount.rollUpField);
            td->Fields().Append(td->CreateField(amount.rollUpField, fu::dao::dbSingle));
        }
    }
    // Without these fields the database carries no version stamp and no initialization flag.
    auto params = db->TableDefs()["Parameters"];
    for (const char* f : {"Major Version Number", "Minor Version Number", "Revision Number", "Data Initialized",
                          "Internal_Fuel_Available"})
        params->Fields().Delete(f);
    db->Close();
    ws->Close();
}

class DeliveredUpgrade : public ChecksTest {};

TEST_F(DeliveredUpgrade, OldFormOfTheDeliveredDatabaseUpgradesToExactlyTheDeliveredSchema) {
    const fs::path delivered = dataDir() / "delivered";
    // The delivered set is written to a subfolder, and only its main database is copied to the
    // live path, so the untouched copy stays as the reference.
    fu::release::writeDeliveredDatabases(delivered.string(), fu::sys::DateTime::fromParts(2026, 6, 15, 0, 0, 0));
    fs::copy_file(delivered / "KD.MDB", mainPath());
    makeOld(mainPath());
    // These asserts confirm the downgrade actually happened before the upgrade is run.
    ASSERT_FALSE(hasField(mainPath(), "Maintenance Transactions", "Type_ID"));
    ASSERT_EQ(schemaOf(mainPath()).count("view Asset Classes"), 0u);

    const long transactions = rowCount(mainPath(), "Maintenance Transactions");
    // Skipping the first-run question leaves the transaction-update message as the only dialog.
    TG::SkipDataInitCheck = true;
    // The rebuilt 16-bit oil columns came back empty, so every transaction has Nulls.
    dialogs->expectMsgBox("Total of " + std::to_string(transactions) + " [Maintenance Transactions] updated.",
                          MbInformation, IdOK);
    EXPECT_TRUE(runChecks());
    const auto delivered_schema = schemaOf((delivered / "KD.MDB").string());
    // Confirms the reference really has the view, so the equality below is not two schemas that
    // both lack it.
    EXPECT_EQ(delivered_schema.count("view Asset Maintenance Schedule"), 1u);
    // The whole schema map is compared: every field's type, every index and every view's SQL.
    EXPECT_EQ(schemaOf(mainPath()), delivered_schema);
    EXPECT_EQ(rowCount(mainPath(), "Maintenance Transactions"), transactions);
    // No restored Type_ID holds anything but 0.
    EXPECT_EQ(scalar(mainPath(), "SELECT COUNT(*) FROM [Maintenance Transactions] WHERE [Type_ID] <> 0"), "0");
}

TEST_F(DeliveredUpgrade, FirstRunQuestionOnTheDeliveredDataClearsItOnceAndIsNotAskedAgain) {
    // This time the delivered databases go straight to the live paths, so the checks act on them
    // directly.
    fu::release::writeDeliveredDatabases(dataDir().string(), fu::sys::DateTime::fromParts(2026, 6, 15, 0, 0, 0));
    ASSERT_GT(rowCount(mainPath(), "Vehicles"), 0);
    ASSERT_GT(rowCount(mainPath(), "Maintenance Transactions"), 0);
    // Maintenance_Performed and the user list must keep these counts through the clearing.
    const long taskLines = rowCount(mainPath(), "Maintenance_Performed");
    const long users = rowCount(TG::UsersDBPath, "Application User List");

    // No: nothing changes and the next start asks again.
    dialogs->expectMsgBox("Do you wish to initialize your database at this time?", MbYesNo, IdNo);
    dialogs->expectMsgBox("You will be asked each time you log on until you initialize the databases.", MbInformation,
                          IdOK);
    EXPECT_TRUE(runChecks());
    EXPECT_GT(rowCount(mainPath(), "Vehicles"), 0);

    dialogs->expectMsgBox("Do you wish to initialize your database at this time?", MbYesNo, IdYes);
    dialogs->expectMsgBox("Compacting complete.", MbInformation, IdOK);
    dialogs->expectMsgBox("Compacting complete.", MbInformation, IdOK);
    dialogs->expectMsgBox("Do you wish to clear your application data?", MbYesNo, IdYes);
    dialogs->expectMsgBox("Compacting complete.", MbInformation, IdOK);
    EXPECT_TRUE(runChecks());
    for (const char* t :
         {"Assets Annual Costs", "Assets Lifetime Costs", "Assets Period Costs", "Fuel Annual Costs",
          "Fuel Period Costs", "Internal Fuel Pricing Log", "Internal Pricing Log", "Maintenance Schedule",
          "Maintenance Transactions", "Odometer Entries", "Odometer Entry Work Table",
          "Performed Maintenance Work Table", "Performed Scheduled Maintenance", "Vehicles"})
        EXPECT_EQ(rowCount(mainPath(), t), 0) << t;
    for (const char* t : {"Activity Log", "Access Log"}) EXPECT_EQ(rowCount(TG::UsersDBPath, t), 0) << t;
    for (const char* t : {"Select and Sort Queries", "Selection Criteria", "Sort Criteria"})
        EXPECT_EQ(rowCount(TG::QueriesDBPath, t), 0) << t;
    EXPECT_EQ(rowCount(mainPath(), "Maintenance_Performed"), taskLines);
    EXPECT_EQ(rowCount(TG::UsersDBPath, "Application User List"), users);
    EXPECT_EQ(scalar(mainPath(), "SELECT [Data Initialized] FROM [Parameters]"), "True");

    // The next start asks nothing.
    EXPECT_TRUE(runChecks());
}

}  // namespace
}  // namespace checks_test
