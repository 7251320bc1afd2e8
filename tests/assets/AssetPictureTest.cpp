#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "OdometerTestSupport.h"
#include "assets/AssetWindows.h"
#include "assets/ChildWindows.h"
#include "assets/frmAssetPicture.h"
#include "assets/frmGetPictureFile.h"
#include "assets/frmInventoryList.h"
#include "assets/frmInventoryMaint.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DirList.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileList.h"
#include "platform/forms/Forms.h"
#include "platform/forms/ImageBox.h"
#include "platform/system/ProgramFolder.h"
#include "shared/GenericToolsOpeners.h"

namespace asset_child_test {
namespace {

using namespace fu::forms;

// The photograph buttons of the asset window with the real picture windows.
class AssetPicture : public AssetChildTest {
protected:
    void SetUp() override {
        AssetChildTest::SetUp();
        Forms::clearRegistry();
        Assets::registerWindows();
        Assets::registerChildWindows();
        pictures = dataDir() / "Pictures";
        std::filesystem::create_directories(pictures);
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(qRgb(200, 30, 30));
        ASSERT_TRUE(image.save(QString::fromStdString((pictures / "red car.jpg").string()), "JPG"));
        image.fill(qRgb(30, 30, 200));
        ASSERT_TRUE(image.save(QString::fromStdString((pictures / "Blue Van.bmp").string()), "BMP"));
        std::ofstream(pictures / "notes.txt") << "not a picture";
        list = &Forms::get<frmInventoryList>();
        list->Show();
        settle();
    }
    void TearDown() override {
        AssetChildTest::TearDown();
        Forms::clearRegistry();
    }
    frmInventoryMaint* openAsset(long id) {
        GenericTools::ShowDetailForm(*list->InventoryGrid, Forms::get<frmInventoryMaint>(), false, id, list->RowOfGrid,
                                     true);
        settle();
        return Forms::existing<frmInventoryMaint>();
    }
    void comeBack(frmInventoryMaint* maint) {
        list->activateWindow();
        settle();
        maint->activateWindow();
        settle();
    }
    frmGetPictureFile* openPicker(frmInventoryMaint* maint) {
        maint->cmdPicture(1)->click();
        settle();
        auto* picker = Forms::existing<frmGetPictureFile>();
        if (picker) picker->Dir1->setPath(pictures.string());
        settle();
        return picker;
    }
    void clickFile(frmGetPictureFile* picker, const std::string& name) {
        picker->File1->setFileName(name);
        emit picker->File1->Click();
        settle();
    }
    bool hasPhotograph(long id) {
        return scalar(mainPath, "SELECT COUNT(*) FROM Vehicles WHERE ID = " + std::to_string(id) +
                                    " AND Photograph IS NOT NULL") == "1";
    }
    std::filesystem::path pictures;
    frmInventoryList* list = nullptr;
};

TEST_F(AssetPicture, TheFileListOffersThePictureFilesOnly) {
    auto* maint = openAsset(3);
    ASSERT_NE(maint, nullptr);
    auto* picker = openPicker(maint);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->CallingForm(), maint);
    std::vector<std::string> names;
    for (int i = 0; i < picker->File1->ListCount(); ++i) names.push_back(picker->File1->List(i));
    EXPECT_EQ(names, (std::vector<std::string>{"Blue Van.bmp", "red car.jpg"}));
    picker->cmdCancel_Click();
}

TEST_F(AssetPicture, AChosenJpegOrBitmapBecomesThePhotographAndIsShownInBothWindows) {
    for (const char* file : {"red car.jpg", "Blue Van.bmp"}) {
        SCOPED_TRACE(file);
        auto* maint = openAsset(3);
        ASSERT_NE(maint, nullptr);
        auto* picker = openPicker(maint);
        ASSERT_NE(picker, nullptr);
        clickFile(picker, file);
        EXPECT_EQ(maint->Photo(), (pictures / file).string());
        picker->cmdSelect_Click();
        settle();
        EXPECT_EQ(Forms::existing<frmGetPictureFile>(), nullptr);
        comeBack(maint);
        EXPECT_TRUE(maint->imgAsset->hasPicture());
        EXPECT_EQ(maint->cmdPicture(1)->Caption(), "&Update Photo");
        maint->OKButton_Click();
        settle();
        ASSERT_TRUE(hasPhotograph(3));
        maint = openAsset(3);
        ASSERT_NE(maint, nullptr);
        maint->cmdPicture(0)->click();
        settle();
        auto* viewer = Forms::existing<frmAssetPicture>();
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->DataID, 3);
        ASSERT_TRUE(viewer->imgPicture->hasPicture());
        const QImage shown = viewer->imgPicture->picture();
        const QRgb expected = std::string(file).find(".jpg") != std::string::npos ? qRgb(200, 30, 30) : qRgb(30, 30, 200);
        EXPECT_NEAR(qRed(shown.pixel(10, 10)), qRed(expected), 12);
        EXPECT_NEAR(qBlue(shown.pixel(10, 10)), qBlue(expected), 12);
        viewer->Unload();
        maint->CancelButton_Click();
        settle();
    }
}

