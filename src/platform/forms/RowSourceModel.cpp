/*
 * Serves a RowSource to Qt views as a flat table. setSource, setColumns and refresh each reset the
 * model and rebind grid columns to source columns, naming them to the source as needed. Cells are
 * read through row(), which fetches fixed-size pages on demand and drops the least recently used
 * page once more than kPagesKept are held. text() then formats each value by its grid column's
 * format or by date rules. For lazily read sources, fetchMore and readRowsTo grow rows_ and signal
 * the new rows to the view.
 */
#include "platform/forms/RowSourceModel.h"

#include <QFont>

#include <algorithm>
#include <optional>

#include "platform/system/TextCase.h"
#include "platform/system/ValueFormat.h"

namespace fu::forms {

RowSourceModel::RowSourceModel(QObject* parent) : QAbstractTableModel(parent) {}

void RowSourceModel::setSource(std::shared_ptr<RowSource> source) {
    // Pages of the previous source are dropped inside the reset, so no view reads a stale page
    // against the new row count.
    beginResetModel();
    source_ = std::move(source);
    pages_.clear();
    pageOrder_.clear();
    rows_ = source_ ? source_->rowCount() : 0;
    bindColumns();
    endResetModel();
}

void RowSourceModel::setColumns(std::vector<GridColumn> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    bindColumns();
    endResetModel();
}

void RowSourceModel::bindColumns() {
    const auto names = source_ ? source_->columnNames() : std::vector<std::string>{};
    sourceColumn_.clear();
    // With no grid columns, grid column i shows source column i: for three source columns
    // sourceColumn_ becomes {0,1,2}, and all three are named as needed.
    if (columns_.empty()) {
        for (std::size_t i = 0; i < names.size(); ++i) sourceColumn_.push_back(static_cast<int>(i));
        if (source_) source_->needColumns(sourceColumn_);
        return;
    }
    // Read only when a column's name alone does not find it.
    std::optional<std::vector<std::string>> qualifiedNames;
    for (const auto& c : columns_) {
        int found = -1;
        // The first bare-name match wins, case ignored; a later column with the same name is never
        // bound by its bare name.
        for (std::size_t i = 0; i < names.size() && found < 0; ++i)
            if (fu::sys::equalsIgnoringAsciiCase(names[i], c.dataField)) found = static_cast<int>(i);
        // Qualified names are fetched at most once per binding, and only when some grid column
        // misses by bare name.
        if (found < 0 && !qualifiedNames)
            qualifiedNames = source_ ? source_->qualifiedNames() : std::vector<std::string>{};
        const std::vector<std::string> none;
        const std::vector<std::string>& qualified = qualifiedNames ? *qualifiedNames : none;
        // "Table.Field" also finds a column whose bare name is not repeated.
        for (std::size_t i = 0; i < qualified.size() && found < 0; ++i)
            if (!qualified[i].empty() && fu::sys::equalsIgnoringAsciiCase(qualified[i], c.dataField))
                found = static_cast<int>(i);
        // A -1 entry keeps the grid column, but cell() returns null for it in every row without
        // reading a page.
        sourceColumn_.push_back(found);
    }
    if (source_) source_->needColumns(sourceColumn_);
}

void RowSourceModel::refresh() {
    beginResetModel();
    try {
        if (source_) source_->refresh();
    } catch (...) {
        // The query failed: the view shows what the source has now (nothing), and the
        // failure goes on to the caller.
        pages_.clear();
        pageOrder_.clear();
        rows_ = source_ ? source_->rowCount() : 0;
        bindColumns();
        endResetModel();
        // The reset is ended before the rethrow so begin and end stay paired for the views.
        throw;
    }
    pages_.clear();
    pageOrder_.clear();
    rows_ = source_ ? source_->rowCount() : 0;
    bindColumns();
    endResetModel();
}

const ValueRow* RowSourceModel::row(int r) const {
    if (!source_ || r < 0 || r >= rows_) return nullptr;
    // With kPageSize 32, row 70 lies in page 2, which is read as rows 64..95; the row is index 6
    // within it.
    const int page = r / kPageSize;
    auto it = pages_.find(page);
    if (it == pages_.end()) {
        // A page is read whole on first touch; at the end of the data the fetch returns fewer rows
        // and the page simply holds fewer.
        it = pages_.emplace(page, source_->fetchValues(page * kPageSize, kPageSize)).first;
        pageOrder_.push_back(page);
        // When a 33rd page arrives, the front of pageOrder_, the least recently used page, is
        // erased, so at most kPagesKept pages stay held.
        if (pageOrder_.size() > kPagesKept) {
            pages_.erase(pageOrder_.front());
            pageOrder_.erase(pageOrder_.begin());
        }
    } else if (pageOrder_.empty() || pageOrder_.back() != page) {
        // The page read last stays last: nothing to move for the cells of one page.
        auto o = std::find(pageOrder_.begin(), pageOrder_.end(), page);
        // Moving a touched page to the back keeps pageOrder_ ordered least recently read first.
        if (o != pageOrder_.end()) {
            pageOrder_.erase(o);
            pageOrder_.push_back(page);
        }
    }
    const std::size_t i = static_cast<std::size_t>(r - page * kPageSize);
    // A page read short yields null for its missing rows rather than an index past its end.
    return i < it->second.size() ? &it->second[i] : nullptr;
}

const fu::db::Variant* RowSourceModel::cell(int r, int column) const {
    if (column < 0 || column >= static_cast<int>(sourceColumn_.size())) return nullptr;
    const int sc = sourceColumn_[static_cast<std::size_t>(column)];
    // A grid column bound to no source column returns null before any page is fetched for it.
    const ValueRow* values = sc < 0 ? nullptr : row(r);
    if (!values || sc >= static_cast<int>(values->size())) return nullptr;
    return &(*values)[static_cast<std::size_t>(sc)];
}

CellValue RowSourceModel::value(int r, int column) const {
    const fu::db::Variant* v = cell(r, column);
    if (!v || v->isNull()) return std::nullopt;
    return v->toText();
}

std::string RowSourceModel::text(int r, int column) const {
    // The cell as the row holds it: no copy of its value before it is formatted.
    const fu::db::Variant* v = cell(r, column);
    if (!v || v->isNull()) return {};
    static const std::string noFormat;
    // A grid column without an entry in columns_ (no grid columns set) has no format.
    const std::string& fmt =
        column < static_cast<int>(columns_.size()) ? columns_[static_cast<std::size_t>(column)].format : noFormat;
    const auto dateColumn = [&] {
        return source_ && source_->columnIsDate(sourceColumn_[static_cast<std::size_t>(column)]);
    };
    // Held text is formatted without copying it. In a date column with no format, text that parses
    // as an ISO date is shown in general date form; any other text is shown as stored.
    if (const std::string* t = v->heldText()) {
        if (!fmt.empty()) return fu::sys::formatText(*t, fmt);
        if (dateColumn()) {
            if (const auto stored = fu::sys::DateTime::fromIso(*t)) return fu::sys::generalDate(*stored);
        }
        return *t;
    }
    if (v->kind() == fu::db::Variant::Kind::Date) {
        // A date is shown from the date: its stored text would read back as the same
        // date (the engine's dates have four-digit years; any other goes the text's way).
        const fu::sys::DateTime d = v->toDate();
        // Dates outside years 0..9999 fall through to the value's own text.
        if (d.year() >= 0 && d.year() <= 9999) {
            if (!fmt.empty()) return fu::sys::formatDate(d, fmt);
            // Without a format, a date column shows the general date form and any other date value
            // its ISO text.
            return dateColumn() ? fu::sys::generalDate(d) : d.toIso();
        }
    }
    return fmt.empty() ? v->toText() : fu::sys::formatText(v->toText(), fmt);
}

// A flat table: only the invisible root has rows, and any valid parent has none.
int RowSourceModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

bool RowSourceModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && source_ && source_->moreRows();
}

void RowSourceModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid()) return;
    // Asks for four pages beyond the known rows: with 100 rows known, reading goes on to 228.
    readRowsTo(rows_ + kPageSize * 4);
}

void RowSourceModel::readRowsTo(int rows) {
    // Only a source still reading grows; any other changes at a refresh.
    if (!source_ || rows <= rows_ || !source_->moreRows()) return;
    source_->readRowsTo(rows);
    const int now = source_->rowCount();
    // A source that read nothing new leaves the model untouched, so no empty insertion is
    // signalled.
    if (now <= rows_) return;
    beginInsertRows(QModelIndex(), rows_, now - 1);
    if (rows_ > 0) {
        // The page of the last known row may have been read short: read it again.
        const int shortPage = (rows_ - 1) / kPageSize;
        // With 40 rows known, page 1 (rows 32..63) held only 8 rows; it is erased so that the next
        // read of it fetches the newly known rows too.
        pages_.erase(shortPage);
        pageOrder_.erase(std::remove(pageOrder_.begin(), pageOrder_.end(), shortPage), pageOrder_.end());
    }
    rows_ = now;
    endInsertRows();
}

int RowSourceModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(sourceColumn_.size());
}

QVariant RowSourceModel::data(const QModelIndex& index, int role) const {
    // Only display text is provided; every other role gets an empty value.
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    return QString::fromStdString(text(index.row(), index.column()));
}

QVariant RowSourceModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical) return {};
    // A grid column's own caption comes first; with no grid columns, a section takes the source's
    // column name.
    if (section < static_cast<int>(columns_.size()))
        return QString::fromStdString(columns_[static_cast<std::size_t>(section)].caption);
    const auto names = source_ ? source_->columnNames() : std::vector<std::string>{};
    return section < static_cast<int>(names.size()) ? QString::fromStdString(names[static_cast<std::size_t>(section)])
                                                    : QVariant();
}

}  // namespace fu::forms
