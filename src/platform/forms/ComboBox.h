#pragma once

#include <QComboBox>

#include <string>

#include "platform/forms/Control.h"

namespace fu::forms {

// A plain combo box: a drop-down list, or a drop-down combo whose text can be typed.
// Items carry a number each (ItemData). Click follows every change of the selected
// item (ListIndex), Change every edit of the typed text. Opening the list (a click on
// its arrow, Alt+Down, F4, and Down in a drop-down combo) does not leave the box:
// LostFocus comes when the focus goes to another control. A drop-down list takes an
// entry's whole name as typed and opens only on F4, Alt+Down or a click (ListBoxKeys.h).
class ComboBox : public QComboBox, public Control {
    Q_OBJECT
public:
    enum Style { DropDownCombo = 0, DropDownList = 2 };
    ComboBox(QWidget* parent, const std::string& name, Style style = DropDownList);

    void AddItem(const std::string& text, int index = -1);
    void RemoveItem(int index);
    void Clear() { clear(); }
    int ListCount() const { return count(); }
    std::string List(int index) const { return itemText(index).toStdString(); }
    int ListIndex() const { return currentIndex(); }
    void setListIndex(int index) { setCurrentIndex(index); }
    long ItemData(int index) const;
    void setItemData(int index, long value);
    std::string Text() const { return currentText().toStdString(); }
    // A drop-down list selects the item with that text (error 383 when there is
    // none, as the read-only text of the original refuses); a combo takes any text.
    void setText(const std::string& text);
    bool Locked() const { return locked_; }
    void setLocked(bool locked);

signals:
    void Click();
    void Change();
    void GotFocus();
    void LostFocus();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void emitFocusReport(bool in) override;
    void showPopup() override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusRequested(bool alreadyThere) override;

private:
    bool locked_ = false;
};

}  // namespace fu::forms
