/*
 * Fills a non-editable combo box from a data source's rows and keeps the value it was asked to
 * show across refills. setRowSource ties the source's Refreshed signal to ReFill. ReFill finds the
 * ListField and BoundColumn columns, reads every row and hands (bound, shown) pairs to setItems.
 * setItems reselects the kept bound value. Locked stops the popup, keys and wheel, and focus
 * changes are reported through Control's rule.
 */
#include "platform/forms/DataCombo.h"

#include <limits>

#include "platform/forms/DataSource.h"
#include "platform/forms/ListBoxKeys.h"
#include "platform/forms/RowSource.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QSignalBlocker>

namespace fu::forms {

DataCombo::DataCombo(QWidget* parent, const std::string& name)
    : QComboBox(parent), Control(this, ControlKind::DataCombo, name) {
    setEditable(false);
    // The lambda reads locked_ at each key, so a later setLocked takes effect at once.
    ListBoxKeys::install(this, [this] { return locked_; });
    // Any change of the current index, including setBoundText and setText from the program, raises
    // Click then Change.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        emit Click();
        emit Change();
    });
}

void DataCombo::setItems(const std::vector<Item>& items) {
    // The row selected now wins; with none, the value last asked for is tried again. Example: "7"
    // was asked before the list had it, so a refill that brings "7" selects it.
    const std::string keep = currentIndex() >= 0 ? BoundText() : wanted_;
    {
        QSignalBlocker block(this);
        clear();
        for (const auto& [value, text] : items) addItem(QString::fromStdString(text), QString::fromStdString(value));
        // Cleared because the first addItem would select row 0 on its own.
        setCurrentIndex(-1);
    }
    // Outside the blocker, so a reselection raises Click and Change; a value the new list lacks
    // leaves no row selected.
    if (!keep.empty()) setBoundText(keep);
}

std::string DataCombo::BoundText() const {
    const int i = currentIndex();
    return i < 0 ? std::string() : itemData(i).toString().toStdString();
}

void DataCombo::setBoundText(const std::string& value) {
    wanted_ = value;
    // findData gives -1 for a missing value, which clears the selection, while wanted_ keeps the
    // value for the next refill.
    setCurrentIndex(findData(QString::fromStdString(value)));
}

void DataCombo::setRowSource(DataSource* list) {
    // Dropped so that a former source's Refresh no longer refills this combo.
    if (listConnection_) disconnect(listConnection_);
    list_ = list;
    if (list) listConnection_ = connect(list, &DataSource::Refreshed, this, [this] { ReFill(); });
    ReFill();
}

void DataCombo::ReFill() {
    std::vector<Item> items;
    if (list_) {
        auto rows = list_->rows();
        const auto names = rows->columnNames();
        const auto qualified = rows->qualifiedNames();
        // Column names are matched first, then the qualified "Table.Field" names, both without
        // regard to case; -1 when neither matches.
        auto find = [&](const std::string& field) {
            for (std::size_t i = 0; i < names.size(); ++i)
                if (QString::fromStdString(names[i]).compare(QString::fromStdString(field), Qt::CaseInsensitive) == 0)
                    return static_cast<int>(i);
            for (std::size_t i = 0; i < qualified.size(); ++i)
                if (!qualified[i].empty() &&
                    QString::fromStdString(qualified[i]).compare(QString::fromStdString(field), Qt::CaseInsensitive) ==
                        0)
                    return static_cast<int>(i);
            return -1;
        };
        const int shown = find(ListField);
        const int bound = BoundColumn.empty() ? shown : find(BoundColumn);
        // A field that is not found leaves the list empty.
        if (shown >= 0 && bound >= 0) {
            rows->needColumns({shown, bound});
            rows->readRowsTo(std::numeric_limits<int>::max());  // a list shows every row
            for (const auto& row : rows->fetch(0, rows->rowCount())) {
                const auto& b = row[static_cast<std::size_t>(bound)];
                const auto& t = row[static_cast<std::size_t>(shown)];
                // A null cell gives an empty bound value or text.
                items.emplace_back(b.value_or(""), t.value_or(""));
            }
        }
    }
    setItems(items);
}

void DataCombo::setText(const std::string& text) {
    // MatchFixedString without MatchCaseSensitive compares without case; no match selects no row.
    setCurrentIndex(findText(QString::fromStdString(text), Qt::MatchFixedString));
}

void DataCombo::showPopup() {
    // A locked combo never opens its list, from the mouse or from F4.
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
    // Qt's own handling runs first, so the report sees the focus already moved.
    QComboBox::focusInEvent(e);
    reportFocusChange(true, e->reason());
}

void DataCombo::focusOutEvent(QFocusEvent* e) {
    QComboBox::focusOutEvent(e);
    // Opening its list moves the focus into the list (Qt reports that twice, the second
    // time for no reason in particular): the box is not left, so its checks wait.
    if (view()->isVisible()) return;
    reportFocusChange(false, e->reason());
}

void DataCombo::emitFocusReport(bool in) {
    // Runs from postFocusReport after Qt has finished the focus change, not from within the focus
    // event.
    if (in)
        emit GotFocus();
    else
        emit LostFocus();
}

}  // namespace fu::forms
