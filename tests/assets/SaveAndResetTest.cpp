#include <gtest/gtest.h>

#include <QImage>

#include "AssetTestSupport.h"
#include "HelperProcess.h"
#include "assets/AssetWindows.h"
#include "assets/frmInventoryList.h"
#include "assets/frmInventoryMaint.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/ImageBox.h"
#include "platform/forms/TabControl.h"
#include "platform/forms/TextBox.h"
#include "shared/DetailProperties.h"
#include "shared/GenericToolsOpeners.h"

namespace assets_test {
namespace {

using namespace fu::forms;

// Stands in for the odometer reading window: records what the opener handed it.
class frmChildStandIn : public Form, public DetailProperties {
public:
    frmChildStandIn() : Form("frmOdometerMaint") {}
    void setDataID(long id) override { dataId = id; }
    void setAddMode(bool add) override { addMode = add; }
    void setAssetID(const std::string& id) override { assetId = id; }
    // The defaults differ from what the opener passes, so an assertion shows that each setter was
    // actually called.
    long dataId = 0;
    bool addMode = false;
    std::string assetId;
};

// Stands in for the cost report's date window.
class frmReportPromptStandIn : public Form, public DetailProperties {
public:
    // Registered only partway through the print test; until then the Print button stays disabled.
    frmReportPromptStandIn() : Form("frmRptKDR006") {}
    void setAssetID(const std::string& id) override { assetId = id; }
    std::string assetId;
};

class SaveAndReset : public AssetTest {
protected:
    void SetUp() override {
        AssetTest::SetUp();
        Forms::registerClass<frmChildStandIn>("frmOdometerMaint");
        list = &Forms::get<frmInventoryList>();
        list->Show();
        settle();
    }
    void TearDown() override {
        AssetTest::TearDown();
        Forms::clearRegistry();
    }
    frmInventoryMaint* open(bool addMode, long id) {
        // A new asset opens with add mode true and an ID of -1. The result is null if no detail
        // window was created.
        GenericTools::ShowDetailForm(*list->InventoryGrid, Forms::get<frmInventoryMaint>(), addMode, id,
                                     list->RowOfGrid, true);
        settle();
        return Forms::existing<frmInventoryMaint>();
    }
    // The user goes to another window of the program and comes back.
    void comeBack(frmInventoryMaint* maint) {
        list->activateWindow();
        settle();
        maint->activateWindow();
        settle();
    }
    // valueOf reads the named column of the first row and gives "Null" for a null value.
    std::string field(long id, const std::string& name) {
        return valueOf("SELECT * FROM Vehicles WHERE ID = " + std::to_string(id), name);
    }
    bool hasPhotograph(long id) {
        return countOf("SELECT ID FROM Vehicles WHERE ID = " + std::to_string(id) + " AND Photograph IS NOT NULL") == 1;
    }
    frmInventoryList* list = nullptr;
};

TEST_F(SaveAndReset, ANewAssetIsSavedBeforeItsChildWindowAndReadAgainInEditModeAfterwards) {
    fu::test::HelperProcess other("workstation", "WS-B");
    ASSERT_EQ(other.call("data " + folder), "ok");
    auto* maint = open(true, -1);
    ASSERT_NE(maint, nullptr);
    const long id = maint->DataID;
    maint->AssetText->setText("TR-7");
    maint->Text9->setText("Trailer");
    int insert = KeyInsert;
    // Insert on the odometer grid asks for a new reading's window, which starts the save step.
    emit maint->OdometerGrid->KeyDown(insert, 0);
    settle();
    auto* child = Forms::existing<frmChildStandIn>();
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->isLoaded());
    EXPECT_TRUE(child->addMode);
    // -1 marks a new reading, while the asset ID passed is the one just typed.
    EXPECT_EQ(child->dataId, -1);
    EXPECT_EQ(child->assetId, "TR-7");
    EXPECT_EQ(field(id, "Asset ID"), "TR-7") << "saved and committed before the child window opened";
    EXPECT_EQ(field(id, "Created By"), "ann");
    // The save committed the transaction and took the window out of add mode before the child
    // opened.
    EXPECT_FALSE(maint->HoldsTransaction());
    EXPECT_FALSE(maint->AddMode);
    // The other workstation can lock the asset's row, which proves the window held nothing while
    // the child was open.
    EXPECT_EQ(other.call("lock Vehicles " + std::to_string(id)), "ok") << "the row is free while the child is open";
    EXPECT_EQ(other.call("release"), "ok");
    child->Unload();
    comeBack(maint);
    EXPECT_TRUE(maint->HoldsTransaction()) << "read again, locked, at the next activation";
    EXPECT_FALSE(maint->AssetText->isEnabled());
    EXPECT_FALSE(maint->cmdRename->isHidden());
    EXPECT_EQ(maint->Caption(), "Detail for Asset ID TR-7");
    maint->CancelButton_Click();
    settle();
    // The asset is no longer new after the reset, so Cancel does not delete it.
    EXPECT_EQ(field(id, "Asset ID"), "TR-7") << "Cancel after the reset no longer removes the asset";
}

TEST_F(SaveAndReset, AChildWindowCannotOpenForANewAssetWithoutAnAssetId) {
    auto* maint = open(true, -1);
    ASSERT_NE(maint, nullptr);
    // With no Asset ID typed, the window shows a message instead of saving and stays in add mode,
    // still holding its transaction.
    dialogs->expectMsgBox("You cannot add maintenance items until you assign an Asset ID.", MbExclamation, IdOK);
    int insert = KeyInsert;
    emit maint->OdometerGrid->KeyDown(insert, 0);
    settle();
    EXPECT_EQ(Forms::existing<frmChildStandIn>(), nullptr);
    EXPECT_TRUE(maint->AddMode);
    EXPECT_TRUE(maint->HoldsTransaction());
}

// In a read-only window the step only resets: nothing is written or committed.
TEST_F(SaveAndReset, AReadOnlyWindowOnlyResetsBeforeAChildWindow) {
    fu::test::HelperProcess other("workstation", "WS-B");
    ASSERT_EQ(other.call("data " + folder), "ok");
    const long id = std::stol(valueOf("SELECT * FROM Vehicles WHERE [Asset ID] = 'PK-101'", "ID"));
    // The other workstation locks the row before the window opens, which makes the window
    // read-only and shows the two messages expected below.
    ASSERT_EQ(other.call("lock Vehicles " + std::to_string(id)), "ok");
    dialogs->expectMsgBox(
        "This record is apparently being updated elsewhere. You will not be able to change any information at this "
        "time.",
        MbInformation, IdOK);
    dialogs->expectMsgBox("Current Computers In Use:\nWS-A\nWS-B\n", MbInformation, IdOK);
    auto* maint = open(false, id);
    ASSERT_NE(maint, nullptr);
    ASSERT_TRUE(maint->ReadOnly());
    maint->AddOdometer();
    settle();
    EXPECT_NE(Forms::existing<frmChildStandIn>(), nullptr);
    // Updated By is still Null, so the read-only window wrote nothing.
    EXPECT_EQ(field(id, "Updated By"), "Null");
    EXPECT_FALSE(maint->LoadDone()) << "reset: the asset is read again at the next activation";
    ASSERT_EQ(other.call("release"), "ok");
    Forms::existing<frmChildStandIn>()->Unload();
    comeBack(maint);
    // The reading on return finds the row free and turns the window back to edit mode.
    EXPECT_FALSE(maint->ReadOnly()) << "the row is free now: the window is editable again";
    EXPECT_TRUE(maint->OKButton->isVisible());
    EXPECT_TRUE(maint->Text9->isEnabled());
    EXPECT_TRUE(maint->HoldsTransaction());
}

TEST_F(SaveAndReset, AChosenPhotographIsStoredAtOnceEvenIfTheUserCancelsLater) {
    const long id = std::stol(valueOf("SELECT * FROM Vehicles WHERE [Asset ID] = 'PW-202'", "ID"));
    auto* maint = open(false, id);
    ASSERT_NE(maint, nullptr);
    QImage pic(8, 8, QImage::Format_RGB32);
    pic.fill(Qt::blue);
    const std::string path = dataPath("pic.png");
    ASSERT_TRUE(pic.save(QString::fromStdString(path)));
    // On return the chosen path is used up: the picture is stored in the row, and Photo() becomes
    // empty.
    maint->setPhoto(path);
    comeBack(maint);
    EXPECT_TRUE(maint->Photo().empty());
    EXPECT_TRUE(maint->imgAsset->hasPicture());
    EXPECT_EQ(maint->cmdPicture(1)->Caption(), "&Update Photo");
    EXPECT_TRUE(hasPhotograph(id));
    EXPECT_TRUE(maint->HoldsTransaction()) << "read again and locked again";
    maint->setRemovePhoto(true);
    comeBack(maint);
    EXPECT_FALSE(maint->imgAsset->hasPicture());
    maint->CancelButton_Click();
    settle();
    // The removal was still pending, so Cancel drops it, while the photograph stored earlier
    // stays.
    EXPECT_TRUE(hasPhotograph(id)) << "a removal is dropped by Cancel";
    EXPECT_EQ(field(id, "Updated By"), "ann");
}

}  // namespace
}  // namespace assets_test

