/*
 * Works out the dates of fiscal periods and queries `Fiscal Periods` for stored rows that would
 * clash with them. fiscalYearSpans chains periodEndFrom month after month. planFiscalYear reads
 * the year's stored period numbers, builds the twelve spans and checks each missing one through
 * findOverlappingPeriod. That function and findNamedPeriod both go through firstRow and periodOf.
 * CalendarHold keeps its lock on a session of its own for as long as the object lives, so a saver
 * creates it before checking and saving and destroys it afterwards.
 */
#include "rules/FiscalPeriods.h"

#include <set>

namespace fu::rules {

namespace {

using fu::db::CursorKind;
using fu::db::Variant;
using fu::sys::DateTime;

constexpr const char* kColumns = "SELECT [ID], [Fiscal Year], [Period], [Start Date], [End Date] FROM [Fiscal Periods]";

// A Null year or period reads as 0 rather than failing, so a half-filled row still comes back as a
// period.
int whole(const Variant& v) { return v.isNull() ? 0 : static_cast<int>(v.toLong()); }

FiscalPeriod periodOf(const fu::db::Row& r) {
    FiscalPeriod p;
    p.id = r[0].isNull() ? 0 : r[0].toLong();
    p.year = whole(r[1]);
    p.period = whole(r[2]);
    if (!r[3].isNull()) p.days.start = r[3].toDate();
    if (!r[4].isNull()) p.days.end = r[4].toDate();
    return p;
}

std::optional<FiscalPeriod> firstRow(fu::db::Session& session, const std::string& sql,
                                     const std::vector<Variant>& params) {
    fu::db::Cursor c = session.query(sql, params, CursorKind::Snapshot);
    // Rows the cursor does not return are skipped, and the first row it does return is the answer,
    // so the query's ORDER BY decides which clash is reported.
    for (std::size_t i = 0; i < c.size(); ++i)
        if (const auto r = c.row(i)) return periodOf(*r);
    return std::nullopt;
}

}  // namespace

bool spansOverlap(const DaySpan& a, const DaySpan& b) {
    const DateTime aStart = a.start.date(), aEnd = a.end.date();
    const DateTime bStart = b.start.date(), bEnd = b.end.date();
    // A reversed span holds no day, so it overlaps nothing, not even itself.
    if (aEnd < aStart || bEnd < bStart) return false;
    // Sharing one end day counts: 1–31 March against 31 March–30 April gives 1 Mar <= 30 Apr and
    // 31 Mar <= 31 Mar, so true.
    return aStart <= bEnd && bStart <= aEnd;
}

DateTime periodEndFrom(const DateTime& start) { return start.date().addMonths(1).addDays(-1); }

std::vector<DaySpan> fiscalYearSpans(const DateTime& start) {
    std::vector<DaySpan> spans;
    spans.reserve(kPeriodsPerYear);
    DateTime from = start.date();
    for (int p = 1; p <= kPeriodsPerYear; ++p) {
        spans.push_back({from, periodEndFrom(from)});
        from = from.addMonths(1);
    }
    return spans;
}

std::optional<FiscalPeriod> findOverlappingPeriod(fu::db::Session& session, const DaySpan& days,
                                                  std::int64_t exceptId) {
    const DateTime start = days.start.date();
    const DateTime end = days.end.date();
    // For days 1–31 March the query asks for a start before 1 April and an end on or after 1
    // March.
    if (end < start) return std::nullopt;
    // Whole days: a stored date with a time of day still belongs to its day.
    return firstRow(session,
                    std::string(kColumns) +
                        " WHERE [Start Date] < ? AND [End Date] >= ? AND [Start Date] <= [End Date] AND [ID] <> ?"
                        " ORDER BY [Start Date], [ID]",
                    {Variant(end.addDays(1)), Variant(start), Variant(static_cast<long long>(exceptId))});
}

std::optional<FiscalPeriod> findNamedPeriod(fu::db::Session& session, int year, int period, std::int64_t exceptId) {
    return firstRow(session,
                    std::string(kColumns) + " WHERE [Fiscal Year] = ? AND [Period] = ? AND [ID] <> ? ORDER BY [ID]",
                    {Variant(year), Variant(period), Variant(static_cast<long long>(exceptId))});
}

FiscalYearPlan planFiscalYear(fu::db::Session& session, int year, const DateTime& start) {
    FiscalYearPlan plan;
    std::set<int> stored;
    // Only the year's period numbers are read. A Null number is left out, and a number outside 1
    // to 12 is stored but never asked for.
    fu::db::Cursor c = session.query("SELECT [Period] FROM [Fiscal Periods] WHERE [Fiscal Year] = ?", {Variant(year)},
                                     CursorKind::Snapshot);
    for (std::size_t i = 0; i < c.size(); ++i)
        if (const auto r = c.row(i); r && !(*r)[0].isNull()) stored.insert(static_cast<int>((*r)[0].toLong()));
    const std::vector<DaySpan> spans = fiscalYearSpans(start);
    for (int p = 1; p <= kPeriodsPerYear; ++p) {
        // A stored period is kept even when its dates differ from the span computed here.
        if (stored.count(p)) continue;
        FiscalPeriod added;
        added.year = year;
        added.period = p;
        added.days = spans[static_cast<std::size_t>(p - 1)];
        plan.missing.push_back(added);
        // Only the first clash is kept, but missing still collects every absent period, so the
        // caller gets the full list either way.
        if (plan.clash) continue;
        if (auto other = findOverlappingPeriod(session, added.days)) plan.clash = FiscalYearPlan::Clash{added, *other};
    }
    return plan;
}

namespace {
constexpr const char* kCalendarTable = "Fiscal Periods";
constexpr std::int64_t kCalendarKey = 0;
}  // namespace

CalendarHold::CalendarHold(const std::string& path, const std::string& user)
    : session_(fu::db::Session::open(path, fu::db::OpenOptions{false, false, user})) {
    session_->lockRow(kCalendarTable, kCalendarKey);
}

CalendarHold::~CalendarHold() {
    // A destructor must not throw, so a failed unlock of type std::exception is swallowed here.
    try {
        session_->unlockRow(kCalendarTable, kCalendarKey);
    } catch (const std::exception&) {
        // Closing the session below lets go of every lock it holds all the same.
    }
}

std::string spanText(const DaySpan& days) { return days.start.toShortDate() + " to " + days.end.toShortDate(); }

}  // namespace fu::rules
