#pragma once

#include <QImage>
#include <QLabel>

#include <string>

#include "platform/forms/Control.h"

namespace fu::forms {

// An image box: a picture, shown at its own size or stretched to the box; empty
// until a picture is given.
class ImageBox : public QLabel, public Control {
    Q_OBJECT
public:
    ImageBox(QWidget* parent, const std::string& name);
    bool Stretch() const { return hasScaledContents(); }
    void setStretch(bool on) { setScaledContents(on); }

    // False (and the box left empty) when the file is not a readable picture.
    bool loadPicture(const std::string& path);
    bool setPictureData(const std::string& bytes);
    void setPicture(const QImage& image);
    void clearPicture();
    bool hasPicture() const { return !image_.isNull(); }
    const QImage& picture() const { return image_; }
    // The picture's bytes as stored: the file's or the data's as given, a PNG of a
    // picture set as an image; empty when there is none.
    const std::string& pictureData() const { return data_; }

signals:
    // After every change of the picture, by the user or by code.
    void PictureChange();
    void Click();
    void DblClick();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void display(const QImage& image, std::string data);
    QImage image_;
    std::string data_;
};

}  // namespace fu::forms
