#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Session.h"
#include "platform/system/DateTime.h"

// The fiscal calendar: the dates of the periods a new fiscal year gets, and the checks
// that keep `Fiscal Periods` a set in which every date lies in at most one period (the
// transaction window takes a date's year and period from the one row that holds it).
// The period windows and the new-year set-up call these; the checks read the table on
// the caller's engine session (a DAO database or an ADO connection gives its session
// through session()), so they see what that session has written and not committed.
namespace fu::rules {

// A run of whole days, both ends included.
struct DaySpan {
    fu::sys::DateTime start;
    fu::sys::DateTime end;
};

// Whether two spans share a day. A span that ends before it starts holds no day.
bool spansOverlap(const DaySpan& a, const DaySpan& b);

// The last day of a period that starts on start: one calendar month on, less a day.
// Adding a month keeps the day of the month, or takes the month's last day where it
// is shorter, so 31 January ends on 27 February (28 in a leap year) and 1 July on
// 31 July. The time of day is dropped.
fu::sys::DateTime periodEndFrom(const fu::sys::DateTime& start);

inline constexpr int kPeriodsPerYear = 12;

// The twelve periods of a fiscal year that starts on start, period 1 first. Each period
// starts one calendar month after the one before it (not after the year's start, so a
// day shortened by a short month stays shortened: 31 January, 28 February, 28 March,
// ...) and ends the day before the next one starts.
std::vector<DaySpan> fiscalYearSpans(const fu::sys::DateTime& start);

// A row of `Fiscal Periods`. A Null year or period reads as 0.
struct FiscalPeriod {
    std::int64_t id = 0;
    int year = 0;
    int period = 0;
    DaySpan days;
};

// The first stored period (by start date, then ID) that shares a day with days,
// leaving out the row whose ID is exceptId (the one being edited; 0 leaves none out).
// Rows without both dates, or ending before they start, hold no day and never clash.
std::optional<FiscalPeriod> findOverlappingPeriod(fu::db::Session& session, const DaySpan& days,
                                                  std::int64_t exceptId = 0);

// The stored period (the lowest ID) named by the year and period number, leaving out
// the row whose ID is exceptId.
std::optional<FiscalPeriod> findNamedPeriod(fu::db::Session& session, int year, int period, std::int64_t exceptId = 0);

// What setting up a fiscal year adds, worked out before anything is written.
struct FiscalYearPlan {
    // The periods of the year not yet stored, with the dates a complete run gives
    // them (id 0); the stored ones are left as they are.
    std::vector<FiscalPeriod> missing;
    // When one of the missing periods would share a day with a stored period: that
    // missing period and the first stored one it meets. Nothing may then be written.
    struct Clash {
        FiscalPeriod added;
        FiscalPeriod stored;
    };
    std::optional<Clash> clash;
};

// The plan of the fiscal year `year` starting on start: its missing periods, and the
// first of them (by period number) whose days a stored period already holds.
FiscalYearPlan planFiscalYear(fu::db::Session& session, int year, const fu::sys::DateTime& start);

// Periods are checked and saved by one session at a time, so that two workstations saving
// at once cannot both pass the checks above and leave a date in two periods. The saver
// holds the calendar: a row lock, on a session of the hold's own, of key 0 of
// `Fiscal Periods`, which no row has (AutoNumbers start at 1). It is let go when the
// hold goes; the saves made meanwhile on other sessions are committed by then.
class CalendarHold {
public:
    // Opens the main database at path as user and takes the calendar; the lock conflict
    // (naming the holder) while another session holds it.
    CalendarHold(const std::string& path, const std::string& user);
    ~CalendarHold();
    CalendarHold(const CalendarHold&) = delete;
    CalendarHold& operator=(const CalendarHold&) = delete;

private:
    std::unique_ptr<fu::db::Session> session_;
};

// "3/1/2026 to 3/31/2026": how messages name a period's days.
std::string spanText(const DaySpan& days);

}  // namespace fu::rules
