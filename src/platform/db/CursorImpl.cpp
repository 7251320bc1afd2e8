#include "platform/db/CursorImpl.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

#include "platform/db/Errors.h"
#include "platform/db/Sqlite.h"
#include "platform/system/TextCase.h"

namespace fu::db {

namespace {
// Where the FROM of a SELECT text starts: the first FROM outside brackets, quotes,
// literals and parentheses; npos when there is none.
std::size_t topLevelFrom(const std::string& sql) {
    int depth = 0;
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            for (++i; i < sql.size(); ++i) {
                if (sql[i] != close) continue;
                if (close != ']' && i + 1 < sql.size() && sql[i + 1] == close) {
                    ++i;
                    continue;
                }
                break;
            }
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth == 0 && (c == 'F' || c == 'f') && i + 4 <= sql.size() && (i == 0 || !word(sql[i - 1])) &&
                   (i + 4 == sql.size() || !word(sql[i + 4])) && fu::sys::upperAscii(sql.substr(i, 4)) == "FROM") {
            return i;
        }
    }
    return std::string::npos;
}
}  // namespace

bool CursorImpl::keyRows(const std::string& sql) {
    std::vector<KeyedTable> keyed;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const ResultColumn& col = columns[i];
        auto t =
            std::find_if(keyed.begin(), keyed.end(), [&](const KeyedTable& k) { return iequals(k.name, col.table); });
        if (t == keyed.end()) {
            keyed.push_back({col.table, {}, {}});
            t = keyed.end() - 1;
        }
        t->results.push_back(i);
        t->columns.push_back(col.column);
    }
    const std::size_t from = topLevelFrom(sql);
    if (keyed.empty() || from == std::string::npos) return false;
    // The keys go after the query's own columns (its ORDER BY may name them by
    // position); the outer SELECT keeps only the keys, so SQLite, flattening it,
    // computes no other column (a photograph is never read to order a list).
    std::string inner, outer;
    for (std::size_t n = 0; n < keyed.size(); ++n) {
        const std::string alias = "\"__fu_k" + std::to_string(n) + "\"";
        inner += ", " + quoteIdent(keyed[n].name) + ".rowid AS " + alias;
        outer += (n ? ", " : "") + alias;
    }
    keySql = "SELECT " + outer + " FROM (" + sql.substr(0, from) + inner + " " + sql.substr(from) + ")";
    tables = std::move(keyed);
    keys.clear();
    keysComplete = false;
    try {
        readMoreKeys(false);
    } catch (const EngineError& e) {
        if (e.code() == ErrorCode::Timeout || e.code() == ErrorCode::FileBusy) throw;
        // An alias or a self-join: the caller reads it another way.
        tables.clear();
        keys.clear();
        keysComplete = true;
        return false;
    }
    kind = tables.size() == 1 ? CursorKind::Keyset : CursorKind::Joined;
    if (kind == CursorKind::Keyset) {
        table = tables.front().name;
        sourceColumns = tables.front().columns;
    }
    return true;
}

bool CursorImpl::hasLargeValues() const {
    return std::any_of(columns.begin(), columns.end(),
                       [](const ResultColumn& c) { return c.type == JetType::LongBinary; });
}

void CursorImpl::readKeysTo(std::size_t i) {
    while (!keysComplete && known() <= i) readMoreKeys(false);
}

void CursorImpl::readMoreKeys(bool all) {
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

std::vector<std::optional<Row>> CursorImpl::readPage(std::size_t page) {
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

std::map<std::size_t, std::vector<std::optional<Row>>>::iterator CursorImpl::pageHolding(std::size_t i) {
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

std::pair<std::vector<std::size_t>, std::vector<std::string>> CursorImpl::largeColumns(std::size_t t) const {
    std::pair<std::vector<std::size_t>, std::vector<std::string>> out;
    for (std::size_t j = 0; j < tables[t].results.size(); ++j) {
        if (columns[tables[t].results[j]].type != JetType::LongBinary) continue;
        out.first.push_back(j);
        out.second.push_back(tables[t].columns[j]);
    }
    return out;
}

void CursorImpl::readLargeValues(std::size_t i, Row& row) {
    const std::size_t w = width();
    reads->readTogether([&] {
        for (std::size_t t = 0; t < tables.size(); ++t) {
            const std::int64_t k = keys[i * w + t];
            if (k == kNoRow) continue;
            const auto [picked, names] = largeColumns(t);
            if (names.empty()) continue;
            auto found = reads->fetchRows(tables[t].name, names, {k});
            auto f = found.find(k);
            if (f == found.end()) continue;
            for (std::size_t n = 0; n < picked.size(); ++n) row[tables[t].results[picked[n]]] = f->second[n];
        }
    });
}

void CursorImpl::readLargeValuesOfPage(std::size_t page) {
    auto& rows = pages.at(page);
    const std::size_t w = width();
    const std::size_t from = page * kPageSize;
    reads->readTogether([&] {
        for (std::size_t t = 0; t < tables.size(); ++t) {
            const auto [picked, names] = largeColumns(t);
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

void CursorImpl::forgetPage(std::size_t page) {
    pages.erase(page);
    wholePages.erase(page);
    wholeRowReads.erase(page);
}

}  // namespace fu::db
