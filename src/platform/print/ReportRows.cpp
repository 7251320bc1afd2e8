#include "platform/print/ReportRows.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <utility>

#include "platform/db/Cursor.h"
#include "platform/db/Session.h"
#include "platform/print/ReportRun.h"
#include "platform/system/TextCase.h"

namespace fu::print {

using fu::db::Row;
using fu::db::Variant;

namespace {

enum Tag : char { kNull = 0, kFalse, kTrue, kLong, kDouble, kCurrency, kDate, kText };

template <typename T>
void put(std::string& out, T v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.append(b, sizeof(T));
}

template <typename T>
T take(const char*& p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    p += sizeof(T);
    return v;
}

void encode(std::string& out, const Variant& v) {
    switch (v.kind()) {
        case Variant::Kind::Boolean:
            out += v.toBool() ? kTrue : kFalse;
            return;
        case Variant::Kind::Long:
            out += kLong;
            put<std::int64_t>(out, v.toLong());
            return;
        case Variant::Kind::Double:
            out += kDouble;
            put<double>(out, v.toDouble());
            return;
        case Variant::Kind::Currency:
            out += kCurrency;
            put<std::int64_t>(out, v.currencyScaled());
            return;
        case Variant::Kind::Date:
            out += kDate;
            put<std::int64_t>(out, v.toDate().secondsSinceEpoch());
            return;
        case Variant::Kind::Text: {
            const std::string t = v.toText();
            out += kText;
            put<std::uint32_t>(out, static_cast<std::uint32_t>(t.size()));
            out += t;
            return;
        }
        default:  // Null, and large binary values, which no report prints
            out += kNull;
    }
}

Variant decode(const char*& p) {
    switch (*p++) {
        case kFalse:
            return Variant(false);
        case kTrue:
            return Variant(true);
        case kLong:
            return Variant(static_cast<long long>(take<std::int64_t>(p)));
        case kDouble:
            return Variant(take<double>(p));
        case kCurrency:
            return Variant::currencyFromScaled(take<std::int64_t>(p));
        case kDate:
            return Variant(fu::sys::DateTime::fromSecondsSinceEpoch(take<std::int64_t>(p)));
        case kText: {
            const auto n = take<std::uint32_t>(p);
            std::string t(p, n);
            p += n;
            return Variant(std::move(t));
        }
        default:
            return Variant();
    }
}

// The most texts a group's text value is looked for as (beyond ASCII case); a value
// that folds in more ways has its group's rows looked for without it and picked out.
constexpr std::size_t kMaxGroupVariants = 64;

std::string systemError(int code) {
    if (code == ENOSPC || code == EDQUOT) return "the disk is full";
    return std::strerror(code);
}

}  // namespace

// The kept rows: records appended to an unnamed temporary file, the newest of them
// still in memory until a block is full, and the last block read from the file. A
// report whose rows fit in one block never makes the file.
struct ReportRows::Kept {
    static constexpr std::size_t kBlock = 1 << 16;
    int fd = -1;
    std::uint64_t flushed = 0;  // bytes in the file
    std::string pending;        // the bytes after them
    std::uint64_t cacheAt = 0;
    std::string cache;

    ~Kept() {
        if (fd >= 0) ::close(fd);
    }
    std::uint64_t end() const { return flushed + pending.size(); }

    void append(const std::string& record) {
        pending += record;
        if (pending.size() >= kBlock) flush();
    }
    void open() {
        const std::string folder = QDir::tempPath().toStdString();
        std::string name = folder + "/fleet-upkeep-report-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            throw JobError("The report's rows cannot be kept while it is laid out (in " + folder +
                           "): " + systemError(errno) + ".");
        // Nobody but this run ever needs its name.
        ::unlink(name.c_str());
    }
    void flush() {
        if (fd < 0) open();
        std::size_t done = 0;
        while (done < pending.size()) {
            const ssize_t n =
                ::pwrite(fd, pending.data() + done, pending.size() - done, static_cast<off_t>(flushed + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                throw JobError("The report's rows cannot be kept while it is laid out: " +
                               systemError(n < 0 ? errno : ENOSPC) + ".");
            done += static_cast<std::size_t>(n);
        }
        flushed += pending.size();
        pending.clear();
    }
    // n bytes at pos; a record lies whole in the file or whole in memory.
    const char* at(std::uint64_t pos, std::size_t n) {
        if (pos >= flushed) return pending.data() + (pos - flushed);
        if (pos < cacheAt || pos + n > cacheAt + cache.size()) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(flushed - pos, std::max(n, kBlock)));
            cache.resize(want);
            std::size_t got = 0;
            while (got < want) {
                const ssize_t r = ::pread(fd, cache.data() + got, want - got, static_cast<off_t>(pos + got));
                if (r < 0 && errno == EINTR) continue;
                if (r <= 0) throw JobError("The report's kept rows cannot be read again: " + systemError(errno) + ".");
                got += static_cast<std::size_t>(r);
            }
            cacheAt = pos;
        }
        return cache.data() + (pos - cacheAt);
    }
};

