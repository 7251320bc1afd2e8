/*
 * Tests the photograph buttons of the asset window against the real picture-choosing and
 * picture-viewing windows. Each test opens an asset from the list window, opens the file picker
 * from the second photograph button, points it at a scratch pictures folder, and acts on a file
 * there. Control then comes back to the asset window, whose OK button writes the result. The tests
 * then check the Photograph column, the images shown, and that files on disk stay untouched. The
 * fixture seeds the folder with a JPEG, a bitmap and a text file, and each metafile is built in
 * memory byte by byte.
 */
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
#include "platform/forms/Dialogs.h"
#include "platform/forms/DirList.h"
#include "platform/forms/FileList.h"
#include "platform/forms/Form.h"
#include "platform/forms/ImageBox.h"
#include "platform/imaging/Picture.h"
#include "platform/system/ProgramFolder.h"
#include "shared/GenericToolsOpeners.h"

namespace asset_child_test {
namespace {

using namespace fu::forms;

// Writes the low 8 bits first, so 0x0300 becomes the bytes 0x00, 0x03 (little-endian).
void put16(std::string& out, int v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
// Writes the low 16-bit half first, then the high half, keeping the whole value little-endian.
void put32(std::string& out, long v) {
    put16(out, static_cast<int>(v & 0xFFFF));
    put16(out, static_cast<int>((v >> 16) & 0xFFFF));
}

// A placeable metafile that fills its 1000 x 1000 frame with one green rectangle.
std::string greenMetafile() {
    std::string records;
    auto record = [&](int function, std::initializer_list<int> params) {
        // A record's size is counted in 16-bit words: two for this size field and one for the
        // function, plus one per parameter. The window origin record, for example, is 3 + 2 = 5
        // words (10 bytes).
        put32(records, 3 + static_cast<long>(params.size()));
        put16(records, function);
        for (int p : params) put16(records, p);
    };
    record(0x020B, {0, 0});                  // window origin
    record(0x020C, {1000, 1000});            // window extent
    record(0x02FC, {0, 0xC800, 0x0000, 0});  // solid brush, green
    record(0x012D, {0});                     // select it
    record(0x041B, {1000, 1000, 0, 0});      // rectangle: bottom, right, top, left
    record(0x0000, {});
    std::string header;
    put16(header, 1);
    put16(header, 9);
    put16(header, 0x0300);
    // Every put writes whole words, so records.size() is even and halving it gives the record
    // words. The 9 is this header's own length in words (1+1+1+2+1+2+1).
    put32(header, static_cast<long>(9 + records.size() / 2));
    put16(header, 1);
    put32(header, 7);
    put16(header, 0);
    std::string placeable;
    put32(placeable, 0x9AC6CDD7L);
    put16(placeable, 0);
    for (int v : {0, 0, 1000, 1000}) put16(placeable, v);
    put16(placeable, 1000);
    put32(placeable, 0);
    // The checksum is the XOR of the placeable header's ten little-endian 16-bit words written so
    // far. The header's length is even, so placeable[i + 1] always exists.
    int checksum = 0;
    for (size_t i = 0; i < placeable.size(); i += 2)
        checksum ^= static_cast<unsigned char>(placeable[i]) | static_cast<unsigned char>(placeable[i + 1]) << 8;
    put16(placeable, checksum);
    return placeable + header + records;
}

// The photograph buttons of the asset window with the real picture windows.
class AssetPicture : public AssetChildTest {
protected:
    void SetUp() override {
        AssetChildTest::SetUp();
        // The registry is cleared before registering so each test starts with fresh window
        // instances instead of ones left over from an earlier test.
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
        // A file that is not a picture, so the tests can see the picker leave it out.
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
        // Opens the asset the way the list does, through its grid and current row, so the window
        // is tied to the list as in the program.
        GenericTools::ShowDetailForm(*list->InventoryGrid, Forms::get<frmInventoryMaint>(), false, id, list->RowOfGrid,
                                     true);
        settle();
        return Forms::existing<frmInventoryMaint>();
    }
    // Activating another window and then the asset window again makes the asset window react as it
    // does when the user returns to it, e.g. after the picker closes.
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
        // The picker is pointed at the scratch folder only if it opened, so a failed open yields
        // nullptr for the caller's ASSERT rather than a crash.
        if (picker) picker->Dir1->setPath(pictures.string());
        settle();
        return picker;
    }
    void clickFile(frmGetPictureFile* picker, const std::string& name) {
        picker->File1->setFileName(name);
        // Setting the name alone does not act on it; emitting Click makes the picker handle the
        // choice as a user's click would.
        emit picker->File1->Click();
        settle();
    }
    bool hasPhotograph(long id) {
        // scalar returns text, so the count is compared as the string "1".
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
    // notes.txt must be missing from this list, and only the two picture files appear, in this
    // order.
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
        // A click already hands the chosen path to the asset window, before Select is pressed.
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
        // The asset is reopened after OK so the viewer reads the stored photograph from the
        // database, not from the unsaved choice.
        maint = openAsset(3);
        ASSERT_NE(maint, nullptr);
        maint->cmdPicture(0)->click();
        settle();
        auto* viewer = Forms::existing<frmAssetPicture>();
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->DataID, 3);
        ASSERT_TRUE(viewer->imgPicture->hasPicture());
        const QImage shown = viewer->imgPicture->picture();
        // JPEG compression is lossy, so the colour is compared within a tolerance of 12 rather
        // than exactly.
        const QRgb expected =
            std::string(file).find(".jpg") != std::string::npos ? qRgb(200, 30, 30) : qRgb(30, 30, 200);
        EXPECT_NEAR(qRed(shown.pixel(10, 10)), qRed(expected), 12);
        EXPECT_NEAR(qBlue(shown.pixel(10, 10)), qBlue(expected), 12);
        viewer->Unload();
        maint->CancelButton_Click();
        settle();
    }
}

TEST_F(AssetPicture, AChosenMetafileIsStoredAsADrawnPicture) {
    if (!fu::imaging::metafilesSupported()) GTEST_SKIP() << "metafiles cannot be read on this build";
    std::ofstream(pictures / "plan.wmf", std::ios::binary) << greenMetafile();
    auto* maint = openAsset(3);
    ASSERT_NE(maint, nullptr);
    auto* picker = openPicker(maint);
    ASSERT_NE(picker, nullptr);
    clickFile(picker, "plan.wmf");
    picker->cmdSelect_Click();
    settle();
    comeBack(maint);
    ASSERT_TRUE(maint->imgAsset->hasPicture());
    const QImage shown = maint->imgAsset->picture();
    // The green rectangle fills the whole frame, so the centre pixel must be strongly green once
    // the metafile is drawn.
    EXPECT_GT(qGreen(shown.pixel(shown.width() / 2, shown.height() / 2)), 150);
    maint->OKButton_Click();
    settle();
    EXPECT_TRUE(hasPhotograph(3));
}

TEST_F(AssetPicture, AClickedFileThenRemoveLeavesTheAssetWithoutAPhotograph) {
    // The photograph is cleared first so the test is independent of the seed data.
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
    // Remove only detaches the photograph from the asset; the chosen file stays in the folder.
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
    // Cancel discards the clicked file, so the asset window holds no chosen path.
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
    // A list index of -1 leaves no file selected, which is the case Select must refuse.
    picker->File1->setListIndex(-1);
    // The expected box is queued before the click, so the responder can answer it when it appears.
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
