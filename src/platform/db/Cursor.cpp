#include "platform/db/Cursor.h"

#include <algorithm>
#include <set>

#include "platform/db/CursorImpl.h"
#include "platform/db/CursorReads.h"
#include "platform/db/Sqlite.h"

namespace fu::db {

bool Cursor::Impl::hasLargeValues() const {
    return std::any_of(columns.begin(), columns.end(),
                       [](const ResultColumn& c) { return c.type == JetType::LongBinary; });
}

void Cursor::Impl::readKeysTo(std::size_t i) {
    while (!keysComplete && known() <= i) readMoreKeys(false);
}

void Cursor::Impl::readMoreKeys(bool all) {
    if (keysComplete) return;
    if (!reads || !reads->isOpen()) raise(ErrorCode::ObjectClosed);
    const std::size_t w = width();
    const std::size_t have = known();
    const std::size_t want = std::max(kFirstKeys, have);
    // The last known row is read again: finding it first shows that the result has
    // not moved under the keys already handed out (another session's insert or delete).
    std::vector<Variant> p = params;
    p.emplace_back(all ? -1LL : static_cast<long long>(want + (have ? 1 : 0)));
    p.emplace_back(static_cast<long long>(have ? have - 1 : 0));
    std::vector<std::int64_t> got = reads->fetchKeyRows(keySql + " LIMIT ? OFFSET ?", p, w);
    if (have) {
        const bool same = got.size() >= w && std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(w),
                                                        keys.end() - static_cast<std::ptrdiff_t>(w));
        if (!same) {
            // The result moved: the rows after the last one handed out, as the result
            // stands now, less those already handed out; rows another session added
            // before that point wait for the next requery, as in any keyset.
            std::vector<std::int64_t> whole = reads->fetchKeyRows(keySql, params, w);
            std::set<std::vector<std::int64_t>> seen;
            for (std::size_t r = 0; r < have; ++r)
                seen.emplace(keys.begin() + static_cast<std::ptrdiff_t>(r * w),
                             keys.begin() + static_cast<std::ptrdiff_t>((r + 1) * w));
            const std::vector<std::int64_t> last(keys.end() - static_cast<std::ptrdiff_t>(w), keys.end());
            std::size_t start = 0;
            for (std::size_t r = 0; r * w < whole.size(); ++r) {
                if (std::equal(last.begin(), last.end(), whole.begin() + static_cast<std::ptrdiff_t>(r * w))) {
                    start = r + 1;
                    break;
                }
            }
            for (std::size_t r = start; r * w < whole.size(); ++r) {
                std::vector<std::int64_t> t(whole.begin() + static_cast<std::ptrdiff_t>(r * w),
                                            whole.begin() + static_cast<std::ptrdiff_t>((r + 1) * w));
                if (seen.insert(t).second) keys.insert(keys.end(), t.begin(), t.end());
            }
            keysComplete = true;
            return;
        }
        got.erase(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(w));
    }
    const std::size_t rowsGot = got.size() / w;
    keys.insert(keys.end(), got.begin(), got.end());
    if (all || rowsGot < want) keysComplete = true;
}