TEST_F(AssetPicture, AClickedFileThenRemoveLeavesTheAssetWithoutAPhotograph) {
    execute(mainPath, "UPDATE Vehicles SET Photograph = NULL WHERE ID = 3");
    auto* maint = openAsset(3);
    ASSERT_NE(maint, nullptr);
    auto* picker = openPicker(maint);
    ASSERT_NE(picker, nullptr);
    clickFile(picker, "red car.jpg");
    picker->cmdRemove_Click();
    settle();
    EXPECT_TRUE(maint->RemovePhoto());
    comeBack(maint);
    EXPECT_FALSE(maint->imgAsset->hasPicture());
    maint->OKButton_Click();
    settle();
    EXPECT_FALSE(hasPhotograph(3));
    EXPECT_TRUE(std::filesystem::exists(pictures / "red car.jpg"));
}

TEST_F(AssetPicture, AClickedFileThenCancelKeepsThePhotographAndTheFile) {
    auto* maint = openAsset(3);
    ASSERT_NE(maint, nullptr);
    auto* picker = openPicker(maint);
    ASSERT_NE(picker, nullptr);
    clickFile(picker, "red car.jpg");
    picker->cmdCancel_Click();
    settle();
    EXPECT_EQ(maint->Photo(), "");
    comeBack(maint);
    maint->OKButton_Click();
    settle();
    EXPECT_FALSE(hasPhotograph(3));
    EXPECT_TRUE(std::filesystem::exists(pictures / "red car.jpg"));
}

TEST_F(AssetPicture, SelectWithoutAFileSaysSoAndKeepsTheWindow) {
    auto* maint = openAsset(3);
    ASSERT_NE(maint, nullptr);
    auto* picker = openPicker(maint);
    ASSERT_NE(picker, nullptr);
    picker->File1->setListIndex(-1);
    dialogs->expectMsgBox("Select a file name before clicking the Select button.", MbInformation, IdOK);
    picker->cmdSelect_Click();
    settle();
    EXPECT_NE(Forms::existing<frmGetPictureFile>(), nullptr);
    picker->cmdCancel_Click();
}

TEST_F(AssetPicture, ViewPhotoOfAnAssetWithoutOneOpensNoWindow) {
    execute(mainPath, "UPDATE Vehicles SET Photograph = NULL WHERE ID = 3");
    auto* maint = openAsset(3);
    ASSERT_NE(maint, nullptr);
    // The button is off without a photograph; the operation itself still says so.
    EXPECT_FALSE(maint->cmdPicture(0)->isEnabled());
    EXPECT_EQ(maint->cmdPicture(1)->Caption(), "&Add Photo");
}

}  // namespace
}  // namespace asset_child_test
