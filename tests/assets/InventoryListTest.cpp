/*
 * Tests the asset list window through a fixture that opens the list, reads one grid column, makes
 * a row current by its Asset ID and counts the rows tied to an asset in the related tables. Each
 * test drives the window by emitting the grid's KeyDown or by calling DeleteAsset directly. Before
 * that action it queues, in the order they must appear, every message box it expects and the
 * button each one returns. A settle() call after each action runs the queued events before
 * anything is checked. The delete cases cover the question sequence, the reserved row, a rollback
 * when a helper process acting as a second workstation holds a child row, waiting on a held asset
 * row under a fake clock, and rows changed behind the list's back.
 */
#include <gtest/gtest.h>

#include "AssetTestSupport.h"
#include "HelperProcess.h"
#include "assets/frmInventoryList.h"
#include "assets/frmInventoryMaint.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/TextBox.h"

namespace assets_test {
namespace {

using namespace fu::forms;

// The prompts are matched word for word. When an asset has history the delete asks the odometer
// question, then the maintenance question, then the final question, and the warning appears only
// in the cases where the removal goes through.
constexpr const char* kOdometerQuestion = "The item has odometer entries. Continue?";
constexpr const char* kMaintenanceQuestion = "The item has maintenance entries. Continue?";
constexpr const char* kSureQuestion = "Are you sure you want to delete this record?";
constexpr const char* kWarning =
    "WARNING: Accumulating rermoved Asset costs into the Deleted Asset in not yet functional. This data will be "
    "permanently lost.";

// Fixture that adds list-specific helpers on top of AssetTest's database, dialog queue, fake clock
// and query helpers.
class InventoryList : public AssetTest {
protected:
    // Shows the list form and settles so the grid is filled before the caller reads it.
    frmInventoryList* showList() {
        auto& list = Forms::get<frmInventoryList>();
        list.Show();
        settle();
        return &list;
    }
    // Reads column c of each row through the table model, in display order, so an empty grid gives
    // an empty vector. In these tests column 1 holds the Asset ID.
    std::vector<std::string> column(DataGrid& grid, int c) {
        std::vector<std::string> out;
        for (int r = 0; r < grid.RowCount(); ++r) out.push_back(grid.tableModel()->text(r, c));
        return out;
    }
    // Makes the row of that Asset ID current.
    void select(frmInventoryList& list, const std::string& assetId) {
        // Takes the first row whose Asset ID matches. Its index in ids is the grid row, because
        // column() reads rows 0 to RowCount-1 in order.
        const auto ids = column(*list.InventoryGrid, 1);
        const auto it = std::find(ids.begin(), ids.end(), assetId);
        ASSERT_NE(it, ids.end()) << assetId;
        list.InventoryGrid->setRow(static_cast<int>(it - ids.begin()));
    }
    long readings(const std::string& assetId) {
        // Each of these four counters pastes assetId into the query as a quoted literal and counts
        // the matching rows through countOf.
        return countOf("SELECT * FROM [Odometer Entries] WHERE [Asset ID] = '" + assetId + "'");
    }
    long scheduleLines(const std::string& assetId) {
        return countOf("SELECT * FROM [Maintenance Schedule] WHERE [Asset ID] = '" + assetId + "'");
    }
    long transactions(const std::string& assetId) {
        return countOf("SELECT * FROM [Maintenance Transactions] WHERE [Asset ID] = '" + assetId + "'");
    }
    long assets(const std::string& assetId) {
        return countOf("SELECT * FROM Vehicles WHERE [Asset ID] = '" + assetId + "'");
    }
};

// The in-service filter starts out checked, so 11 rows are listed, sorted by Asset ID, and DELETED
// sorts first. Unchecking the filter adds the one retired asset, which gives 12.
TEST_F(InventoryList, ShowsTheAssetsInServiceInAssetIdOrderAndAllOfThemWithoutTheFilter) {
    auto* list = showList();
    EXPECT_EQ(list->Caption(), "Asset List");
    EXPECT_EQ(column(*list->InventoryGrid, 1),
              (std::vector<std::string>{"DELETED", "PK-101", "PK-301", "PK-302", "PW-101", "PW-102", "PW-201", "PW-202",
                                        "PW-401", "UT-101", "UT-201"}));
    list->chkInService->setValue(Unchecked);
    settle();
    const auto all = column(*list->InventoryGrid, 1);
    EXPECT_EQ(all.size(), 12U);
    EXPECT_EQ(all.back(), "UT-402") << "the retired asset is listed once the filter is off";
}

// The grid, not the "In Service Only" box before it, has the focus when the list opens and
// whenever it comes back from another window, so Insert, Space and Delete work at once.
TEST_F(InventoryList, TheGridHasTheFocusOnOpeningAndWheneverTheListComesBack) {
    auto* list = showList();
    list->activateWindow();
    settle();
    EXPECT_TRUE(list->InventoryGrid->hasFocus());
    // The focus is moved to the check box on purpose, so the later check proves that reactivating
    // the list pulls it back to the grid.
    list->chkInService->setFocus();
    settle();
    ASSERT_FALSE(list->InventoryGrid->hasFocus());
    int space = KeySpace;
    // The signal is emitted on the grid itself, so Space opens the current row's detail window
    // wherever the focus is.
    emit list->InventoryGrid->KeyDown(space, 0);
    settle();
    auto* asset = Forms::existing<frmInventoryMaint>();
    ASSERT_NE(asset, nullptr);
    asset->activateWindow();
    settle();
    // Cancel closes the detail window, so the list is activated by coming back from another
    // window, which is the case under test.
    asset->CancelButton_Click();
    settle();
    list->activateWindow();
    settle();
    EXPECT_TRUE(list->InventoryGrid->hasFocus());
}

// ColumnText reads the current row, so select() has to come first. Amounts come out in currency
// form (142500 shows as $142,500.00), and an amount that is not there shows as an empty string
// rather than $0.00.
TEST_F(InventoryList, ColumnsCarryTheirCaptionsFormatsAndTheDivision) {
    auto* list = showList();
    DataGrid& g = *list->InventoryGrid;
    ASSERT_EQ(g.ColumnCount(), 25);
    EXPECT_EQ(g.column(2).caption, "Vehicles.Description");
    EXPECT_EQ(g.column(4).caption, "Division");
    EXPECT_EQ(g.column(10).caption, "Replace Date");
    EXPECT_EQ(g.column(24).caption, "Last Updated");
    EXPECT_EQ(g.column(0).width, 15) << "the key column is a sliver";
    select(*list, "PW-201");
    EXPECT_EQ(g.ColumnText(2), "Tandem Axle Dump Truck");
    EXPECT_EQ(g.ColumnText(4), "PW");
    EXPECT_EQ(g.ColumnText(9), "$142,500.00");
    EXPECT_EQ(g.ColumnText(14), "") << "an empty amount stays empty";
    // The reserved DELETED row has no division, so its Division cell is empty.
    select(*list, "DELETED");
    EXPECT_EQ(g.ColumnText(4), "");
}

TEST_F(InventoryList, AnEmptyListRefusesDetailAndDeleteButStillAdds) {
    // Every asset is removed first, so the grid opens with no rows at all.
    execute("DELETE FROM Vehicles");
    auto* list = showList();
    ASSERT_EQ(list->InventoryGrid->RowCount(), 0);
    // Space (detail) and Delete both hit the empty-list guard and show the same message, so the
    // one expectation is queued again for each key.
    for (int key : {KeySpace, KeyDelete}) {
        dialogs->expectMsgBox("There are no records for which to display detail.", MbOKOnly, IdOK);
        int k = key;
        emit list->InventoryGrid->KeyDown(k, 0);
        settle();
    }
    EXPECT_EQ(Forms::existing<frmInventoryMaint>(), nullptr);
    // Insert needs no current row, so it still opens the detail window, in add mode.
    int insert = KeyInsert;
    emit list->InventoryGrid->KeyDown(insert, 0);
    settle();
    auto* maint = Forms::existing<frmInventoryMaint>();
    ASSERT_NE(maint, nullptr);
    EXPECT_TRUE(maint->AddMode);
    EXPECT_EQ(maint->Caption(), "Detail for New Asset");
}

TEST_F(InventoryList, TheReservedDeletedAssetRowIsRefusedBeforeAnyQuestion) {
    auto* list = showList();
    select(*list, "DELETED");
    // Only this information box is queued, so any yes/no question asked before the refusal would
    // have no answer waiting.
    dialogs->expectMsgBox("This ID is reserved for deleted assets.\rIt cannot be removed.", MbInformation, IdOK);
    list->DeleteAsset();
    settle();
    EXPECT_EQ(assets("DELETED"), 1);
}

// Each answer of the three questions in turn; only Yes to all of them deletes.
TEST_F(InventoryList, NoToAnyQuestionDeletesNothing) {
    // noAt picks which of the three questions gets No, and the questions before it get Yes. For
    // example, noAt = 1 answers Yes to the odometer question and No to the maintenance question,
    // so the final question is never shown.
    for (int noAt = 0; noAt < 3; ++noAt) {
        auto* list = showList();
        select(*list, "PW-101");
        const char* questions[] = {kOdometerQuestion, kMaintenanceQuestion, kSureQuestion};
        for (int q = 0; q <= noAt; ++q) {
            dialogs->expectMsgBox(questions[q], MbYesNo | MbQuestion, q == noAt ? IdNo : IdYes);
        }
        list->DeleteAsset();
        settle();
        EXPECT_EQ(assets("PW-101"), 1) << "No at question " << noAt;
        EXPECT_GT(readings("PW-101"), 0);
        EXPECT_GT(scheduleLines("PW-101"), 0);
        // The pointer must be back to default even though the removal stopped partway through the
        // questions.
        EXPECT_EQ(list->mousePointer(), PointerDefault);
    }
}

TEST_F(InventoryList, DeletingAnAssetRemovesItsReadingsAndScheduleLinesAndKeepsItsTransactions) {
    // Adds a Performed Scheduled Maintenance row for the asset, so the check below shows the
    // delete removes those rows too.
    execute("INSERT INTO [Performed Scheduled Maintenance] ([Asset ID]) VALUES ('PW-102')");
    const long txns = transactions("PW-102");
    ASSERT_GT(txns, 0);
    auto* list = showList();
    select(*list, "PW-102");
    dialogs->expectMsgBox(kOdometerQuestion, MbYesNo | MbQuestion, IdYes);
    dialogs->expectMsgBox(kMaintenanceQuestion, MbYesNo | MbQuestion, IdYes);
    dialogs->expectMsgBox(kSureQuestion, MbYesNo | MbQuestion, IdYes);
    dialogs->expectMsgBox(kWarning, MbInformation, IdOK);
    list->DeleteAsset();
    settle();
    EXPECT_EQ(assets("PW-102"), 0);
    EXPECT_EQ(readings("PW-102"), 0);
    EXPECT_EQ(scheduleLines("PW-102"), 0);
    EXPECT_EQ(countOf("SELECT * FROM [Performed Scheduled Maintenance] WHERE [Asset ID] = 'PW-102'"), 0);
    // Maintenance Transactions rows are counted before and after and must be unchanged, because
    // the delete leaves them in place.
    EXPECT_EQ(transactions("PW-102"), txns) << "transactions stay behind";
    EXPECT_GT(readings("PW-101"), 0) << "other assets keep theirs";
    const auto shown = column(*list->InventoryGrid, 1);
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "PW-102"), shown.end()) << "the list was read again";
}