std::vector<std::optional<Row>> Cursor::Impl::readPage(std::size_t page) {
    const std::size_t w = width();
    const std::size_t from = page * kPageSize;
    const std::size_t to = std::min(from + kPageSize, known());
    // A row whose first table's row is gone stays empty; one that has none there (the
    // outer join's side named first) is there, its values come from the other tables.
    std::vector<std::optional<Row>> out(to - from);
    for (std::size_t r = from; r < to; ++r)
        if (keys[r * w] == kNoRow) out[r - from].emplace(columns.size());
    reads->readTogether([&] {
        if (pageReads.size() != tables.size()) pageReads.assign(tables.size(), PageRead{});
        for (std::size_t t = 0; t < tables.size(); ++t) {
            PageRead& read = pageReads[t];
            if (!read.made) {
                for (std::size_t j = 0; j < tables[t].results.size(); ++j) {
                    const std::size_t result = tables[t].results[j];
                    if (columns[result].type == JetType::LongBinary) continue;
                    if (result < wanted.size() && !wanted[result]) continue;
                    read.at.push_back(result);
                    read.names.push_back(tables[t].columns[j]);
                }
                read.made = true;
            }
            const std::vector<std::size_t>& at = read.at;
            const std::vector<std::string>& names = read.names;
            // The first table's rows tell which rows of the page are still there; another
            // table is read only for the values it gives.
            if (t > 0 && names.empty()) continue;
            // The page's rows by this table's key, in key order: each row read finds its
            // places in the page.
            std::vector<std::pair<std::int64_t, std::size_t>> places;
            places.reserve(to - from);
            for (std::size_t r = from; r < to; ++r) {
                const std::int64_t k = keys[r * w + t];
                if (k != kNoRow && (t == 0 || out[r - from])) places.emplace_back(k, r - from);
            }
            if (places.empty()) continue;
            std::sort(places.begin(), places.end());
            std::vector<std::int64_t> ks;
            ks.reserve(places.size());
            for (const auto& p : places)
                if (ks.empty() || ks.back() != p.first) ks.push_back(p.first);
            reads->readRowsInto(tables[t].name, names, at, ks, [&](std::int64_t k) -> Row* {
                const auto p = std::lower_bound(places.begin(), places.end(), std::make_pair(k, std::size_t{0}));
                if (p == places.end() || p->first != k) return nullptr;
                std::optional<Row>& row = out[p->second];
                if (!row) row.emplace(columns.size());
                return &*row;
            });
            // A row of this table that stands in several rows of the page (the other side
            // of a join, as a rule) was written into the first: the others get its values.
            for (std::size_t i = 1; i < places.size(); ++i) {
                if (places[i].first != places[i - 1].first) continue;
                std::size_t first = i - 1;
                while (first > 0 && places[first - 1].first == places[i].first) --first;
                const std::optional<Row>& source = out[places[first].second];
                if (!source) continue;
                std::optional<Row>& row = out[places[i].second];
                if (!row) row.emplace(columns.size());
                for (std::size_t c : at) (*row)[c] = (*source)[c];
            }
        }
    });
    return out;
}

std::map<std::size_t, std::vector<std::optional<Row>>>::iterator Cursor::Impl::pageHolding(std::size_t i) {
    const std::size_t page = i / kPageSize;
    auto it = pages.find(page);
    if (it != pages.end() && i % kPageSize >= it->second.size()) {
        // Read when fewer keys were known: read again with the page's whole keys.
        forgetPage(page);
        it = pages.end();
    }
    if (it == pages.end()) {
        readKeysTo((page + 1) * kPageSize - 1);
        auto rows = readPage(page);
        // Only a few pages are kept, so a long walk does not hold the whole table.
        if (pages.size() >= kPagesKept) forgetPage(pages.begin()->first);
        it = pages.emplace(page, std::move(rows)).first;
    }
    return it;
}

void Cursor::Impl::readLargeValues(std::size_t i, Row& row) {
    const std::size_t w = width();
    reads->readTogether([&] {
        for (std::size_t t = 0; t < tables.size(); ++t) {
            const std::int64_t k = keys[i * w + t];
            if (k == kNoRow) continue;
            std::vector<std::size_t> picked;
            std::vector<std::string> names;
            for (std::size_t j = 0; j < tables[t].results.size(); ++j) {
                if (columns[tables[t].results[j]].type != JetType::LongBinary) continue;
                picked.push_back(j);
                names.push_back(tables[t].columns[j]);
            }
            if (names.empty()) continue;
            auto found = reads->fetchRows(tables[t].name, names, {k});
            auto f = found.find(k);
            if (f == found.end()) continue;
            for (std::size_t n = 0; n < picked.size(); ++n) row[tables[t].results[picked[n]]] = f->second[n];
        }
    });
}

void Cursor::Impl::readLargeValuesOfPage(std::size_t page) {
    auto& rows = pages.at(page);
    const std::size_t w = width();
    const std::size_t from = page * kPageSize;
    reads->readTogether([&] {
        for (std::size_t t = 0; t < tables.size(); ++t) {
            std::vector<std::size_t> picked;
            std::vector<std::string> names;
            for (std::size_t j = 0; j < tables[t].results.size(); ++j) {
                if (columns[tables[t].results[j]].type != JetType::LongBinary) continue;
                picked.push_back(j);
                names.push_back(tables[t].columns[j]);
            }
            if (names.empty()) continue;
            std::vector<std::int64_t> ks;
            for (std::size_t r = 0; r < rows.size(); ++r) {
                const std::int64_t k = keys[(from + r) * w + t];
                if (k != kNoRow && rows[r]) ks.push_back(k);
            }
            std::sort(ks.begin(), ks.end());
            ks.erase(std::unique(ks.begin(), ks.end()), ks.end());
            if (ks.empty()) continue;
            const auto found = reads->fetchRows(tables[t].name, names, ks);
            for (std::size_t r = 0; r < rows.size(); ++r) {
                const std::int64_t k = keys[(from + r) * w + t];
                auto f = k == kNoRow || !rows[r] ? found.end() : found.find(k);
                if (f == found.end()) continue;
                for (std::size_t n = 0; n < picked.size(); ++n) (*rows[r])[tables[t].results[picked[n]]] = f->second[n];
            }
        }
    });
    wholePages.insert(page);
}

