/*
 * Tests the window that scans a photograph for an asset, reached through the asset window's
 * picture button and run against SANE's test scanner. The fixture re-registers the windows and
 * points the program folder at a private directory, where the scan's work files and result land.
 * It then opens asset 3 and its picture window, replacing the scan set-up dialog with a counter
 * that accepts it. The asset window picks the scanned file up only after it is activated again. A
 * helper process with no SANE backend checks how the window stands on a workstation without a
 * scanner.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "OdometerTestSupport.h"
#include "assets/AssetWindows.h"
#include "assets/ChildWindows.h"
#include "assets/frmGetPictureFile.h"
#include "assets/frmInventoryList.h"
#include "assets/frmInventoryMaint.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/ImageBox.h"
#include "platform/forms/OptionButton.h"
#include "platform/imaging/ImgEdit.h"
#include "platform/imaging/ImgScan.h"
#include "platform/imaging/Picture.h"
#include "platform/imaging/ScanSetupDialog.h"
#include "platform/system/ProgramFolder.h"
#include "shared/GenericToolsOpeners.h"
#include "shared/TollbrakenGlobals.h"

namespace asset_child_test {
namespace {

using namespace fu::forms;

// A missing file gives an empty vector. getline strips the line feeds.
std::vector<std::string> lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Scanning a photograph for an asset from SANE's test scanner.
class GetPictureFile : public AssetChildTest {
protected:
    void SetUp() override {
        AssetChildTest::SetUp();
        // Clearing before registering drops windows left by earlier tests. TearDown clears again
        // after the base teardown.
        Forms::clearRegistry();
        Assets::registerWindows();
        Assets::registerChildWindows();
        programDir = dataDir() / "Program";
        std::filesystem::create_directories(programDir);
        // Scan files are written to the program folder, so each test gets a fresh one under its
        // data directory.
        fu::sys::setProgramFolderForTests(programDir.string());
        list = &Forms::get<frmInventoryList>();
        list->Show();
        settle();
        maint = openAsset(3);
        ASSERT_NE(maint, nullptr);
        // Button 1 of the picture buttons opens the picture file window checked just below.
        maint->cmdPicture(1)->click();
        settle();
        picker = Forms::existing<frmGetPictureFile>();
        ASSERT_NE(picker, nullptr);
        // The set-up dialog of "Preview" is accepted as offered; no progress window.
        picker->ImgScan1->setSetupRunner([this](fu::imaging::ScanSetupDialog&) {
            ++setupShown;
            return true;
        });
        picker->ImgScan1->setShowProgress(false);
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
    // Activating the list first makes the asset window's activation a new one, and that is when it
    // takes over the scan.
    void comeBack() {
        list->activateWindow();
        settle();
        maint->activateWindow();
        settle();
    }
    std::filesystem::path programDir;
    frmInventoryList* list = nullptr;
    frmInventoryMaint* maint = nullptr;
    frmGetPictureFile* picker = nullptr;
    int setupShown = 0;
};

TEST_F(GetPictureFile, ATestScanArrivesAsAJpegPhotographWithItsTraceLog) {
    EXPECT_TRUE(picker->cmdScan->isEnabled());
    EXPECT_TRUE(picker->cmdSelect->isDefault());
    EXPECT_EQ(picker->chkPreview->Value(), Checked);  // "Camera" asks for the set-up dialog
    picker->chkTrace->setValue(Checked);
    // With the default option the preview box is checked, so exactly one set-up dialog is
    // expected. The window closes itself on success.
    picker->ScanPicture();
    settle();
    EXPECT_EQ(setupShown, 1);
    EXPECT_EQ(Forms::existing<frmGetPictureFile>(), nullptr);
    const std::string jpg = (programDir / "scnffff.jpg").string();
    const std::string bmp = (programDir / "scnffff.bmp").string();
    EXPECT_EQ(maint->Photo(), jpg);
    ASSERT_TRUE(std::filesystem::exists(jpg));
    EXPECT_FALSE(std::filesystem::exists(bmp));
    // The whole file is read as bytes, so the format is judged by its content and not by the .jpg
    // name.
    EXPECT_EQ(fu::imaging::detectPictureFormat([&] {
                  std::ifstream in(jpg, std::ios::binary);
                  return std::string(std::istreambuf_iterator<char>(in), {});
              }()),
              fu::imaging::PictureFormat::Jpeg);

    const auto log = lines(dataDir() / "GetPictureFile.log");
    // The count is one "Clicked Scan option" line, whose tail varies, plus the 15 fixed lines
    // compared next.
    ASSERT_EQ(log.size(), 16u);
    EXPECT_EQ(log[0].rfind("Clicked Scan option ", 0), 0u) << log[0];
    const std::vector<std::string> rest{
        "Retrieving temporary file path",
        "Retrieved destination file name of '" + (programDir / "scnffff.tmp").string() + "'",
        "Removed any previously existing " + bmp + " and " + jpg + " files.",
        "Opening Scanner.",
        "Setting ScanTo property.",
        "Setting Image property.",
        "Setting DestImageControl property.",
        "Setting ShowSetupBeforeScan property.",
        "Calling StartScan",
        "Calling CloseScanner",
        "Saving Picture to " + bmp,
        "Converting " + bmp + " to JPEG Format",
        "Saving " + jpg + " in JPG Format",
        "Scan successfully saved. Delete original BMP file",
        "Scanned image has been accepted"};
    EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.begin() + 1 + static_cast<long>(rest.size())), rest);

    // The asset window takes the scan over at its next activation.
    comeBack();
    EXPECT_TRUE(maint->imgAsset->hasPicture());
    maint->OKButton_Click();
    settle();
    // OK stores the photograph into row 3 of Vehicles, and the count read through the main
    // database path confirms it.
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM Vehicles WHERE ID = 3 AND Photograph IS NOT NULL"), "1");
}

TEST_F(GetPictureFile, LinksPlantedAtTheTraceLogAndTheScanWorkFileNamesLeaveTheirTargetsUntouched) {
    namespace fs = std::filesystem;
    const fs::path victims = dataDir() / "victims";
    fs::create_directories(victims);
    const std::vector<fs::path> names{dataDir() / "GetPictureFile.log", programDir / "scnffff.bmp.part",
                                      programDir / "scnffff.jpg.part", programDir / "scnffff.bmp",
                                      programDir / "scnffff.jpg"};
    // A symbolic link to a numbered target file is planted at each name the scan or trace may
    // write. After the scan every target must still hold its own "victim i" text.
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::ofstream(victims / std::to_string(i)) << "victim " << i;
        fs::create_symlink(victims / std::to_string(i), names[i]);
    }
    picker->chkTrace->setValue(Checked);
    picker->ScanPicture();
    settle();
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::ifstream in(victims / std::to_string(i));
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "victim " + std::to_string(i)) << names[i];
    }
    const fs::path jpg = programDir / "scnffff.jpg";
    EXPECT_EQ(maint->Photo(), jpg.string());
    // The result and the log must be real files in place of the links, with the log still holding
    // all 16 lines.
    EXPECT_FALSE(fs::is_symlink(jpg));
    EXPECT_NO_THROW(fu::imaging::loadPictureFile(jpg.string()));
    EXPECT_FALSE(fs::is_symlink(dataDir() / "GetPictureFile.log"));
    EXPECT_EQ(lines(dataDir() / "GetPictureFile.log").size(), 16u);
}

TEST_F(GetPictureFile, WithoutTheTraceBoxNoLogIsWrittenAndASecondScanReplacesTheFirst) {
    // The Page option clears the preview box, so no set-up dialog is shown and setupShown stays 0.
    picker->optPage->click();
    EXPECT_EQ(picker->chkPreview->Value(), Unchecked);
    picker->ScanPicture();
    settle();
    EXPECT_EQ(setupShown, 0);
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "GetPictureFile.log"));
    const auto jpg = programDir / "scnffff.jpg";
    ASSERT_TRUE(std::filesystem::exists(jpg));
    comeBack();
    // The first scan's file, spoilt: the second scan must replace it, not add to it.
    std::ofstream(jpg, std::ios::trunc) << "stale";
    maint->cmdPicture(1)->click();
    settle();
    picker = Forms::existing<frmGetPictureFile>();
    ASSERT_NE(picker, nullptr);
    // The window is a new instance, so progress must be turned off again. With preview unchecked,
    // its set-up runner is never asked.
    picker->ImgScan1->setShowProgress(false);
    picker->chkPreview->setValue(Unchecked);
    picker->ScanPicture();
    settle();
    EXPECT_EQ(maint->Photo(), jpg.string());
    EXPECT_NO_THROW(fu::imaging::loadPictureFile(jpg.string()));
}

TEST_F(GetPictureFile, ACancelledSetUpLeavesTheWindowUsableAndThePhotoUnchanged) {
    // The runner answers false, as a cancelled set-up. The window must stay open with all three
    // buttons enabled and no photo set.
    picker->ImgScan1->setSetupRunner([](fu::imaging::ScanSetupDialog&) { return false; });
    picker->chkPreview->setValue(Checked);
    picker->ScanPicture();
    settle();
    ASSERT_NE(Forms::existing<frmGetPictureFile>(), nullptr);
    EXPECT_TRUE(picker->cmdScan->isEnabled());
    EXPECT_TRUE(picker->cmdSelect->isEnabled());
    EXPECT_TRUE(picker->cmdCancel->isEnabled());
    EXPECT_EQ(maint->Photo(), "");
    picker->cmdCancel_Click();
}

TEST_F(GetPictureFile, ThePreviewBoxFollowsTheScanSize) {
    struct Case {
        OptionButton* option;
        double ratio;
        CheckValue preview;
    };
    // Expected height-to-width ratios: Page 11/8.5 ≈ 1.29, credit card 55/87 ≈ 0.63, Camera
    // 480/640 = 0.75, each within 0.05. Only Camera checks the preview box.
    for (const Case& c : {Case{picker->optPage, 11 / 8.5, Unchecked}, Case{picker->optCreditCard, 55.0 / 87, Unchecked},
                          Case{picker->optCam, 480.0 / 640, Checked}}) {
        c.option->click();
        settle();
        const double w = picker->imgPreview->Width();
        EXPECT_NEAR(picker->imgPreview->Height() / w, c.ratio, 0.05) << c.option->Caption();
        EXPECT_EQ(picker->chkPreview->Value(), c.preview) << c.option->Caption();
        // After each resize the frame stays left-aligned with the preview box.
        EXPECT_EQ(picker->Frame1->Left(), picker->imgPreview->Left());
    }
    picker->cmdCancel_Click();
}

}  // namespace
}  // namespace asset_child_test

namespace asset_child_test {
namespace {

// A workstation without a scanner: a process whose SANE configuration enables no backend
// opens the picture file window and tells how its scan controls stand.
const bool g_noScannerRegistered =
    fu::test::registerHelperMode("picture window without scanner", [](fu::test::HelperIO& io) {
        // An empty backend list, applied in the helper process only, leaves SANE with no scanner
        // there.
        useSaneBackends("");
        return fu::test::serveLines(io, [](const std::string& command) -> std::string {
            if (command != "open") return "?";
            auto& picker = fu::forms::Forms::get<frmGetPictureFile>();
            // The window is loaded, its state read, and then unloaded, so each "open" starts from
            // a fresh window.
            picker.Load();
            const std::string state = std::string("scan=") + (picker.cmdScan->isEnabled() ? "on" : "off") +
                                      " default=" + (picker.cmdSelect->isDefault() ? "select" : "none") +
                                      " edit=" + (picker.ImgEdit1->Visible() ? "shown" : "hidden");
            picker.Unload();
            return state;
        });
    });

TEST(GetPictureFileWithoutScanner, ScanIsOffTheEditControlHiddenAndNoButtonTheDefault) {
    ASSERT_TRUE(g_noScannerRegistered);
    // The check runs in a separate process as WS-C, so the empty SANE configuration never touches
    // this process's scanner.
    fu::test::HelperProcess other("picture window without scanner", "WS-C");
    EXPECT_EQ(other.call("open"), "scan=off default=none edit=hidden");
}

}  // namespace
}  // namespace asset_child_test
