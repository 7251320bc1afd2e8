#pragma once

#include <QImage>
#include <QSize>

#include <string>

namespace fu::imaging {

// The picture formats the program reads and writes. The asset's photograph is kept
// as the bytes of a picture file in one of these formats.
enum class PictureFormat { Unknown, Bmp, Jpeg, Wmf };

// The format the bytes are in, told by their first bytes (not by a file name).
PictureFormat detectPictureFormat(const std::string& bytes);

// Whether metafiles (WMF) can be read on this build.
bool metafilesSupported();
// What keeps metafiles from being drawn on this machine (their fonts missing), said
// plainly; "" when nothing does.
std::string metafileProblem();

// The pattern of the picture file list: "*.bmp;*.wmf;*.jpg" (without "*.wmf" when
// metafiles cannot be read).
std::string pictureFilePattern();

// Loads a BMP, JPEG or WMF picture file. Throws RuntimeError 53 (no such file),
// 75 (cannot be read) or 481 (not a readable picture).
QImage loadPictureFile(const std::string& path);

// The bytes of a picture file, checked to be a readable picture: what is stored as an
// asset's photograph. Same errors as loadPictureFile.
std::string readPictureFile(const std::string& path);

// The bytes to store as an asset's photograph from a chosen or scanned file: a JPEG
// or bitmap file's own bytes; a metafile drawn into a PNG picture, so that every image
// box (which reads pictures from bytes through Qt) can show it. Same errors as
// loadPictureFile.
std::string readPhotographFile(const std::string& path);

// The picture held in bytes (BMP, JPEG, WMF, or any other form Qt reads). Throws
// RuntimeError 481 for empty or unreadable bytes.
QImage pictureFromBytes(const std::string& bytes);

// Encodes a picture. quality 0..100 for JPEG (100 best); progressive writes a
// progressive JPEG. Throws 481 for an empty picture, 380 for a quality out of range.
std::string jpegBytes(const QImage& image, int quality = 100, bool progressive = false);
std::string bmpBytes(const QImage& image);

// Writes bytes to a file, replacing it. Throws RuntimeError 75 when it cannot.
void writeFileBytes(const std::string& path, const std::string& bytes);

// Writes a picture as JPEG or BMP (format Jpeg or Bmp; anything else is 380).
void savePicture(const QImage& image, const std::string& path, PictureFormat format, int quality = 100,
                 bool progressive = false);

// Converts a picture file (BMP, JPEG or WMF) to a JPEG file at the given quality.
void convertToJpeg(const std::string& sourcePath, const std::string& jpegPath, int quality = 100);

// The picture scaled to fit within box, keeping its proportions (never larger than
// the box; a null picture or an empty box gives a null picture).
QImage fitToBox(const QImage& image, const QSize& box);

// The picture scaled to fill box exactly, as an image box shows a stretched picture.
QImage stretchToBox(const QImage& image, const QSize& box);

}  // namespace fu::imaging
