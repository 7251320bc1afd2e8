#include "platform/forms/RecordSourceRows.h"

#include <QTimer>

#include <algorithm>

#include "platform/db/Errors.h"
#include "platform/db/Session.h"
#include "platform/forms/DataSource.h"

namespace fu::forms {
namespace {

// A cell as grids and lists read it: Null as nothing, a picture as nothing shown.
CellValue cellOf(const fu::db::Variant& v) {
    if (v.isNull() || v.kind() == fu::db::Variant::Kind::Binary) return std::nullopt;
    return v.toText();
}

}  // namespace

RecordSourceRows::RecordSourceRows(DataSource* control) : control_(control) {}

std::vector<std::string> RecordSourceRows::columnNames() const {
    std::vector<std::string> out;
    if (!open_) return out;
    for (const auto& c : cursor_.columns()) out.push_back(c.name);
    return out;
}

std::vector<std::string> RecordSourceRows::qualifiedNames() const {
    std::vector<std::string> out;
    if (!open_) return out;
    for (const auto& c : cursor_.columns())
        out.push_back(c.table.empty() || c.column.empty() ? std::string() : c.table + "." + c.column);
    return out;
}

bool RecordSourceRows::columnIsDate(int column) const {
    if (!open_ || column < 0 || column >= static_cast<int>(cursor_.columns().size())) return false;
    return cursor_.columns()[static_cast<std::size_t>(column)].type == fu::db::JetType::Date;
}

int RecordSourceRows::rowCount() const { return open_ ? static_cast<int>(cursor_.knownSize()) : 0; }

void RecordSourceRows::needColumns(const std::vector<int>& columns) {
    bool added = false;
    for (int c : columns) {
        if (c < 0 || std::find(needed_.begin(), needed_.end(), c) != needed_.end()) continue;
        needed_.push_back(c);
        added = true;
    }
    if (added) narrow();
}

void RecordSourceRows::narrow() {
    if (!open_ || needed_.empty()) return;
    std::vector<bool> mask(cursor_.columns().size(), false);
    for (int c : needed_) {
        if (static_cast<std::size_t>(c) < mask.size()) mask[static_cast<std::size_t>(c)] = true;
    }
    cursor_.narrowTo(mask);
}

bool RecordSourceRows::moreRows() const { return open_ && !cursor_.complete(); }

void RecordSourceRows::readRowsTo(int rows) {
    if (!open_ || rows <= 0) return;
    try {
        cursor_.has(static_cast<std::size_t>(rows) - 1);
    } catch (const fu::db::EngineError& e) {
        reportOnce(e);
    }
}

void RecordSourceRows::reportOnce(const fu::db::EngineError& e) {
    // Reading happens while the grid paints or scrolls: the data control reports it
    // once, after the paint, and the grid shows empty rows.
    if (failed_ || !control_) return;
    failed_ = true;
    QPointer<DataSource> c = control_;
    QTimer::singleShot(0, c, [c, e] {
        if (c) c->reportError(e);
    });
}

void RecordSourceRows::clear() {
    cursor_ = fu::db::Cursor();
    open_ = false;
    failed_ = false;
}

void RecordSourceRows::run(const std::string& sql) {
    sql_ = sql;
    // The control's own recordset has just run the same text when it is a keyed one:
    // its keys serve.
    if (control_ && !sql_.empty()) {
        if (auto shared = control_->cursorOf(sql_)) {
            clear();
            cursor_ = std::move(*shared);
            open_ = true;
            narrow();
            return;
        }
    }
    refresh();
}

void RecordSourceRows::refresh() {
    clear();
    if (!control_ || sql_.empty()) return;
    fu::db::Session* s = control_->session();
    if (!s) return;
    // Keys only: the rows are read when shown.
    cursor_ = s->query(sql_, {}, fu::db::CursorKind::Keyset);
    open_ = true;
    narrow();
}

std::vector<RowValues> RecordSourceRows::fetchRows(int first, int count) {
    // The same rows as a grid reads them, as texts.
    std::vector<RowValues> out;
    for (const ValueRow& values : fetchValueRows(first, count)) {
        RowValues row;
        row.reserve(values.size());
        for (const auto& v : values) row.push_back(cellOf(v));
        out.push_back(std::move(row));
    }
    return out;
}

std::vector<ValueRow> RecordSourceRows::fetchValueRows(int first, int count) {
    // The values themselves: a grid makes text of the cells it shows, a date from the
    // date (never its stored text read back), in the column's format. A keyed cursor
    // hands its page's rows over whole, without a copy of a value; the grid keeps them.
    std::vector<ValueRow> out;
    if (!open_ || first < 0) return out;
    const std::size_t width = cursor_.columns().size();
    const std::size_t from = static_cast<std::size_t>(first);
    const std::size_t end = std::min(cursor_.knownSize(), from + static_cast<std::size_t>(count));
    if (end <= from) return out;
    std::vector<std::optional<fu::db::Row>> rows;
    try {
        rows = cursor_.takeRows(from, end - from);
    } catch (const fu::db::EngineError& e) {
        reportOnce(e);
    }
    out.reserve(end - from);
    for (std::size_t i = 0; i < end - from; ++i) {
        // A row deleted since the keys were read (or not read) shows empty until the next
        // refresh; a picture never shows.
        if (i >= rows.size() || !rows[i] || rows[i]->size() != width) {
            out.emplace_back(width);
            continue;
        }
        ValueRow row = std::move(*rows[i]);
        for (auto& v : row)
            if (v.kind() == fu::db::Variant::Kind::Binary) v = fu::db::Variant();
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace fu::forms
