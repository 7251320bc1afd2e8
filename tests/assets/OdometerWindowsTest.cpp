/*
 * Tests for the odometer list and reading windows: how they are registered, adding a reading from
 * the asset window with its asset fixed or from the list with any asset, the list's order and its
 * readings without an asset, editing and deleting, the messages on an empty database, the mileage
 * box's key filter and the OK checks, the date check on leaving the box, a reading held by another
 * process, and a reading that no longer exists. Opening a new reading inserts a placeholder row at
 * once, which OK fills in and Cancel removes. The checks compare the windows with queries on
 * mainPath, with the user and time taken from the fixture's login and clock.
 */
#include <gtest/gtest.h>

#include "OdometerTestSupport.h"
#include "assets/ChildWindows.h"
#include "assets/frmOdometerList.h"
#include "assets/frmOdometerMaint.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"

namespace asset_child_test {
namespace {

using namespace fu::forms;
using fu::test::HelperProcess;

class OdometerWindows : public AssetChildTest {
protected:
    frmOdometerList& showList() {
        auto& list = Forms::get<frmOdometerList>();
        list.Show();
        settle();
        return list;
    }
    void press(DataGrid& g, int key) {
        int code = key;
        emit g.KeyDown(code, 0);
        settle();
    }
    // Makes each row current in turn until column 0, the ID, matches, leaving that row current;
    // FAIL only returns from this helper, so the calling test goes on.
    void selectId(DataGrid& g, long id) {
        for (int r = 0; r < g.RowCount(); ++r) {
            g.setRow(r);
            if (g.ColumnText(0) == std::to_string(id)) return;
        }
        FAIL() << "no row " << id;
    }
    // As the asset window's "Add" and "Show" of its odometer tab open the reading.
    frmOdometerMaint& openFromAsset(const std::string& assetId, bool addMode, long dataId) {
        auto& maint = Forms::get<frmOdometerMaint>();
        // The window is loaded, told its mode, ID and asset, and only then shown; an ID of -1 with
        // add mode asks for a new reading.
        maint.Load();
        maint.setAddMode(addMode);
        maint.setDataID(dataId);
        maint.setAssetID(assetId);
        maint.Show();
        settle();
        return maint;
    }
    std::string firstAsset() {
        // The lowest-ID real asset, skipping the DELETED row.
        return scalar(mainPath, "SELECT TOP 1 [Asset ID] FROM Vehicles WHERE [Asset ID] <> 'DELETED' ORDER BY ID");
    }
    // The count of all readings, used to see placeholder rows appear and go away.
    long readings() { return std::stol(scalar(mainPath, "SELECT COUNT(*) FROM [Odometer Entries]")); }
};

TEST_F(OdometerWindows, RegisteredUnderTheirClassNames) {
    // The registry is emptied first so that only what registerChildWindows adds is counted.
    Forms::clearRegistry();
    Assets::registerChildWindows();
    for (const char* name : {"frmOdometerList", "frmOdometerMaint", "frmSchedMaintAsset"})
        EXPECT_TRUE(Forms::isRegistered(name)) << name;
}

TEST_F(OdometerWindows, AReadingAddedFromTheAssetWindowKeepsItsAsset) {
    const std::string asset = firstAsset();
    const long before = readings();
    auto& maint = openFromAsset(asset, true, -1);
    ASSERT_NE(Forms::existing<frmOdometerMaint>(), nullptr);
    EXPECT_FALSE(maint.AssetCombo->isEnabled());
    // The combo holds only the fixed asset.
    EXPECT_EQ(maint.AssetCombo->ListCount(), 1);
    EXPECT_EQ(maint.AssetCombo->BoundText(), asset);
    const long id = maint.DataID;
    // A positive ID shows that the row already exists before OK is pressed.
    EXPECT_GT(id, 0);
    EXPECT_EQ(readings(), before + 1);  // the placeholder
    maint.MaskedEdit1->setText("12.5");
    // "3/4/2026" is read month first, so it is stored as 2026-03-04.
    maint.Text8->setText("3/4/2026");
    maint.Text3->setText("after the trip");
    maint.OKButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmOdometerMaint>(), nullptr);
    // rows joins columns with "|" and ends each row with ";"; Created By is the test login's user
    // and Date Created is the fake clock's time.
    EXPECT_EQ(rows(mainPath,
                   "SELECT [Asset ID], Mileage, [Date], Notes, [Created By], [Date Created] FROM "
                   "[Odometer Entries] WHERE ID = " +
                       std::to_string(id)),
              asset + "|12.5|2026-03-04 00:00:00|after the trip|ann|" + nowIso() + ";");
}

TEST_F(OdometerWindows, CancelOfANewReadingLeavesNoRowBehind) {
    const long before = readings();
    auto& maint = openFromAsset(firstAsset(), true, -1);
    EXPECT_EQ(readings(), before + 1);
    maint.CancelButton_Click();
    settle();
    // Cancel deleted the placeholder, so the count is back where it started.
    EXPECT_EQ(readings(), before);
    EXPECT_EQ(Forms::existing<frmOdometerMaint>(), nullptr);
}

TEST_F(OdometerWindows, ListInsertLetsTheUserChooseAnyAssetBySerialNumber) {
    auto& list = showList();
    const long before = readings();
    press(*list.grdOdometers, KeyInsert);
    auto* maint = Forms::existing<frmOdometerMaint>();
    ASSERT_NE(maint, nullptr);
    EXPECT_TRUE(maint->AddMode);
    EXPECT_TRUE(maint->AssetCombo->isEnabled());
    // Added from the list, the combo offers every vehicle.
    EXPECT_EQ(std::to_string(maint->AssetCombo->ListCount()), scalar(mainPath, "SELECT COUNT(*) FROM Vehicles"));
    // Listed by description, showing serial numbers.
    const std::string firstByDescription =
        scalar(mainPath, "SELECT TOP 1 [VIN/Serial Number] FROM Vehicles ORDER BY Description");
    // A null serial number comes back from scalar as "Null" and shows in the combo as empty text.
    EXPECT_EQ(maint->AssetCombo->itemText(0).toStdString(), firstByDescription == "Null" ? "" : firstByDescription);
    const std::string chosen = scalar(mainPath, "SELECT [Asset ID] FROM Vehicles WHERE ID = 3");
    // The asset is chosen by its bound Asset ID even though the combo shows serial numbers.
    maint->AssetCombo->setBoundText(chosen);
    maint->MaskedEdit1->setText("5");
    const long id = maint->DataID;
    maint->OKButton_Click();
    settle();
    EXPECT_EQ(readings(), before + 1);
    EXPECT_EQ(scalar(mainPath, "SELECT [Asset ID] FROM [Odometer Entries] WHERE ID = " + std::to_string(id)), chosen);
}

TEST_F(OdometerWindows, TheListIsOrderedByAssetAndMileageAndShowsOrphanReadings) {
    // GONE-1 has no vehicle row, so this reading has no asset; it must still be listed, with the
    // description columns empty.
    execute(mainPath, "INSERT INTO [Odometer Entries] ([Asset ID], Mileage) VALUES ('GONE-1', 7)");
    const std::string asset = firstAsset();
    // A mileage of 0.5 sorts ahead of that asset's other readings.
    execute(mainPath, "INSERT INTO [Odometer Entries] ([Asset ID], Mileage) VALUES ('" + asset + "', 0.5)");
    auto& list = showList();
    auto& g = *list.grdOdometers;
    ASSERT_EQ(g.RowCount(), readings());
    std::string lastAsset;
    // An empty asset and a mileage of -1 sort before any real row, so the first row passes both
    // order checks.
    double lastMileage = -1;
    bool sawOrphan = false;
    for (int r = 0; r < g.RowCount(); ++r) {
        g.setRow(r);
        const std::string a = g.ColumnText(1);
        // Column 5 holds the mileage.
        const double m = std::stod(g.ColumnText(5));
        if (a == lastAsset) {
            EXPECT_LE(lastMileage, m) << "row " << r;
        }
        // Asset IDs never go down from one row to the next.
        EXPECT_LE(lastAsset, a);
        if (a == "GONE-1") {
            sawOrphan = true;
            EXPECT_EQ(g.ColumnText(2), "");
            EXPECT_EQ(g.ColumnText(3), "");
        } else {
            EXPECT_NE(g.ColumnText(2), "") << a;
        }
        lastAsset = a;
        lastMileage = m;
    }
    EXPECT_TRUE(sawOrphan);
}

TEST_F(OdometerWindows, AReadingOpenedFromTheListIsEditedAndDeleted) {
    auto& list = showList();
    auto& g = *list.grdOdometers;
    selectId(g, 2);
    const std::string asset = g.ColumnText(1);
    press(g, KeySpace);
    auto* maint = Forms::existing<frmOdometerMaint>();
    ASSERT_NE(maint, nullptr);
    EXPECT_FALSE(maint->AssetCombo->isEnabled());
    EXPECT_EQ(maint->AssetCombo->BoundText(), asset);
    maint->MaskedEdit1->setText("99");
    maint->OKButton_Click();
    settle();
    // Editing stamps Updated By and Last Updated with the login's user and the clock's time.
    EXPECT_EQ(rows(mainPath, "SELECT Mileage, [Updated By], [Last Updated] FROM [Odometer Entries] WHERE ID = 2"),
              "99|ann|" + nowIso() + ";");
    // The reading window has closed, so the list is activated again before its keys are used.
    list.activateWindow();
    settle();
    selectId(g, 2);
    dialogs->expectMsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion, IdYes);
    press(g, KeyDelete);
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM [Odometer Entries] WHERE ID = 2"), "0");
}

