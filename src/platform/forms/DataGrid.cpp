#include "platform/forms/DataGrid.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <algorithm>

#include "platform/forms/DataControl.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/Screen.h"

namespace fu::forms {

namespace {

// A sliver's cell: its background, selection and focus as any cell's, without its text.
class SliverDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text.clear();
        option->icon = QIcon();
        option->features &= ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration);
    }
};

// A column's width in pixels: a sliver keeps at least one, so that it is there.
int columnPixels(int twips) { return std::max(1, Screen::toPixelsX(twips)); }

}  // namespace

DataGrid::DataGrid(QWidget* parent, const std::string& name)
    : QTableView(parent),
      Control(this, ControlKind::DataGrid, name),
      model_(new RowSourceModel(this)),
      sliverDelegate_(new SliverDelegate(this)) {
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Fixed sizes: measuring rows or columns by content would read every row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // A column keeps the width its window gives it, a sliver's pixel included (the
    // header would widen it to its style's smallest section).
    horizontalHeader()->setMinimumSectionSize(1);
    setWordWrap(false);
    setTabKeyNavigation(false);  // Tab leaves the grid for the next control
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { emit RowColChange(); });
}

void DataGrid::setRowSource(std::shared_ptr<RowSource> source) {
    model_->setSource(std::move(source));
    applyColumnLayout();
}

void DataGrid::setDataSource(DataControl* control) {
    if (sourceConnection_) disconnect(sourceConnection_);
    dataSource_ = control;
    if (!control) {
        setRowSource(nullptr);
        return;
    }
    sourceConnection_ = connect(control, &DataControl::Refreshed, this, [this] { sourceRefreshed(); });
    setRowSource(control->rows());
}

void DataGrid::sourceRefreshed() {
    // The control has run its query already: take its rows as they are now.
    if (dataSource_) setRowSource(dataSource_->rows());
    if (model_->rowCount() > 0) setRow(0);
}

void DataGrid::setColumns(std::vector<GridColumn> columns) {
    model_->setColumns(std::move(columns));
    applyColumnLayout();
}

int DataGrid::addColumn(const std::string& caption, const std::string& dataField, const std::string& format,
                        int widthTwips) {
    auto cols = model_->columns();
    cols.push_back(GridColumn{caption, dataField, format, widthTwips, true});
    setColumns(std::move(cols));
    return static_cast<int>(model_->columns().size()) - 1;
}

void DataGrid::applyColumnLayout() {
    const auto& cols = model_->columns();
    QHeaderView* header = horizontalHeader();
    // Without columns of its own, the grid shows every field of its source.
    // A grid refreshed over and over keeps its layout: only what differs is set.
    const int count = model_->columnCount();
    for (int c = 0; c < count; ++c) {
        const GridColumn* col = c < static_cast<int>(cols.size()) ? &cols[static_cast<std::size_t>(c)] : nullptr;
        if (col && isColumnHidden(c) == col->visible) setColumnHidden(c, !col->visible);
        // A column of the default width is widened to its caption, which the default
        // would cut off.
        const int width =
            col && col->width >= 0 ? columnPixels(col->width) : std::max(header->defaultSectionSize(), captionWidth(c));
        if (columnWidth(c) != width) QTableView::setColumnWidth(c, width);
    }
}

int DataGrid::captionWidth(int column) {
    const auto at = static_cast<std::size_t>(column);
    if (captionWidths_.size() <= at) captionWidths_.resize(at + 1);
    CaptionWidth& kept = captionWidths_[at];
    const QString caption = model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    const QFont font = horizontalHeader()->font();
    if (kept.caption != caption || kept.font != font || kept.width <= 0) {
        kept.caption = caption;
        kept.font = font;
        kept.width = horizontalHeader()->sectionSizeHint(column);
    }
    return kept.width;
}

void DataGrid::setColumnVisible(int index, bool visible) {
    auto cols = model_->columns();
    if (index < 0 || index >= static_cast<int>(cols.size())) return;
    cols[static_cast<std::size_t>(index)].visible = visible;
    const int row = Row();
    setColumns(std::move(cols));
    if (row >= 0) setRow(row);
}