TEST_F(InventoryList, AnAssetWithoutHistoryGetsOnlyTheFinalQuestion) {
    // The new asset has no readings and no schedule lines, so both history questions are skipped.
    execute("INSERT INTO Vehicles ([Asset ID], Description) VALUES ('NEW-1', 'Spare Trailer')");
    auto* list = showList();
    select(*list, "NEW-1");
    dialogs->expectMsgBox(kSureQuestion, MbYesNo | MbQuestion, IdYes);
    dialogs->expectMsgBox(kWarning, MbInformation, IdOK);
    list->DeleteAsset();
    settle();
    EXPECT_EQ(assets("NEW-1"), 0);
}

TEST_F(InventoryList, AScheduleLineHeldElsewhereRollsTheWholeRemovalBack) {
    // The helper process acts as workstation WS-B. The "data" command points it at the same data
    // folder, and "lock" holds one schedule line of PW-201.
    fu::test::HelperProcess other("workstation", "WS-B");
    ASSERT_EQ(other.call("data " + folder), "ok");
    const std::string lineId = valueOf("SELECT * FROM [Maintenance Schedule] WHERE [Asset ID] = 'PW-201'", "ID");
    ASSERT_EQ(other.call("lock Maintenance Schedule " + lineId), "ok");
    const long before = readings("PW-201");
    auto* list = showList();
    select(*list, "PW-201");
    dialogs->expectMsgBox(kOdometerQuestion, MbYesNo | MbQuestion, IdYes);
    dialogs->expectMsgBox(kMaintenanceQuestion, MbYesNo | MbQuestion, IdYes);
    dialogs->expectMsgBox(kSureQuestion, MbYesNo | MbQuestion, IdYes);
    // The readings are deleted before the schedule lines, so when removing a held schedule line
    // fails, the rollback must also restore the readings.
    dialogs->expectMsgBox("Unable to remove asset's maintenance entries. Removal cancelled.", MbInformation, IdOK);
    list->DeleteAsset();
    settle();
    EXPECT_EQ(assets("PW-201"), 1);
    EXPECT_EQ(readings("PW-201"), before) << "the readings deleted first came back";
    const auto shown = column(*list->InventoryGrid, 1);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "PW-201"), shown.end());
    // Releases the helper's lock so the held line does not outlast this test.
    other.call("release");
}

