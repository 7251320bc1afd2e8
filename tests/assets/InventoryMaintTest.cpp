/*
 * Tests the asset detail window, opened over the list through GenericTools::ShowDetailForm in add
 * mode (id -1) or edit mode (a Vehicles row ID). The fixture shows the list in SetUp because
 * open() passes the list's grid and RowOfGrid. It reads stored fields back by row ID as text, and
 * it leaves boxes with a real Tab key. The cases cover the placeholder row committed in add mode,
 * what OK stores and stamps, validation refusals that keep the window, its edits and its
 * transaction, read-only opening when another workstation holds the record, photos, the non-fuel
 * filter and the layout on resize. Expected message boxes are queued before the action that shows
 * them, and settle() runs pending events after each step.
 */
#include <gtest/gtest.h>

#include "AssetTestSupport.h"
#include "EventLoop.h"
#include "HelperProcess.h"
#include "assets/frmInventoryList.h"
#include "assets/frmInventoryMaint.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Label.h"
#include "platform/forms/TabControl.h"
#include "platform/forms/TextBox.h"
#include "shared/GenericToolsOpeners.h"

namespace assets_test {
namespace {

using namespace fu::forms;
using fu::test::mouseClick;
using fu::test::pressKey;
using fu::test::typeText;

// The same message covers an empty Asset ID, one already on file and the run of tildes tried
// below.
constexpr const char* kAssetIdMessage = "You must assign a unique Asset ID to this entry.";

class InventoryMaint : public AssetTest {
protected:
    // The list must be shown before any detail window opens, because open() passes the list's grid
    // and row to ShowDetailForm.
    void SetUp() override {
        AssetTest::SetUp();
        list = &Forms::get<frmInventoryList>();
        list->Show();
        settle();
    }
    long idOf(const std::string& assetId) {
        // std::stol throws if the query yields no number. The returned ID is the row key that
        // open() and field() expect.
        return std::stol(valueOf("SELECT * FROM Vehicles WHERE [Asset ID] = '" + assetId + "'", "ID"));
    }
    frmInventoryMaint* open(bool addMode, long id) {
        // In add mode id is -1. The call returns through Forms::existing, so it gives nullptr when
        // no detail window ended up open.
        GenericTools::ShowDetailForm(*list->InventoryGrid, Forms::get<frmInventoryMaint>(), addMode, id,
                                     list->RowOfGrid, true);
        settle();
        return Forms::existing<frmInventoryMaint>();
    }
    std::string field(long id, const std::string& name) {
        // Values come back as text, with dates written as "YYYY-MM-DD hh:mm:ss" and missing values
        // as "Null", as the expectations below show.
        return valueOf("SELECT * FROM Vehicles WHERE ID = " + std::to_string(id), name);
    }
    // Leaves a box the way the user does, with Tab.
    void tabOut(QWidget* w) {
        // A real key press runs the box's leave-focus check, which SetFocus on another control
        // does not do in these tests.
        pressKey(w, Qt::Key_Tab);
        settle();
    }
    frmInventoryList* list = nullptr;
};

TEST_F(InventoryMaint, ANewAssetsPlaceholderExistsAtOnceAndCancelRemovesIt) {
    fu::test::HelperProcess other("workstation", "WS-B");
    ASSERT_EQ(other.call("data " + folder), "ok");
    auto* maint = open(true, -1);
    ASSERT_NE(maint, nullptr);
    const long id = maint->DataID;
    // The base data holds 12 Vehicles rows, so a new placeholder's ID must be above 12.
    ASSERT_GT(id, 12);
    // The helper sees the placeholder, so add mode committed the row as the window opened.
    EXPECT_EQ(other.call("exists Vehicles " + std::to_string(id)), "yes") << "committed for everyone to see";
    EXPECT_EQ(maint->Caption(), "Detail for New Asset");
    EXPECT_TRUE(maint->AssetText->isEnabled());
    EXPECT_TRUE(maint->cmdRename->isHidden());
    EXPECT_EQ(maint->txtUsage->Text(), "0");
    EXPECT_EQ(maint->txtDue->Text(), "") << "nothing to report on an asset without an ID";
    EXPECT_EQ(QApplication::focusWidget(), maint->AssetText->editor()) << "a new asset starts in the Asset ID box";
    // A real click on Cancel deletes the placeholder row, which the helper then no longer finds.
    mouseClick(maint->CancelButton);
    settle();
    EXPECT_EQ(Forms::existing<frmInventoryMaint>(), nullptr);
    EXPECT_EQ(other.call("exists Vehicles " + std::to_string(id)), "no");
    EXPECT_EQ(lastUnloaded, "frmInventoryMaint") << "the asset window's Unload runs the unload hook too";
}

TEST_F(InventoryMaint, OKStoresEveryFieldAndTheCreationPair) {
    auto* maint = open(true, -1);
    ASSERT_NE(maint, nullptr);
    const long id = maint->DataID;
    // Each box is focused first so that typeText sends its keystrokes to that box's editor.
    maint->AssetText->SetFocus();
    typeText(maint->AssetText->editor(), "ab-12");
    EXPECT_EQ(maint->AssetText->Text(), "AB-12");
    maint->Text9->SetFocus();
    typeText(maint->Text9->editor(), "front loader");
    EXPECT_EQ(maint->Text9->Text(), "Front Loader");
    maint->Text12->SetFocus();
    typeText(maint->Text12->editor(), "vin9x");
    EXPECT_EQ(maint->Text12->Text(), "VIN9X");
    maint->Text14->SetFocus();
    const int beeps = beepCount();
    // The model year box keeps only digits, so "20x24" becomes "2024" and the refused "x" beeps
    // once.
    typeText(maint->Text14->editor(), "20x24");
    EXPECT_EQ(maint->Text14->Text(), "2024");
    EXPECT_EQ(beepCount(), beeps + 1);
    // Dates are read month first, so "1/2/2024" is stored as January 2. An empty date box stores
    // Null.
    maint->Text3->setText("1/2/2024");
    maint->Text16->setText("12/31/2023");
    maint->Text17->setText("");
    maint->Text13->setText("YD1");
    maint->Text15->setText("VEH");
    maint->Text1->setText("1234.5");
    maint->Text20->setText("M");
    maint->Text8->setText("Bought used.");
    // The combos show names but store keys, so the Division ID stored is PARK rather than the
    // name.
    maint->dcDivisions->setText("Parks And Recreation");
    maint->dcClasses->setText("Pickup Trucks");
    maint->dcFuelTypes->setBoundText("2");
    maint->chkNotInService->setValue(Checked);
    maint->OKButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmInventoryMaint>(), nullptr);
    // Add mode stamps only the creation pair, which is why Updated By and Last Updated stay Null.
    const std::pair<const char*, std::string> expected[] = {{"Asset ID", "AB-12"},
                                                            {"Description", "Front Loader"},
                                                            {"VIN/Serial Number", "VIN9X"},
                                                            {"Model Year", "2024"},
                                                            {"Entry Date", "2024-01-02 00:00:00"},
                                                            {"Purchase Date", "2023-12-31 00:00:00"},
                                                            {"Replacement Date", "Null"},
                                                            {"Location ID", "YD1"},
                                                            {"Type", "VEH"},
                                                            {"Purchase Price", "1234.5"},
                                                            {"Meter Type", "M"},
                                                            {"Notes", "Bought used."},
                                                            {"Division ID", "PARK"},
                                                            {"Class ID", "PU"},
                                                            {"Fuel Type", "2"},
                                                            {"No_Longer_In_Service", "True"},
                                                            {"Created By", "ann"},
                                                            {"Date Created", "2026-06-15 10:30:00"},
                                                            {"Updated By", "Null"},
                                                            {"Last Updated", "Null"}};
    for (const auto& [name, value] : expected) EXPECT_EQ(field(id, name), value) << name;
}

TEST_F(InventoryMaint, AnExistingAssetOpensEditableWithItsFieldsAndEditModeStamps) {
    const long id = idOf("PW-101");
    auto* maint = open(false, id);
    ASSERT_NE(maint, nullptr);
    EXPECT_EQ(maint->Caption(), "Detail for Asset ID PW-101");
    // In edit mode the Asset ID box is disabled and changes go through the Rename button instead.
    EXPECT_FALSE(maint->AssetText->isEnabled());
    EXPECT_FALSE(maint->cmdRename->isHidden());
    EXPECT_TRUE(maint->HoldsTransaction());
    EXPECT_EQ(maint->dcDivisions->Text(), "Public Works");
    // Both sides go through the same DateTime conversion, so the check holds whatever the stored
    // time of day is.
    EXPECT_EQ(maint->Text16->Text(), fu::sys::DateTime::fromIso(field(id, "Purchase Date"))->toShortDate());
    EXPECT_EQ(QApplication::focusWidget(), maint->Text3->editor()) << "an existing asset starts in Entry Date";
    EXPECT_EQ(maint->txtDueBy->Text(), "6/29/2026");
    EXPECT_EQ(maint->txtDue->Text().rfind("Maintenance Schedule as of 6/15/2026 10:30:00 AM", 0), 0U)
        << maint->txtDue->Text();
    EXPECT_GT(maint->OdometerGrid->RowCount(), 0);
    EXPECT_GT(maint->grdSchedule->RowCount(), 0);
    EXPECT_GT(maint->grdMaintenance->RowCount(), 0);
    // A posted transaction exists for this asset, so its fuel type cannot be changed.
    EXPECT_FALSE(maint->dcFuelTypes->isEnabled()) << "posted transactions fix the fuel type";
    maint->Text9->setText("Half Ton Pickup Truck");
    maint->OKButton_Click();
    settle();
    EXPECT_EQ(field(id, "Description"), "Half Ton Pickup Truck");
    EXPECT_EQ(field(id, "Updated By"), "ann");
    EXPECT_EQ(field(id, "Last Updated"), "2026-06-15 10:30:00");
    // An edit sets the update pair and leaves the creation pair as it was.
    EXPECT_EQ(field(id, "Created By"), "Admin") << "the creation pair stays";
}

TEST_F(InventoryMaint, CancelInEditModeDiscardsTheEdit) {
    const long id = idOf("PW-102");
    auto* maint = open(false, id);
    ASSERT_NE(maint, nullptr);
    maint->Text9->setText("Changed");
    maint->CancelButton_Click();
    settle();
    EXPECT_EQ(field(id, "Description"), "Three Quarter Ton Pickup");
    // Updated By is still Null, which shows that Cancel saved nothing at all.
    EXPECT_EQ(field(id, "Updated By"), "Null");
}

// Refusals of the Asset ID, in add mode and (through code, the box being disabled
// there) in edit mode alike.
TEST_F(InventoryMaint, TheAssetIdMustBeGivenUniqueAndNotTheNoAssetKey) {
    // Cases: an empty ID; "pw-101", refused as a duplicate, which shows the check ignores case; a
    // run of tildes; in edit mode, PW-401 renamed to PK-101 in either case; and leading or
    // trailing blanks, which have their own message.
    const char* const blanks = "An Asset ID cannot begin or end with a blank.";
    const struct {
        bool addMode;
        const char* typed;
        const char* message;
    } cases[] = {{true, "", kAssetIdMessage},
                 {true, "pw-101", kAssetIdMessage},
                 {true, "~~~~~~~~~~~~", kAssetIdMessage},
                 {false, "PK-101", kAssetIdMessage},
                 {false, "pk-101", kAssetIdMessage},
                 {true, "PW-101 ", blanks},
                 {true, " NEW-1", blanks}};
    for (const auto& c : cases) {
        // Every case opens a fresh window, and the edit-mode cases always use PW-401.
        auto* maint = open(c.addMode, c.addMode ? -1 : idOf("PW-401"));
        ASSERT_NE(maint, nullptr);
        maint->AssetText->setText(c.typed);
        dialogs->expectMsgBox(c.message, MbInformation, IdOK);
        maint->OKButton_Click();
        settle();
        ASSERT_NE(Forms::existing<frmInventoryMaint>(), nullptr) << c.typed;
        // After a refusal the Asset ID box is enabled and focused, even in edit mode where it
        // started out disabled.
        EXPECT_TRUE(maint->AssetText->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), maint->AssetText->editor()) << c.typed;
        // Cancel drops each add-mode placeholder, so the count returns to the 12 base rows.
        maint->CancelButton_Click();
        settle();
    }
    EXPECT_EQ(countOf("SELECT * FROM Vehicles"), 12) << "every placeholder went again";
    EXPECT_EQ(field(idOf("PW-401"), "Asset ID"), "PW-401");
}