void DataGrid::setColumnWidth(int index, int twips) { QTableView::setColumnWidth(index, columnPixels(twips)); }

int DataGrid::ColumnWidth(int index) const { return Screen::toTwipsX(columnWidth(index)); }

bool DataGrid::IsSliver(int index) const {
    return index >= 0 && index < model_->columnCount() && !isColumnHidden(index) && ColumnWidth(index) < kSliverTwips;
}

QAbstractItemDelegate* DataGrid::itemDelegateForIndex(const QModelIndex& index) const {
    // Decided by the width the column is drawn at, so a sliver the user widens shows its
    // values again.
    if (index.isValid() && IsSliver(index.column())) return sliverDelegate_;
    return QTableView::itemDelegateForIndex(index);
}

std::string DataGrid::ColumnText(int index) const {
    const int r = Row();
    return r < 0 ? std::string() : model_->text(r, index);
}

CellValue DataGrid::ColumnValue(int index) const {
    const int r = Row();
    return r < 0 ? std::nullopt : model_->value(r, index);
}

int DataGrid::Row() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void DataGrid::setRow(int row) {
    if (row >= 0) model_->readRowsTo(row + 1);
    if (row < 0 || row >= model_->rowCount()) return;
    int col = currentIndex().isValid() ? currentIndex().column() : 0;
    while (col < model_->columnCount() - 1 && isColumnHidden(col)) ++col;
    const QModelIndex i = model_->index(row, col);
    setCurrentIndex(i);
    scrollTo(i);
}

int DataGrid::FirstRow() const { return rowAt(0); }

void DataGrid::setFirstRow(int row) {
    if (row >= 0) model_->readRowsTo(row + 1);
    if (row < 0 || row >= model_->rowCount()) return;
    scrollTo(model_->index(row, 0), QAbstractItemView::PositionAtTop);
}

int DataGrid::VisibleRows() const {
    const int h = verticalHeader()->defaultSectionSize();
    return h > 0 ? viewport()->height() / h : 0;
}

void DataGrid::Refresh() {
    model_->refresh();
    applyColumnLayout();
    if (model_->rowCount() > 0) setRow(0);
}

bool DataGrid::HeadFontBold() const { return horizontalHeader()->font().bold(); }

void DataGrid::setHeadFontBold(bool bold) {
    QFont f = horizontalHeader()->font();
    f.setBold(bold);
    horizontalHeader()->setFont(f);
    applyColumnLayout();
}

void DataGrid::keyPressEvent(QKeyEvent* e) {
    int code = keyCodeOf(e);
    if (code != 0) {
        emit KeyDown(code, shiftState(e->modifiers()));
        if (code == 0) return;
    }
    // End and Ctrl+End go to the last row of the whole list, not of the rows read so
    // far; Home and Ctrl+Home to the first.
    const bool end = e->key() == Qt::Key_End;
    if ((end || e->key() == Qt::Key_Home) && !(e->modifiers() & (Qt::ShiftModifier | Qt::AltModifier))) {
        const int rows = RowCount();
        if (rows > 0) setRow(end ? rows - 1 : 0);
        return;
    }
    QTableView::keyPressEvent(e);
}

void DataGrid::mouseReleaseEvent(QMouseEvent* e) {
    QTableView::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton) emit Click();
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* e) {
    QTableView::mouseDoubleClickEvent(e);
    emit DblClick();
}

void DataGrid::focusInEvent(QFocusEvent* e) {
    QTableView::focusInEvent(e);
    reportFocusChange(true, e->reason());
}

void DataGrid::focusOutEvent(QFocusEvent* e) {
    QTableView::focusOutEvent(e);
    reportFocusChange(false, e->reason());
}

void DataGrid::emitFocusReport(bool in) {
    if (in)
        emit GotFocus();
    else
        emit LostFocus();
}

}  // namespace fu::forms