TEST_F(OdometerWindows, WithoutAssetsOrReadingsTheListSaysSo) {
    execute(mainPath, "DELETE FROM [Odometer Entries]");
    auto& list = showList();
    dialogs->expectMsgBox("There are no records for which to display detail.", MbOKOnly, IdOK);
    // With readings deleted but assets still present, Delete on the empty list shows the
    // no-records message.
    press(*list.grdOdometers, KeyDelete);
    execute(mainPath, "DELETE FROM [Vehicles]");
    dialogs->expectMsgBox("You must first define some Assets.", MbExclamation, IdOK);
    // Once the vehicles are gone too, Insert refuses and opens no reading window.
    press(*list.grdOdometers, KeyInsert);
    EXPECT_EQ(Forms::existing<frmOdometerMaint>(), nullptr);
}

TEST_F(OdometerWindows, TheMileageBoxTakesDigitsAndOnePointOnly) {
    auto& maint = openFromAsset(firstAsset(), true, -1);
    maint.MaskedEdit1->setFocus();
    maint.MaskedEdit1->setText("");
    const int beeps = beepCount();
    // Of "12a.5.x" the box keeps 1, 2, the first point and 5; the letter a, the second point and x
    // are refused, giving three beeps.
    for (char c : std::string("12a.5.x")) typeKey(maint.MaskedEdit1, c);
    EXPECT_EQ(maint.MaskedEdit1->Text(), "12.5");
    EXPECT_EQ(beepCount() - beeps, 3);
    maint.CancelButton_Click();
}

