/*
 * Tests the picture functions the program uses to read, recognise, convert and write bitmap, JPEG
 * and metafile pictures, and the helpers that fit pictures to a box and name scan files. Pictures
 * are made in memory or written as files into the test's data folder. They are then loaded back
 * and compared at sample points with a per-channel tolerance. Errors are checked by the
 * fu::sys::RuntimeError number, and some by the message. Several cases expect a failure to leave
 * earlier files and state as they were.
 */
#include <gtest/gtest.h>

#include <malloc.h>
#include <QImage>

#include <filesystem>
#include <fstream>

#include "ImagingTestSupport.h"
#include "TestEnvironment.h"
#include "platform/forms/ImageBox.h"
#include "platform/imaging/ImagingError.h"
#include "platform/imaging/Metafile.h"
#include "platform/imaging/Picture.h"
#include "platform/imaging/ScanFiles.h"

namespace fu::imaging::test {
namespace {

class PictureTest : public fu::test::FuTest {
protected:
    // Writes the bytes unchanged into the data folder and returns the path.
    std::string writeFile(const std::string& name, const std::string& bytes) {
        const std::string path = dataPath(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

// The number of the fu::sys::RuntimeError that action throws, or 0 when nothing is thrown.
long errorNumberOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const fu::sys::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

// Colour distance small enough for a JPEG of a flat area.
bool near(QRgb a, QRgb b, int tolerance = 24) {
    // Compares channel by channel; a tolerance of 0 asks for an exact match.
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

TEST_F(PictureTest, BitmapAndJpegFilesLoadWithTheirPixelsAndFormat) {
    const QImage source = quarteredPicture(64, 48);
    struct Case {
        const char* file;
        const char* qtFormat;
        PictureFormat format;
        int tolerance;
    };
    // The bitmap must come back exact, and the JPEG within 24 per channel.
    for (const Case& c :
         {Case{"truck.bmp", "BMP", PictureFormat::Bmp, 0}, Case{"truck.jpg", "JPEG", PictureFormat::Jpeg, 24}}) {
        SCOPED_TRACE(c.file);
        const std::string path = dataPath(c.file);
        ASSERT_TRUE(source.save(QString::fromStdString(path), c.qtFormat, 95));
        const QImage loaded = loadPictureFile(path);
        ASSERT_EQ(loaded.size(), source.size());
        // Centres of the four quarters of 64 x 48. Each quarter is 32 x 24, so these points sit
        // away from the colour edges that JPEG blurs.
        for (QPoint p : {QPoint(8, 8), QPoint(56, 8), QPoint(8, 40), QPoint(56, 40)})
            EXPECT_TRUE(near(loaded.pixel(p), source.pixel(p), c.tolerance)) << p.x() << "," << p.y();
        // readPictureFile must return the file's bytes unchanged, and the format must be
        // recognised from the bytes alone.
        const std::string bytes = readPictureFile(path);
        EXPECT_EQ(bytes, fileBytes(path));
        EXPECT_EQ(detectPictureFormat(bytes), c.format);
    }
}

TEST_F(PictureTest, BitmapConvertsToJpegFileAtTheGivenQuality) {
    const std::string bmp = dataPath("scnffff.bmp");
    const std::string jpg = dataPath("scnffff.jpg");
    ASSERT_TRUE(quarteredPicture(80, 60).save(QString::fromStdString(bmp), "BMP"));
    convertToJpeg(bmp, jpg, 100);
    const std::string bytes = fileBytes(jpg);
    EXPECT_EQ(detectPictureFormat(bytes), PictureFormat::Jpeg);
    const QImage back = pictureFromBytes(bytes);
    ASSERT_EQ(back.size(), QSize(80, 60));
    // The top-left and bottom-right quarters of 80 x 60 keep their colours through the conversion.
    EXPECT_TRUE(near(back.pixel(10, 10), qRgb(220, 20, 20)));
    EXPECT_TRUE(near(back.pixel(70, 50), qRgb(240, 240, 240)));
    EXPECT_TRUE(std::filesystem::exists(bmp));  // the source is the caller's to delete
}

TEST_F(PictureTest, BytesRoundTripKeepsThePicture) {
    const QImage source = quarteredPicture(40, 30);
    const QImage fromBmp = pictureFromBytes(bmpBytes(source));
    // A bitmap round trip must be exact once both pictures are RGB32.
    EXPECT_EQ(fromBmp.convertToFormat(QImage::Format_RGB32), source);
    const std::string jpeg = jpegBytes(source, 100);
    EXPECT_EQ(detectPictureFormat(jpeg), PictureFormat::Jpeg);
    const QImage fromJpeg = pictureFromBytes(jpeg);
    ASSERT_EQ(fromJpeg.size(), source.size());
    EXPECT_TRUE(near(fromJpeg.pixel(5, 5), source.pixel(5, 5)));
}

TEST_F(PictureTest, LowerJpegQualityGivesFewerBytes) {
    // Neighbouring pixels differ in a repeating pattern, which gives JPEG detail to discard at low
    // quality.
    QImage noisy(120, 90, QImage::Format_RGB32);
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x)
            noisy.setPixel(x, y, qRgb((x * 37) % 256, (y * 53) % 256, (x * y) % 256));
    EXPECT_LT(jpegBytes(noisy, 10).size(), jpegBytes(noisy, 100).size());
    EXPECT_NE(jpegBytes(noisy, 100, true), jpegBytes(noisy, 100, false));  // progressive is another encoding
}

TEST_F(PictureTest, MetafileIsDrawnAndListed) {
    ASSERT_TRUE(metafilesSupported());
    EXPECT_EQ(pictureFilePattern(), "*.bmp;*.wmf;*.jpg");
    const std::string path = writeFile("logo.wmf", twoColourMetafile(qRgb(255, 0, 0), qRgb(0, 0, 255)));
    EXPECT_EQ(detectPictureFormat(fileBytes(path)), PictureFormat::Wmf);
    const QImage picture = loadPictureFile(path);
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 10);
    const int w = picture.width(), h = picture.height();
    // Left half red and right half blue, sampled at a quarter and at three quarters of the width.
    EXPECT_TRUE(near(picture.pixel(w / 4, h / 2), qRgb(255, 0, 0), 8));
    EXPECT_TRUE(near(picture.pixel(3 * w / 4, h / 2), qRgb(0, 0, 255), 8));
    // A metafile converts to JPEG like any other picture.
    convertToJpeg(path, dataPath("logo.jpg"), 90);
    EXPECT_EQ(detectPictureFormat(fileBytes(dataPath("logo.jpg"))), PictureFormat::Jpeg);
}

// The heap the process holds in use, in bytes.
std::size_t heapInUse() {
    // glibc's count of bytes in use: ordinary allocated chunks (uordblks) plus blocks mapped on
    // their own (hblkhd).
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

TEST_F(PictureTest, DrawingAMetafileKeepsNoMemoryOnceThePictureIsGone) {
    ASSERT_TRUE(metafilesSupported());
    const std::string bytes = twoColourMetafile(qRgb(255, 0, 0), qRgb(0, 0, 255));
    const QImage first = metafile::render(bytes);
    ASSERT_FALSE(first.isNull());
    // An RGB32 picture's pixel bytes, four per pixel.
    const std::size_t perPicture = static_cast<std::size_t>(first.width()) * first.height() * 4;
    const std::size_t before = heapInUse();
    constexpr int kDrawings = 200;
    for (int i = 0; i < kDrawings; ++i) {
        const QImage picture = metafile::render(bytes);
        ASSERT_EQ(picture.size(), first.size());
    }
    // A drawing surface left behind each time would add kDrawings pictures' worth.
    const std::size_t after = heapInUse();
    // The limit is a tenth of all the drawings, 20 pictures' worth. A 100 x 100 drawing, for
    // example, gives 40,000 bytes each and a limit of 800,000 bytes.
    EXPECT_LT(after, before + perPicture * kDrawings / 10) << "grew by " << (after - before) << " bytes";
}

TEST_F(PictureTest, PhotographBytesAreShownByAnImageBox) {
    const QImage source = quarteredPicture(30, 20);
    ASSERT_TRUE(source.save(QString::fromStdString(dataPath("a.jpg")), "JPEG"));
    ASSERT_TRUE(source.save(QString::fromStdString(dataPath("a.bmp")), "BMP"));
    writeFile("a.wmf", twoColourMetafile(qRgb(255, 0, 0), qRgb(0, 0, 255)));
    // A JPEG or bitmap is stored as it is.
    EXPECT_EQ(readPhotographFile(dataPath("a.jpg")), fileBytes(dataPath("a.jpg")));
    EXPECT_EQ(readPhotographFile(dataPath("a.bmp")), fileBytes(dataPath("a.bmp")));
    for (const char* name : {"a.jpg", "a.bmp", "a.wmf"}) {
        SCOPED_TRACE(name);
        // A fresh image box for each file, so one file's picture cannot satisfy hasPicture for the
        // next.
        fu::forms::ImageBox box(nullptr, "imgPicture");
        EXPECT_TRUE(box.setPictureData(readPhotographFile(dataPath(name))));
        EXPECT_TRUE(box.hasPicture());
    }
    const QImage drawn = pictureFromBytes(readPhotographFile(dataPath("a.wmf")));
    // Tolerance 0: the stored form of a metafile must keep its red exactly.
    EXPECT_TRUE(near(drawn.pixel(drawn.width() / 4, drawn.height() / 2), qRgb(255, 0, 0), 0));
    EXPECT_EQ(errorNumberOf([&] { readPhotographFile(dataPath("none.wmf")); }), err::FileNotFound);
}

TEST_F(PictureTest, BrokenOrMissingPicturesAreRefusedWithTheirNumbers) {
    // Twelve bytes of a real JPEG, and 40 bytes of the metafile: its 22-byte placeable part and
    // 18-byte header, with no records.
    std::string jpegStart = jpegBytes(quarteredPicture(32, 32)).substr(0, 12);
    std::string metafileHead = twoColourMetafile(qRgb(0, 0, 0), qRgb(0, 0, 0)).substr(0, 40);
    const std::string text = writeFile("notes.jpg", "this is no picture");
    const std::string cut = writeFile("cut.jpg", jpegStart);
    const std::string badWmf = writeFile("cut.wmf", metafileHead);
    const std::string empty = writeFile("empty.bmp", "");
    // A folder named like a bitmap exists but cannot be read as a file, so the error is
    // FileAccess, not FileNotFound.
    std::filesystem::create_directory(dataPath("folder.bmp"));
    struct Case {
        std::string path;
        long number;
    };
    for (const Case& c :
         {Case{text, err::InvalidPicture}, Case{cut, err::InvalidPicture}, Case{badWmf, err::InvalidPicture},
          Case{empty, err::InvalidPicture}, Case{dataPath("missing.bmp"), err::FileNotFound},
          Case{dataPath("folder.bmp"), err::FileAccess}}) {
        SCOPED_TRACE(c.path);
        // Loading a picture and reading its raw bytes must refuse each case with the same number.
        EXPECT_EQ(errorNumberOf([&] { loadPictureFile(c.path); }), c.number);
        EXPECT_EQ(errorNumberOf([&] { readPictureFile(c.path); }), c.number);
    }
    EXPECT_EQ(errorNumberOf([] { pictureFromBytes(""); }), err::InvalidPicture);
    try {
        loadPictureFile(text);
        FAIL() << "a text file was taken for a picture";
    } catch (const fu::sys::RuntimeError& e) {
        // The description names the refused file by its full path.
        EXPECT_EQ(e.description(), "Invalid picture: " + text);
    }
}

// Without the fonts libwmf draws text with, a metafile cannot be drawn, and the refusal
// says so plainly instead of calling a sound file an invalid picture.
TEST_F(PictureTest, AMetafileWithoutItsFontsIsRefusedNamingTheMissingFonts) {
    // The fonts must be present first, so that the test can then show their absence being
    // reported.
    EXPECT_EQ(metafileProblem(), "") << "the fonts are installed on a machine set up by install-deps.sh";
    const std::string path = writeFile("logo.wmf", twoColourMetafile(qRgb(255, 0, 0), qRgb(0, 0, 255)));
    EXPECT_NO_THROW(readPictureFile(path));
    // Points metafile drawing at a folder that does not exist, so the fonts count as missing until
    // an empty name resets it below.
    metafile::setFontFolder(dataPath("no-fonts"));
    const std::string problem = metafileProblem();
    EXPECT_NE(problem.find("fonts-urw-base35"), std::string::npos) << problem;
    // The drawing itself needs the fonts only when it holds text; the message is given
    // whenever a metafile cannot be drawn while they are missing.
    const std::string broken = writeFile("broken.wmf", std::string("\xD7\xCD\xC6\x9A", 4) + std::string(40, '\0'));
    try {
        readPictureFile(broken);
        FAIL() << "a broken metafile was read";
    } catch (const fu::sys::RuntimeError& e) {
        // The message joins the invalid picture's path with the fonts problem.
        EXPECT_EQ(e.description(), "Invalid picture: " + broken + ": " + problem);
    }
    metafile::setFontFolder("");
    EXPECT_EQ(metafileProblem(), "");
}

TEST_F(PictureTest, SavingRefusesWhatCannotBeWritten) {
    const QImage picture = quarteredPicture(10, 10);
    // Quality 101 is one past the highest accepted value, and a null picture cannot be encoded.
    EXPECT_EQ(errorNumberOf([&] { jpegBytes(picture, 101); }), err::InvalidPropertyValue);
    EXPECT_EQ(errorNumberOf([&] { jpegBytes(QImage(), 90); }), err::InvalidPicture);
    EXPECT_EQ(errorNumberOf([&] { savePicture(picture, dataPath("no/such/folder/x.bmp"), PictureFormat::Bmp); }),
              err::FileAccess);
    // Asking for Wmf as the saved format is refused as a property value.
    EXPECT_EQ(errorNumberOf([&] { savePicture(picture, dataPath("x.wmf"), PictureFormat::Wmf); }),
              err::InvalidPropertyValue);
    // A failed save leaves an existing picture as it was.
    const std::string kept = dataPath("kept.bmp");
    savePicture(picture, kept, PictureFormat::Bmp);
    const std::string before = fileBytes(kept);
    EXPECT_EQ(errorNumberOf([&] { savePicture(QImage(), kept, PictureFormat::Bmp); }), err::InvalidPicture);
    EXPECT_EQ(fileBytes(kept), before);
}

TEST_F(PictureTest, FittingKeepsProportionsAndStretchingFillsTheBox) {
    const QImage wide = quarteredPicture(200, 100);
    // Fitting scales by the smaller ratio. Into 100 x 100, the ratios 0.5 and 1 give 0.5, so 100 x
    // 50. Into 400 x 100, the ratios 2 and 1 give 1, so 200 x 100 with no enlargement.
    EXPECT_EQ(fitToBox(wide, QSize(100, 100)).size(), QSize(100, 50));
    EXPECT_EQ(fitToBox(wide, QSize(400, 100)).size(), QSize(200, 100));
    EXPECT_EQ(stretchToBox(wide, QSize(100, 100)).size(), QSize(100, 100));
    EXPECT_TRUE(fitToBox(QImage(), QSize(10, 10)).isNull());
    // An empty picture, or a box with a zero side, gives a null picture.
    EXPECT_TRUE(stretchToBox(wide, QSize(0, 10)).isNull());
}

TEST_F(PictureTest, OnlyTheFileNamePartIsLowerCased) {
    EXPECT_EQ(lowerCaseFileName("/home/Fleet/Program Files/SCNFFFF.TMP"), "/home/Fleet/Program Files/scnffff.tmp");
    EXPECT_EQ(lowerCaseFileName("C:\\Tollbraken\\KD\\ScnFFFF.Bmp"), "C:\\Tollbraken\\KD\\scnffff.bmp");
    EXPECT_EQ(lowerCaseFileName("PHOTO.JPG"), "photo.jpg");
}

TEST_F(PictureTest, ScanFolderFallsBackToAFolderOfTheUser) {
    // An existing folder comes back without its trailing slash, and a missing one is replaced by
    // another folder that exists.
    EXPECT_EQ(scanFolder(dataDir().string() + "/"), dataDir().string());
    const std::string own = scanFolder(dataPath("not-there"));
    ASSERT_FALSE(own.empty());
    EXPECT_NE(own, dataPath("not-there"));
    EXPECT_TRUE(std::filesystem::is_directory(own));
}

}  // namespace
}  // namespace fu::imaging::test
