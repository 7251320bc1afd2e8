/*
 * Reads, checks, converts and writes the program's pictures. File bytes are read whole, recognised
 * by their leading bytes, and decoded by libwmf for metafiles or by Qt's image reader for anything
 * else; they are encoded back as JPEG, BMP or PNG through Qt's writer. Every failure becomes an
 * imaging RuntimeError, and the loading functions rethrow decode failures as 481 carrying the
 * path. Writes go through replaceFileContents, so the target is replaced whole.
 */
#include "platform/imaging/Picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/imaging/ImagingError.h"
#include "platform/imaging/Metafile.h"
#include "platform/system/FileNames.h"
#include "platform/system/SharedFiles.h"

namespace fu::imaging {

namespace {

QByteArray toQBytes(const std::string& bytes) { return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())); }

std::string readWholeFile(const std::string& givenPath) {
    // The name is made native and resolved before any check, while the messages carry the name as
    // given.
    const std::string path = fu::sys::resolveFileName(fu::sys::nativePath(givenPath));
    std::error_code ec;
    // A name that resolves to nothing counts as a missing file (53).
    if (path.empty() || !std::filesystem::exists(path, ec)) throw imagingError(err::FileNotFound, givenPath);
    // A directory exists but cannot be read as a picture, so it is an access error (75), not 53.
    if (std::filesystem::is_directory(path, ec)) throw imagingError(err::FileAccess, givenPath);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw imagingError(err::FileAccess, givenPath);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Stopping at the end of the file sets eof and fail, which is expected; only bad() means the
    // read itself failed.
    if (in.bad()) throw imagingError(err::FileAccess, givenPath);
    return bytes;
}

std::string encode(const QImage& image, const char* format, int quality, bool progressive) {
    if (image.isNull()) throw imagingError(err::InvalidPicture, "there is no picture to save");
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A quality of -1 leaves the writer's own default.
    if (quality >= 0) writer.setQuality(quality);
    if (progressive) writer.setProgressiveScanWrite(true);
    // JPEG has no alpha channel and no palette: give the writer plain colour or grey.
    QImage source = image;
    // For example, an ARGB32 picture whose pixels are all grey becomes Grayscale8 and a coloured
    // palette picture becomes RGB32, while Grayscale8, RGB32 and RGB888 pass unchanged.
    if (qstrcmp(format, "jpeg") == 0 && source.format() != QImage::Format_Grayscale8 &&
        source.format() != QImage::Format_RGB32 && source.format() != QImage::Format_RGB888)
        source = source.convertToFormat(source.allGray() ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    // The writer's own message becomes the detail of the 481 error.
    if (!writer.write(source)) throw imagingError(err::InvalidPicture, writer.errorString().toStdString());
    return std::string(out.constData(), static_cast<size_t>(out.size()));
}

}  // namespace

PictureFormat detectPictureFormat(const std::string& bytes) {
    // Only the leading bytes count, so a file named ".jpg" that holds bitmap bytes is detected as
    // Bmp.
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return PictureFormat::Bmp;
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF)
        return PictureFormat::Jpeg;
    if (metafile::looksLikeMetafile(bytes)) return PictureFormat::Wmf;
    return PictureFormat::Unknown;
}

bool metafilesSupported() { return true; }

std::string metafileProblem() { return metafile::missingFonts(); }

std::string pictureFilePattern() { return metafilesSupported() ? "*.bmp;*.wmf;*.jpg" : "*.bmp;*.jpg"; }

QImage pictureFromBytes(const std::string& bytes) {
    // Empty bytes are refused before any reader runs, with their own detail.
    if (bytes.empty()) throw imagingError(err::InvalidPicture, "no picture data");
    QImage image;
    // Metafiles go to render, which returns a null image on failure; all other bytes, Unknown
    // included, go to Qt's reader, which finds the format itself, so PNG and other forms Qt reads
    // are accepted.
    if (detectPictureFormat(bytes) == PictureFormat::Wmf) {
        image = metafile::render(bytes);
    } else {
        const QByteArray data = toQBytes(bytes);
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // The reader applies any orientation stored in the picture, so a rotated JPEG comes out
        // upright.
        reader.setAutoTransform(true);
        image = reader.read();
    }
    // A null image from either path is reported as 481 without detail.
    if (image.isNull()) throw imagingError(err::InvalidPicture);
    return image;
}