void Cursor::Impl::forgetPage(std::size_t page) {
    pages.erase(page);
    wholePages.erase(page);
    wholeRowReads.erase(page);
}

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
    if (d_->kind != CursorKind::Keyset || !has(i)) return -1;
    return d_->keys[i];
}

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
    const std::size_t page = i / Impl::kPageSize;
    const auto it = d_->pageHolding(i);
    const bool whole = d_->wholePages.count(page) > 0;
    if (binary == Binary::Read && !whole && d_->hasLargeValues() && ++d_->wholeRowReads[page] > 4) {
        d_->readLargeValuesOfPage(page);
        return it->second[i % Impl::kPageSize];
    }
    std::optional<Row> r = it->second[i % Impl::kPageSize];
    if (!r) return r;
    if (binary == Binary::Skip && whole) {
        for (std::size_t c = 0; c < d_->columns.size(); ++c)
            if (d_->columns[c].type == JetType::LongBinary) (*r)[c] = Variant();
    } else if (binary == Binary::Read && !whole && d_->hasLargeValues()) {
        d_->readLargeValues(i, *r);
    }
    return r;
}

const Row* Cursor::rowInPage(std::size_t i) {
    if (d_->kind == CursorKind::Snapshot) return i < d_->rows.size() ? &d_->rows[i] : nullptr;
    if (!d_->reads || !d_->reads->isOpen()) raise(ErrorCode::ObjectClosed);
    if (!has(i)) return nullptr;
    const std::optional<Row>& r = d_->pageHolding(i)->second[i % Impl::kPageSize];
    return r ? &*r : nullptr;
}

std::vector<std::optional<Row>> Cursor::takeRows(std::size_t first, std::size_t count) {
    std::vector<std::optional<Row>> out;
    if (d_->kind == CursorKind::Snapshot) {
        for (std::size_t i = first; i < first + count && i < d_->rows.size(); ++i) out.emplace_back(d_->rows[i]);
        return out;
    }
    if (!d_->reads || !d_->reads->isOpen()) raise(ErrorCode::ObjectClosed);
    std::set<std::size_t> taken;
    try {
        for (std::size_t i = first; i < first + count && has(i); ++i) {
            std::optional<Row>& r = d_->pageHolding(i)->second[i % Impl::kPageSize];
            taken.insert(i / Impl::kPageSize);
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
    if (auto it = d_->pages.find(i / Impl::kPageSize); it != d_->pages.end())
        return it->second[i % Impl::kPageSize].has_value();
    const std::int64_t k = d_->keys[i * d_->width()];
    // No row of the first table (an outer join's): the row is there, as a page reads it.
    if (k == Impl::kNoRow) return true;
    return !d_->reads->fetchRows(d_->tables.front().name, {}, {k}).empty();
}

void Cursor::narrowTo(const std::vector<bool>& columns) {
    if (columns == d_->wanted) return;
    d_->wanted = columns;
    d_->pageReads.clear();
    d_->pages.clear();
    d_->wholePages.clear();
    d_->wholeRowReads.clear();
}

void Cursor::invalidate(std::size_t i) { d_->forgetPage(i / Impl::kPageSize); }

void Cursor::appendKey(std::int64_t key) {
    if (d_->kind != CursorKind::Keyset) return;
    // Added rows join the end of the whole result.
    d_->readMoreKeys(true);
    d_->keys.push_back(key);
    d_->forgetPage((d_->keys.size() - 1) / Impl::kPageSize);
}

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
    d_->keys.clear();
    d_->keysComplete = false;
    d_->readMoreKeys(false);
}

}  // namespace fu::db
