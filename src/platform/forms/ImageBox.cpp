#include "platform/forms/ImageBox.h"

#include <QMouseEvent>
#include <QPixmap>

namespace fu::forms {

ImageBox::ImageBox(QWidget* parent, const std::string& name)
    : QLabel(parent), Control(this, ControlKind::ImageBox, name) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

bool ImageBox::loadPicture(const std::string& path) {
    QImage img;
    if (!img.load(QString::fromStdString(path))) {
        clearPicture();
        return false;
    }
    setPicture(img);
    return true;
}

bool ImageBox::setPictureData(const std::string& bytes) {
    QImage img;
    if (bytes.empty() ||
        !img.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()))) {
        clearPicture();
        return false;
    }
    setPicture(img);
    return true;
}

void ImageBox::setPicture(const QImage& image) {
    image_ = image;
    if (image_.isNull()) QLabel::clear();
    else setPixmap(QPixmap::fromImage(image_));
}

void ImageBox::clearPicture() {
    image_ = QImage();
    QLabel::clear();
}

void ImageBox::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton) emit Click();
}

void ImageBox::mouseDoubleClickEvent(QMouseEvent* e) {
    QLabel::mouseDoubleClickEvent(e);
    emit DblClick();
}

}  // namespace fu::forms