TEST_F(InventoryMaint, ABadModelYearOrDateStopsOK) {
    auto* maint = open(false, idOf("PW-401"));
    ASSERT_NE(maint, nullptr);
    maint->Text14->setText("20a4");
    // A bad model year is reported with a critical box and stops OK before the dates are checked.
    dialogs->expectMsgBox("The model year must be a valid number. Please check.", MbCritical, IdOK);
    maint->OKButton_Click();
    settle();
    ASSERT_NE(Forms::existing<frmInventoryMaint>(), nullptr);
    // The year is cleared so that only the date check can fail this time.
    maint->Text14->setText("");
    maint->Text17->setText("13/45/2001");
    dialogs->expectMsgBox("That is not a valid date. Please try again.", MbExclamation, IdOK);
    maint->OKButton_Click();
    settle();
    ASSERT_NE(Forms::existing<frmInventoryMaint>(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), maint->Text17->editor());
}

TEST_F(InventoryMaint, ADateIsCheckedOnLeavingItsBoxButACancelClickIsNotTrapped) {
    auto* maint = open(false, idOf("PW-401"));
    ASSERT_NE(maint, nullptr);
    maint->Text3->SetFocus();
    settle();
    maint->Text3->setText("13/45/2001");
    dialogs->expectMsgBox("That is not a valid date. Please try again.", MbExclamation, IdOK);
    // Tab runs the leave-focus date check, which shows the message and puts the focus back in the
    // box.
    tabOut(maint->Text3->editor());
    EXPECT_EQ(QApplication::focusWidget(), maint->Text3->editor()) << "the focus went back";
    // No box is queued for this click, because pressing Cancel skips the date check on the box it
    // leaves.
    mouseClick(maint->CancelButton);
    settle();
    EXPECT_EQ(Forms::existing<frmInventoryMaint>(), nullptr) << "Cancel closed the window without the message";
}

