// The Reporting menu: every item opens its prompt window or the report window with its
// request; a launcher closes an idle report window first (deleting a temporary query
// it used); the odometer entry form fills its work table first.

#include "ReportWindowTestSupport.h"
#include "platform/db/dao/Dao.h"
#include "platform/forms/MenuItem.h"
#include "reports/ReportLaunchers.h"
#include "shell/Help.h"
#include "shell/mnuKD.h"

namespace reports_test {
namespace {

using namespace fu::forms;
namespace RR = ReportRequest;

class ReportMenu : public ReportWindowTest {
protected:
    void TearDown() override {
        // The apostrophe test changes the current user, so "ann" is put back before the base
        // teardown; the other tests' expected rows and selection text are written for "ann".
        TollbrakenGlobals::CurrentUserName = "ann";
        ReportWindowTest::TearDown();
    }
    std::vector<std::vector<std::string>> workRows() {
        // Rows come sorted by user, then asset, so every "ann" row precedes "bob"'s, which is why
        // the odometer test finds the other user's row last.
        return queryTexts(TollbrakenGlobals::MainDBPath,
                          "SELECT [User Name], [Asset ID], [Mileage], [Date] FROM [Odometer Entry Work Table] ORDER BY "
                          "[User Name], [Asset ID]");
    }
    // DataPath is joined by plain concatenation, so it must already end in a path separator.
    std::string sands() const { return TollbrakenGlobals::DataPath + "KD_SANDS.MDB"; }
    // Builds one complete query: a header row carrying the Permanent flag, plus one selection line
    // and one sort line tied to its ID. That makes three rows in all, the count queryRows reports
    // for an intact query.
    long addQuery(bool permanent) {
        auto s = fu::db::Session::open(sands(), fu::db::OpenOptions{});
        s->execute(
            "INSERT INTO [Select and Sort Queries] ([Primary Table], [Description], [Permanent]) VALUES "
            "('Vehicles', 'Pickups', ?)",
            {fu::db::Variant(permanent)});
        // The new header's ID is read back as the largest ID, which is right only while nothing
        // else inserts a query in between.
        const long id = std::stol(queryTexts(sands(), "SELECT MAX([ID]) FROM [Select and Sort Queries]").at(0).at(0));
        s->execute("INSERT INTO [Selection Criteria] ([Query ID], [Line Number]) VALUES (?, 1)", {fu::db::Variant(id)});
        s->execute("INSERT INTO [Sort Criteria] ([Query ID], [Line Number]) VALUES (?, 1)", {fu::db::Variant(id)});
        return id;
    }
    // Sums the query's rows across its three tables: 3 right after addQuery, 0 once the header and
    // both criteria lines are deleted.
    long queryRows(long id) {
        long n = 0;
        for (const char* sql : {"SELECT COUNT(*) FROM [Select and Sort Queries] WHERE [ID] = ?",
                                "SELECT COUNT(*) FROM [Selection Criteria] WHERE [Query ID] = ?",
                                "SELECT COUNT(*) FROM [Sort Criteria] WHERE [Query ID] = ?"})
            n += std::stol(queryTexts(sands(), sql, {fu::db::Variant(id)}).at(0).at(0));
        return n;
    }
};

TEST_F(ReportMenu, EveryReportingItemIsEnabledAndOpensItsWindow) {
    // Help calls go to an engine that ignores them, and help counts as initialised; both settings
    // and the activation flag are undone at the end of the test.
    ShellHelp::installHelpEngine([](const ShellHelp::HelpCall&) {});
    TollbrakenGlobals::HelpInitialized = true;
    KDGlobals::MainWindowActivated.reset();
    Forms::registerClass<mnuKD>("mnuKD");
    // Showing the menu asks this question, so the No answer is scripted before Show is called.
    dialogs->expectMsgBox("Would you like to see a Maintenance Due report now?", MbYesNo, IdNo);
    auto& menu = Forms::get<mnuKD>();
    menu.Show(Modeless);
    settle();
    struct Case {
        const char* item;
        const char* window;  // the prompt window, or ReportForm with this title
        const char* title;
    };
    const Case cases[] = {
        {"KD_RptAssetClasses", "ReportForm", "Asset Classes Listing"},
        {"KD_RptDivisionCodes", "ReportForm", "Division Codes Listing"},
        {"Rpt_MaintenanceTypes", "ReportForm", "Scheduled Maintenance Types Listing"},
        {"KD_RptInvClass", "frmRptKDR006", ""},
        {"Rpt_ExternalMaintClass", "frmRptKDR016", ""},
        {"KD_RptInvDiv", "frmRptKDR004", ""},
        {"KD_RptGasMileage", "frmRptKDR013", ""},
        {"KD_RptOilUsage", "frmRptKDR017", ""},
        {"Rpt_OdometerAsset", "frmRptKDR009", ""},
        {"Rpt_OdometerEntry", "ReportForm", "Odometer Reading Entry Form"},
        {"KD_RptCostLTD", "ReportForm", "Lifetime Asset Costs By Class Listing"},
        {"KD_RptCostPTD", "ReportForm", "Asset Costs By Class Listing"},
        {"Rpt_MaintenanceSchedule", "ReportForm", "Asset Maintenance Schedule Listing"},
        {"KD_RptInventoryClass", "ReportForm", "Inventory By Class Listing"},
        {"KD_RptInventory", "ReportForm", "Inventory Listing"},
    };
    // Each item must be enabled, open its window visible and leave the pointer at default. The
    // window is unloaded before the next item, so loadedByName finds the window that item just
    // opened.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        MenuItem* item = menu.Item(c.item);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->Enabled());
        item->trigger();
        settle();
        Form* w = Forms::loadedByName(c.window);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->Visible());
        // Prompt-window cases carry an empty title, which skips the caption check.
        if (*c.title) {
            EXPECT_EQ(w->Caption(), c.title);
        }
        EXPECT_EQ(screenPointer(), PointerDefault);
        w->Unload();
        settle();
    }
    menu.Unload();
    ShellHelp::installHelpEngine({});
    KDGlobals::MainWindowActivated.reset();
}