struct ReportRows::Source {
    std::unique_ptr<fu::db::Session> session;
    fu::db::Cursor cursor;
    std::size_t next = 0;
};

ReportRows::ReportRows(const ReportRun& run) : run_(run), kept_(std::make_unique<Kept>()) {}

ReportRows::~ReportRows() { finish(); }

void ReportRows::finish() {
    if (!source_) return;
    // Cursors go before their session.
    source_->cursor = fu::db::Cursor();
    source_->session.reset();
    source_.reset();
}

// Record tags: a row of the report, and an extra row's reading before, in and after
// the range.
constexpr char kRowTag = 'R', kBeforeTag = 'B', kRangeTag = 'E', kAfterTag = 'A';

void ReportRows::keep(char tag, const Row& values) {
    std::string record;
    record += tag;
    put<std::uint32_t>(record, 0);
    put<std::uint32_t>(record, static_cast<std::uint32_t>(values.size()));
    for (const auto& v : values) encode(record, v);
    const auto length = static_cast<std::uint32_t>(record.size());
    std::memcpy(record.data() + 1, &length, sizeof length);
    kept_->append(record);
}

bool ReportRows::read(Position& pos, Record& out) {
    while (pos >= kept_->end()) {
        if (complete_) return false;
        readMore();
    }
    const char* head = kept_->at(pos, 5);
    const char tag = head[0];
    std::uint32_t length = 0;
    std::memcpy(&length, head + 1, sizeof length);
    const char* p = kept_->at(pos, length) + 5;
    const auto count = take<std::uint32_t>(p);
    out.extra = tag != kRowTag;
    out.reach = tag == kBeforeTag ? Reach::Before : tag == kAfterTag ? Reach::After : Reach::Range;
    out.values.clear();
    out.values.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) out.values.push_back(decode(p));
    pos += length;
    return true;
}

void ReportRows::readMore() {
    try {
        if (!source_) {
            source_ = std::make_unique<Source>();
            fu::db::OpenOptions options;
            options.readOnly = true;
            source_->session = fu::db::Session::open(run_.database, options);
            source_->cursor = source_->session->query(run_.sql, run_.params);
            source_->cursor.narrowTo(run_.usedSlots);
        }
        auto& cursor = source_->cursor;
        while (cursor.has(source_->next)) {
            const std::size_t i = source_->next++;
            std::optional<Row> row = cursor.row(i, fu::db::Cursor::Binary::Skip);
            if (!row) continue;  // deleted since the keys were read
            FormulaRow fr;
            fr.values = &*row;
            fr.formula = [this, &row](int k) {
                return run_.evaluate(run_.formulas[static_cast<std::size_t>(k)], &*row);
            };
            if (!run_.selection.selects(fr, run_.answered)) continue;
            bool excluded = false;
            for (const auto& x : run_.exclusions) excluded = excluded || x.selects(fr);
            if (excluded) continue;
            bool opens = !groupRow_;
            for (std::size_t g = 0; !opens && g < run_.groups.size(); ++g) {
                const auto slot = static_cast<std::size_t>(run_.groups[g].slot);
                opens = !sameGroupValue((*groupRow_)[slot], (*row)[slot], run_.slotTypes[slot]);
            }
            // A group's readings follow its last row, so its first page needs none.
            if (opens && groupRow_) keepReadings(*groupRow_);
            keep(kRowTag, *row);
            ++rowsRead_;
            if (opens) groupRow_ = std::move(*row);
            return;
        }
        if (groupRow_) keepReadings(*groupRow_);
        finish();
        complete_ = true;
    } catch (const JobError&) {
        throw;
    } catch (const std::exception& e) {
        throw JobError("The report's data cannot be read from '" + run_.database + "': " + e.what());
    }
}

namespace {

// The day of a date value (its time of day orders nothing), as a number to compare.
std::int64_t dayOf(const Variant& v) {
    try {
        if (v.kind() == Variant::Kind::Date) return v.toDate().date().secondsSinceEpoch();
        if (auto d = fu::sys::DateTime::fromIso(v.toText())) return d->date().secondsSinceEpoch();
    } catch (...) {
    }
    return std::numeric_limits<std::int64_t>::min();
}

// Reads one table's extra rows of a group, as its statement gives them (in the order of
// its fields, a time of day included), a day at a time in reading order.
class ReadingReader {
public:
    using Order = std::function<bool(const Row&, const Row&)>;
    ReadingReader(const ReportRun& run, const ReportRun::Extra& extra, fu::db::Cursor cursor,
                  const std::vector<bool>& answered, std::function<bool(const Row&)> inGroup)
        : run_(run), extra_(extra), cursor_(std::move(cursor)), answered_(answered), inGroup_(std::move(inGroup)) {}