namespace assets_test {
namespace {

TEST_F(SaveAndReset, TheStartUpRegistrationOpensBothWindowsByClassName) {
    // Emptied first, so the lookups below can succeed only through registerWindows.
    Forms::clearRegistry();
    Assets::registerWindows();
    EXPECT_EQ(Forms::open("frmInventoryList"), static_cast<Form*>(&Forms::get<frmInventoryList>()));
    EXPECT_EQ(Forms::open("frmInventoryMaint"), static_cast<Form*>(&Forms::get<frmInventoryMaint>()));
}

}  // namespace
}  // namespace assets_test

namespace assets_test {
namespace {

TEST_F(SaveAndReset, ComingBackToTheWindowKeepsTheSelectedTabAndTheGridRow) {
    const long id = std::stol(valueOf("SELECT * FROM Vehicles WHERE [Asset ID] = 'PW-101'", "ID"));
    auto* maint = open(false, id);
    ASSERT_NE(maint, nullptr);
    maint->SSIndexTab1->setTab(4);
    settle();
    ASSERT_GT(maint->OdometerGrid->RowCount(), 5);
    maint->OdometerGrid->setRow(5);
    maint->OdometerRow = 5;
    // The reading's text is compared instead of the row index, so the test shows the same reading
    // is still selected.
    const std::string reading = maint->OdometerGrid->ColumnText(0);
    comeBack(maint);
    EXPECT_EQ(maint->SSIndexTab1->Tab(), 4);
    EXPECT_EQ(maint->OdometerGrid->ColumnText(0), reading);
    EXPECT_TRUE(maint->HoldsTransaction()) << "a plain return keeps the edit";
}

TEST_F(SaveAndReset, PrintSavesThenOpensTheCostReportsDateWindowForThisAsset) {
    const long id = std::stol(valueOf("SELECT * FROM Vehicles WHERE [Asset ID] = 'PK-101'", "ID"));
    auto* maint = open(false, id);
    ASSERT_NE(maint, nullptr);
    EXPECT_FALSE(maint->cmdPrint->isEnabled()) << "no report window registered yet";
    // Closes the window so that the next open finds the report window's registration and enables
    // Print.
    maint->CancelButton_Click();
    settle();

    Forms::registerClass<frmReportPromptStandIn>("frmRptKDR006");
    maint = open(false, id);
    ASSERT_NE(maint, nullptr);
    ASSERT_TRUE(maint->cmdPrint->isEnabled());
    maint->Text9->setText("Pickup Printed");
    maint->cmdPrint->click();
    settle();
    auto* prompt = Forms::existing<frmReportPromptStandIn>();
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->isLoaded());
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_EQ(prompt->assetId, "PK-101");
    // The edited description was saved before the report window opened.
    EXPECT_EQ(field(id, "Description"), "Pickup Printed") << "saved before the report window opened";
    prompt->Unload();
    comeBack(maint);
    maint->CancelButton_Click();
    settle();
}

}  // namespace
}  // namespace assets_test