TEST_F(InventoryList, DeletingAnAssetOpenInThisProgramsAssetWindowIsReportedAtOnce) {
    auto* list = showList();
    select(*list, "PW-401");
    // Opening the detail window for PW-401 makes it hold a transaction on that record inside this
    // program.
    list->ShowAssetDetail();
    settle();
    auto* maint = Forms::existing<frmInventoryMaint>();
    ASSERT_NE(maint, nullptr);
    ASSERT_TRUE(maint->HoldsTransaction());
    list->activateWindow();
    select(*list, "PW-401");
    dialogs->expectMsgBox(kOdometerQuestion, MbYesNo | MbQuestion, IdYes);
    dialogs->expectMsgBox(kMaintenanceQuestion, MbYesNo | MbQuestion, IdYes);
    dialogs->expectMsgBox(kSureQuestion, MbYesNo | MbQuestion, IdYes);
    dialogs->expectMsgBox("That record is open in another window of this program. Close it and try again.",
                          MbExclamation, IdOK);
    // The clock's sleep count is taken before the delete, so any wait spent retrying the lock
    // would show up as a difference.
    const int sleepsBefore = fakeClock().sleepCount();
    list->DeleteAsset();
    settle();
    EXPECT_EQ(fakeClock().sleepCount(), sleepsBefore) << "no wait on our own window";
    EXPECT_EQ(assets("PW-401"), 1);
    // The readings are still there, so the work done before the conflict was undone.
    EXPECT_GT(readings("PW-401"), 0) << "rolled back";
}