    // The next day's rows, in reading order: by the order's fields after the day, then
    // as the statement gave them (`reversed`: the statement reads backwards). Empty at
    // the end.
    std::vector<Row> nextDay(const Order& order, bool reversed) {
        std::vector<Row> day;
        std::optional<Row> row = pending_ ? std::exchange(pending_, std::nullopt) : take();
        if (!row) return day;
        const auto dated = static_cast<std::size_t>(run_.readings->by.front());
        const std::int64_t key = dayOf((*row)[dated]);
        day.push_back(std::move(*row));
        while ((row = take())) {
            if (dayOf((*row)[dated]) != key) {
                pending_ = std::move(row);
                break;
            }
            day.push_back(std::move(*row));
        }
        if (reversed) std::reverse(day.begin(), day.end());
        std::stable_sort(day.begin(), day.end(), order);
        return day;
    }

private:
    // The next row of the group that the selection's parts on its fields keep and
    // whose value is a reading.
    std::optional<Row> take() {
        const auto reading = static_cast<std::size_t>(run_.readings->reading);
        while (cursor_.has(next_)) {
            std::optional<Row> got = cursor_.row(next_++, fu::db::Cursor::Binary::Skip);
            if (!got) continue;
            Row values(run_.slotTypes.size());
            for (std::size_t k = 0; k < extra_.targets.size() && k < got->size(); ++k)
                values[static_cast<std::size_t>(extra_.targets[k])] = std::move((*got)[k]);
            if (!inGroup_(values)) continue;
            if (!isReading(values[reading])) continue;
            FormulaRow fr;
            fr.values = &values;
            if (!run_.selection.selectsKnown(fr, extra_.known, answered_)) continue;
            bool excluded = false;
            for (const auto& x : run_.exclusions) {
                std::vector<bool> reads(extra_.known.size());
                x.markFields(reads);
                bool answerable = reads.size() <= extra_.known.size();
                for (std::size_t k = 0; answerable && k < reads.size(); ++k) answerable = !reads[k] || extra_.known[k];
                excluded = excluded || (answerable && x.selects(fr));
            }
            if (!excluded) return values;
        }
        return std::nullopt;
    }
    bool isReading(const Variant& v) const {
        if (v.isNull()) return false;
        try {
            const double n =
                v.kind() == Variant::Kind::Currency ? static_cast<double>(v.currencyScaled()) / 10000.0 : v.toDouble();
            return run_.distanceRule->isReading(n);
        } catch (...) {
            return false;
        }
    }

    const ReportRun& run_;
    const ReportRun::Extra& extra_;
    fu::db::Cursor cursor_;
    std::size_t next_ = 0;
    const std::vector<bool>& answered_;
    std::function<bool(const Row&)> inGroup_;
    std::optional<Row> pending_;
};

}  // namespace