TEST_F(InventoryMaint, EnterInTheNotesBoxStartsANewLineAndShowsTheNotesTab) {
    auto* maint = open(false, idOf("PW-401"));
    ASSERT_NE(maint, nullptr);
    EXPECT_TRUE(maint->OKButton->Default());
    maint->Text8->SetFocus();
    settle();
    // Focusing the Notes box brings its tab (index 3) to the front and takes Default from OK, so
    // Enter starts a new line instead of saving.
    EXPECT_EQ(maint->SSIndexTab1->Tab(), 3);
    EXPECT_FALSE(maint->OKButton->Default());
    maint->Text3->SetFocus();
    settle();
    EXPECT_TRUE(maint->OKButton->Default());
}

TEST_F(InventoryMaint, AnAssetOpenOnAnotherWorkstationOpensReadOnlyAndTheOtherOKCommits) {
    fu::test::HelperProcess other("workstation", "WS-B");
    ASSERT_EQ(other.call("data " + folder), "ok");
    const long id = idOf("UT-101");
    // The helper opens its own editable window on UT-101 first, so ours must open read-only.
    ASSERT_EQ(other.call("window " + std::to_string(id)), "editable");
    dialogs->expectMsgBox(
        "This record is apparently being updated elsewhere. You will not be able to change any information at this "
        "time.",
        MbInformation, IdOK);
    // The second box lists the computers in use, this one and WS-B.
    dialogs->expectMsgBox("Current Computers In Use:\nWS-A\nWS-B\n", MbInformation, IdOK);
    auto* maint = open(false, id);
    ASSERT_NE(maint, nullptr);
    EXPECT_TRUE(maint->ReadOnly());
    EXPECT_FALSE(maint->HoldsTransaction());
    EXPECT_FALSE(maint->Text9->isEnabled());
    EXPECT_FALSE(maint->dcDivisions->isEnabled());
    EXPECT_FALSE(maint->dcFuelTypes->isEnabled());
    // Only Cancel stays enabled in a read-only window.
    EXPECT_TRUE(maint->CancelButton->isEnabled());
    maint->CancelButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmInventoryMaint>(), nullptr);
    // The helper types a new description and presses OK in its own window. The values stored
    // afterwards are the helper's, since ours saved nothing.
    EXPECT_EQ(other.call("describe Utility Body Truck"), "ok");
    EXPECT_EQ(other.call("ok"), "closed");
    EXPECT_EQ(field(id, "Description"), "Utility Body Truck");
    EXPECT_EQ(field(id, "Updated By"), "bob");
}

