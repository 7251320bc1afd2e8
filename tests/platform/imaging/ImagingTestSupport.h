#pragma once

#include <QImage>

#include <string>

namespace fu::imaging::test {

// Points SANE at a private configuration folder that enables only SANE's "test"
// backend. SANE reads its configuration once per process, so every test that scans
// calls this before its first SANE call; the folder lives until the program ends.
void useTestScannerConfig();

// A small picture with distinct colours in its four quarters.
QImage quarteredPicture(int width, int height);

// A placeable Windows metafile of 1 x 1 inch: its left half filled with one colour,
// its right half with another.
std::string twoColourMetafile(QRgb left, QRgb right);

std::string fileBytes(const std::string& path);

}  // namespace fu::imaging::test
