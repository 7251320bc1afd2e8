#pragma once

#include <QFont>
#include <QPointer>
#include <QTableView>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/Control.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/RowSourceModel.h"

namespace fu::forms {

// A data grid over a row source, reading only the rows it shows: usually a data
// control's record source (setDataSource), or rows the window computes. Row is the
// grid's own current row, counted from 0 over the whole list; it does not move the
// data control's recordset, so window code reads the chosen row through the grid
// (ColumnText, ColumnValue).
//
// A column narrower than kSliverTwips (a row's key the window reads, kept out of sight in
// a column of a pixel or a few) is drawn at that width and paints no text at all, so no
// value shows half of it, however many digits it has; its text and value stay what the
// window reads.
class DataGrid : public QTableView, public Control {
    Q_OBJECT
public:
    DataGrid(QWidget* parent, const std::string& name);

    void setRowSource(std::shared_ptr<RowSource> source);
    // Binds the grid to a data control: it shows the rows of the control's record
    // source and reads them again, from the top, after every Refresh of the control.
    void setDataSource(DataControl* control);
    DataControl* DataSource() const { return dataSource_; }
    RowSource* rowSource() const { return model_->source(); }
    RowSourceModel* tableModel() const { return model_; }

    // Columns: with none defined, every field of the source under its own name.
    void setColumns(std::vector<GridColumn> columns);
    int addColumn(const std::string& caption, const std::string& dataField, const std::string& format = "",
                  int widthTwips = -1);
    int ColumnCount() const { return model_->columnCount(); }
    const GridColumn& column(int index) const { return model_->columns().at(static_cast<std::size_t>(index)); }
    void setColumnVisible(int index, bool visible);
    void setColumnWidth(int index, int twips);
    int ColumnWidth(int index) const;
    // Narrower than this a column shows nothing: its cells could hold no digit whole
    // within their margins.
    static constexpr int kSliverTwips = 120;
    // Whether the column is shown, as a sliver that paints no text.
    bool IsSliver(int index) const;
    // The text (in the column's format) and the value of a column in the current row.
    std::string ColumnText(int index) const;
    CellValue ColumnValue(int index) const;

    int Row() const;  // -1 when there is none
    void setRow(int row);
    // Every row of the source (reads the keys of those not shown yet).
    int RowCount() const {
        model_->readRowsTo(std::numeric_limits<int>::max());
        return model_->rowCount();
    }
    // The row shown at the top of the grid; setting it scrolls without moving Row.
    int FirstRow() const;
    void setFirstRow(int row);
    // Rows that fit in the grid's area.
    int VisibleRows() const;
    // Re-reads the source (its query runs again) and shows it from the top.
    void Refresh();
    bool HeadFontBold() const;
    void setHeadFontBold(bool bold);
    // The sliver columns' cells are painted without their text.
    QAbstractItemDelegate* itemDelegateForIndex(const QModelIndex& index) const override;

signals:
    void KeyDown(int& keyCode, int shift);
    void Click();
    void DblClick();
    void GotFocus();
    void LostFocus();
    void RowColChange();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void emitFocusReport(bool in) override;

private:
    void applyColumnLayout();
    void sourceRefreshed();
    // The width a caption needs, measured once (laying its text out costs more than a
    // page of rows), kept while the caption and the header's font stay as they were.
    int captionWidth(int column);
    struct CaptionWidth {
        QString caption;
        QFont font;
        int width = 0;
    };
    std::vector<CaptionWidth> captionWidths_;
    RowSourceModel* model_;
    QAbstractItemDelegate* sliverDelegate_;
    QPointer<DataControl> dataSource_;
    QMetaObject::Connection sourceConnection_;
};

}  // namespace fu::forms
