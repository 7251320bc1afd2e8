// The fiscal calendar: the twelve periods a year gets from its start date, and the
// checks that keep every date in at most one stored period.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MainDbTest.h"
#include "builder/DeliveredSchema.h"
#include "platform/db/Session.h"
#include "rules/FiscalPeriods.h"

namespace {

using fu::db::Variant;
using fu::rules::DaySpan;
using fu::sys::DateTime;

// Builds a date from year, month and day with no time part. Period bounds are compared against
// these values, so a bound that kept a time of day would not compare equal.
DateTime day(int y, int m, int d) { return DateTime::fromParts(y, m, d); }

// Joins the spans in the order given as "start-end" pairs separated by ", ". One string comparison
// then checks the dates and the order of all twelve periods at once, and the whole year shows in a
// failure message. An empty list gives an empty string.
std::string periodsText(const std::vector<DaySpan>& spans) {
    std::string out;
    for (const DaySpan& s : spans) out += (out.empty() ? "" : ", ") + s.start.toShortDate() + "-" + s.end.toShortDate();
    return out;
}

// One start date and the year it should give. The expected periods are written in exactly the
// format periodsText produces, so the two strings can be compared directly.
struct YearCase {
    const char* name;
    DateTime start;
    const char* periods;  // the twelve periods, first to last
};

// In the expected strings, each period ends the day before the same day of the following month.
// Where a month lacks that day, the period is shortened: from 31 January 2025 the first period
// ends 27 February, the day before 28 February. Later periods then keep the shortened day (28
// February to 27 March, 28 March to 27 April) and never return to the 31st. In a leap year, 29
// February exists, so the 29th and 31st cases keep the 29th.
const YearCase kYears[] = {
    {"1st of July", day(2026, 7, 1),
     "7/1/2026-7/31/2026, 8/1/2026-8/31/2026, 9/1/2026-9/30/2026, 10/1/2026-10/31/2026, 11/1/2026-11/30/2026, "
     "12/1/2026-12/31/2026, 1/1/2027-1/31/2027, 2/1/2027-2/28/2027, 3/1/2027-3/31/2027, 4/1/2027-4/30/2027, "
     "5/1/2027-5/31/2027, 6/1/2027-6/30/2027"},
    {"1st of January in a leap year", day(2028, 1, 1),
     "1/1/2028-1/31/2028, 2/1/2028-2/29/2028, 3/1/2028-3/31/2028, 4/1/2028-4/30/2028, 5/1/2028-5/31/2028, "
     "6/1/2028-6/30/2028, 7/1/2028-7/31/2028, 8/1/2028-8/31/2028, 9/1/2028-9/30/2028, 10/1/2028-10/31/2028, "
     "11/1/2028-11/30/2028, 12/1/2028-12/31/2028"},
    {"29th of January", day(2026, 1, 29),
     "1/29/2026-2/27/2026, 2/28/2026-3/27/2026, 3/28/2026-4/27/2026, 4/28/2026-5/27/2026, 5/28/2026-6/27/2026, "
     "6/28/2026-7/27/2026, 7/28/2026-8/27/2026, 8/28/2026-9/27/2026, 9/28/2026-10/27/2026, 10/28/2026-11/27/2026, "
     "11/28/2026-12/27/2026, 12/28/2026-1/27/2027"},
    {"29th of January in a leap year", day(2028, 1, 29),
     "1/29/2028-2/28/2028, 2/29/2028-3/28/2028, 3/29/2028-4/28/2028, 4/29/2028-5/28/2028, 5/29/2028-6/28/2028, "
     "6/29/2028-7/28/2028, 7/29/2028-8/28/2028, 8/29/2028-9/28/2028, 9/29/2028-10/28/2028, 10/29/2028-11/28/2028, "
     "11/29/2028-12/28/2028, 12/29/2028-1/28/2029"},
    {"30th of April, shortened only in its eleventh month", day(2026, 4, 30),
     "4/30/2026-5/29/2026, 5/30/2026-6/29/2026, 6/30/2026-7/29/2026, 7/30/2026-8/29/2026, 8/30/2026-9/29/2026, "
     "9/30/2026-10/29/2026, 10/30/2026-11/29/2026, 11/30/2026-12/29/2026, 12/30/2026-1/29/2027, "
     "1/30/2027-2/27/2027, 2/28/2027-3/27/2027, 3/28/2027-4/27/2027"},
    {"31st of January", day(2025, 1, 31),
     "1/31/2025-2/27/2025, 2/28/2025-3/27/2025, 3/28/2025-4/27/2025, 4/28/2025-5/27/2025, 5/28/2025-6/27/2025, "
     "6/28/2025-7/27/2025, 7/28/2025-8/27/2025, 8/28/2025-9/27/2025, 9/28/2025-10/27/2025, 10/28/2025-11/27/2025, "
     "11/28/2025-12/27/2025, 12/28/2025-1/27/2026"},
    {"31st of January in a leap year", day(2024, 1, 31),
     "1/31/2024-2/28/2024, 2/29/2024-3/28/2024, 3/29/2024-4/28/2024, 4/29/2024-5/28/2024, 5/29/2024-6/28/2024, "
     "6/29/2024-7/28/2024, 7/29/2024-8/28/2024, 8/29/2024-9/28/2024, 9/29/2024-10/28/2024, 10/29/2024-11/28/2024, "
     "11/29/2024-12/28/2024, 12/29/2024-1/28/2025"},
    {"31st of August, shortened in its second month", day(2026, 8, 31),
     "8/31/2026-9/29/2026, 9/30/2026-10/29/2026, 10/30/2026-11/29/2026, 11/30/2026-12/29/2026, "
     "12/30/2026-1/29/2027, 1/30/2027-2/27/2027, 2/28/2027-3/27/2027, 3/28/2027-4/27/2027, 4/28/2027-5/27/2027, "
     "5/28/2027-6/27/2027, 6/28/2027-7/27/2027, 7/28/2027-8/27/2027"},
    {"29th of February", day(2024, 2, 29),
     "2/29/2024-3/28/2024, 3/29/2024-4/28/2024, 4/29/2024-5/28/2024, 5/29/2024-6/28/2024, 6/29/2024-7/28/2024, "
     "7/29/2024-8/28/2024, 8/29/2024-9/28/2024, 9/29/2024-10/28/2024, 10/29/2024-11/28/2024, "
     "11/29/2024-12/28/2024, 12/29/2024-1/28/2025, 1/29/2025-2/27/2025"},
};

// Each case is checked twice. First the whole year is compared as text, then each pair of
// neighbours directly: the end plus one day must equal the next start, so a gap or a shared day
// fails even apart from the text.
TEST(FiscalYearSpans, EachStartDateGivesItsTwelvePeriods) {
    for (const YearCase& c : kYears) {
        // Marks every failure inside the loop with the case's name; without it, the table's rows
        // could not be told apart in the output.
        SCOPED_TRACE(c.name);
        const std::vector<DaySpan> spans = fu::rules::fiscalYearSpans(c.start);
        EXPECT_EQ(periodsText(spans), c.periods);
        // Each period ends the day before the next one starts: no day twice, none left out.
        for (std::size_t i = 1; i < spans.size(); ++i) EXPECT_EQ(spans[i - 1].end.addDays(1), spans[i].start) << i;
    }
}

// A start at 15:30 on 1 July must still give bounds equal to plain dates. periodEndFrom at
// 23:59:59 on 31 January 2025 must give 27 February, the same end as the first period of the
// 31st-of-January case in kYears.
TEST(FiscalYearSpans, ATimeOfDayIsDropped) {
    const auto spans = fu::rules::fiscalYearSpans(DateTime::fromParts(2026, 7, 1, 15, 30));
    EXPECT_EQ(spans.front().start, day(2026, 7, 1));
    EXPECT_EQ(spans.front().end, day(2026, 7, 31));
    EXPECT_EQ(fu::rules::periodEndFrom(DateTime::fromParts(2025, 1, 31, 23, 59, 59)), day(2025, 2, 27));
}

// The first and last days of a span count as inside it, so sharing only 1 March or only 31 March
// is an overlap, while ending 28 February is not. A span whose end lies before its start holds no
// day. It overlaps nothing, not even March, which covers its dates. The 18:00 case shows the time
// of day on a bound is ignored.
TEST(SpansOverlap, SharedDaysAndNoneAtAll) {
    const DaySpan march{day(2026, 3, 1), day(2026, 3, 31)};
    const struct {
        const char* name;
        DaySpan other;
        bool overlaps;
    } cases[] = {
        {"the same days", march, true},
        {"ends on its first day", {day(2026, 2, 1), day(2026, 3, 1)}, true},
        {"starts on its last day", {day(2026, 3, 31), day(2026, 4, 30)}, true},
        {"lies inside it", {day(2026, 3, 10), day(2026, 3, 12)}, true},
        {"holds it", {day(2026, 1, 1), day(2026, 12, 31)}, true},
        {"ends the day before", {day(2026, 2, 1), day(2026, 2, 28)}, false},
        {"starts the day after", {day(2026, 4, 1), day(2026, 4, 30)}, false},
        {"ends before it starts (holds no day)", {day(2026, 3, 20), day(2026, 3, 10)}, false},
        {"a time of day on its last day", {DateTime::fromParts(2026, 3, 31, 18), day(2026, 4, 5)}, true},
    };
    // Every case runs both ways round, so spansOverlap must give the same answer whichever span
    // comes first; the second message shows which order failed.
    for (const auto& c : cases) {
        EXPECT_EQ(fu::rules::spansOverlap(march, c.other), c.overlaps) << c.name;
        EXPECT_EQ(fu::rules::spansOverlap(c.other, march), c.overlaps) << c.name << " (turned round)";
    }
}

// A main database with the delivered `Fiscal Periods` table.
class StoredPeriods : public fu::test::MainDbTest {
protected:
    // The base SetUp must run first, because it opens the session s that createTable uses. The
    // table's definition is taken from the delivered main database schema, so these tests see the
    // same columns and types the delivered table has.
    void SetUp() override {
        MainDbTest::SetUp();
        s->createTable(*fu::release::deliveredDatabase(fu::release::kMainDatabase)->table("Fiscal Periods"));
    }
    // Stores one period with all four fields set and returns the new row's id from insertRow. The
    // overlap tests keep these ids to compare with the id findOverlappingPeriod reports.
    std::int64_t add(int year, int period, const DateTime& start, const DateTime& end) {
        return s->insertRow("Fiscal Periods", {{"Fiscal Year", Variant(year)},
                                               {"Period", Variant(period)},
                                               {"Start Date", Variant(start)},
                                               {"End Date", Variant(end)}});
    }
    // The stored year's periods as "period:start-end", by period.
    std::string yearText(int year) {
        // A snapshot cursor over one year's rows, ordered by period number, so the text comes out
        // in period order whatever order the rows were inserted in.
        auto c = s->query(
            "SELECT [Period], [Start Date], [End Date] FROM [Fiscal Periods] WHERE [Fiscal Year] = ? ORDER BY [Period]",
            {Variant(year)}, fu::db::CursorKind::Snapshot);
        std::string out;
        for (std::size_t i = 0; i < c.size(); ++i) {
            const auto r = c.row(i);
            // Each row becomes "period:start-end" with short dates, joined by ", "; the rerun test
            // compares a prefix of this text.
            out += (out.empty() ? "" : ", ") + r->at(0).toText() + ":" + r->at(1).toDate().toShortDate() + "-" +
                   r->at(2).toDate().toShortDate();
        }
        return out;
    }
};

// Besides February and March 2026, the table holds a row whose end precedes its start and a row
// with no dates; neither may ever be reported. `except` is the id of the row being edited, which
// the search skips, and 0 skips nothing. `found` is the id expected back. Example: March widened
// to start 27 February, while March itself is edited, skips March and still finds February through
// 27 and 28 February.
TEST_F(StoredPeriods, AnOverlapIsFoundWhateverDayIsShared) {
    const auto feb = add(2026, 2, day(2026, 2, 1), day(2026, 2, 28));
    const auto mar = add(2026, 3, day(2026, 3, 1), day(2026, 3, 31));
    add(2026, 9, day(2026, 9, 20), day(2026, 9, 10));  // ends before it starts: holds no day
    // Only the year and period are given, so this row has no start or end date for the search to
    // test.
    s->insertRow("Fiscal Periods", {{"Fiscal Year", Variant(2026)}, {"Period", Variant(10)}});  // no dates
    const struct {
        const char* name;
        DaySpan days;
        std::int64_t except;
        std::int64_t found;  // 0: none
    } cases[] = {
        {"inside March", {day(2026, 3, 5), day(2026, 3, 6)}, 0, mar},
        {"February's last day, March's first", {day(2026, 2, 28), day(2026, 3, 1)}, 0, feb},
        {"March's last day", {day(2026, 3, 31), day(2026, 4, 30)}, 0, mar},
        {"April alone", {day(2026, 4, 1), day(2026, 4, 30)}, 0, 0},
        {"March itself, being edited", {day(2026, 3, 1), day(2026, 3, 31)}, mar, 0},
        {"March widened into February, being edited", {day(2026, 2, 27), day(2026, 3, 31)}, mar, feb},
        {"the days of the row without any", {day(2026, 9, 12), day(2026, 9, 15)}, 0, 0},
        {"ending before it starts", {day(2026, 3, 20), day(2026, 3, 10)}, 0, 0},
    };
    for (const auto& c : cases) {
        // An empty result counts as 0 in the comparison. Otherwise its id must equal the id the
        // insert returned.
        const auto found = fu::rules::findOverlappingPeriod(*s, c.days, c.except);
        EXPECT_EQ(found ? found->id : 0, c.found) << c.name;
    }
    // With no except id, a one-day span on 31 March finds March. The result carries March's year,
    // period number and stored days, and spanText writes those days as "start to end".
    const auto found = fu::rules::findOverlappingPeriod(*s, {day(2026, 3, 31), day(2026, 3, 31)});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->year, 2026);
    EXPECT_EQ(found->period, 3);
    EXPECT_EQ(fu::rules::spanText(found->days), "3/1/2026 to 3/31/2026");
}