// The asset row held by another workstation is waited for a second at a time, with the
// notice after every eleventh conflict, and removed once that workstation lets it go.
TEST_F(InventoryList, AnAssetHeldByAnotherWorkstationIsWaitedForThenRemoved) {
    const std::string notice =
        "Could not update; currently locked by user 'Admin' on machine 'WS-B'.\nCheck other Fleet "
        "Upkeep workstations to make sure they exit their update.Then click OK to continue.";
    // pauses is the number of one-second sleeps before the helper releases the row, and notices is
    // the number of notice boxes that must appear meanwhile. 10 pauses give no notice, 11 give
    // one, and 22 give 22 / 11 = 2.
    struct Case {
        int pauses;
        int notices;
    } cases[] = {{10, 0}, {11, 1}, {22, 2}};
    // Each case gets its own asset (HELD-10, HELD-11, HELD-22), so every loop deletes a fresh row.
    for (const auto& c : cases)
        execute("INSERT INTO Vehicles ([Asset ID], Description) VALUES ('HELD-" + std::to_string(c.pauses) +
                "', 'Held Trailer')");
    fu::test::HelperProcess other("workstation", "WS-B");
    ASSERT_EQ(other.call("data " + folder), "ok");
    auto* list = showList();
    for (const auto& c : cases) {
        const std::string assetId = "HELD-" + std::to_string(c.pauses);
        const std::string id = valueOf("SELECT * FROM Vehicles WHERE [Asset ID] = '" + assetId + "'", "ID");
        ASSERT_EQ(other.call("lock Vehicles " + id), "ok");
        select(*list, assetId);
        const int sleepsBefore = fakeClock().sleepCount();
        // The hook is called with the running sleep count. When the number of sleeps since the
        // delete began reaches c.pauses, the helper releases the row, so the next attempt finds it
        // free.
        fakeClock().onSleep([&](int count) {
            if (count - sleepsBefore == c.pauses) {
                EXPECT_EQ(other.call("release"), "ok");
            }
        });
        dialogs->expectMsgBox(kSureQuestion, MbYesNo | MbQuestion, IdYes);
        for (int i = 0; i < c.notices; ++i) dialogs->expectMsgBox(notice, MbInformation, IdOK);
        dialogs->expectMsgBox(kWarning, MbInformation, IdOK);
        list->DeleteAsset();
        settle();
        // Clears the hook, which captures the loop's c and sleepsBefore by reference, so later
        // sleeps do not release anything.
        fakeClock().onSleep({});
        EXPECT_EQ(fakeClock().sleepCount() - sleepsBefore, c.pauses) << "removed on the first try after the release";
        // Zero pending dialogs means every queued box, notices included, was shown.
        EXPECT_EQ(dialogs->pending(), 0u) << c.pauses;
        EXPECT_EQ(assets(assetId), 0) << c.pauses;
        // The helper no longer finds the row, so the delete was committed and not just done inside
        // this program's transaction.
        EXPECT_EQ(other.call("exists Vehicles " + id), "no") << "seen from the other workstation";
        EXPECT_EQ(screenPointer(), PointerDefault);
        EXPECT_EQ(list->mousePointer(), PointerDefault);
    }
}

