/*
 * Keeps one loaded picture for conversion. Load clears the held image before reading, and each
 * save throws InvalidPicture unless a picture is held, then hands it to savePicture with the
 * chosen format.
 */
#include "platform/imaging/WebPic.h"

#include "platform/imaging/ImagingError.h"
#include "platform/imaging/Picture.h"

namespace fu::imaging {

WebPic::WebPic(QObject* parent, const std::string& name) : QObject(parent) {
    setObjectName(QString::fromStdString(name));
}

void WebPic::Load(const std::string& path) {
    // A failed load leaves no earlier picture behind to be saved by mistake.
    picture_ = QImage();
    // If loadPictureFile throws, picture_ stays null from the line above, so isLoaded() reports
    // false.
    picture_ = loadPictureFile(path);
}

void WebPic::SaveAsJpeg(const std::string& path, int quality, bool progressive) {
    if (!isLoaded()) throw imagingError(err::InvalidPicture, "no picture is loaded");
    savePicture(picture_, path, PictureFormat::Jpeg, quality, progressive);
}

void WebPic::SaveAsBmp(const std::string& path) {
    if (!isLoaded()) throw imagingError(err::InvalidPicture, "no picture is loaded");
    savePicture(picture_, path, PictureFormat::Bmp);
}

}  // namespace fu::imaging
