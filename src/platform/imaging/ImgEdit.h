#pragma once

#include <QImage>

#include <string>

#include "platform/forms/ImageBox.h"

namespace fu::imaging {

// The imaging edit control: an image box that receives a scan (or loads a picture
// file named by Image) and saves it as a bitmap or JPEG file. It shows its picture
// stretched to the box.
class ImgEdit : public fu::forms::ImageBox {
    Q_OBJECT
public:
    // SaveAs settings. Only these values are offered; any other is error 380.
    enum FileType { FileTypeBmp = 3, FileTypeJpeg = 6 };
    enum PageType { PageBlackAndWhite = 1, PageGray8 = 3, PageTrueColor = 7 };
    enum CompressionType { CompressionNone = 1 };

    explicit ImgEdit(QWidget* parent, const std::string& name = "ImgEdit1");

    // The name of the picture the control holds ("" when none).
    const std::string& Image() const { return image_; }
    // Names the picture to hold: the picture the scan control just gave under that
    // name is kept; otherwise the file is loaded (53 / 75 / 481 when it cannot be).
    void setImage(const std::string& path);
    // The scan control hands over a scanned picture and the name it goes by.
    void receiveScan(const QImage& picture, const std::string& name);

    // Writes the held picture: fileType 3 (bitmap) or 6 (JPEG, best quality); pageType 1
    // (black and white), 3 (grey) or 7 (true colour); compression 1 (none) with
    // compression information 0. atDisplayedZoom writes the picture at the size it is
    // shown. Throws 481 when there is no picture, 380 for other settings, 75 when the
    // file cannot be written.
    void SaveAs(const std::string& path, int fileType = FileTypeBmp, int pageType = PageTrueColor,
                int compressionType = CompressionNone, int compressionInfo = 0, bool atDisplayedZoom = false);

    // Empties the control.
    void ClearDisplay();

private:
    std::string image_;
};

}  // namespace fu::imaging
