#pragma once

#include <QComboBox>
#include <QPointer>

#include <string>
#include <utility>
#include <vector>

#include "platform/forms/Control.h"
#include "platform/forms/DataSource.h"

namespace fu::forms {

// A data combo: a list of rows each with a bound value (the key stored in the
// record) and a shown text (the list field). BoundText is the bound value of the
// selected row; Text the shown one. A class of its own, apart from the plain
// combo box, because services treat the two differently. It takes an entry's whole
// name as typed and opens its list only on F4, Alt+Down or a click (ListBoxKeys.h).
class DataCombo : public QComboBox, public Control {
    Q_OBJECT
public:
    using Item = std::pair<std::string, std::string>;  // bound value, shown text

    DataCombo(QWidget* parent, const std::string& name);

    void setItems(const std::vector<Item>& items);
    int ListCount() const { return count(); }
    std::string BoundText() const;
    // Selects the row with that bound value; none (and an empty text) when no row has it.
    void setBoundText(const std::string& value);
    std::string Text() const { return currentText().toStdString(); }
    // Selects the row whose shown text matches without regard to case.
    void setText(const std::string& text);
    bool MatchedWithList() const { return currentIndex() >= 0; }
    bool Locked() const { return locked_; }
    void setLocked(bool locked) { locked_ = locked; }

    // The list from a data control: each row of its record source gives one entry,
    // ListField shown, BoundColumn its bound value (ListField's when BoundColumn is
    // empty). The list is read again after every Refresh of that control; the value
    // the combo was asked to show is shown again if the new list has it. To store the
    // chosen value in a record, bind the combo to a field: record->bind(combo, field).
    void setRowSource(DataSource* list);
    DataSource* RowSource() const { return list_; }
    // Reads the list again from the row source.
    void ReFill();
    std::string ListField;
    std::string BoundColumn;

signals:
    void Change();
    void Click();
    void GotFocus();
    void LostFocus();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void emitFocusReport(bool in) override;
    void showPopup() override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    bool locked_ = false;
    QPointer<DataSource> list_;
    QMetaObject::Connection listConnection_;
    std::string wanted_;  // the bound value last asked for, shown again after a refill
};

}  // namespace fu::forms