// In a read-only window a chosen photograph is not stored: nothing is written and
// nothing committed.
TEST_F(InventoryMaint, AReadOnlyWindowStoresNoPhotograph) {
    fu::test::HelperProcess other("workstation", "WS-B");
    ASSERT_EQ(other.call("data " + folder), "ok");
    const long id = idOf("UT-201");
    // This time a plain row lock, rather than an open window, is what makes our window read-only.
    ASSERT_EQ(other.call("lock Vehicles " + std::to_string(id)), "ok");
    dialogs->expectMsgBox(
        "This record is apparently being updated elsewhere. You will not be able to change any information at this "
        "time.",
        MbInformation, IdOK);
    dialogs->expectMsgBox("Current Computers In Use:\nWS-A\nWS-B\n", MbInformation, IdOK);
    auto* maint = open(false, id);
    ASSERT_NE(maint, nullptr);
    ASSERT_TRUE(maint->ReadOnly());
    EXPECT_FALSE(maint->cmdPicture(1)->isEnabled()) << "Add Photo is an edit, disabled like the fields";
    // Writes a small real image into the data folder so that setPhoto gets a readable file.
    QImage pic(8, 8, QImage::Format_RGB32);
    pic.fill(Qt::red);
    const std::string path = dataPath("pic.png");
    ASSERT_TRUE(pic.save(QString::fromStdString(path)));
    maint->setPhoto(path);
    // The activation is moved away and back, so the checks below also cover what the window does
    // when it is activated again.
    list->activateWindow();
    settle();
    maint->activateWindow();
    settle();
    EXPECT_EQ(countOf("SELECT ID FROM Vehicles WHERE ID = " + std::to_string(id) + " AND Photograph IS NULL"), 1);
    EXPECT_EQ(field(id, "Updated By"), "Null");
    EXPECT_TRUE(maint->Photo().empty());
    EXPECT_FALSE(maint->cmdPicture(1)->isEnabled()) << "still disabled after a later activation";
    other.call("release");
}

