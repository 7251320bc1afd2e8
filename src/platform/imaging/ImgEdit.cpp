/*
 * An image box that keeps, beside its picture, the name that picture goes by. setImage loads a
 * file by name, receiveScan takes a picture straight from the scan control under a name, and
 * SaveAs re-encodes the held picture after checking every setting. The name in image_ and the
 * box's picture change together, and ClearDisplay empties both.
 */
#include "platform/imaging/ImgEdit.h"

#include "platform/imaging/ImagingError.h"
#include "platform/imaging/Picture.h"

namespace fu::imaging {

// Stretching is on from the start, so the picture fills the box whatever its proportions.
ImgEdit::ImgEdit(QWidget* parent, const std::string& name) : fu::forms::ImageBox(parent, name) { setStretch(true); }

void ImgEdit::setImage(const std::string& path) {
    // A name equal to the one held, with a picture present, returns without reading any file; this
    // keeps a picture handed over by receiveScan under that name, even one that was never written
    // to disk.
    if (path == image_ && hasPicture()) return;
    if (path.empty()) {
        ClearDisplay();
        return;
    }
    // loadPictureFile throws 53, 75 or 481 before anything changes, so a failed load leaves the
    // old picture and name in place.
    QImage picture = loadPictureFile(path);
    setPicture(picture);
    image_ = path;
}

void ImgEdit::receiveScan(const QImage& picture, const std::string& name) {
    setPicture(picture);
    // No file is read here, and the name may be "" when the scan went only to the display.
    image_ = name;
}

void ImgEdit::SaveAs(const std::string& path, int fileType, int pageType, int compressionType, int compressionInfo,
                     bool atDisplayedZoom) {
    if (!hasPicture()) throw imagingError(err::InvalidPicture, "there is no picture to save");
    if (fileType != FileTypeBmp && fileType != FileTypeJpeg)
        throw imagingError(err::InvalidPropertyValue, "file type " + std::to_string(fileType));
    if (compressionType != CompressionNone || compressionInfo != 0)
        throw imagingError(err::InvalidPropertyValue,
                           "compression " + std::to_string(compressionType) + "/" + std::to_string(compressionInfo));
    QImage out = picture();
    // The picture is stretched to the widget's current size; a widget with no width or height
    // keeps the picture's own size.
    if (atDisplayedZoom && width() > 0 && height() > 0) out = stretchToBox(out, size());
    switch (pageType) {
        case PageBlackAndWhite:
            // Each pixel becomes black or white by a plain threshold, without a dither pattern.
            out = out.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
            break;
        case PageGray8:
            out = out.convertToFormat(QImage::Format_Grayscale8);
            break;
        case PageTrueColor:
            out = out.convertToFormat(QImage::Format_RGB888);
            break;
        default:
            // This check comes after any stretch but before the save, so an unknown page type
            // writes nothing.
            throw imagingError(err::InvalidPropertyValue, "page type " + std::to_string(pageType));
    }
    savePicture(out, path, fileType == FileTypeBmp ? PictureFormat::Bmp : PictureFormat::Jpeg, 100);
}

void ImgEdit::ClearDisplay() {
    clearPicture();
    image_.clear();
}

}  // namespace fu::imaging
