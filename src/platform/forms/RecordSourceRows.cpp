#include "platform/forms/RecordSourceRows.h"

#include <QTimer>

#include "platform/db/Errors.h"
#include "platform/db/Session.h"
#include "platform/forms/DataControl.h"

namespace fu::forms {
namespace {

// A cell as grids and lists read it: Null as nothing, a picture as nothing shown.
CellValue cellOf(const fu::db::Variant& v) {
    if (v.isNull() || v.kind() == fu::db::Variant::Kind::Binary) return std::nullopt;
    return v.toText();
}

}  // namespace

RecordSourceRows::RecordSourceRows(DataControl* control) : control_(control) {}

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

int RecordSourceRows::rowCount() const { return open_ ? static_cast<int>(cursor_.size()) : 0; }

void RecordSourceRows::clear() {
    cursor_ = fu::db::Cursor();
    open_ = false;
    failed_ = false;
}

void RecordSourceRows::run(const std::string& sql) {
    sql_ = sql;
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
}

std::vector<RowValues> RecordSourceRows::fetchRows(int first, int count) {
    std::vector<RowValues> out;
    if (!open_ || first < 0) return out;
    const std::size_t width = cursor_.columns().size();
    const std::size_t end = std::min(cursor_.size(), static_cast<std::size_t>(first) + static_cast<std::size_t>(count));
    for (std::size_t i = static_cast<std::size_t>(first); i < end; ++i) {
        RowValues values(width);
        try {
            // A row deleted since the keys were read shows empty until the next refresh.
            if (auto row = cursor_.row(i)) {
                for (std::size_t c = 0; c < width && c < row->size(); ++c) values[c] = cellOf((*row)[c]);
            }
        } catch (const fu::db::EngineError& e) {
            // Reading happens while the grid paints: the data control reports it once,
            // after the paint, and the grid shows empty rows.
            if (!failed_ && control_) {
                failed_ = true;
                QPointer<DataControl> c = control_;
                QTimer::singleShot(0, c, [c, e] {
                    if (c) c->reportError(e);
                });
            }
        }
        out.push_back(std::move(values));
    }
    return out;
}

}  // namespace fu::forms