// Another workstation renamed the asset after the list was read and a new reading
// was filed under the old ID: the delete takes the children of the row it locked.
TEST_F(InventoryList, TheDeleteRemovesTheChildrenOfTheRowItLocked) {
    // The list is read and PK-302 made current before the other changes are made behind the list's
    // back.
    auto* list = showList();
    select(*list, "PK-302");
    const long own = readings("PK-302");
    ASSERT_GT(own, 0);
    execute("UPDATE Vehicles SET [Asset ID] = 'PK-309' WHERE [Asset ID] = 'PK-302'");
    execute("UPDATE [Odometer Entries] SET [Asset ID] = 'PK-309' WHERE [Asset ID] = 'PK-302'");
    // This reading is filed under the old ID after the rename, so it does not belong to the row
    // the delete locks.
    execute("INSERT INTO [Odometer Entries] ([Asset ID], Mileage) VALUES ('PK-302', 5)");
    dialogs->expectMsgBox(kOdometerQuestion, MbYesNo | MbQuestion, IdYes);
    dialogs->expectMsgBox(kMaintenanceQuestion, MbYesNo | MbQuestion, IdYes);
    dialogs->expectMsgBox(kSureQuestion, MbYesNo | MbQuestion, IdYes);
    dialogs->expectMsgBox(kWarning, MbInformation, IdOK);
    list->DeleteAsset();
    settle();
    // The renamed row and the readings moved along with it are gone, which shows the delete
    // followed the locked row's children rather than the ID shown in the grid.
    EXPECT_EQ(assets("PK-309"), 0);
    EXPECT_EQ(readings("PK-309"), 0);
    EXPECT_EQ(readings("PK-302"), 1) << "the reading filed under the old ID is not the deleted asset's";
}

TEST_F(InventoryList, AnAssetRemovedElsewhereIsNoLongerOnFile) {
    auto* list = showList();
    select(*list, "PW-401");
    // The row is deleted after select(), so the grid still shows an asset that no longer exists.
    execute("DELETE FROM Vehicles WHERE [Asset ID] = 'PW-401'");
    dialogs->expectMsgBox(kOdometerQuestion, MbYesNo | MbQuestion, IdYes);
    dialogs->expectMsgBox(kMaintenanceQuestion, MbYesNo | MbQuestion, IdYes);
    dialogs->expectMsgBox(kSureQuestion, MbYesNo | MbQuestion, IdYes);
    dialogs->expectMsgBox("That ID is no longer on file.", MbExclamation, IdOK);
    list->DeleteAsset();
    settle();
    // The readings remain, because the delete stops once it finds the asset row missing.
    EXPECT_GT(readings("PW-401"), 0);
}

TEST_F(InventoryList, EscapeClosesTheListAndItsUnloadCallsTheUnloadHook) {
    auto* list = showList();
    // The Close button is the form's Cancel button, so Escape presses it.
    EXPECT_TRUE(list->CloseButton->Cancel());
    list->CloseButton->click();
    settle();
    EXPECT_EQ(Forms::existing<frmInventoryList>(), nullptr);
    // lastUnloaded is recorded by the fixture's unload hook, which the list's Unload calls.
    EXPECT_EQ(lastUnloaded, "frmInventoryList");
}

}  // namespace
}  // namespace assets_test
