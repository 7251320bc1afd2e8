/*
 * Tests the start-up database checks that one OK click runs. Each test builds a main database of
 * an old or current shape through the fixtures, stamps its Parameters version, queues the message
 * boxes it expects on the scripted dialogs, then calls runChecks. Afterwards it inspects the
 * schema, the data, the backup file, the wait-window log and the status log. Expectations must be
 * queued before runChecks, because each box is answered with the button given at queue time. Some
 * tests repoint the TollbrakenGlobals paths, or hold locks through another workspace, a helper
 * process or a raw sqlite3 connection, to see how the checks react.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sqlite3.h>
#include <sys/stat.h>

#include "DatabaseChecksFixtures.h"
#include "platform/db/Engine.h"
#include "platform/db/dao/Dao.h"
#include "shell/DatabaseChecks.h"

namespace checks_test {
namespace {

namespace fs = std::filesystem;
using namespace fu::forms;
namespace TG = TollbrakenGlobals;

// RecordingWait logs each show as caption + " | " + text, so this is the caption plus separator
// that every expected log entry starts with.
const std::string kWait = "Fleet Upkeep Data Base Update | ";

// Writes the single Parameters row with ID 1. The version parts are spliced in as raw SQL text, so
// "NULL" stores a Null rather than a string. The row needs the version and Internal_Fuel_Available
// columns, so the shape must keep versionFields and internalFuel. Example: ("2","12","5") gives
// 2.12.5, which the first test treats as up to date.
void stamp(const std::string& path, const std::string& major, const std::string& minor, const std::string& rev,
           const std::string& initialized = "TRUE") {
    exec(path,
         "INSERT INTO [Parameters] ([ID], [Licensee], [Major Version Number], [Minor Version Number], "
         "[Revision Number], [Data Initialized], [Internal_Fuel_Available]) VALUES (1, 'Org', " +
             major + ", " + minor + ", " + rev + ", " + initialized + ", TRUE)");
}

// A transaction with every amount 0 unless told otherwise.
void addTransaction(const std::string& path, const std::string& extraColumns, const std::string& extraValues,
                    const std::string& outsideOilUnits = "0") {
    // extraColumns and extraValues must each begin with a comma, e.g. ", [Type_ID]" and ", 3".
    // Dates use Jet's #month/day/year# literals: #1/2/2020# for Date Created reads back later as
    // 2020-01-02.
    exec(path,
         "INSERT INTO [Maintenance Transactions] ([Asset ID], [Transaction Date], [Internal Fuel Units], "
         "[Internal Fuel Cost], [Outside Cost], [Outside Fuel Units], [Outside Fuel Cost], [Outside Oil Cost], "
         "[Oil Cost], [Internal Time Cost], [Parts Cost], [Total Internal Cost], [Total Outside Cost], "
         "[Outside Oil Units], [Created By], [Date Created], [Updated By], [Last Updated]" +
             extraColumns + ") VALUES ('A1', #3/4/2020#, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, " + outsideOilUnits +
             ", 'bob', #1/2/2020#, 'cy', #2/3/2020#" + extraValues + ")");
}

// Empty subclass so that every TEST_F below runs ChecksTest's SetUp and TearDown.
class DatabaseChecks_ : public ChecksTest {};

// A database stamped 2.12.5 is current. The checks record only the first status text, take no
// backup, show no wait window and leave the schema unchanged.
TEST_F(DatabaseChecks_, UpToDateDatabaseShowsOnlyItsStatusAndChangesNothing) {
    buildMainDatabase(mainPath());
    stamp(mainPath(), "2", "12", "5");
    const auto before = schemaOf(mainPath());
    EXPECT_TRUE(runChecks());
    EXPECT_EQ(schemaOf(mainPath()), before);
    EXPECT_FALSE(backupMade);
    EXPECT_FALSE(fs::exists(dataPath("Copy of KD.mdb")));
    EXPECT_TRUE(wait->log.empty());
    EXPECT_EQ(window->statusLog, std::vector<std::string>{"Checking for [Major Version Number] Field in Parameters"});
    EXPECT_EQ(screenPointer(), PointerDefault);
}

// Most old features are missing at once. One click must back up, upgrade to the same schema a
// fresh build has, and fill the new fields. A second click must do nothing.
TEST_F(DatabaseChecks_, OldDatabaseIsUpgradedByOneClickToTheDeliveredSchema) {
    OldShape old;
    // typeIdIndexes, typeIdDefault and postedFuelType keep their default true.
    old.versionFields = old.internalFuel = old.typeId = old.maintenancePerformed = old.inService = old.singleOil =
        false;
    buildMainDatabase(mainPath(), old);
    // Without the version fields the Parameters row can hold only ID and Licensee, so stamp cannot
    // be used here.
    exec(mainPath(), "INSERT INTO [Parameters] ([ID], [Licensee]) VALUES (1, 'Org')");
    exec(mainPath(), "INSERT INTO [Vehicles] ([Asset ID]) VALUES ('A1')");
    // First row: Oil 5, Outside Oil Units 3, every cost 0.
    addTransaction(mainPath(), ", [Oil]", ", 5", "3");
    // Second row: Transaction Date, Parts Cost, Outside Cost and the audit fields are left out, so
    // they stay Null. The backup checks below rely on that.
    exec(mainPath(),
         "INSERT INTO [Maintenance Transactions] ([Asset ID], [Outside Oil Units], [Oil], "
         "[Internal Fuel Units], [Internal Fuel Cost], [Outside Fuel Units], [Outside Fuel Cost], "
         "[Outside Oil Cost], [Oil Cost], [Internal Time Cost], [Total Internal Cost], "
         "[Total Outside Cost]) VALUES ('A1', 7, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0)");

    // Exactly one transaction is reported as updated, and only the second row had blank costs.
    dialogs->expectMsgBox("Total of 1 [Maintenance Transactions] updated.", MbInformation, IdOK);
    EXPECT_TRUE(runChecks());
    EXPECT_TRUE(backupMade);
    EXPECT_EQ(screenPointer(), PointerDefault);

    // The reference copy goes into its own folder so it can keep the name KD.MDB without touching
    // the database under test.
    fs::create_directories(dataDir() / "delivered");
    const std::string delivered = (dataDir() / "delivered" / "KD.MDB").string();
    buildMainDatabase(delivered);
    EXPECT_EQ(schemaOf(mainPath()), schemaOf(delivered));

    // The backup holds the database as it was before the upgrade.
    const std::string backup = dataPath("Copy of KD.mdb");
    ASSERT_TRUE(fs::exists(backup));
    EXPECT_FALSE(hasField(backup, "Parameters", "Major Version Number"));
    // The backup still has the 16-bit Oil column, because singleOil was false.
    EXPECT_EQ(fieldType(backup, "Maintenance Transactions", "Oil"), fu::dao::dbInteger);
    EXPECT_EQ(scalar(backup, "SELECT COUNT(*) FROM [Maintenance Transactions] WHERE [Parts Cost] IS NULL"), "1");

    EXPECT_EQ(scalar(mainPath(),
                     "SELECT [Major Version Number] & '.' & [Minor Version Number] & '.' & "
                     "[Revision Number] FROM [Parameters]"),
              "2.12.5");
    EXPECT_EQ(scalar(mainPath(), "SELECT [Data Initialized] FROM [Parameters]"), "True");
    EXPECT_EQ(scalar(mainPath(), "SELECT [Internal_Fuel_Available] FROM [Parameters]"), "True");
    // The oil values survive the switch to Single: 5 + 2 = 7 and 3 + 7 = 10.
    EXPECT_EQ(scalar(mainPath(), "SELECT SUM([Oil]) FROM [Maintenance Transactions]"), "7");
    EXPECT_EQ(scalar(mainPath(), "SELECT SUM([Outside Oil Units]) FROM [Maintenance Transactions]"), "10");
    // Both rows get Type_ID 0, including the one written before the column existed.
    EXPECT_EQ(scalar(mainPath(), "SELECT COUNT(*) FROM [Maintenance Transactions] WHERE [Type_ID] = 0"), "2");
    EXPECT_EQ(scalar(mainPath(),
                     "SELECT COUNT(*) FROM [Maintenance Transactions] WHERE [Parts Cost] = 0 AND "
                     "[Outside Cost] = 0"),
              "2");
    // The row that had no date is set to 1/1/1901, read back in the engine's text form.
    EXPECT_EQ(scalar(mainPath(), "SELECT [Transaction Date] FROM [Maintenance Transactions] WHERE [Oil] = 2"),
              "1901-01-01 00:00:00");
    EXPECT_EQ(scalar(mainPath(), "SELECT [No_Longer_In_Service] FROM [Vehicles]"), "False");

    // Wait messages come in groups, and each group ends with one close. The Type_ID group shows
    // three messages before its close.
    EXPECT_EQ(wait->log,
              (std::vector<std::string>{
                  kWait + "Creating 'Copy of KD.MDB' for backup. Please wait...",
                  "close",
                  kWait + "Adding Version Fields to [Parameters]. Please wait...",
                  "close",
                  kWait + "Adding [Type_ID] to [Maintenance Transactions]. Please wait...",
                  kWait + "Initializing [Maintenance Transactions.Type_ID] to 0. Please wait...",
                  kWait + "Verifying [Maintenance Transactions.Transaction Date] to 1/1/1901. Please wait...",
                  "close",
                  kWait + "Adding [Maintenance_Performed] Table. Please wait...",
                  kWait + "Initializing [Maintenance_Performed] Table. Please wait...",
                  "close",
              }));
    // The empty entries record the status label being blanked between steps.
    EXPECT_EQ(
        window->statusLog,
        (std::vector<std::string>{
            "Checking for [Major Version Number] Field in Parameters",
            "Checking for [Type_ID] Field in [Maintenance Transactions]", "Checking for [Maintenance_Performed] Table",
            "Checking for [Parameters].[Internal_Fuel_Available] Field",
            "Checking for [Vehicles.No_Longer_In_Service] Field",
            "Setting for [Maintenance Transactions] Cost Fields to Zero if blank.", "",
            "Checking for [Maintenance Transactions.Outside Oil Units] to be Single Field",
            "Checking for [Maintenance Transactions.Oil] to be Single Field", "", "Checking for the report views"}));

    // A second OK on the result changes nothing and asks nothing.
    const auto upgraded = schemaOf(mainPath());
    // Cleared so that the second run's log is judged on its own.
    wait->log.clear();
    EXPECT_TRUE(runChecks());
    EXPECT_FALSE(backupMade);
    EXPECT_TRUE(wait->log.empty());
    EXPECT_EQ(schemaOf(mainPath()), upgraded);
}

// A nonzero legacy Type_ID must become a Maintenance_Performed row. The column is then reset to 0,
// and its missing index and default are restored.
TEST_F(DatabaseChecks_, LegacyTypeIdBecomesTaskLinesAndStaysAtZeroWithItsIndex) {
    OldShape old;
    old.maintenancePerformed = false;
    old.typeIdIndexes = false;
    old.typeIdDefault = false;
    buildMainDatabase(mainPath(), old);
    stamp(mainPath(), "2", "11", "9");
    // Type_ID 3 should yield one task line. The next row's 0 yields none, so the count is 1.
    addTransaction(mainPath(), ", [Type_ID]", ", 3");
    addTransaction(mainPath(), ", [Type_ID]", ", 0");
    dialogs->expectMsgBox("Total of 0 [Maintenance Transactions] updated.", MbInformation, IdOK);
    EXPECT_TRUE(runChecks());
    EXPECT_EQ(rowCount(mainPath(), "Maintenance_Performed"), 1);
    // Entry 1 is the first transaction's ID and type 3 its old Type_ID. Cost, Created_By and
    // Updated_By come from the transaction ("bob", "cy").
    EXPECT_EQ(scalar(mainPath(),
                     "SELECT [Maintenance_Entry_ID] & '|' & [Maintenance_Type_ID] & '|' & [Cost] & '|' & "
                     "[Created_By] & '|' & [Updated_By] FROM [Maintenance_Performed]"),
              "1|3|0|bob|cy");
    EXPECT_EQ(scalar(mainPath(), "SELECT [Date_Created] FROM [Maintenance_Performed]"), "2020-01-02 00:00:00");
    EXPECT_EQ(scalar(mainPath(), "SELECT [Last_Updated] FROM [Maintenance_Performed]"), "2020-02-03 00:00:00");
    EXPECT_EQ(scalar(mainPath(), "SELECT COUNT(*) FROM [Maintenance Transactions] WHERE [Type_ID] = 0"), "2");
    const auto schema = schemaOf(mainPath());
    // The rebuilt index spans Type_ID, Transaction Date and ID and is unique and required, so
    // every row needs a Type_ID value.
    EXPECT_EQ(schema.at("Maintenance Transactions index Type_ID_Key"),
              "index Type_ID Transaction Date ID unique required");
    EXPECT_EQ(schema.at("Maintenance Transactions index Asset ID"), "index Asset ID Transaction Date");
    // A transaction written without the legacy column gets its 0, as the required index needs.
    exec(mainPath(),
         "INSERT INTO [Maintenance Transactions] ([Asset ID], [Transaction Date]) VALUES ('A2', #5/6/2021#)");
    EXPECT_EQ(scalar(mainPath(), "SELECT [Type_ID] FROM [Maintenance Transactions] WHERE [Asset ID] = 'A2'"), "0");
}

// Against the program's version 2.12.5, a higher stamp is refused and left untouched, and a lower
// or Null stamp is upgraded to 2.12.5.
TEST_F(DatabaseChecks_, StampNewerThanTheProgramIsRefusedAndOlderOnesAreUpgraded) {
    struct Case {
        const char* major;
        const char* minor;
        const char* rev;
        bool refused;
    };
    // 2.12.6 is the smallest step above, and 3.0.0 shows that the major part decides first. "NULL"
    // puts Null in all three fields.
    const Case cases[] = {{"2", "12", "6", true},  {"2", "13", "0", true},   {"3", "0", "0", true},
                          {"2", "11", "9", false}, {"1", "99", "99", false}, {"NULL", "NULL", "NULL", false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.major) + "." + c.minor + "." + c.rev);
        // Each case gets its own folder, and the data path, main path and connect string are
        // repointed, so no case reuses the previous case's database.
        const fs::path folder = dataDir() / ("case" + std::to_string(++n));
        fs::create_directories(folder);
        TG::DataPath = folder.string() + "/";
        TG::MainDBPath = (folder / "KD.MDB").string();
        TG::MainConnect = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + TG::MainDBPath + ";Mode=Share Deny None";
        buildMainDatabase(TG::MainDBPath);
        stamp(TG::MainDBPath, c.major, c.minor, c.rev);
        const std::string before = scalar(TG::MainDBPath,
                                          "SELECT [Major Version Number] & '.' & [Minor Version "
                                          "Number] & '.' & [Revision Number] FROM [Parameters]");
        if (c.refused) {
            dialogs->expectMsgBox(
                "The version of the program you are running is out of date. Contact your System "
                "Administrator for an update.",
                MbCritical, IdOK);
        } else {
            dialogs->expectMsgBox("Total of 0 [Maintenance Transactions] updated.", MbInformation, IdOK);
        }
        // runChecks returns false exactly for a refused stamp.
        EXPECT_EQ(runChecks(), !c.refused);
        // Confirms that the one box queued for this case was shown, so no expectation leaks into
        // the next case.
        EXPECT_TRUE(dialogs->verifyAllShown());
        const std::string after = scalar(TG::MainDBPath,
                                         "SELECT [Major Version Number] & '.' & [Minor Version "
                                         "Number] & '.' & [Revision Number] FROM [Parameters]");
        EXPECT_EQ(after, c.refused ? before : "2.12.5");
        // A refusal leaves the ending to the window's Unload, which logs off first.
        EXPECT_EQ(ends, 0);
    }
}

// Refusing to overwrite an existing backup skips both backed-up steps and leaves the stamp at
// 2.11.9. The checks ask again on the next start, and once allowed they finish.
TEST_F(DatabaseChecks_, CancelledBackupSkipsTheChangesLeavesTheStampAndAsksAgainNextTime) {
    OldShape old;
    old.typeId = false;
    old.internalFuel = false;
    buildMainDatabase(mainPath(), old);
    exec(mainPath(),
         "INSERT INTO [Parameters] ([ID], [Major Version Number], [Minor Version Number], "
         "[Revision Number], [Data Initialized]) VALUES (1, 2, 11, 9, TRUE)");
    { std::ofstream(dataPath("Copy of KD.mdb")) << "an earlier backup"; }
    fileUi->answer = false;  // No to replacing the earlier backup
    // Built from TG::DataPath, which ends in a separator, so the message shows full paths.
    const std::string cancelled = "Copy of " + TG::DataPath + "KD.mdb to " + TG::DataPath + "Copy of KD.mdb cancelled.";
    // Two starts in a row, each asking twice. That gives the four recorded questions checked after
    // the loop.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        dialogs->expectMsgBox(cancelled, MbInformation, IdOK);  // step A
        dialogs->expectMsgBox(cancelled, MbInformation, IdOK);  // step B asks again
        dialogs->expectMsgBox("Total of 0 [Maintenance Transactions] updated.", MbInformation, IdOK);
        EXPECT_TRUE(runChecks());
        EXPECT_FALSE(backupMade);
        EXPECT_FALSE(hasField(mainPath(), "Maintenance Transactions", "Type_ID"));
        EXPECT_FALSE(hasField(mainPath(), "Parameters", "Internal_Fuel_Available"));
        EXPECT_EQ(scalar(mainPath(), "SELECT [Minor Version Number] FROM [Parameters]"), "11");
    }
    // 2 starts × 2 backed-up steps = 4 replace questions.
    EXPECT_EQ(fileUi->questions.size(), 4u);

    // With the replace allowed the next start makes the changes and stamps the version.
    fileUi->answer = true;
    dialogs->expectMsgBox("Total of 0 [Maintenance Transactions] updated.", MbInformation, IdOK);
    EXPECT_TRUE(runChecks());
    EXPECT_TRUE(backupMade);
    EXPECT_TRUE(hasField(mainPath(), "Maintenance Transactions", "Type_ID"));
    EXPECT_EQ(scalar(mainPath(), "SELECT [Minor Version Number] FROM [Parameters]"), "12");
    // The text file is now a real database with Parameters.ID, so it was replaced.
    EXPECT_TRUE(hasField(dataPath("Copy of KD.mdb"), "Parameters", "ID")) << "the backup was replaced";
}

// A named pipe under the backup's name makes the shell copy fail with code 5. Cancel must skip the
// change, and OK must fall back to a plain copy.
TEST_F(DatabaseChecks_, FailedShellCopyOffersThePlainCopyOrSkipsTheChangeOnCancel) {
    OldShape old;
    old.typeId = false;
    buildMainDatabase(mainPath(), old);
    stamp(mainPath(), "2", "11", "9");
    // Something that is not a file under the backup's name makes the shell copy fail.
    ASSERT_EQ(::mkfifo(dataPath("Copy of KD.mdb").c_str(), 0600), 0);
    const std::string failed = "Copy failed with a code of 5. Press OK to do it the old fashioned way.";
    dialogs->expectMsgBox(failed, MbOKCancel | MbInformation, IdCancel);
    dialogs->expectMsgBox("Total of 0 [Maintenance Transactions] updated.", MbInformation, IdOK);
    EXPECT_TRUE(runChecks());
    EXPECT_FALSE(hasField(mainPath(), "Maintenance Transactions", "Type_ID"));
    EXPECT_EQ(scalar(mainPath(), "SELECT [Minor Version Number] FROM [Parameters]"), "11");

    // The second start answers OK. The plain copy makes the backup and the upgrade proceeds.
    dialogs->expectMsgBox(failed, MbOKCancel | MbInformation, IdOK);
    dialogs->expectMsgBox("Total of 0 [Maintenance Transactions] updated.", MbInformation, IdOK);
    EXPECT_TRUE(runChecks());
    EXPECT_TRUE(backupMade);
    EXPECT_TRUE(hasField(mainPath(), "Maintenance Transactions", "Type_ID"));
    // The backup predates the change, so it lacks Type_ID.
    EXPECT_FALSE(hasField(dataPath("Copy of KD.mdb"), "Maintenance Transactions", "Type_ID"));
    // No partial copy file is left beside the backup.
    EXPECT_FALSE(fs::exists(dataPath("Copy of KD.mdb.part")));
    EXPECT_EQ(scalar(mainPath(), "SELECT [Minor Version Number] FROM [Parameters]"), "12");
}

// Simulates an Oil conversion stopped mid-way. The next start must finish it without losing or
// mixing up values.
TEST_F(DatabaseChecks_, OilRebuildStoppedHalfWayIsCompletedAtTheNextStart) {
    OldShape old;
    old.singleOil = false;
    buildMainDatabase(mainPath(), old);
    stamp(mainPath(), "2", "11", "9");
    // Outside Oil Units 6 and Oil 4 are the values that must come out at the end.
    addTransaction(mainPath(), ", [Type_ID], [Oil]", ", 0, 4", "6");
    {
        // Outside oil: a stale new column beside the old one. Oil: the old column already
        // dropped, its values under the new name.
        auto ws = fu::dao::DBEngine().CreateWorkspace("halfway", "Admin", "");
        auto db = ws->OpenDatabase(mainPath());
        auto td = db->TableDefs()["Maintenance Transactions"];
        // The stale new outside column holds 99, which must not win over the old column's 6.
        td->Fields().Append(td->CreateField("New Outside Oil Units", fu::dao::dbSingle));
        td->Fields().Append(td->CreateField("New Internal Oil Units", fu::dao::dbSingle));
        db->Execute(
            "UPDATE [Maintenance Transactions] SET [New Outside Oil Units] = 99, [New Internal Oil Units] = "
            "[Oil]");
        // With Oil dropped, its 4 exists only in New Internal Oil Units.
        td->Fields().Delete("Oil");
        db->Close();
        ws->Close();
    }
    dialogs->expectMsgBox("Total of 0 [Maintenance Transactions] updated.", MbInformation, IdOK);
    EXPECT_TRUE(runChecks());
    fs::create_directories(dataDir() / "current");
    const std::string current = (dataDir() / "current" / "KD.MDB").string();
    buildMainDatabase(current);
    EXPECT_EQ(schemaOf(mainPath()), schemaOf(current));
    // "6|4": the old outside value beats the stale 99, and Oil is restored from the new column.
    EXPECT_EQ(scalar(mainPath(), "SELECT [Outside Oil Units] & '|' & [Oil] FROM [Maintenance Transactions]"), "6|4");
    EXPECT_EQ(scalar(mainPath(), "SELECT [Minor Version Number] FROM [Parameters]"), "12");
}

// An open backup blocks the copy. OK retries, and Cancel ends the program by throwing ProgramEnded
// out of runChecks.
TEST_F(DatabaseChecks_, BackupHeldOpenAsksToHaveEveryoneExitAndCancelEndsTheProgramAtOnce) {
    OldShape old;
    old.typeId = false;
    buildMainDatabase(mainPath(), old);
    stamp(mainPath(), "2", "11", "9");
    // A real database at the backup name, so another workspace can open and hold it.
    buildMainDatabase(dataPath("Copy of KD.mdb"));
    auto ws = fu::dao::DBEngine().CreateWorkspace("holder", "Admin", "");
    auto held = ws->OpenDatabase(dataPath("Copy of KD.mdb"));
    const std::string inUse =
        "File cannot be copied because it is in use.\nMake sure everyone has exited Fleet Upkeep "
        "then press OK or press Cancel to exit.";
    // First answer OK retries while the file is still held. The second answer, Cancel, ends the
    // program.
    dialogs->expectMsgBox(inUse, MbOKCancel | MbCritical, IdOK);
    dialogs->expectMsgBox(inUse, MbOKCancel | MbCritical, IdCancel);
    EXPECT_THROW(runChecks(), ProgramEnded);
    EXPECT_EQ(ends, 1);
    // Released only after runChecks, so the file stays held through both prompts. The main
    // database must be unchanged.
    held->Close();
    ws->Close();
    EXPECT_FALSE(hasField(mainPath(), "Maintenance Transactions", "Type_ID"));
    EXPECT_EQ(scalar(mainPath(), "SELECT [Minor Version Number] FROM [Parameters]"), "11");
}

// While the backup is copied, no other connection may commit to the main database.
TEST_F(DatabaseChecks_, NoWriterCanCommitWhileTheBackupIsCopied) {
    OldShape old;
    old.typeId = false;
    buildMainDatabase(mainPath(), old);
    stamp(mainPath(), "2", "11", "9");
    std::vector<int> commits;
    // At each copy progress step, a raw SQLite connection tries a write. With a busy timeout of 0
    // it gets an answer at once instead of waiting. Every COMMIT code must be SQLITE_BUSY, and the
    // ROLLBACK drops the probe table so none of it reaches the file.
    fileUi->onProgress = [&] {
        sqlite3* w = nullptr;
        ASSERT_EQ(sqlite3_open_v2(mainPath().c_str(), &w, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_busy_timeout(w, 0);
        sqlite3_exec(w, "BEGIN IMMEDIATE; CREATE TABLE probe (x INTEGER)", nullptr, nullptr, nullptr);
        commits.push_back(sqlite3_exec(w, "COMMIT", nullptr, nullptr, nullptr));
        sqlite3_exec(w, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(w);
    };
    dialogs->expectMsgBox("Total of 0 [Maintenance Transactions] updated.", MbInformation, IdOK);
    EXPECT_TRUE(runChecks());
    // Makes sure the progress hook actually ran, so the loop below has codes to check.
    ASSERT_FALSE(commits.empty());
    for (int rc : commits) EXPECT_EQ(rc, SQLITE_BUSY) << "a commit went through during the copy";
    EXPECT_FALSE(schemaOf(mainPath()).count("probe.x"));
    EXPECT_FALSE(hasField(dataPath("Copy of KD.mdb"), "Maintenance Transactions", "Type_ID"));
}

// Another workstation holds a transaction row while the index work runs. After one prompt answered
// OK, the checks wait in sleeps until the row is freed.
TEST_F(DatabaseChecks_, IndexWorkWaitsOutAnotherWorkstationHoldingTransactionRows) {
    ASSERT_TRUE(workstationRegistered);
    OldShape old;
    old.typeIdIndexes = false;
    buildMainDatabase(mainPath(), old);
    stamp(mainPath(), "2", "11", "9");
    addTransaction(mainPath(), ", [Type_ID]", ", 0");
    addTransaction(mainPath(), ", [Type_ID]", ", 0");
    // A helper process in "workstation" mode as machine WS-B opens the database and edits row 1,
    // holding its lock.
    fu::test::HelperProcess other("workstation", "WS-B");
    ASSERT_EQ(other.call("open " + mainPath()), "ok");
    ASSERT_EQ(other.call("edit Maintenance Transactions 1"), "ok");
    const int start = fakeClock().sleepCount();
    // Releases the row on the 10th sleep after start, so the checks should stop sleeping exactly
    // then.
    fakeClock().onSleep([&](int count) {
        if (count - start == 10) {
            EXPECT_EQ(other.call("release"), "ok");
        }
    });
    dialogs->expectMsgBox(
        "Could not lock table 'Maintenance Transactions'; currently in use by user 'Admin' on "
        "machine 'WS-B'.\r\n\rHave them exit the application then click OK.",
        MbOKCancel | MbCritical, IdOK);
    dialogs->expectMsgBox("Total of 0 [Maintenance Transactions] updated.", MbInformation, IdOK);
    EXPECT_TRUE(runChecks());
    // Clears the hook so later sleeps no longer call the helper.
    fakeClock().onSleep({});
    // Exactly 10 sleeps, and their total is a whole number of seconds.
    EXPECT_EQ(fakeClock().sleepCount() - start, 10);
    EXPECT_EQ(fakeClock().sleptMilliseconds() % 1000, 0);
    const auto schema = schemaOf(mainPath());
    EXPECT_EQ(schema.count("Maintenance Transactions index Type_ID_Key"), 1u);
    EXPECT_EQ(schema.count("Maintenance Transactions index Asset ID"), 1u);
    EXPECT_EQ(scalar(mainPath(), "SELECT [Minor Version Number] FROM [Parameters]"), "12");
    other.call("close");
}

// A lock held by this same process is not waited out. The checks show one exclamation box and
// return false without sleeping.
TEST_F(DatabaseChecks_, TransactionRowHeldByAnotherWindowOfThisProgramStopsTheChecksAtOnce) {
    OldShape old;
    old.typeIdIndexes = false;
    buildMainDatabase(mainPath(), old);
    stamp(mainPath(), "2", "11", "9");
    addTransaction(mainPath(), ", [Type_ID]", ", 0");
    auto ws = fu::dao::DBEngine().CreateWorkspace("window", "Admin", "");
    auto db = ws->OpenDatabase(mainPath());
    // A dynaset in Edit holds row 1 from inside the test process.
    auto rs = db->OpenRecordset("SELECT * FROM [Maintenance Transactions] WHERE [ID] = 1", fu::dao::dbOpenDynaset);
    rs->Edit();
    const int start = fakeClock().sleepCount();
    dialogs->expectMsgBox("That record is open in another window of this program. Close it and try again.",
                          MbExclamation, IdOK);
    EXPECT_FALSE(runChecks());
    EXPECT_EQ(fakeClock().sleepCount(), start) << "no wait on itself";
    // The edit is cancelled and closed before scalar reads, so the read is not blocked and shows
    // the stamp still 11.
    rs->CancelUpdate();
    rs->Close();
    db->Close();
    ws->Close();
    EXPECT_EQ(scalar(mainPath(), "SELECT [Minor Version Number] FROM [Parameters]"), "11");
    EXPECT_EQ(screenPointer(), PointerDefault);
}

// A database with no Parameters row stops the start-up. So does a No to converting old-format
// files, which then lists the files to convert by hand.
TEST_F(DatabaseChecks_, MissingSettingsRowOrRefusedConversionStopsTheStartUp) {
    buildMainDatabase(mainPath());
    dialogs->expectMsgBox("Cannot find parameters. This should never happen.", MbCritical, IdOK);
    EXPECT_FALSE(runChecks());

    stamp(mainPath(), "2", "12", "5");
    // Marks the main file as an old format so the conversion prompt appears.
    fu::db::setFormatVersion(mainPath(), "2.0");
    dialogs->expectMsgBox(
        "Your Access databases must be upgraded from an older version of Access. \r\rWARNING: If "
        "you allow this program to convert it for you, and you have added your own Macros, "
        "Queries, or Reports, they will be lost!\r\rConvert the data now?",
        MbYesNo, IdNo);
    // The list holds the main, users and queries paths, each followed by \r.
    dialogs->expectMsgBox("You will need to use Access to convert the following files:\r\r" + TG::MainDBPath + "\r" +
                              TG::UsersDBPath + "\r" + TG::QueriesDBPath + "\r",
                          MbCritical, IdOK);
    EXPECT_FALSE(runChecks());
    EXPECT_EQ(fu::db::formatVersion(mainPath()), "2.0");
    EXPECT_FALSE(fs::exists(dataPath("Old_KD.mdb")));
}

// Yes converts every old-format file, including KD_lists. The old copy is kept as Old_<name>.mdb,
// and the data survives.
TEST_F(DatabaseChecks_, OldFormatDatabasesAreConvertedOnYes) {
    buildMainDatabase(mainPath());
    stamp(mainPath(), "2", "12", "5");
    buildUsersDatabase(TG::UsersDBPath);
    buildQueriesDatabase(TG::QueriesDBPath);
    // KD_lists is built as a queries database under its own name so it can be converted too.
    buildQueriesDatabase(dataPath("KD_lists.mdb"));
    exec(TG::UsersDBPath, "INSERT INTO [Access Log] ([Text]) VALUES ('kept')");
    for (const std::string& p : {mainPath(), TG::UsersDBPath, TG::QueriesDBPath, dataPath("KD_lists.mdb")})
        fu::db::setFormatVersion(p, "2.0");
    dialogs->expectMsgBox(
        "Your Access databases must be upgraded from an older version of Access. \r\rWARNING: If "
        "you allow this program to convert it for you, and you have added your own Macros, "
        "Queries, or Reports, they will be lost!\r\rConvert the data now?",
        MbYesNo, IdYes);
    EXPECT_TRUE(runChecks());
    for (const char* name : {"KD", "KD_USERS", "KD_SANDS", "KD_lists"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::exists(dataPath(std::string("Old_") + name + ".mdb")));
        // TG::DataPath ends in a separator, so appending the name gives the file's full path.
        EXPECT_NE(fu::db::formatVersion(TG::DataPath + name + ".mdb"), "2.0");
    }
    EXPECT_EQ(scalar(TG::UsersDBPath, "SELECT [Text] FROM [Access Log]"), "kept");
    // Conversion keeps the stamp: the revision is still 5.
    EXPECT_EQ(scalar(mainPath(), "SELECT [Revision Number] FROM [Parameters]"), "5");
}

}  // namespace
}  // namespace checks_test
