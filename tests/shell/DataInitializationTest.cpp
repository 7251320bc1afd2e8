/*
 * Tests of the first-run initialization that CheckDataInitialized offers while the Parameters flag
 * Data Initialized is False. SetUp builds the main, users and queries databases, stores the flag
 * as False and puts rows in every table. A Yes empties and compacts the users and queries logs,
 * then asks about the fleet data and compacts the main database. A No leaves everything and only
 * warns. A helper process holding a record covers the failure paths. wait->log gathers the
 * wait-window texts, and every dialog has to be queued before CheckDataInitialized runs.
 */
#include <gtest/gtest.h>

#include "DatabaseChecksFixtures.h"
#include "shell/DataInitialization.h"

namespace checks_test {
namespace {

using namespace fu::forms;
namespace TG = TollbrakenGlobals;

// Tables in the users database that a Yes empties.
const char* const kUserTables[] = {"Activity Log", "Access Log"};
// Tables in the queries database that a Yes empties.
const char* const kQueryTables[] = {"Select and Sort Queries", "Selection Criteria", "Sort Criteria"};
// Main-database tables emptied only by a Yes to the second question.
const char* const kFleetTables[] = {"Assets Annual Costs",
                                    "Assets Lifetime Costs",
                                    "Assets Period Costs",
                                    "Fuel Annual Costs",
                                    "Fuel Period Costs",
                                    "Internal Fuel Pricing Log",
                                    "Internal Pricing Log",
                                    "Maintenance Schedule",
                                    "Maintenance Transactions",
                                    "Odometer Entries",
                                    "Odometer Entry Work Table",
                                    "Performed Maintenance Work Table",
                                    "Performed Scheduled Maintenance",
                                    "Vehicles"};
// Main-database tables that keep their rows in every case.
const char* const kKeptMainTables[] = {"Divisions", "Maintenance Types", "Fiscal Periods", "Maintenance_Performed",
                                       "Parameters"};

class FirstRun : public ChecksTest {
protected:
    void SetUp() override {
        ChecksTest::SetUp();
        buildMainDatabase(mainPath());
        buildUsersDatabase(TG::UsersDBPath);
        buildQueriesDatabase(TG::QueriesDBPath);
        // The False flag is the state that triggers the question.
        exec(mainPath(),
             "INSERT INTO [Parameters] ([ID], [Major Version Number], [Minor Version Number], "
             "[Revision Number], [Data Initialized], [Internal_Fuel_Available]) VALUES (1, 2, 12, 5, "
             "FALSE, TRUE)");
        for (const char* t : kFleetTables) {
            // These two tables have no Text column, so they get real rows below instead of fill's
            // rows.
            if (std::string(t) == "Vehicles" || std::string(t) == "Maintenance Transactions") continue;
            fill(mainPath(), t);
        }
        // Two vehicles give Vehicles a real maximum ID for the AutoNumber check.
        exec(mainPath(), "INSERT INTO [Vehicles] ([Asset ID]) VALUES ('A1')");
        exec(mainPath(), "INSERT INTO [Vehicles] ([Asset ID]) VALUES ('A2')");
        exec(mainPath(),
             "INSERT INTO [Maintenance Transactions] ([Asset ID], [Transaction Date], [Type_ID]) "
             "VALUES ('A1', #3/4/2020#, 0)");
        exec(mainPath(),
             "INSERT INTO [Maintenance_Performed] ([Maintenance_Entry_ID], [Maintenance_Type_ID]) "
             "VALUES (1, 1)");
        for (const char* t : {"Divisions", "Maintenance Types", "Fiscal Periods"}) fill(mainPath(), t);
        for (const char* t : {"Activity Log", "Access Log", "Application User List", "Application Workstation List"})
            fill(TG::UsersDBPath, t);
        for (const char* t : kQueryTables) fill(TG::QueriesDBPath, t);
    }
    // Two rows per table keep rowCount above zero; the table needs a Text column, as every plain
    // table has.
    static void fill(const std::string& path, const char* table) {
        exec(path, std::string("INSERT INTO [") + table + "] ([Text]) VALUES ('x')");
        exec(path, std::string("INSERT INTO [") + table + "] ([Text]) VALUES ('y')");
    }
    // The flag comes back as text: "True", "False", or "" for a Null.
    std::string flag() { return scalar(mainPath(), "SELECT [Data Initialized] FROM [Parameters]"); }
    void expectKept(const std::string& path, const char* table) {
        EXPECT_GT(rowCount(path, table), 0) << table << " keeps its rows";
    }
    void expectNothingCleared() {
        for (const char* t : kUserTables) expectKept(TG::UsersDBPath, t);
        for (const char* t : kQueryTables) expectKept(TG::QueriesDBPath, t);
        for (const char* t : kFleetTables) expectKept(mainPath(), t);
    }
    void expectQuestionAnswered(int answer) {
        dialogs->expectMsgBox("Do you wish to initialize your database at this time?", MbYesNo, answer);
    }
    // The wait-window text is the title and the message joined by " | ". For example, " Data Base"
    // gives "Compacting Fleet Upkeep Data Base | Compacting... Please wait...".
    static std::string compacting(const std::string& what) {
        return "Compacting Fleet Upkeep" + what + " | Compacting... Please wait...";
    }
};

TEST_F(FirstRun, NullFlagAsksNothingAndClearsNothing) {
    // A Null flag is neither True nor False. No dialog is queued, so any question would fail the
    // test.
    exec(mainPath(), "UPDATE [Parameters] SET [Data Initialized] = NULL");
    KDGlobals::CheckDataInitialized();
    expectNothingCleared();
    EXPECT_TRUE(wait->log.empty());
}

TEST_F(FirstRun, NoLeavesEverythingAndTheQuestionComesAgain) {
    // Runs twice to show that a No is not remembered between starts.
    for (int start = 0; start < 2; ++start) {
        expectQuestionAnswered(IdNo);
        dialogs->expectMsgBox("You will be asked each time you log on until you initialize the databases.",
                              MbInformation, IdOK);
        KDGlobals::CheckDataInitialized();
        EXPECT_TRUE(dialogs->verifyAllShown());
    }
    expectNothingCleared();
    EXPECT_EQ(flag(), "False");
}

TEST_F(FirstRun, YesAndYesEmptiesTheLogsQueriesAndFleetDataAndCompactsAll) {
    // The highest vehicle ID before the clearing, used for the AutoNumber check further down.
    const long lastVehicle = std::stol(scalar(mainPath(), "SELECT MAX([ID]) FROM [Vehicles]"));
    expectQuestionAnswered(IdYes);
    // Expected order: users compacted, queries compacted, the fleet question, then the main
    // database compacted.
    dialogs->expectMsgBox("Compacting complete.", MbInformation, IdOK);
    dialogs->expectMsgBox("Compacting complete.", MbInformation, IdOK);
    dialogs->expectMsgBox("Do you wish to clear your application data?", MbYesNo, IdYes);
    dialogs->expectMsgBox("Compacting complete.", MbInformation, IdOK);
    KDGlobals::CheckDataInitialized();

    for (const char* t : kUserTables) EXPECT_EQ(rowCount(TG::UsersDBPath, t), 0) << t;
    for (const char* t : kQueryTables) EXPECT_EQ(rowCount(TG::QueriesDBPath, t), 0) << t;
    for (const char* t : kFleetTables) EXPECT_EQ(rowCount(mainPath(), t), 0) << t;
    for (const char* t : {"Application User List", "Application Workstation List"}) expectKept(TG::UsersDBPath, t);
    for (const char* t : kKeptMainTables) expectKept(mainPath(), t);
    EXPECT_EQ(flag(), "True") << "the flag is stored although the main database was compacted";
    // Each compaction shows its text and then closes, in the order users, queries, main.
    EXPECT_EQ(wait->log,
              (std::vector<std::string>{compacting(" User Data Base"), "close", compacting(" Query Data Base"), "close",
                                        compacting(" Data Base"), "close"}));
    EXPECT_EQ(screenPointer(), PointerDefault);

    // AutoNumbers go on from where they were.
    exec(mainPath(), "INSERT INTO [Vehicles] ([Asset ID]) VALUES ('B1')");
    // With IDs 1 and 2 used before the clearing, the new row's ID must be greater than 2 even
    // though the table was emptied and compacted.
    EXPECT_GT(std::stol(scalar(mainPath(), "SELECT MAX([ID]) FROM [Vehicles]")), lastVehicle);

    // The next start asks nothing.
    KDGlobals::CheckDataInitialized();
}

TEST_F(FirstRun, YesThenNoToTheFleetQuestionKeepsTheFleetDataAndStillSetsTheFlag) {
    expectQuestionAnswered(IdYes);
    dialogs->expectMsgBox("Compacting complete.", MbInformation, IdOK);
    dialogs->expectMsgBox("Compacting complete.", MbInformation, IdOK);
    dialogs->expectMsgBox("Do you wish to clear your application data?", MbYesNo, IdNo);
    dialogs->expectMsgBox("Compacting complete.", MbInformation, IdOK);
    KDGlobals::CheckDataInitialized();
    for (const char* t : kUserTables) EXPECT_EQ(rowCount(TG::UsersDBPath, t), 0) << t;
    for (const char* t : kQueryTables) EXPECT_EQ(rowCount(TG::QueriesDBPath, t), 0) << t;
    for (const char* t : kFleetTables) expectKept(mainPath(), t);
    EXPECT_EQ(flag(), "True");
    // Six entries are three compactions, each a text plus a close.
    EXPECT_EQ(wait->log.size(), 6u) << "all three databases compacted";
}

TEST_F(FirstRun, AnotherWorkstationHoldingTheSettingsRowMakesItRefuse) {
    // The helper mode has to be registered before a process is started in it.
    ASSERT_TRUE(workstationRegistered);
    fu::test::HelperProcess other("workstation", "WS-B");
    ASSERT_EQ(other.call("open " + mainPath()), "ok");
    // The helper holds the settings row, so the refusal comes before anything is cleared or
    // compacted.
    ASSERT_EQ(other.call("edit Parameters 1"), "ok");
    expectQuestionAnswered(IdYes);
    dialogs->expectMsgBox("Record is currently locked elsewhere.", MbInformation, IdOK);
    dialogs->expectMsgBox("Unable to Clear databases at this time. Try again later.", MbInformation, IdOK);
    KDGlobals::CheckDataInitialized();
    // The lock is released before the checks, so the reads below are not blocked.
    other.call("close");
    expectNothingCleared();
    EXPECT_EQ(flag(), "False");
}

TEST_F(FirstRun, AnotherWorkstationHoldingAFleetRowStopsTheClearingWithItsError) {
    fu::test::HelperProcess other("workstation", "WS-B");
    ASSERT_EQ(other.call("open " + mainPath()), "ok");
    // Only Vehicles row 1 is held, so the clearing gets as far as Vehicles and then stops with the
    // engine's error.
    ASSERT_EQ(other.call("edit Vehicles 1"), "ok");
    expectQuestionAnswered(IdYes);
    dialogs->expectMsgBox("Compacting complete.", MbInformation, IdOK);
    dialogs->expectMsgBox("Compacting complete.", MbInformation, IdOK);
    dialogs->expectMsgBox("Do you wish to clear your application data?", MbYesNo, IdYes);
    dialogs->expectMsgBox("Error #3260\nCould not update; currently locked by user 'Admin' on machine 'WS-B'.",
                          MbCritical, IdOK);
    KDGlobals::CheckDataInitialized();
    other.call("close");
    EXPECT_EQ(flag(), "False");
    EXPECT_EQ(rowCount(mainPath(), "Vehicles"), 2) << "the held table keeps its rows";
    // The tables emptied before the failure are not put back.
    EXPECT_EQ(rowCount(mainPath(), "Assets Annual Costs"), 0) << "tables emptied before it stay empty";
    EXPECT_EQ(screenPointer(), PointerDefault);
}

TEST_F(FirstRun, EmptyUsersAndQueriesPathsAreLeftAlone) {
    // With both paths empty, the users and queries steps are skipped, and only the main database
    // is compacted.
    TG::UsersDBPath.clear();
    TG::QueriesDBPath.clear();
    expectQuestionAnswered(IdYes);
    dialogs->expectMsgBox("Do you wish to clear your application data?", MbYesNo, IdNo);
    dialogs->expectMsgBox("Compacting complete.", MbInformation, IdOK);
    KDGlobals::CheckDataInitialized();
    EXPECT_EQ(wait->log, (std::vector<std::string>{compacting(" Data Base"), "close"}));
    EXPECT_EQ(flag(), "True");
}

TEST_F(FirstRun, TheStartUpChecksOfferTheClearingUnlessTheLoginSkipsIt) {
    // When the login skips the check, runChecks succeeds with no dialogs queued; without the skip,
    // the same call asks the question.
    TG::SkipDataInitCheck = true;
    EXPECT_TRUE(runChecks());
    TG::SkipDataInitCheck = false;
    expectQuestionAnswered(IdNo);
    dialogs->expectMsgBox("You will be asked each time you log on until you initialize the databases.", MbInformation,
                          IdOK);
    EXPECT_TRUE(runChecks());
}

}  // namespace
}  // namespace checks_test
