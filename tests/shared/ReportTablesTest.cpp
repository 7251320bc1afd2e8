// The table list of a report request for the selection and sort line editors.
#include <gtest/gtest.h>

#include <fstream>

#include "TestEnvironment.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/print/PrintEngine.h"
#include "shared/ReportTables.h"

namespace {

using ReportTables::GetReportTables;

// Each test opens the print engine and installs scripted message boxes, which fail the test on any
// box not expected; TearDown closes the engine, checks that every expected box was shown, and
// removes the responder.
class ReportTablesTest : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        dialogs_ = fu::forms::ScriptedDialogs::install([](const std::string& m) { ADD_FAILURE() << m; });
        ASSERT_EQ(fu::print::PEOpenEngine(), 1);
    }
    void TearDown() override {
        fu::print::PECloseEngine();
        // verifyAllShown fails the test if a box that was expected was never shown, so the tests
        // that expect a box also prove the box appears.
        dialogs_->verifyAllShown();
        fu::forms::installDialogResponder(nullptr);
        FuTest::TearDown();
    }
    // Entries are read in list order, so comparing against a vector checks their order and count
    // as well as the names.
    std::vector<std::string> items() const {
        std::vector<std::string> out;
        for (int i = 0; i < combo_.ListCount(); ++i) out.push_back(combo_.List(i));
        return out;
    }
    std::shared_ptr<fu::forms::ScriptedDialogs> dialogs_;
    // One combo is used for every call in a test, which lets the tests show that GetReportTables
    // empties it before filling it.
    fu::forms::ComboBox combo_{nullptr, "Combo4"};
};

TEST_F(ReportTablesTest, TheRequestsTableListGivesTheNamesWithoutBrackets) {
    // A given list is split at commas, each piece trimmed of blanks and stripped of one pair of
    // brackets, so " [Maintenance Transactions] , [Vehicles] " yields two entries; a single bare
    // name comes through unchanged.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"[Maintenance Transactions],[Vehicles]", {"Maintenance Transactions", "Vehicles"}},
        {"Vehicles", {"Vehicles"}},
        {"Divisions", {"Divisions"}},
        {"Odometer Entry Work Table", {"Odometer Entry Work Table"}},
        {" [Maintenance Transactions] , [Vehicles] ", {"Maintenance Transactions", "Vehicles"}},
    };
    for (const auto& [list, expected] : cases) {
        // With a table list given, GetReportTables does not read the report file, so kdr099.rpt
        // need not exist.
        std::string file = dataPath("kdr099.rpt"), tables = list;  // the file is not opened
        GetReportTables(file, tables, combo_);
        EXPECT_EQ(items(), expected) << list;
    }
}

TEST_F(ReportTablesTest, WithoutAListTheReportFilesTablesAreRead) {
    // Without a list, the names come from the report's TABLE lines in file order; the join clause
    // after the second name is not part of it.
    std::ofstream(dataPath("kdr013.rpt"))
        << "FLEET-REPORT 1\nTABLE \"Maintenance Transactions\"\n"
        << "TABLE \"Vehicles\" LEFT JOIN ON {Maintenance Transactions.Asset ID} = {Vehicles.Asset ID}\n"
        << "COLUMN \"Asset\" WIDTH 1 = {Vehicles.Asset ID}\n";
    std::string file = dataPath("kdr013.rpt"), none;
    // This entry must be gone afterwards, which shows that the combo is cleared before the tables
    // are added.
    combo_.AddItem("left over");
    GetReportTables(file, none, combo_);
    EXPECT_EQ(items(), (std::vector<std::string>{"Maintenance Transactions", "Vehicles"}));
    // A report file that cannot be opened: the engine's text, and an empty list.
    std::string missing = dataPath("kdr098.rpt");
    // For a file that cannot be opened, the box names the full path, and after the OK the combo is
    // left empty.
    dialogs_->expectMsgBox("The report definition '" + missing + "' does not exist or cannot be opened.",
                           fu::forms::MbOKOnly | fu::forms::MbExclamation, fu::forms::IdOK);
    GetReportTables(missing, none, combo_);
    EXPECT_TRUE(items().empty());
}

TEST_F(ReportTablesTest, WithNeitherItIsAnInternalError) {
    combo_.AddItem("left over");
    // Both strings are empty, so there is neither a file nor a list: a critical box is shown and
    // the combo is still emptied.
    std::string file, tables;
    dialogs_->expectMsgBox("INTERNAL ERROR: GetReportTables has no Report and SQL list to process.",
                           fu::forms::MbOKOnly | fu::forms::MbCritical, fu::forms::IdOK);
    GetReportTables(file, tables, combo_);
    EXPECT_TRUE(items().empty());
}

}  // namespace
