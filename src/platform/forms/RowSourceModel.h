#pragma once

#include <QAbstractTableModel>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/RowSource.h"

namespace fu::forms {

// A grid column: its caption, the field it shows (a qualified "Table.Field" name
// included), its number or date format, width in twips (-1: the grid's default)
// and whether it is shown.
struct GridColumn {
    std::string caption;
    std::string dataField;
    std::string format;
    int width = -1;
    bool visible = true;
};

// The table model behind a grid: reads its row source a page at a time, only the
// pages a view asks for, and keeps a few of them. A source that reads its rows as
// they are shown grows the model as the view scrolls to its end (fetchMore).
class RowSourceModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageSize = 32;
    static constexpr std::size_t kPagesKept = 32;

    explicit RowSourceModel(QObject* parent = nullptr);

    void setSource(std::shared_ptr<RowSource> source);
    RowSource* source() const { return source_.get(); }
    // Columns of the grid; with none, every column of the source with its own name.
    void setColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn>& columns() const { return columns_; }
    // Re-runs the source's query and forgets every page read.
    void refresh();

    // The value of a cell (Null as nothing) and its text in the column's format.
    CellValue value(int row, int column) const;
    std::string text(int row, int column) const;

    // Makes rows up to `rows` known (fewer when the source has fewer), as a view
    // scrolling there would.
    void readRowsTo(int rows);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void bindColumns();
    const ValueRow* row(int r) const;
    // The value of a shown row's cell as its page holds it; null where there is none.
    const fu::db::Variant* cell(int r, int column) const;

    std::shared_ptr<RowSource> source_;
    std::vector<GridColumn> columns_;
    std::vector<int> sourceColumn_;  // per grid column; -1 when the field is not in the source
    int rows_ = 0;
    mutable std::map<int, std::vector<ValueRow>> pages_;
    mutable std::vector<int> pageOrder_;  // least recently read first
};

}  // namespace fu::forms
