#pragma once

#include <QImage>

#include <string>

namespace fu::imaging::metafile {

// Windows metafiles, drawn with libwmf. Used by Picture; not for the windows.

// True when the bytes start like a metafile (a placeable header or a plain header).
bool looksLikeMetafile(const std::string& bytes);

// Draws the metafile into an image at its own size (limited to a sane maximum);
// a null image when the bytes cannot be drawn.
QImage render(const std::string& bytes);

// libwmf draws a metafile's text with the URW base fonts of the fonts-urw-base35 package
// and cannot draw without them. What is missing for that, said plainly, or "" when the
// fonts are there.
std::string missingFonts();
// The folder libwmf reads those fonts from ("" for its own); for tests.
void setFontFolder(const std::string& folder);

}  // namespace fu::imaging::metafile