// A row is matched by fiscal year and period number together. The optional last argument leaves
// one row id out, so editing period 3 of 2026 does not find itself. Period 4 of 2026 and period 3
// of 2027 match nothing.
TEST_F(StoredPeriods, AYearAndPeriodNameOneRow) {
    const auto p3 = add(2026, 3, day(2026, 3, 1), day(2026, 3, 31));
    EXPECT_EQ(fu::rules::findNamedPeriod(*s, 2026, 3)->id, p3);
    EXPECT_FALSE(fu::rules::findNamedPeriod(*s, 2026, 3, p3)) << "the row being edited is left out";
    EXPECT_FALSE(fu::rules::findNamedPeriod(*s, 2026, 4));
    EXPECT_FALSE(fu::rules::findNamedPeriod(*s, 2027, 3));
}

TEST_F(StoredPeriods, ARerunPlansOnlyTheMissingPeriodsWithTheirCompleteRunDates) {
    // Periods 1 to 3 of a year started on 31 January; period 2 was edited since.
    add(2025, 1, day(2025, 1, 31), day(2025, 2, 27));
    // Period 2 ends 26 March and period 3 starts 27 March, not on the computed dates (28 February
    // to 27 March, 28 March to 27 April). The plan must still propose only periods 4 to 12. Period
    // 4 starts 28 April, the day after stored period 3 ends, so nothing clashes.
    add(2025, 2, day(2025, 2, 28), day(2025, 3, 26));
    add(2025, 3, day(2025, 3, 27), day(2025, 4, 27));
    const auto plan = fu::rules::planFiscalYear(*s, 2025, day(2025, 1, 31));
    EXPECT_FALSE(plan.clash);
    ASSERT_EQ(plan.missing.size(), 9u);
    // The complete year from the same start. missing[i] is period i + 4, whose zero-based index in
    // this list is i + 3.
    const auto complete = fu::rules::fiscalYearSpans(day(2025, 1, 31));
    for (std::size_t i = 0; i < plan.missing.size(); ++i) {
        EXPECT_EQ(plan.missing[i].year, 2025);
        EXPECT_EQ(plan.missing[i].period, static_cast<int>(i) + 4);
        EXPECT_EQ(plan.missing[i].days.start, complete[i + 3].start);
        EXPECT_EQ(plan.missing[i].days.end, complete[i + 3].end);
    }
    // A complete year plans nothing.
    for (const auto& p : plan.missing) add(p.year, p.period, p.days.start, p.days.end);
    // Once periods 4 to 12 are stored, the same plan finds nothing missing and no clash.
    const auto again = fu::rules::planFiscalYear(*s, 2025, day(2025, 1, 31));
    EXPECT_TRUE(again.missing.empty());
    EXPECT_FALSE(again.clash);
    // Only the first three entries are compared, as a prefix: planning and adding the rest must
    // not have rewritten the stored, edited periods.
    const std::string kept = "1:1/31/2025-2/27/2025, 2:2/28/2025-3/26/2025, 3:3/27/2025-4/27/2025, ";
    EXPECT_EQ(yearText(2025).substr(0, kept.size()), kept);
}

