#pragma once

#include <QImage>
#include <QObject>

#include <string>

namespace fu::imaging {

// The picture conversion control: loads a picture file (bitmap, JPEG or metafile) and
// saves it as JPEG or bitmap. Errors: 53 / 75 / 481 on loading, 481 when saving
// without a loaded picture, 380 for a quality outside 0..100, 75 when the file cannot
// be written.
class WebPic : public QObject {
    Q_OBJECT
public:
    explicit WebPic(QObject* parent = nullptr, const std::string& name = "WebPic1");

    void Load(const std::string& path);
    // quality 0..100 (100 best); progressive off gives a plain (baseline) JPEG.
    void SaveAsJpeg(const std::string& path, int quality = 100, bool progressive = false);
    void SaveAsBmp(const std::string& path);

    bool isLoaded() const { return !picture_.isNull(); }
    const QImage& picture() const { return picture_; }

private:
    QImage picture_;
};

}  // namespace fu::imaging