TEST_F(OdometerWindows, OkRefusesAMissingOrNonNumericMileageAndABadDate) {
    const long before = readings();
    auto& maint = openFromAsset(firstAsset(), true, -1);
    struct Case {
        std::string mileage, date, message;
    };
    // setText goes around the key filter, so these values reach OK; each is refused with a
    // critical box and the window stays open.
    const Case cases[] = {
        {"", "", "You forgot to fill in the mileage."},
        {"12a", "", "The mileage is not numeric. Please check."},  // pasted, past the key check
        {"1.2.3", "", "The mileage is not numeric. Please check."},
        {"-5", "", "The mileage is not numeric. Please check."},
        {std::string(310, '9'), "", "The mileage is not numeric. Please check."},  // beyond any number
        {"0x1A", "", "The mileage is not numeric. Please check."},
        {"nan", "", "The mileage is not numeric. Please check."},
    };
    for (const auto& c : cases) {
        maint.MaskedEdit1->setText(c.mileage);
        maint.Text8->setText(c.date);
        dialogs->expectMsgBox(c.message, MbCritical, IdOK);
        maint.OKButton_Click();
        settle();
        // verifyAllShown confirms that the scripted box actually appeared.
        EXPECT_TRUE(dialogs->verifyAllShown()) << c.mileage;
        EXPECT_NE(Forms::existing<frmOdometerMaint>(), nullptr) << c.mileage;
    }
    maint.MaskedEdit1->setText("8");
    // A parsed year before 1800 is refused with its own message.
    maint.Text8->setText("1/1/1700");
    dialogs->expectMsgBox("Year cannot be less than 1800. Please try again.", MbExclamation, IdOK);
    maint.OKButton_Click();
    settle();
    EXPECT_NE(Forms::existing<frmOdometerMaint>(), nullptr);
    maint.Text8->setText("");
    const long id = maint.DataID;
    maint.OKButton_Click();  // an empty date is accepted
    settle();
    EXPECT_EQ(Forms::existing<frmOdometerMaint>(), nullptr);
    EXPECT_EQ(readings(), before + 1);
    // The empty date is stored as Null.
    EXPECT_EQ(scalar(mainPath, "SELECT [Date] FROM [Odometer Entries] WHERE ID = " + std::to_string(id)), "Null");
}

