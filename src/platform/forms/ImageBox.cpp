/*
 * Shows a picture in a label and keeps the bytes it came from. Loading a file, setting bytes,
 * setting an image and clearing all end in display, which stores both and signals the change. A
 * left-button release becomes Click and a double click becomes DblClick.
 */
#include "platform/forms/ImageBox.h"

#include <QBuffer>
#include <QFile>
#include <QMouseEvent>
#include <QPixmap>

namespace fu::forms {

ImageBox::ImageBox(QWidget* parent, const std::string& name)
    : QLabel(parent), Control(this, ControlKind::ImageBox, name) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

bool ImageBox::loadPicture(const std::string& path) {
    QFile file(QString::fromStdString(path));
    // A missing or unreadable file empties the box, so no earlier picture stays shown.
    if (!file.open(QIODevice::ReadOnly)) {
        clearPicture();
        return false;
    }
    const QByteArray bytes = file.readAll();
    return setPictureData(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

bool ImageBox::setPictureData(const std::string& bytes) {
    QImage img;
    // The bytes are kept as given, not re-encoded. Empty or undecodable data clears the box.
    if (bytes.empty() ||
        !img.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()))) {
        clearPicture();
        return false;
    }
    display(img, bytes);
    return true;
}

void ImageBox::setPicture(const QImage& image) {
    std::string data;
    // A null image stores no bytes, so pictureData is empty and display clears the box.
    if (!image.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        data.assign(png.constData(), static_cast<std::size_t>(png.size()));
    }
    display(image, std::move(data));
}

void ImageBox::clearPicture() { display(QImage(), std::string()); }

void ImageBox::display(const QImage& image, std::string data) {
    image_ = image;
    data_ = std::move(data);
    if (image_.isNull())
        QLabel::clear();
    else
        setPixmap(QPixmap::fromImage(image_));
    // Emitted on every call, even when an already empty box is cleared again.
    emit PictureChange();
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