TEST_F(ReportMenu, DirectItemsWriteTheirRequest) {
    struct Case {
        const char* item;
        const char* file;
        const char* title;
        const char* tables;
        const char* sort;
    };
    const Case cases[] = {
        {"KD_RptAssetClasses", "kdr002.rpt", "Asset Classes Listing", "Asset Classes", "[Description]"},
        {"KD_RptDivisionCodes", "kdr001.rpt", "Division Codes Listing", "Divisions", "[Description]"},
        {"Rpt_MaintenanceTypes", "kdr014.rpt", "Scheduled Maintenance Types Listing", "Maintenance Types",
         "[Description]"},
        {"KD_RptCostLTD", "kdr012.rpt", "Lifetime Asset Costs By Class Listing", "Assets Lifetime Costs", ""},
        {"KD_RptCostPTD", "kdr010.rpt", "Asset Costs By Class Listing", "Assets Period Costs", ""},
        {"Rpt_MaintenanceSchedule", "kdr015.rpt", "Asset Maintenance Schedule Listing", "Asset Maintenance Schedule",
         ""},
        {"KD_RptInventoryClass", "kdr008.rpt", "Inventory By Class Listing", "Vehicles", "[Asset ID]"},
        {"KD_RptInventory", "kdr003.rpt", "Inventory Listing", "Vehicles", "[Asset ID]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Seeding a value here lets the check below show that each launch clears ReportSpare.
        RR::ReportSpare = "left over";
        ASSERT_TRUE(KDGlobals::RunReportLauncher(c.item));
        settle();
        EXPECT_EQ(RR::ReportFile, (programDir / c.file).string());
        EXPECT_EQ(RR::ReportTitle, c.title);
        EXPECT_EQ(RR::ReportTables, c.tables);
        EXPECT_EQ(RR::ReportSortFields, c.sort);
        EXPECT_EQ(RR::ReportSelection, "");
        EXPECT_EQ(RR::ReportSpare, "");
        // Exactly one form stays loaded through all eight launches, so no earlier report window
        // outlives the next launch.
        EXPECT_EQ(Forms::loaded().size(), 1u);
        EXPECT_EQ(Forms::existing<ReportForm>()->Caption(), c.title);
    }
}

// The first launch opens a report window. Its query ID is then set to the temporary query, so the
// second launch must delete that query's three rows and reset the ID to 0. A permanent query keeps
// its rows, but the ID is still reset.
TEST_F(ReportMenu, ALauncherClosesTheOpenReportWindowAndItsTemporaryQueryFirst) {
    const long temporary = addQuery(false);
    const long permanent = addQuery(true);
    ASSERT_TRUE(KDGlobals::RunReportLauncher("KD_RptInventory"));
    settle();
    // The ID is assigned after the window is open, so the window being replaced is the one that
    // used the query.
    RR::ReportQueryID = temporary;
    ASSERT_TRUE(KDGlobals::RunReportLauncher("KD_RptDivisionCodes"));
    settle();
    EXPECT_EQ(queryRows(temporary), 0);
    EXPECT_EQ(RR::ReportQueryID, 0);
    EXPECT_EQ(Forms::existing<ReportForm>()->Caption(), "Division Codes Listing");

    RR::ReportQueryID = permanent;
    ASSERT_TRUE(KDGlobals::RunReportLauncher("Rpt_MaintenanceTypes"));
    settle();
    // The permanent query keeps all three of its rows, as created by addQuery.
    EXPECT_EQ(queryRows(permanent), 3);
    EXPECT_EQ(RR::ReportQueryID, 0);
}

TEST_F(ReportMenu, OdometerEntryFormCopiesTheLatestReadingOfEachAssetInServiceForItsUser) {
    // Another user's row must survive untouched. Ann's stale "OLD" row must be replaced by the
    // copy.
    execMain(
        "INSERT INTO [Odometer Entry Work Table] ([User Name], [Asset ID], [Mileage]) VALUES ('bob', 'PW-101', 1)");
    execMain("INSERT INTO [Odometer Entry Work Table] ([User Name], [Asset ID], [Mileage]) VALUES ('ann', 'OLD', 2)");
    // Two readings on the latest day: the later entry wins.
    execMain("INSERT INTO [Odometer Entries] ([Asset ID], [Date], [Mileage]) VALUES ('PK-301', #12/14/2026#, 1500)");
    // Both readings fall on the same latest day; 1510 was entered second, and it is the one
    // expected in ann's PK-301 row.
    execMain("INSERT INTO [Odometer Entries] ([Asset ID], [Date], [Mileage]) VALUES ('PK-301', #12/14/2026#, 1510)");
    ASSERT_TRUE(::ReportLaunchers::RunOdometerEntryForm());
    settle();
    const auto rows = workRows();
    // Ten assets in service have readings (the retired sedan and the reserved row not).
    ASSERT_EQ(rows.size(), 11u);
    // Bob's row keeps mileage 1 and no date, which queryTexts renders as "(null)".
    EXPECT_EQ(rows.back(), (std::vector<std::string>{"bob", "PW-101", "1", "(null)"}));
    std::vector<std::string> assets;
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        EXPECT_EQ(rows[i][0], "ann");
        assets.push_back(rows[i][1]);
    }
    EXPECT_EQ(assets, (std::vector<std::string>{"PK-101", "PK-301", "PK-302", "PW-101", "PW-102", "PW-201", "PW-202",
                                                "PW-401", "UT-101", "UT-201"}));
    // In asset order PK-301 follows PK-101, so it is the second row. Its date text is in the form
    // the latest-date check below compares.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"ann", "PK-301", "1510", "2026-12-14 00:00:00"}));
    // Each copied reading is its asset's latest.
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        SCOPED_TRACE(rows[i][1]);
        // The copied date must equal the largest date on record for that asset in Odometer
        // Entries.
        const auto latest =
            queryTexts(TollbrakenGlobals::MainDBPath, "SELECT MAX([Date]) FROM [Odometer Entries] WHERE [Asset ID] = ?",
                       {fu::db::Variant(rows[i][1])});
        EXPECT_EQ(latest.at(0).at(0), rows[i][3]);
    }
    EXPECT_EQ(RR::ReportTitle, "Odometer Reading Entry Form");
    EXPECT_EQ(RR::ReportFile, (programDir / "kdr011.rpt").string());
    EXPECT_EQ(RR::ReportTables, "Odometer Entry Work Table");
    // The selection limits the report to the current user's rows in the work table.
    EXPECT_EQ(RR::ReportSelection, "{Odometer Entry Work Table.User Name} = 'ann'");
    EXPECT_EQ(RR::ReportSortFields, "[Asset ID]");
    ASSERT_NE(Forms::existing<ReportForm>(), nullptr);
    EXPECT_EQ(screenPointer(), PointerDefault);
}

