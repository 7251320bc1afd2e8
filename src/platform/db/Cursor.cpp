#include "platform/db/Cursor.h"

#include <algorithm>

#include "platform/db/CursorImpl.h"
#include "platform/db/SessionCore.h"
#include "platform/db/Sqlite.h"

namespace fu::db {

Cursor::Cursor() : d_(std::make_unique<Impl>()) {}
Cursor::~Cursor() = default;
Cursor::Cursor(Cursor&&) noexcept = default;
Cursor& Cursor::operator=(Cursor&&) noexcept = default;

const std::vector<ResultColumn>& Cursor::columns() const { return d_->columns; }

int Cursor::columnIndex(const std::string& name) const {
    for (std::size_t i = 0; i < d_->columns.size(); ++i) {
        if (iequals(d_->columns[i].name, name)) return static_cast<int>(i);
    }
    return -1;
}

std::size_t Cursor::size() const { return d_->kind == CursorKind::Keyset ? d_->keys.size() : d_->rows.size(); }
CursorKind Cursor::kind() const { return d_->kind; }
const std::string& Cursor::baseTable() const { return d_->table; }

std::int64_t Cursor::key(std::size_t i) const {
    if (d_->kind != CursorKind::Keyset || i >= d_->keys.size()) return -1;
    return d_->keys[i];
}

std::optional<std::size_t> Cursor::positionOfKey(std::int64_t key) const {
    auto it = std::find(d_->keys.begin(), d_->keys.end(), key);
    if (it == d_->keys.end()) return std::nullopt;
    return static_cast<std::size_t>(it - d_->keys.begin());
}

std::optional<Row> Cursor::row(std::size_t i) {
    if (d_->kind == CursorKind::Snapshot) {
        if (i >= d_->rows.size()) return std::nullopt;
        return d_->rows[i];
    }
    if (i >= d_->keys.size()) return std::nullopt;
    if (!d_->core || !d_->core->isOpen()) raise(ErrorCode::ObjectClosed);
    const std::size_t page = i / Impl::kPageSize;
    auto it = d_->pages.find(page);
    if (it == d_->pages.end()) {
        const std::size_t from = page * Impl::kPageSize;
        const std::size_t to = std::min(from + Impl::kPageSize, d_->keys.size());
        std::vector<std::int64_t> keys(d_->keys.begin() + static_cast<std::ptrdiff_t>(from),
                                       d_->keys.begin() + static_cast<std::ptrdiff_t>(to));
        auto found = d_->core->fetchRows(d_->table, d_->sourceColumns, keys);
        std::vector<std::optional<Row>> rows;
        for (auto k : keys) {
            auto f = found.find(k);
            rows.push_back(f == found.end() ? std::nullopt : std::optional<Row>(f->second));
        }
        // Only a few pages are kept, so a long walk does not hold the whole table.
        if (d_->pages.size() >= 8) d_->pages.erase(d_->pages.begin());
        it = d_->pages.emplace(page, std::move(rows)).first;
    }
    return it->second[i % Impl::kPageSize];
}

void Cursor::invalidate(std::size_t i) { d_->pages.erase(i / Impl::kPageSize); }

void Cursor::appendKey(std::int64_t key) {
    if (d_->kind != CursorKind::Keyset) return;
    d_->keys.push_back(key);
    d_->pages.erase((d_->keys.size() - 1) / Impl::kPageSize);
}

void Cursor::requery() {
    if (!d_->core || !d_->core->isOpen()) raise(ErrorCode::ObjectClosed);
    d_->pages.clear();
    if (d_->kind == CursorKind::Keyset)
        d_->keys = d_->core->fetchKeys(d_->keySql, d_->params);
    else
        d_->rows = d_->core->fetchAll(d_->keySql, d_->params, d_->columns);
}

}  // namespace fu::db
