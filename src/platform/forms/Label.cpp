/*
 * A plain-text caption label. A left-button release emits Click, and a double click with any
 * button emits DblClick.
 */
#include "platform/forms/Label.h"

#include <QMouseEvent>

namespace fu::forms {

Label::Label(QWidget* parent, const std::string& name) : QLabel(parent), Control(this, ControlKind::Label, name) {
    // Captions show literally, markup included.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Label::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton) emit Click();
}

void Label::mouseDoubleClickEvent(QMouseEvent* e) {
    QLabel::mouseDoubleClickEvent(e);
    emit DblClick();
}

}  // namespace fu::forms