// A failed save keeps the window, the edit and the transaction; nothing is committed.
TEST_F(InventoryMaint, AFailedSaveKeepsTheWindowOpen) {
    const long id = idOf("PW-202");
    auto* maint = open(false, id);
    ASSERT_NE(maint, nullptr);
    maint->Text1->setText("lots");
    // Answers Cancel to any OK/Cancel box and OK to every other box, and records each prompt so
    // the test can see that a failure was reported.
    struct CancelAll final : DialogResponder {
        std::vector<std::string> shown;
        int msgBox(const MsgBoxRequest& r) override {
            shown.push_back(r.prompt);
            return r.buttons() == MbOKCancel ? IdCancel : IdOK;
        }
        std::string inputBox(const InputBoxRequest&) override { return ""; }
    };
    auto responder = std::make_shared<CancelAll>();
    installDialogResponder(responder);
    maint->OKButton_Click();
    settle();
    // Puts the fixture's queued responder back, so later expectations and checks use it again.
    installDialogResponder(dialogs);
    EXPECT_FALSE(responder->shown.empty()) << "the failure was reported";
    ASSERT_NE(Forms::existing<frmInventoryMaint>(), nullptr);
    EXPECT_TRUE(maint->HoldsTransaction());
    EXPECT_EQ(maint->Text1->Text(), "lots");
    EXPECT_EQ(field(id, "Updated By"), "Null");
    // The same window and transaction then save once the value is a number.
    maint->Text1->setText("99");
    maint->OKButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmInventoryMaint>(), nullptr);
    EXPECT_EQ(field(id, "Purchase Price"), "99");
}

// Letters in the price are refused by name before anything reaches the engine; the
// window, its transaction and the user's other edits stay, and a number then saves.
TEST_F(InventoryMaint, ANonNumericPriceIsRefusedByNameAndTheOtherEditsStay) {
    const long id = idOf("PW-202");
    auto* maint = open(false, id);
    ASSERT_NE(maint, nullptr);
    maint->Text9->setText("Renamed Pickup");
    // Letters, a number of 310 digits (beyond any the program holds), hex and "nan".
    for (const std::string& price :
         {std::string("12abc"), std::string(310, '9'), std::string("0x1A"), std::string("nan")}) {
        maint->Text1->setText(price);
        dialogs->expectMsgBox("The Purchase Price must be a number, such as 1234.50. Please check.", MbExclamation,
                              IdOK);
        maint->OKButton_Click();
        settle();
        EXPECT_TRUE(dialogs->verifyAllShown()) << price;
    }
    ASSERT_EQ(Forms::existing<frmInventoryMaint>(), maint);
    EXPECT_TRUE(maint->HoldsTransaction());
    EXPECT_EQ(QApplication::focusWidget(), maint->Text1->editor());
    EXPECT_EQ(maint->Text9->Text(), "Renamed Pickup");
    EXPECT_EQ(field(id, "Updated By"), "Null");
    // A currency sign and a thousands separator are accepted, and "$1,250.50" is stored as 1250.5.
    maint->Text1->setText("$1,250.50");
    maint->OKButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmInventoryMaint>(), nullptr);
    EXPECT_EQ(field(id, "Purchase Price"), "1250.5");
    EXPECT_EQ(field(id, "Description"), "Renamed Pickup");
}

