/*
 * Builds the fixtures the imaging tests share. It sets up a SANE configuration that exposes only
 * the test backend, created once per process and removed at exit. It also makes a four-colour test
 * picture and a placeable metafile, written byte by byte with little-endian 16-bit and 32-bit
 * helpers.
 */
#include "ImagingTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "TestEnvironment.h"

namespace fu::imaging::test {

namespace {

struct ScannerConfig {
    std::filesystem::path dir;
    // Points SANE_CONFIG_DIR at a private folder whose dll.conf names only test, replacing any
    // value already set. It also clears SANE_DEFAULT_DEVICE so a value from the caller's
    // environment does not reach the scans.
    ScannerConfig() : dir(fu::test::makePrivateTempDir("fleet-upkeep-sane-")) {
        std::ofstream(dir / "dll.conf") << "test\n";
        ::setenv("SANE_CONFIG_DIR", dir.string().c_str(), 1);
        ::unsetenv("SANE_DEFAULT_DEVICE");
    }
    ~ScannerConfig() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Writes the low 16 bits, low byte first: 0x0300 becomes 0x00 then 0x03.
void put16(std::string& out, int v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& out, long v) {
    put16(out, static_cast<int>(v & 0xFFFF));
    put16(out, static_cast<int>((v >> 16) & 0xFFFF));
}

}  // namespace

// The function-local static is built on the first call only and destroyed at program exit, which
// removes the folder.
void useTestScannerConfig() { static ScannerConfig config; }

QImage quarteredPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Integer halves: for width 5, columns 0 and 1 are left and columns 2 to 4 are right.
            const bool right = x >= width / 2, lower = y >= height / 2;
            image.setPixel(x, y,
                           !right && !lower  ? qRgb(220, 20, 20)
                           : right && !lower ? qRgb(20, 200, 20)
                           : !right && lower ? qRgb(20, 20, 220)
                                             : qRgb(240, 240, 240));
        }
    return image;
}

std::string twoColourMetafile(QRgb left, QRgb right) {
    std::string records;
    auto record = [&](int function, std::initializer_list<int> params) {
        // Record size in 16-bit words: three for the size and function fields plus one per
        // parameter. The brush's four parameters give 7, the largest record.
        put32(records, 3 + static_cast<long>(params.size()));
        put16(records, function);
        for (int p : params) put16(records, p);
    };
    auto brush = [&](QRgb colour) {
        // Red goes in the low byte, then green, then blue, and the value is split into two 16-bit
        // parameters: qRgb(0, 128, 0) gives 0x8000 and 0.
        const long colorRef = qRed(colour) | qGreen(colour) << 8 | static_cast<long>(qBlue(colour)) << 16;
        record(0x02FC, {0, static_cast<int>(colorRef & 0xFFFF), static_cast<int>(colorRef >> 16), 0});  // solid brush
        record(0x012D, {0});                                                                            // select it
    };
    record(0x020B, {0, 0});        // window origin
    record(0x020C, {1000, 1000});  // window extent
    brush(left);
    record(0x041B, {1000, 500, 0, 0});  // rectangle: bottom, right, top, left
    record(0x01F0, {0});                // delete the brush
    brush(right);
    record(0x041B, {1000, 1000, 0, 500});
    record(0x0000, {});  // end of file

    std::string header;
    put16(header, 1);       // in memory
    put16(header, 9);       // header words
    put16(header, 0x0300);  // version
    // File size in words: the nine header words plus the records' words, without the placeable
    // part.
    put32(header, static_cast<long>(9 + records.size() / 2));
    put16(header, 1);  // objects
    put32(header, 7);  // largest record in words
    put16(header, 0);

    std::string placeable;
    put32(placeable, 0x9AC6CDD7L);
    put16(placeable, 0);
    for (int v : {0, 0, 1000, 1000}) put16(placeable, v);
    put16(placeable, 1000);  // units per inch
    put32(placeable, 0);
    int checksum = 0;
    // XOR of the placeable part's 16-bit words, taken before the checksum word is appended.
    for (size_t i = 0; i < placeable.size(); i += 2)
        checksum ^= static_cast<unsigned char>(placeable[i]) | static_cast<unsigned char>(placeable[i + 1]) << 8;
    put16(placeable, checksum);
    return placeable + header + records;
}

// The whole file as bytes; a file that cannot be opened gives an empty string.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace fu::imaging::test