TEST_F(ReportMenu, OdometerEntryFormWithAnApostropheInTheUserName) {
    TollbrakenGlobals::CurrentUserName = "O'Brien";
    // Any earlier row for this user, such as "GONE", must be deleted before the copy. Only the ten
    // copied rows remain.
    execMain("INSERT INTO [Odometer Entry Work Table] ([User Name], [Asset ID]) VALUES ('O''Brien', 'GONE')");
    ASSERT_TRUE(::ReportLaunchers::RunOdometerEntryForm());
    settle();
    const auto rows = workRows();
    ASSERT_EQ(rows.size(), 10u);
    for (const auto& r : rows) {
        EXPECT_EQ(r[0], "O'Brien");
        EXPECT_NE(r[1], "GONE");
    }
    // The apostrophe in the user name is doubled inside the quoted selection text.
    EXPECT_EQ(RR::ReportSelection, "{Odometer Entry Work Table.User Name} = 'O''Brien'");
}

TEST_F(ReportMenu, AFailedWorkTableCopyShowsItsMessageAndNoReport) {
    // With the work table gone, the copy's DELETE fails.
    execMain("DROP TABLE [Odometer Entry Work Table]");
    // The message is the database's own error for the statement that failed.
    std::string expected;
    {
        // A separate workspace runs the same DELETE to capture the database's error. The
        // launcher's message is expected as "Error #" plus the number, a newline, then the
        // description.
        auto ws = fu::dao::DBEngine().CreateWorkspace("probe", "Admin", "");
        auto db = ws->OpenDatabase(TollbrakenGlobals::MainDBPath);
        try {
            db->Execute("DELETE * FROM [Odometer Entry Work Table] WHERE [User Name] = ?", fu::dao::dbFailOnError,
                        {fu::db::Variant(std::string("ann"))});
        } catch (const fu::sys::RuntimeError& e) {
            expected = "Error #" + std::to_string(e.number()) + "\n" + e.description();
        }
        db->Close();
        ws->Close();
    }
    // Guards that the probe statement really failed, so the expected message is not empty.
    ASSERT_FALSE(expected.empty());
    // A known title shows that a failed launch leaves the earlier request as it was.
    RR::ReportTitle = "Before";
    dialogs->expectMsgBox(expected, MbCritical, IdOK);
    EXPECT_FALSE(::ReportLaunchers::RunOdometerEntryForm());
    settle();
    // After the critical message, no report window opens and the pointer is back to default.
    EXPECT_EQ(Forms::existing<ReportForm>(), nullptr);
    EXPECT_EQ(RR::ReportTitle, "Before");
    EXPECT_EQ(screenPointer(), PointerDefault);
}

}  // namespace
}  // namespace reports_test