// The readings of the group `row` belongs to, for its DISTANCE total, in reading order
// (by day, then by the other fields the total names, then as each table holds them, the
// tables in the definition's order): the last ones before the range the distance rule
// asks for, every one of the range, and the first ones after it it asks for. Each
// table's are read through its statements, a day at a time, and merged.
void ReportRows::keepReadings(const Row& row) {
    if (run_.extras.empty() || !run_.readings || !run_.distanceRule) return;
    const auto& by = run_.readings->by;
    const ReadingReader::Order before = [&](const Row& a, const Row& b) {
        for (std::size_t k = 0; k < by.size(); ++k) {
            const auto s = static_cast<std::size_t>(by[k]);
            int c = 0;
            if (k == 0 && run_.slotTypes[s] == ValueType::Date) {
                const std::int64_t x = dayOf(a[s]), y = dayOf(b[s]);
                c = x < y ? -1 : (x > y ? 1 : 0);
            } else {
                c = compareForSort(a[s], b[s], run_.slotTypes[s]);
            }
            if (c != 0) return c < 0;
        }
        return false;
    };
    auto inGroup = [&](const Row& r) {
        for (const auto& g : run_.groups) {
            const auto s = static_cast<std::size_t>(g.slot);
            if (!sameGroupValue(r[s], row[s], run_.slotTypes[s])) return false;
        }
        return true;
    };
    // The group's values to look for, by level: a text by each of its spellings beyond
    // ASCII case (NOCASE folds ASCII alone), one statement each so that each reads the
    // index in order; Null as Null; a level with none is not looked for by value.
    std::vector<std::vector<Variant>> values;
    for (const auto& g : run_.groups) {
        const auto s = static_cast<std::size_t>(g.slot);
        std::vector<Variant> level;
        if (row[s].isNull() || run_.slotTypes[s] != ValueType::Text) {
            level.push_back(row[s]);
        } else if (auto variants = fu::sys::foldedVariants(row[s].toText(), kMaxGroupVariants)) {
            for (auto& v : *variants) level.emplace_back(std::move(v));
        }
        values.push_back(std::move(level));
    }
    std::vector<std::vector<const Variant*>> keys{{}};
    for (const auto& level : values) {
        std::vector<std::vector<const Variant*>> next;
        for (const auto& key : keys) {
            if (level.empty()) next.push_back(key);
            for (const auto& v : level) {
                next.push_back(key);
                next.back().push_back(&v);
            }
        }
        keys = std::move(next);
    }
    enum class Part { Before, Range, After };
    // A reader for each table and each spelling of the group's values.
    auto readers = [&](Part part) {
        std::vector<ReadingReader> out;
        for (const auto& e : run_.extras) {
            const std::string& where = part == Part::Before  ? e.beforeWhere
                                       : part == Part::After ? e.afterWhere
                                                             : e.where;
            const auto& params = part == Part::Before ? e.beforeParams : part == Part::After ? e.afterParams : e.params;
            const auto& answered = part == Part::Before  ? e.beforeAnswered
                                   : part == Part::After ? e.afterAnswered
                                                         : e.answered;
            const std::string& order = part == Part::Before ? e.beforeOrder : e.order;
            for (const auto& key : keys) {
                std::string sql;
                std::vector<Variant> bound;
                for (std::size_t g = 0, k = 0; g < values.size(); ++g) {
                    if (values[g].empty()) continue;
                    const Variant& v = *key[k++];
                    sql += (sql.empty() ? "" : " AND ") + e.groupColumns[g] + (v.isNull() ? " IS NULL" : " = ?");
                    if (!v.isNull()) bound.push_back(v);
                }
                if (!where.empty()) sql += (sql.empty() ? "" : " AND ") + where;
                bound.insert(bound.end(), params.begin(), params.end());
                out.emplace_back(
                    run_, e, source_->session->query(e.select + (sql.empty() ? "" : " WHERE " + sql) + order, bound),
                    answered, inGroup);
            }
        }
        return out;
    };
    // The readings beside the range: `wanted` of them from each reader, nearest the range
    // first, a whole day at a time; of them all, the `wanted` nearest, in reading order.
    auto beside = [&](Part part, std::size_t wanted) {
        if (wanted == 0) return;
        const bool reversed = part == Part::Before;
        std::vector<Row> found;
        for (auto& reader : readers(part)) {
            std::vector<Row> own;
            while (own.size() < wanted) {
                std::vector<Row> day = reader.nextDay(before, reversed);
                if (day.empty()) break;
                if (reversed)
                    own.insert(own.begin(), std::make_move_iterator(day.begin()), std::make_move_iterator(day.end()));
                else
                    own.insert(own.end(), std::make_move_iterator(day.begin()), std::make_move_iterator(day.end()));
            }
            found.insert(found.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
        }
        std::stable_sort(found.begin(), found.end(), before);
        const std::size_t n = std::min(wanted, found.size());
        const auto from = reversed ? found.end() - static_cast<std::ptrdiff_t>(n) : found.begin();
        for (auto it = from; it != from + static_cast<std::ptrdiff_t>(n); ++it)
            keep(reversed ? kBeforeTag : kAfterTag, *it);
    };
    if (run_.readings->from) beside(Part::Before, run_.distanceRule->readingsBefore());
    {
        std::vector<ReadingReader> range = readers(Part::Range);
        std::vector<std::deque<Row>> days(range.size());
        for (std::size_t k = 0; k < range.size(); ++k) {
            auto day = range[k].nextDay(before, false);
            days[k].assign(std::make_move_iterator(day.begin()), std::make_move_iterator(day.end()));
        }
        for (;;) {
            std::size_t next = days.size();
            for (std::size_t k = 0; k < days.size(); ++k)
                if (!days[k].empty() && (next == days.size() || before(days[k].front(), days[next].front()))) next = k;
            if (next == days.size()) break;
            keep(kRangeTag, days[next].front());
            days[next].pop_front();
            if (days[next].empty()) {
                auto day = range[next].nextDay(before, false);
                days[next].assign(std::make_move_iterator(day.begin()), std::make_move_iterator(day.end()));
            }
        }
    }
    if (run_.readings->to) beside(Part::After, run_.distanceRule->readingsAfter());
}

}  // namespace fu::print