TEST_F(OdometerWindows, AnOldDateIsRefusedOnLeavingTheBoxUnlessCancelling) {
    auto& maint = openFromAsset(firstAsset(), true, -1);
    maint.activateWindow();
    maint.Text8->setFocus();
    settle();
    maint.Text8->setText("2/3/1799");
    dialogs->expectMsgBox("Year cannot be less than 1800. Please try again.", MbExclamation, IdOK);
    // Moving the focus out of the date box runs the year check.
    maint.Text3->setFocus();
    settle();
    EXPECT_TRUE(dialogs->verifyAllShown());
    // Back in the date box; pressing Cancel there leaves without the check.
    emit maint.CancelButton->MouseDown(1, 0, 0, 0);
    // With the mouse down on Cancel, leaving the box shows no box; none is scripted, so one would
    // fail the test.
    maint.Text3->setFocus();
    settle();
    maint.CancelButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmOdometerMaint>(), nullptr);
}

TEST_F(OdometerWindows, AReadingHeldElsewhereOpensReadOnlyAndCancelClosesIt) {
    // A helper process posing as workstation WS-B opens the same database and holds reading 3 for
    // editing.
    HelperProcess other(fu::test::kRowHolderMode, "WS-B");
    ASSERT_EQ(other.call("open " + mainPath), "ok");
    ASSERT_EQ(other.call("edit Odometer Entries|ID = 3"), "ok");
    const std::string before = rows(mainPath, "SELECT * FROM [Odometer Entries] WHERE ID = 3");
    const std::string asset = scalar(mainPath, "SELECT [Asset ID] FROM [Odometer Entries] WHERE ID = 3");
    // Two boxes appear in this order: the lock notice, then the notice that the record cannot be
    // changed now.
    dialogs->expectMsgBox("Record is currently locked elsewhere.", MbInformation, IdOK);
    dialogs->expectMsgBox(lockedNotice, MbExclamation, IdOK);
    auto& maint = openFromAsset(asset, false, 3);
    ASSERT_NE(Forms::existing<frmOdometerMaint>(), nullptr);
    // The window opens read-only, without its OK button.
    EXPECT_TRUE(maint.OKButton->isHidden());
    maint.MaskedEdit1->setText("1");
    maint.CancelButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmOdometerMaint>(), nullptr);
    // The mileage typed before Cancel is thrown away and the row is unchanged.
    EXPECT_EQ(rows(mainPath, "SELECT * FROM [Odometer Entries] WHERE ID = 3"), before);
}

TEST_F(OdometerWindows, AVanishedReadingClosesTheWindowWithTheRereadMessage) {
    dialogs->expectMsgBox("Internal Error. Unable to re-read Odometer #123456's record.", MbOKOnly, IdOK);
    // The reading does not exist, so the window shows the reread message and closes itself.
    openFromAsset(firstAsset(), false, 123456);
    EXPECT_EQ(Forms::existing<frmOdometerMaint>(), nullptr);
}

}  // namespace
}  // namespace asset_child_test
