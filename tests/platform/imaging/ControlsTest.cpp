/*
 * Exercises the three imaging controls together on one parent widget, against SANE's test backend.
 * The fixture enables that backend, creates an edit control, a scan control and a conversion
 * control under names the scan control can target, and sets the scanner name to test:0. Each
 * scanning test opens the scanner, sets options and then calls StartScan. A setup runner stands in
 * for the setup dialog, so a test can make choices or cancel. Failures are checked by the number
 * of the fu::sys::RuntimeError thrown, read through errorNumberOf.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QWidget>

#include <filesystem>
#include <fstream>

#include "ImagingTestSupport.h"
#include "TestEnvironment.h"
#include "platform/imaging/ImagingError.h"
#include "platform/imaging/ImgEdit.h"
#include "platform/imaging/ImgScan.h"
#include "platform/imaging/Picture.h"
#include "platform/imaging/ScanSetupDialog.h"
#include "platform/imaging/WebPic.h"

namespace fu::imaging::test {
namespace {

// Runs action and returns the number of the fu::sys::RuntimeError it throws, or 0 when it throws
// nothing, so a missing error shows as 0 in the failure; other exception types pass through.
long errorNumberOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const fu::sys::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

// Texts of a combo box's items in list order, so whole lists can be compared.
QStringList itemsOf(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

// Selects the item whose text matches exactly. When it is absent, the fatal assertion ends only
// this helper: the selection stays unchanged and the test is marked failed.
void choose(QComboBox* box, const QString& text) {
    const int at = box->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    box->setCurrentIndex(at);
}

// A picture window with the three imaging controls, as the picture window holds them.
class ImagingControlsTest : public fu::test::FuTest {
protected:
    // The scanner configuration must be in place before the first SANE call, so it comes before
    // any control is made. The name ImgEdit1 is the one setDestImageControl is given in later
    // tests.
    void SetUp() override {
        FuTest::SetUp();
        useTestScannerConfig();
        window = std::make_unique<QWidget>();
        edit = new ImgEdit(window.get(), "ImgEdit1");
        edit->resize(120, 90);
        scan = new ImgScan(window.get(), "ImgScan1");
        webPic = new WebPic(window.get(), "WebPic1");
        scan->setScannerName("test:0");
        bmp = dataPath("scnffff.bmp");
        jpg = dataPath("scnffff.jpg");
    }
    // The window is destroyed before the base TearDown runs. The fixture holds the controls only
    // as raw pointers and never deletes them itself.
    void TearDown() override {
        window.reset();
        FuTest::TearDown();
    }
    // Open, with a small colour picture.
    void openScanner() {
        scan->OpenScanner();
        // br-x and br-y set the bottom-right corner of the scan area in millimetres, as the width
        // checks below assume.
        scan->scanner().setOption("br-x", "40");
        scan->scanner().setOption("br-y", "30");
        scan->scanner().setOption("test-picture", "Color pattern");
    }

    std::unique_ptr<QWidget> window;
    ImgEdit* edit = nullptr;
    ImgScan* scan = nullptr;
    WebPic* webPic = nullptr;
    std::string bmp, jpg;
};

TEST_F(ImagingControlsTest, ScanArrivesAsBitmapAndThenAsJpeg) {
    ASSERT_TRUE(scan->ScannerAvailable());
    int setups = 0;
    // Stands in for the setup dialog: it picks colour mode at 100 dpi and returns true to accept.
    // The count proves the dialog ran once for the one scan.
    scan->setSetupRunner([&](ScanSetupDialog& dialog) {
        ++setups;
        choose(dialog.findChild<QComboBox*>("cboMode"), "Color");
        choose(dialog.findChild<QComboBox*>("cboResolution"), "100 dpi");
        return true;
    });
    openScanner();
    scan->setScanTo(ImgScan::ScanToDisplayAndFile);
    scan->setImage(bmp);
    scan->setDestImageControl("ImgEdit1");
    scan->setShowSetupBeforeScan(true);
    scan->StartScan();
    scan->CloseScanner();
    EXPECT_EQ(setups, 1);
    EXPECT_FALSE(scan->ScannerOpen());
    EXPECT_EQ(scan->Image(), bmp);
    EXPECT_EQ(detectPictureFormat(fileBytes(bmp)), PictureFormat::Bmp);
    const QSize scanned = scan->scannedImage().size();
    // About 157 pixels: 40 mm is 1.57 inches, which at 100 dpi gives 157, with 2 pixels of slack.
    EXPECT_NEAR(scanned.width(), 40 / 25.4 * 100, 2);
    EXPECT_FALSE(scan->scannedImage().allGray());
    // The edit control shows the scan and names it.
    ASSERT_TRUE(edit->hasPicture());
    EXPECT_EQ(edit->Image(), bmp);

    // Saves the shown picture back as an uncompressed true-colour bitmap, then clears the display
    // so the comparison below reads the file, not the control.
    edit->setImage(scan->Image());
    edit->SaveAs(bmp, ImgEdit::FileTypeBmp, ImgEdit::PageTrueColor, ImgEdit::CompressionNone, 0, false);
    edit->ClearDisplay();
    EXPECT_FALSE(edit->hasPicture());
    const QImage savedBitmap = loadPictureFile(bmp);
    EXPECT_EQ(savedBitmap.size(), scanned);
    EXPECT_EQ(savedBitmap.convertToFormat(QImage::Format_RGB32),
              scan->scannedImage().convertToFormat(QImage::Format_RGB32));

    // The conversion control turns the bitmap into a JPEG at quality 100, and the scanned size
    // must survive.
    webPic->Load(bmp);
    webPic->SaveAsJpeg(jpg, 100, false);
    const std::string photograph = readPictureFile(jpg);
    EXPECT_EQ(detectPictureFormat(photograph), PictureFormat::Jpeg);
    EXPECT_EQ(pictureFromBytes(photograph).size(), scanned);
}

TEST_F(ImagingControlsTest, SetUpDialogOffersTheScannersOwnChoices) {
    openScanner();
    scan->setScanTo(ImgScan::ScanToFile);
    scan->setImage(bmp);
    scan->setShowSetupBeforeScan(true);
    // Checks that the dialog's lists come from the test scanner, then picks Gray at 50 dpi. The
    // scanner's settings and the file's width, about 79 pixels, must then show that choice.
    scan->setSetupRunner([&](ScanSetupDialog& dialog) {
        auto* mode = dialog.findChild<QComboBox*>("cboMode");
        auto* source = dialog.findChild<QComboBox*>("cboSource");
        auto* resolution = dialog.findChild<QComboBox*>("cboResolution");
        EXPECT_EQ(itemsOf(mode), (QStringList{"Gray", "Color"}));
        EXPECT_EQ(itemsOf(source), (QStringList{"Flatbed", "Automatic Document Feeder"}));
        EXPECT_TRUE(itemsOf(resolution).contains("300 dpi"));
        choose(mode, "Gray");
        choose(resolution, "50 dpi");
        return true;
    });
    scan->StartScan();
    EXPECT_EQ(scan->scanner().settings().mode, "Gray");
    EXPECT_EQ(scan->scanner().settings().resolution, 50);
    EXPECT_TRUE(scan->scannedImage().allGray());
    EXPECT_NEAR(loadPictureFile(bmp).width(), 40 / 25.4 * 50, 2);
    EXPECT_FALSE(edit->hasPicture());  // file only: nothing shown
}

TEST_F(ImagingControlsTest, CancelledSetUpWritesNothingAndTheNextScanWorks) {
    openScanner();
    scan->setScanTo(ImgScan::ScanToDisplayAndFile);
    scan->setImage(bmp);
    scan->setDestImageControl("ImgEdit1");
    scan->setShowSetupBeforeScan(true);
    // Returning false cancels the setup, so StartScan throws ScanCancelled before anything is
    // written or shown.
    scan->setSetupRunner([](ScanSetupDialog&) { return false; });
    EXPECT_EQ(errorNumberOf([&] { scan->StartScan(); }), err::ScanCancelled);
    EXPECT_FALSE(std::filesystem::exists(bmp));
    EXPECT_FALSE(edit->hasPicture());
    // With the dialog off, the same scan goes through, so a cancel leaves the control usable.
    scan->setShowSetupBeforeScan(false);
    scan->StartScan();
    EXPECT_TRUE(std::filesystem::exists(bmp));
    EXPECT_TRUE(edit->hasPicture());
}

TEST_F(ImagingControlsTest, CancelInTheProgressWindowStopsTheScan) {
    openScanner();
    // A larger area at 300 dpi with slow reading keeps the scan running long enough to report
    // progress between 0 and 100 before it ends.
    scan->scanner().setOption("br-x", "80");
    scan->scanner().setOption("br-y", "100");
    scan->scanner().apply({"", "Color", 300});
    scan->scanner().setOption("read-delay", "yes");
    scan->scanner().setOption("read-delay-duration", "20000");
    scan->setScanTo(ImgScan::ScanToDisplayAndFile);
    scan->setImage(bmp);
    scan->setDestImageControl("ImgEdit1");
    bool pressed = false;
    // Presses the progress window's button on the first report strictly between 0 and 100, and
    // only once. The ASSERT inside ends only this handler.
    QObject::connect(scan, &ImgScan::scanProgress, scan, [&](int percent) {
        auto* progress = window->findChild<QProgressDialog*>("ScanProgress");
        if (!pressed && progress && percent >= 0 && percent < 100) {
            pressed = true;
            auto* button = progress->findChild<QPushButton*>();
            ASSERT_NE(button, nullptr);
            button->click();
        }
    });
    EXPECT_EQ(errorNumberOf([&] { scan->StartScan(); }), err::ScanCancelled);
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(std::filesystem::exists(bmp));
    EXPECT_FALSE(edit->hasPicture());
    EXPECT_EQ(window->findChild<QProgressDialog*>("ScanProgress"), nullptr);  // gone again

    // Back to a fast, small scan, to show that the control still scans after a cancel.
    scan->scanner().setOption("read-delay", "no");
    scan->scanner().apply({"", "", 50});
    scan->StartScan();
    EXPECT_TRUE(edit->hasPicture());
}

TEST_F(ImagingControlsTest, ScanToDecidesWhereTheScanGoes) {
    openScanner();
    scan->scanner().apply({"", "", 50});
    scan->setDestImageControl("ImgEdit1");
    scan->setScanTo(ImgScan::ScanToDisplay);
    // An empty Image name is allowed with ScanToDisplay, and the data folder staying empty shows
    // that nothing was written.
    scan->setImage("");
    scan->StartScan();
    EXPECT_TRUE(edit->hasPicture());
    EXPECT_TRUE(std::filesystem::is_empty(dataDir()));

    // A name ending in .jpg is written as JPEG.
    edit->ClearDisplay();
    scan->setScanTo(ImgScan::ScanToFile);
    scan->setImage(jpg);
    scan->StartScan();
    EXPECT_EQ(detectPictureFormat(fileBytes(jpg)), PictureFormat::Jpeg);
    EXPECT_FALSE(edit->hasPicture());
}

TEST_F(ImagingControlsTest, ScanRefusedBeforeAnythingIsWritten) {
    // Before OpenScanner any scan is refused. The value 3 is refused for ScanTo, and ScanTo still
    // reads ScanToDisplay afterwards.
    EXPECT_EQ(errorNumberOf([&] { scan->StartScan(); }), err::ScannerNotOpen);
    EXPECT_EQ(errorNumberOf([&] { scan->setScanTo(3); }), err::InvalidPropertyValue);
    EXPECT_EQ(scan->ScanTo(), ImgScan::ScanToDisplay);
    openScanner();
    scan->setScanTo(ImgScan::ScanToDisplayAndFile);
    scan->setImage("");
    scan->setDestImageControl("ImgEdit1");
    // Each refusal comes before writing: first no file name with a file target, then a destination
    // name that no control has. The bmp must still not exist.
    EXPECT_EQ(errorNumberOf([&] { scan->StartScan(); }), err::NoImageFile);
    scan->setImage(bmp);
    scan->setDestImageControl("ImgEdit9");
    EXPECT_EQ(errorNumberOf([&] { scan->StartScan(); }), err::NoDestination);
    EXPECT_FALSE(std::filesystem::exists(bmp));
    // A file that cannot be written: the scan's picture stays out of the edit control too.
    scan->setDestImageControl("ImgEdit1");
    scan->setImage(dataPath("no-such-folder/scnffff.bmp"));
    EXPECT_EQ(errorNumberOf([&] { scan->StartScan(); }), err::FileAccess);
    EXPECT_FALSE(edit->hasPicture());
    // A device name the test backend does not offer makes OpenScanner throw NoScanner. The control
    // lives only inside the lambda.
    EXPECT_EQ(errorNumberOf([&] {
                  ImgScan other(window.get(), "ImgScan2");
                  other.setScannerName("test:9");
                  other.OpenScanner();
              }),
              err::NoScanner);
}

TEST_F(ImagingControlsTest, EditControlSavesOnlyWhatItOffers) {
    EXPECT_EQ(errorNumberOf([&] { edit->SaveAs(bmp); }), err::InvalidPicture);
    const std::string source = dataPath("photo.bmp");
    ASSERT_TRUE(quarteredPicture(60, 40).save(QString::fromStdString(source), "BMP"));
    edit->setImage(source);
    EXPECT_EQ(edit->Image(), source);
    struct Refused {
        int fileType, pageType, compression, info;
    };
    // Each case changes one of file type, page type, compression or info away from 3/7/1/0, and
    // each must be refused without creating the file.
    for (const Refused& r : {Refused{4, 7, 1, 0}, Refused{3, 5, 1, 0}, Refused{3, 7, 2, 0}, Refused{3, 7, 1, 9}}) {
        SCOPED_TRACE(std::to_string(r.fileType) + "/" + std::to_string(r.pageType) + "/" +
                     std::to_string(r.compression) + "/" + std::to_string(r.info));
        EXPECT_EQ(errorNumberOf([&] { edit->SaveAs(bmp, r.fileType, r.pageType, r.compression, r.info); }),
                  err::InvalidPropertyValue);
    }
    EXPECT_FALSE(std::filesystem::exists(bmp));

    // The gray and black-and-white saves are checked by their pixels. The mono check samples every
    // seventh pixel and expects pure black or pure white.
    edit->SaveAs(bmp, ImgEdit::FileTypeBmp, ImgEdit::PageGray8);
    EXPECT_TRUE(loadPictureFile(bmp).allGray());
    edit->SaveAs(bmp, ImgEdit::FileTypeBmp, ImgEdit::PageBlackAndWhite);
    const QImage mono = loadPictureFile(bmp).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < mono.height(); y += 7)
        for (int x = 0; x < mono.width(); x += 7)
            EXPECT_TRUE(mono.pixel(x, y) == qRgb(0, 0, 0) || mono.pixel(x, y) == qRgb(255, 255, 255));
    // With true as the last argument, the saved size must equal the control's size, 120 x 90 from
    // SetUp, not the picture's 60 x 40.
    edit->SaveAs(bmp, ImgEdit::FileTypeBmp, ImgEdit::PageTrueColor, 1, 0, true);
    EXPECT_EQ(loadPictureFile(bmp).size(), edit->size());
    edit->SaveAs(jpg, ImgEdit::FileTypeJpeg);
    EXPECT_EQ(detectPictureFormat(fileBytes(jpg)), PictureFormat::Jpeg);

    // A picture that cannot be loaded is refused; the control keeps what it holds.
    std::ofstream(dataPath("broken.bmp")) << "BM but nothing else";
    // A file that starts with BM but is not a bitmap gives InvalidPicture, and a missing file
    // gives FileNotFound. Neither replaces photo.bmp.
    EXPECT_EQ(errorNumberOf([&] { edit->setImage(dataPath("broken.bmp")); }), err::InvalidPicture);
    EXPECT_EQ(errorNumberOf([&] { edit->setImage(dataPath("gone.bmp")); }), err::FileNotFound);
    EXPECT_TRUE(edit->hasPicture());
    EXPECT_EQ(edit->Image(), source);
}

TEST_F(ImagingControlsTest, ConversionControlLoadsAndSaves) {
    EXPECT_EQ(errorNumberOf([&] { webPic->SaveAsJpeg(jpg); }), err::InvalidPicture);
    const std::string source = dataPath("photo.bmp");
    ASSERT_TRUE(quarteredPicture(50, 50).save(QString::fromStdString(source), "BMP"));
    webPic->Load(source);
    // A quality above 100 is refused before any file is made.
    EXPECT_EQ(errorNumberOf([&] { webPic->SaveAsJpeg(jpg, 150); }), err::InvalidPropertyValue);
    EXPECT_FALSE(std::filesystem::exists(jpg));
    webPic->SaveAsJpeg(jpg, 100);
    webPic->SaveAsBmp(dataPath("copy.bmp"));
    EXPECT_EQ(detectPictureFormat(fileBytes(jpg)), PictureFormat::Jpeg);
    EXPECT_EQ(detectPictureFormat(fileBytes(dataPath("copy.bmp"))), PictureFormat::Bmp);

    // A failed load leaves nothing that a later save could write by mistake.
    std::ofstream(dataPath("notes.bmp")) << "not a picture";
    // A failed Load clears what was loaded before (photo.bmp), so the save after it fails too.
    EXPECT_EQ(errorNumberOf([&] { webPic->Load(dataPath("notes.bmp")); }), err::InvalidPicture);
    EXPECT_FALSE(webPic->isLoaded());
    EXPECT_EQ(errorNumberOf([&] { webPic->SaveAsJpeg(jpg); }), err::InvalidPicture);

    std::ofstream(dataPath("logo.wmf"), std::ios::binary) << twoColourMetafile(qRgb(0, 128, 0), qRgb(255, 255, 0));
    // A metafile loads like a bitmap and saves as JPEG at the default quality.
    webPic->Load(dataPath("logo.wmf"));
    webPic->SaveAsJpeg(dataPath("logo.jpg"));
    EXPECT_EQ(detectPictureFormat(fileBytes(dataPath("logo.jpg"))), PictureFormat::Jpeg);
}

}  // namespace
}  // namespace fu::imaging::test
