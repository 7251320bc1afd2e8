/*
 * Serves a query result by position. A snapshot cursor answers from the rows it holds in memory.
 * Keyset and joined cursors read keys only as far as a position needs, then read rows a page of
 * kPageSize positions at a time through CursorImpl, raising ObjectClosed once the session's reads
 * are closed. Large binary values are filled in per row, or for a whole page after repeated
 * whole-row reads. takeRows, invalidate, appendKey, narrowTo and requery drop kept pages, so later
 * reads fetch rows again.
 */
#include "platform/db/Cursor.h"

#include <algorithm>
#include <set>

#include "platform/db/CursorImpl.h"
#include "platform/db/CursorReads.h"
#include "platform/db/Sqlite.h"

namespace fu::db {

Cursor::Cursor() : d_(std::make_unique<CursorImpl>()) {}
Cursor::~Cursor() = default;
Cursor::Cursor(Cursor&&) noexcept = default;
Cursor& Cursor::operator=(Cursor&&) noexcept = default;

const std::vector<ResultColumn>& Cursor::columns() const { return d_->columns; }

// Linear scan; with duplicate names the first match wins.
int Cursor::columnIndex(const std::string& name) const {
    for (std::size_t i = 0; i < d_->columns.size(); ++i) {
        if (iequals(d_->columns[i].name, name)) return static_cast<int>(i);
    }
    return -1;
}

// Reads every remaining key, unlike has(), which stops once position i is known.
std::size_t Cursor::size() const {
    if (d_->kind == CursorKind::Snapshot) return d_->rows.size();
    d_->readMoreKeys(true);
    return d_->known();
}

bool Cursor::has(std::size_t i) const {
    if (d_->kind == CursorKind::Snapshot) return i < d_->rows.size();
    d_->readKeysTo(i);
    return i < d_->known();
}

std::size_t Cursor::knownSize() const { return d_->kind == CursorKind::Snapshot ? d_->rows.size() : d_->known(); }
bool Cursor::complete() const { return d_->kind == CursorKind::Snapshot || d_->keysComplete; }

CursorKind Cursor::kind() const { return d_->kind; }
const std::string& Cursor::baseTable() const { return d_->table; }

std::int64_t Cursor::key(std::size_t i) const {
    // Joined cursors also answer -1. keys[i] is right here because a keyset has one key per row.
    if (d_->kind != CursorKind::Keyset || !has(i)) return -1;
    return d_->keys[i];
}

// Reads all keys first, so the search is linear over the whole result.
std::optional<std::size_t> Cursor::positionOfKey(std::int64_t key) const {
    if (d_->kind != CursorKind::Keyset) return std::nullopt;
    d_->readMoreKeys(true);
    auto it = std::find(d_->keys.begin(), d_->keys.end(), key);
    if (it == d_->keys.end()) return std::nullopt;
    return static_cast<std::size_t>(it - d_->keys.begin());
}

std::optional<Row> Cursor::row(std::size_t i, Binary binary) {
    if (d_->kind == CursorKind::Snapshot) {
        if (i >= d_->rows.size()) return std::nullopt;
        return d_->rows[i];
    }
    if (!d_->reads || !d_->reads->isOpen()) raise(ErrorCode::ObjectClosed);
    if (!has(i)) return std::nullopt;
    // A position maps to a page and a slot. For example, i=70 is page 2, slot 6.
    const std::size_t page = i / CursorImpl::kPageSize;
    const auto it = d_->pageHolding(i);
    const bool whole = d_->wholePages.count(page) > 0;
    // Short-circuiting counts only reads of large values on a page not yet whole. The fifth such
    // read of page 2 loads the large values of all its rows at once.
    if (binary == Binary::Read && !whole && d_->hasLargeValues() && ++d_->wholeRowReads[page] > 4) {
        d_->readLargeValuesOfPage(page);
        return it->second[i % CursorImpl::kPageSize];
    }
    std::optional<Row> r = it->second[i % CursorImpl::kPageSize];
    if (!r) return r;
    // A whole page keeps its large values. Skip blanks them only in the returned copy.
    if (binary == Binary::Skip && whole) {
        for (std::size_t c = 0; c < d_->columns.size(); ++c)
            if (d_->columns[c].type == JetType::LongBinary) (*r)[c] = Variant();
    } else if (binary == Binary::Read && !whole && d_->hasLargeValues()) {
        // Fills this copy only; the kept page still lacks the values.
        d_->readLargeValues(i, *r);
    }
    return r;
}

// pageHolding may evict the oldest kept page, so a later read can leave this pointer dangling.
const Row* Cursor::rowInPage(std::size_t i) {
    if (d_->kind == CursorKind::Snapshot) return i < d_->rows.size() ? &d_->rows[i] : nullptr;
    if (!d_->reads || !d_->reads->isOpen()) raise(ErrorCode::ObjectClosed);
    if (!has(i)) return nullptr;
    const std::optional<Row>& r = d_->pageHolding(i)->second[i % CursorImpl::kPageSize];
    return r ? &*r : nullptr;
}

std::vector<std::optional<Row>> Cursor::takeRows(std::size_t first, std::size_t count) {
    std::vector<std::optional<Row>> out;
    if (d_->kind == CursorKind::Snapshot) {
        for (std::size_t i = first; i < first + count && i < d_->rows.size(); ++i) out.emplace_back(d_->rows[i]);
        return out;
    }
    if (!d_->reads || !d_->reads->isOpen()) raise(ErrorCode::ObjectClosed);
    // Every touched page is forgotten, even when a read throws, because its moved-from rows must
    // not be served again.
    std::set<std::size_t> taken;
    try {
        for (std::size_t i = first; i < first + count && has(i); ++i) {
            std::optional<Row>& r = d_->pageHolding(i)->second[i % CursorImpl::kPageSize];
            taken.insert(i / CursorImpl::kPageSize);
            out.push_back(std::move(r));
        }
    } catch (...) {
        for (std::size_t page : taken) d_->forgetPage(page);
        throw;
    }
    // Their values are the caller's now: the rows are read again when next asked for.
    for (std::size_t page : taken) d_->forgetPage(page);
    return out;
}

bool Cursor::live(std::size_t i) {
    if (d_->kind == CursorKind::Snapshot) return i < d_->rows.size();
    if (!d_->reads || !d_->reads->isOpen()) raise(ErrorCode::ObjectClosed);
    if (!has(i)) return false;
    // A kept page answers without any read.
    if (auto it = d_->pages.find(i / CursorImpl::kPageSize); it != d_->pages.end())
        return it->second[i % CursorImpl::kPageSize].has_value();
    // Row i's keys start at i*width(). With two tables, i=3 starts at keys[6].
    const std::int64_t k = d_->keys[i * d_->width()];
    // No row of the first table (an outer join's): the row is there, as a page reads it.
    if (k == CursorImpl::kNoRow) return true;
    // Asks the first table for the row by key with no columns. An empty answer means the row was
    // deleted.
    return !d_->reads->fetchRows(d_->tables.front().name, {}, {k}).empty();
}

void Cursor::narrowTo(const std::vector<bool>& columns) {
    // An unchanged selection keeps the pages. Otherwise pageReads is cleared so each table's
    // column list is worked out again.
    if (columns == d_->wanted) return;
    d_->wanted = columns;
    d_->pageReads.clear();
    d_->pages.clear();
    d_->wholePages.clear();
    d_->wholeRowReads.clear();
}

void Cursor::invalidate(std::size_t i) { d_->forgetPage(i / CursorImpl::kPageSize); }

void Cursor::appendKey(std::int64_t key) {
    if (d_->kind != CursorKind::Keyset) return;
    // Added rows join the end of the whole result.
    d_->readMoreKeys(true);
    d_->keys.push_back(key);
    // Drops the kept page that holds the new position, so its next read includes the added row.
    d_->forgetPage((d_->keys.size() - 1) / CursorImpl::kPageSize);
}

// Shares the same CursorReads. Kept pages, pageReads and wanted are not copied, so the copy reads
// every column.
Cursor Cursor::copy() const {
    Cursor c;
    auto& d = *c.d_;
    d.reads = d_->reads;
    d.kind = d_->kind;
    d.columns = d_->columns;
    d.table = d_->table;
    d.sourceColumns = d_->sourceColumns;
    d.tables = d_->tables;
    d.keys = d_->keys;
    d.keysComplete = d_->keysComplete;
    d.rows = d_->rows;
    d.keySql = d_->keySql;
    d.params = d_->params;
    return c;
}

void Cursor::requery() {
    if (!d_->reads || !d_->reads->isOpen()) raise(ErrorCode::ObjectClosed);
    d_->pages.clear();
    d_->wholePages.clear();
    d_->wholeRowReads.clear();
    if (d_->kind == CursorKind::Snapshot) {
        d_->rows = d_->reads->fetchAll(d_->keySql, d_->params, d_->columns);
        return;
    }
    // wanted and pageReads survive a requery; only the first block of keys is read again now.
    d_->keys.clear();
    d_->keysComplete = false;
    d_->readMoreKeys(false);
}

}  // namespace fu::db
