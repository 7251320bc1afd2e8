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

}  // namespace fu::imaging::metafile