TEST_F(StoredPeriods, AYearOverlappingAnotherYearsPeriodsIsAClash) {
    // The fiscal year 2026 is the calendar year.
    for (const auto& [p, days] : [&] {
             // fiscalYearSpans returns spans without numbers, so the lambda pairs each span with
             // its period number, counting from 1.
             std::vector<std::pair<int, DaySpan>> v;
             int n = 0;
             for (const DaySpan& d : fu::rules::fiscalYearSpans(day(2026, 1, 1))) v.push_back({++n, d});
             return v;
         }())
        add(2026, p, days.start, days.end);
    // 2027 from 1 December 2026: its first period is 2026's twelfth.
    const auto early = fu::rules::planFiscalYear(*s, 2027, day(2026, 12, 1));
    ASSERT_TRUE(early.clash);
    EXPECT_EQ(early.clash->added.period, 1);
    EXPECT_EQ(early.clash->stored.year, 2026);
    EXPECT_EQ(early.clash->stored.period, 12);
    EXPECT_EQ(early.missing.size(), 12u);
    // From 1 January 2027 it follows on.
    EXPECT_FALSE(fu::rules::planFiscalYear(*s, 2027, day(2027, 1, 1)).clash);
    // 2025 ending in 2026: its last period meets 2026's first.
    const auto late = fu::rules::planFiscalYear(*s, 2025, day(2025, 1, 15));
    ASSERT_TRUE(late.clash);
    EXPECT_EQ(late.clash->added.period, 12);
    EXPECT_EQ(fu::rules::spanText(late.clash->added.days), "12/15/2025 to 1/14/2026");
    EXPECT_EQ(late.clash->stored.period, 1);
    // The year's own stored periods, moved by hand, clash with the periods still to add.
    s->execute("DELETE FROM [Fiscal Periods] WHERE [Period] > 2");
    s->execute("UPDATE [Fiscal Periods] SET [End Date] = #3/15/2026# WHERE [Period] = 2");
    const auto own = fu::rules::planFiscalYear(*s, 2026, day(2026, 1, 1));
    ASSERT_TRUE(own.clash);
    EXPECT_EQ(own.clash->added.period, 3);
    EXPECT_EQ(own.clash->stored.period, 2);
}

}  // namespace
