#include "platform/forms/DataCombo.h"

#include <QFocusEvent>
#include <QSignalBlocker>
#include <QTimer>

namespace fu::forms {

DataCombo::DataCombo(QWidget* parent, const std::string& name)
    : QComboBox(parent), Control(this, ControlKind::DataCombo, name) {
    setEditable(false);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        emit Click();
        emit Change();
    });
}

void DataCombo::setItems(const std::vector<Item>& items) {
    const std::string keep = BoundText();
    {
        QSignalBlocker block(this);
        clear();
        for (const auto& [value, text] : items) addItem(QString::fromStdString(text), QString::fromStdString(value));
        setCurrentIndex(-1);
    }
    if (!keep.empty()) setBoundText(keep);
}

std::string DataCombo::BoundText() const {
    const int i = currentIndex();
    return i < 0 ? std::string() : itemData(i).toString().toStdString();
}

void DataCombo::setBoundText(const std::string& value) {
    setCurrentIndex(findData(QString::fromStdString(value)));
}

void DataCombo::setText(const std::string& text) {
    setCurrentIndex(findText(QString::fromStdString(text), Qt::MatchFixedString));
}

void DataCombo::showPopup() {
    if (!locked_) QComboBox::showPopup();
}

void DataCombo::keyPressEvent(QKeyEvent* e) {
    if (locked_) return;
    QComboBox::keyPressEvent(e);
}

void DataCombo::wheelEvent(QWheelEvent* e) {
    if (locked_) return;
    QComboBox::wheelEvent(e);
}

void DataCombo::focusInEvent(QFocusEvent* e) {
    QComboBox::focusInEvent(e);
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        QTimer::singleShot(0, this, [this] { emit GotFocus(); });
}

void DataCombo::focusOutEvent(QFocusEvent* e) {
    QComboBox::focusOutEvent(e);
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        QTimer::singleShot(0, this, [this] { emit LostFocus(); });
}

}  // namespace fu::forms