TEST_F(InventoryMaint, AnAssetWithoutTransactionsKeepsItsFuelTypeChoiceOpen) {
    // A row inserted directly has no transactions, so nothing fixes its fuel type and there is
    // nothing to unpost.
    execute("INSERT INTO Vehicles ([Asset ID], Description) VALUES ('NEW-2', 'Trailer')");
    auto* maint = open(false, idOf("NEW-2"));
    ASSERT_NE(maint, nullptr);
    EXPECT_TRUE(maint->dcFuelTypes->isEnabled());
    EXPECT_FALSE(maint->cmdUnpost->isEnabled());
    EXPECT_EQ(maint->grdMaintenance->RowCount(), 0);
}

TEST_F(InventoryMaint, TheNonFuelFilterLeavesOutFuelTransactions) {
    auto* maint = open(false, idOf("PW-101"));
    ASSERT_NE(maint, nullptr);
    const int all = maint->grdMaintenance->RowCount();
    // The query counts the transactions where both fuel costs are zero, which is what the filter
    // should leave.
    const long nonFuel = countOf(
        "SELECT * FROM [Maintenance Transactions] WHERE [Asset ID] = 'PW-101' AND ([Internal Fuel Cost] + 0) = 0 AND "
        "([Outside Fuel Cost] + 0) = 0");
    // At least one fuel transaction must exist, or the filter would change nothing and the check
    // would prove nothing.
    ASSERT_LT(nonFuel, all);
    maint->chkNonFuelOnly->setValue(Checked);
    settle();
    EXPECT_EQ(maint->grdMaintenance->RowCount(), nonFuel);
    maint->chkNonFuelOnly->setValue(Unchecked);
    settle();
    EXPECT_EQ(maint->grdMaintenance->RowCount(), all);
}

TEST_F(InventoryMaint, TheTabsFollowTheWindowAndTheWindowKeepsItsDesignSize) {
    auto* maint = open(false, idOf("PW-401"));
    ASSERT_NE(maint, nullptr);
    const int designW = static_cast<int>(maint->DesignWidth());
    const int designH = static_cast<int>(maint->DesignHeight());
    const int fieldLeft = maint->Text9->Left();
    // Each page is brought to the front in turn to measure its controls at the design size.
    maint->SSIndexTab1->setTab(4);
    settle();
    const int gridW = maint->OdometerGrid->width();
    const int notesW = maint->Text8->width();
    const int tabW = maint->SSIndexTab1->Width();
    // Page 0 is put in front during the resize, so pages 3 and 4 are resized while hidden.
    maint->SSIndexTab1->setTab(0);
    maint->setWidth(designW + 3000);
    maint->setHeight(designH + 1500);
    settle();
    EXPECT_GT(maint->SSIndexTab1->Width(), tabW + 2000);
    maint->SSIndexTab1->setTab(4);
    settle();
    EXPECT_GT(maint->OdometerGrid->width(), gridW + 100) << "the grid of a page that was not in front grew too";
    maint->SSIndexTab1->setTab(3);
    settle();
    EXPECT_GT(maint->Text8->width(), notesW + 100);
    // The field's left edge stays put, so widening stretches controls rather than moving them.
    EXPECT_EQ(maint->Text9->Left(), fieldLeft);
    // Shrinking below the design size is refused, and the window stays at exactly its design width
    // and height.
    maint->setWidth(designW - 2000);
    maint->setHeight(designH - 2000);
    settle();
    EXPECT_EQ(maint->Width(), designW);
    EXPECT_EQ(maint->Height(), designH);
}

}  // namespace
}  // namespace assets_test