QImage loadPictureFile(const std::string& path) {
    const std::string bytes = readWholeFile(path);
    // Errors 53 and 75 from the read pass through unchanged; only decode failures are replaced by
    // 481 with the path as detail.
    try {
        return pictureFromBytes(bytes);
    } catch (const fu::sys::RuntimeError&) {
        throw imagingError(err::InvalidPicture, path);
    }
}

// The bytes are decoded only to check them; the file's own bytes are returned, not a re-encoded
// copy.
std::string readPictureFile(const std::string& path) {
    std::string bytes = readWholeFile(path);
    try {
        (void)pictureFromBytes(bytes);
    } catch (const fu::sys::RuntimeError&) {
        // A metafile that cannot be drawn for want of fonts is no broken file: say so.
        const std::string fonts =
            detectPictureFormat(bytes) == PictureFormat::Wmf ? metafile::missingFonts() : std::string();
        throw imagingError(err::InvalidPicture, fonts.empty() ? path : path + ": " + fonts);
    }
    return bytes;
}

std::string readPhotographFile(const std::string& path) {
    std::string bytes = readPictureFile(path);
    // JPEG, BMP and other bytes Qt reads are kept as they are; only a metafile is drawn and
    // re-encoded as PNG.
    if (detectPictureFormat(bytes) != PictureFormat::Wmf) return bytes;
    // Lossless and compact for a drawing; Qt reads it wherever the photograph is shown.
    return encode(pictureFromBytes(bytes), "png", -1, false);
}

std::string jpegBytes(const QImage& image, int quality, bool progressive) {
    // The range is checked before encoding, so a quality of 101 is 380 even when the picture is
    // null.
    if (quality < 0 || quality > 100)
        throw imagingError(err::InvalidPropertyValue, "JPEG quality " + std::to_string(quality));
    return encode(image, "jpeg", quality, progressive);
}

std::string bmpBytes(const QImage& image) { return encode(image, "bmp", -1, false); }

void writeFileBytes(const std::string& givenPath, const std::string& bytes) {
    // Written under a unique name beside the target first (never through a link planted
    // at a name of ours), so a failed write never leaves half a picture under the real
    // name either.
    if (!fu::sys::replaceFileContents(fu::sys::nativePath(givenPath), bytes))
        throw imagingError(err::FileAccess, givenPath);
}

void savePicture(const QImage& image, const std::string& path, PictureFormat format, int quality, bool progressive) {
    // Wmf and Unknown fall to the default and are refused with 380 before anything is written.
    switch (format) {
        case PictureFormat::Jpeg:
            writeFileBytes(path, jpegBytes(image, quality, progressive));
            return;
        case PictureFormat::Bmp:
            writeFileBytes(path, bmpBytes(image));
            return;
        default:
            throw imagingError(err::InvalidPropertyValue, "pictures are saved as JPEG or BMP");
    }
}

void convertToJpeg(const std::string& sourcePath, const std::string& jpegPath, int quality) {
    // Any readable source, a metafile included, is decoded first; decode failures are 481 with the
    // source path.
    savePicture(loadPictureFile(sourcePath), jpegPath, PictureFormat::Jpeg, quality);
}

QImage fitToBox(const QImage& image, const QSize& box) {
    if (image.isNull() || box.width() <= 0 || box.height() <= 0) return {};
    // For example, 400x300 into a 200x200 box gives 200x150.
    return image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage stretchToBox(const QImage& image, const QSize& box) {
    if (image.isNull() || box.width() <= 0 || box.height() <= 0) return {};
    // For example, 400x300 into a 200x200 box gives 200x200, squeezing the width.
    return image.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace fu::imaging
