/*
 * Tests that the asset window's maintenance, schedule and odometer grids open the real child
 * windows: Insert opens a new entry, Space opens the current one, and Delete removes it after a
 * confirmation box. Each test opens asset 3 with openAsset, presses keys on a grid, ends the child
 * window with OK or Cancel, then calls comeBack before checking the grid against the database. The
 * expected counts and values are read from mainPath with scalar queries, so they follow whatever
 * the delivered data holds.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include <functional>

#include "AssetLedgerTestSupport.h"
#include "assets/AssetWindows.h"
#include "assets/ChildWindows.h"
#include "assets/frmInventoryList.h"
#include "assets/frmInventoryMaint.h"
#include "assets/frmOdometerMaint.h"
#include "assets/frmSchedMaintAsset.h"
#include "ledger/frmTransactionMaint.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/TabControl.h"
#include "platform/forms/TextBox.h"
#include "shared/GenericToolsOpeners.h"

namespace asset_child_test {
namespace {

using namespace fu::forms;

// The asset window's schedule and odometer tabs with the real child windows.
class AssetWindowHistory : public AssetLedgerTest {
protected:
    // Counts an asset's rows in the named table and returns the count as text, which callers turn
    // into a number with std::stol; the brackets let table names with spaces such as Odometer
    // Entries be used.
    std::string count(const std::string& table, const std::string& asset) {
        return scalar(mainPath, "SELECT COUNT(*) FROM [" + table + "] WHERE [Asset ID] = '" + asset + "'");
    }
};

TEST_F(AssetWindowHistory, ReadingsAreAddedShownAndRemovedFromTheOdometerTab) {
    auto* maint = openAsset(3);
    ASSERT_NE(maint, nullptr);
    const std::string asset = maint->AssetText->Text();
    const long before = std::stol(count("Odometer Entries", asset));
    // The odometer tab shows every reading of the asset, so its row count equals the table's count
    // for that asset.
    ASSERT_EQ(maint->OdometerGrid->RowCount(), before);
    press(*maint->OdometerGrid, KeyInsert);
    auto* reading = Forms::existing<frmOdometerMaint>();
    ASSERT_NE(reading, nullptr);
    EXPECT_EQ(reading->AssetID, asset);
    // Opened from the asset window, the reading's asset is fixed to that asset and cannot be
    // changed.
    EXPECT_FALSE(reading->AssetCombo->isEnabled());
    reading->MaskedEdit1->setText("123456.7");
    reading->OKButton_Click();
    settle();
    comeBack(maint);
    EXPECT_EQ(maint->OdometerGrid->RowCount(), before + 1);
    // Highest mileage first: the new reading heads the grid.
    maint->OdometerGrid->setRow(0);
    // Column 0 holds the reading's ID, which is used below to look the row up in the table and to
    // check which reading Space opens.
    const std::string id = maint->OdometerGrid->ColumnText(0);
    EXPECT_EQ(scalar(mainPath, "SELECT Mileage FROM [Odometer Entries] WHERE ID = " + id), "123456.7");
    press(*maint->OdometerGrid, KeySpace);
    reading = Forms::existing<frmOdometerMaint>();
    ASSERT_NE(reading, nullptr);
    // Space opens the existing reading for editing rather than adding a new one.
    EXPECT_FALSE(reading->AddMode);
    EXPECT_EQ(std::to_string(reading->DataID), id);
    reading->CancelButton_Click();
    settle();
    comeBack(maint);
    maint->OdometerGrid->setRow(0);
    // The confirmation is scripted before the key press because the box appears while the delete
    // runs, and IdYes answers it.
    dialogs->expectMsgBox("Are you sure you want to remove this entry?", MbYesNo | MbQuestion, IdYes);
    press(*maint->OdometerGrid, KeyDelete);
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM [Odometer Entries] WHERE ID = " + id), "0");
    EXPECT_EQ(maint->OdometerGrid->RowCount(), before);
}

TEST_F(AssetWindowHistory, ScheduleLinesAreAddedWithTheNextNumberAndRemoved) {
    auto* maint = openAsset(3);
    ASSERT_NE(maint, nullptr);
    const std::string asset = maint->AssetText->Text();
    // MAX comes back as "Null" when the asset has no schedule lines, so the next line number is 1;
    // with a largest of 4 the new line shows 5.
    const std::string largest =
        scalar(mainPath, "SELECT MAX([Line Item]) FROM [Maintenance Schedule] WHERE [Asset ID] = '" + asset + "'");
    const long before = std::stol(count("Maintenance Schedule", asset));
    press(*maint->grdSchedule, KeyInsert);
    auto* line = Forms::existing<frmSchedMaintAsset>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->AssetID, asset);
    EXPECT_EQ(line->Text8->Text(), std::to_string((largest == "Null" ? 0 : std::stol(largest)) + 1));
    // The ID is kept before OK because the window closes on OK.
    const long id = line->DataID;
    line->Text11->setText("5000");
    line->OKButton_Click();
    settle();
    comeBack(maint);
    ASSERT_EQ(maint->grdSchedule->RowCount(), before + 1);
    // The loop stops with the new line current; if no row matched, the last row would stay
    // current.
    for (int r = 0; r < maint->grdSchedule->RowCount(); ++r) {
        maint->grdSchedule->setRow(r);
        if (maint->grdSchedule->ColumnText(0) == std::to_string(id)) break;
    }
    press(*maint->grdSchedule, KeySpace);
    line = Forms::existing<frmSchedMaintAsset>();
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->AddMode);
    EXPECT_EQ(line->DataID, id);
    EXPECT_EQ(line->Text11->Text(), "5000");
    line->CancelButton_Click();
    settle();
    comeBack(maint);
    for (int r = 0; r < maint->grdSchedule->RowCount(); ++r) {
        maint->grdSchedule->setRow(r);
        if (maint->grdSchedule->ColumnText(0) == std::to_string(id)) break;
    }
    dialogs->expectMsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion, IdYes);
    press(*maint->grdSchedule, KeyDelete);
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM [Maintenance Schedule] WHERE ID = " + std::to_string(id)), "0");
    EXPECT_EQ(maint->grdSchedule->RowCount(), before);
}

// A child window opened from a history grid hands the focus back to that grid when it
// closes, with the grid's tab page in front, so the user goes on with the grid's keys.
TEST_F(AssetWindowHistory, WhenAChildWindowClosesTheFocusIsBackInTheGridItWasOpenedFrom) {
    auto* maint = openAsset(3);
    ASSERT_NE(maint, nullptr);
    // Each case names a grid, the tab page it sits on, and how to cancel the child window its
    // Insert opens.
    struct Case {
        DataGrid* grid;
        int tab;
        std::function<void()> cancelChild;
    } cases[] = {
        {maint->grdMaintenance, 1, [] { Forms::existing<frmTransactionMaint>()->CancelButton_Click(); }},
        {maint->grdSchedule, 2, [] { Forms::existing<frmSchedMaintAsset>()->CancelButton_Click(); }},
        {maint->OdometerGrid, 4, [] { Forms::existing<frmOdometerMaint>()->CancelButton_Click(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grid->Name());
        // The window is activated and its tab shown first so that the grid can take the focus.
        maint->activateWindow();
        maint->SSIndexTab1->setTab(c.tab);
        c.grid->setFocus();
        settle();
        ASSERT_TRUE(c.grid->hasFocus());
        // The user was in the Entry Date box before, so that is the window's focus memory.
        press(*c.grid, KeyInsert);
        // Cancelling saves nothing, so only where the focus lands is being checked.
        c.cancelChild();
        settle();
        comeBack(maint);
        // On failure the message prints the window's FocusTabIndex and the focused widget's object
        // name, or "none".
        EXPECT_EQ(maint->SSIndexTab1->Tab(), c.tab)
            << maint->FocusTabIndex() << " "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
        EXPECT_TRUE(c.grid->hasFocus());
        // The window's own boxes come first again once the user goes there.
        maint->Text3->SetFocus();
        settle();
    }
}

}  // namespace
}  // namespace asset_child_test
