/*
 * Tests the due-maintenance rules as plain functions on in-memory values. evaluateLine decides
 * whether one schedule line is due by date or by mileage, and latestMileage picks the mileage and
 * date to measure from. estimateExtraUsage turns recent readings and transactions into two weeks
 * of expected miles, and twoWeekUsage rounds that rate. evaluateAsset ties these together for one
 * asset, and mileageText formats a mileage. Each parameterised suite pairs a named input case with
 * the values the rules must produce, and the case name becomes the test name.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "rules/DueMaintenance.h"

namespace {

using namespace fu::rules::DueMaintenance;
using fu::sys::DateTime;

// Builds a DateTime from calendar parts; hour and minute default to midnight, so most cases are
// whole days.
DateTime d(int y, int m, int day, int h = 0, int min = 0) { return DateTime::fromParts(y, m, day, h, min); }
// Pairs a date with an optional mileage; an empty mileage is a row recorded without one.
MileagePoint at(DateTime date, std::optional<float> miles) { return MileagePoint{date, miles}; }

// ---------------------------------------------------------------- schedule lines

struct LineCase {
    const char* name;
    std::optional<std::int64_t> months;
    std::optional<std::int64_t> miles;
    // Empty when the line was never performed; the rules then count from the purchase date, or
    // from today when that is empty too.
    std::optional<MileagePoint> lastPerformed;
    std::optional<DateTime> purchaseDate;
    float latestMileage;
    // Miles expected before the due-by day; the mileage rule is met when latestMileage plus this
    // reaches the due mileage, so 12,500 + 500 meets 13,000 and 12,499 + 500 does not.
    float extraUsage;
    // Only its day counts: a due date at 17:30 on this day is still listed.
    DateTime dueBy;
    DueBy expected;
    std::optional<DateTime> expectedDueDate;  // when the date rule runs
    std::optional<float> expectedDueMileage;  // when the mileage rule runs
};

// Lets gtest print a case by its name alone when it reports a parameter.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// Has a time of day, which the cases counting from today carry into their due date as 9:00.
const DateTime kToday = d(2026, 6, 15, 9, 0);
const DateTime kDueBy = d(2026, 6, 29);  // today plus 14 days

// The date rule runs first, and the mileage rule runs only when the date rule finds the line not
// due; a rule whose frequency is empty, zero or negative does not run at all.
class ScheduleLineRules : public ::testing::TestWithParam<LineCase> {};

TEST_P(ScheduleLineRules, LineIsDueAsTheRulesSay) {
    const LineCase& c = GetParam();
    // Id and type are the same in every case, so only the frequencies and the last performance
    // vary.
    ScheduleLine line;
    line.id = 7;
    line.typeId = 3;
    line.months = c.months;
    line.miles = c.miles;
    line.lastPerformed = c.lastPerformed;
    // Aggregate order: due-by day, extra usage, latest mileage, purchase date, then today.
    const DueContext context{c.dueBy, c.extraUsage, c.latestMileage, c.purchaseDate, kToday};

    const LineResult r = evaluateLine(line, context);

    EXPECT_EQ(r.dueBy, c.expected);
    // A rule that did not run leaves its due value unchecked.
    EXPECT_EQ(r.dateRuleRan, c.expectedDueDate.has_value());
    if (c.expectedDueDate) {
        EXPECT_EQ(r.dueDate.toIso(), c.expectedDueDate->toIso());
    }
    EXPECT_EQ(r.mileageRuleRan, c.expectedDueMileage.has_value());
    if (c.expectedDueMileage) {
        EXPECT_EQ(r.dueMileage, *c.expectedDueMileage);
    }
}

// A purchase date years before every last-performed date in the table.
const std::optional<DateTime> kBought = d(2020, 1, 10);
const std::optional<DateTime> kNoDate;
const std::optional<MileagePoint> kNever;

// Each case reads: months, miles, last performance, purchase date, latest mileage, extra usage,
// due-by day, then expected rule, due date and due mileage. The date rule adds months to the base,
// so 29 March + 3 months is 29 June, which is due, while 30 March gives 30 June, which is not. In
// NotDueByDateButByMileage, 1 March + 6 months is 1 September, so the mileage rule runs: 10,000 +
// 3,000 = 13,000, and 12,600 + 500 reaches it. 31 August 2023 + 6 months is 29 February 2024, a
// day past 28 February, so it is not due.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduleLineRules,
    ::testing::Values(
        // By date only: 3 months last done 3 months before the due-by day.
        LineCase{"DueByDateOnly", 3, std::nullopt, at(d(2026, 3, 29), 10000.0F), kBought, 12000.0F, 500.0F, kDueBy,
                 DueBy::Date, d(2026, 6, 29), std::nullopt},
        LineCase{"DueTheDayAfterTheDueByDayIsNotListed", 3, std::nullopt, at(d(2026, 3, 30), 10000.0F), kBought,
                 12000.0F, 500.0F, kDueBy, DueBy::NotDue, d(2026, 6, 30), std::nullopt},
        // The time of day plays no role: due late on the due-by day is still due on it.
        LineCase{"DueLateOnTheDueByDayIsListed", 3, std::nullopt, at(d(2026, 3, 29, 17, 30), 10000.0F), kBought, 0.0F,
                 0.0F, kDueBy, DueBy::Date, d(2026, 6, 29, 17, 30), std::nullopt},
        // By mileage only: 3,000 miles after 10,000, window 500.
        LineCase{"DueByMileageOnlyAtTheThreshold", std::nullopt, 3000, at(d(2026, 1, 5), 10000.0F), kBought, 12500.0F,
                 500.0F, kDueBy, DueBy::Mileage, std::nullopt, 13000.0F},
        LineCase{"OneMileShortIsNotDue", std::nullopt, 3000, at(d(2026, 1, 5), 10000.0F), kBought, 12499.0F, 500.0F,
                 kDueBy, DueBy::NotDue, std::nullopt, 13000.0F},
        // Due both ways: listed once, by date; the mileage rule is not tried.
        LineCase{"DueByDateIsNotListedAgainByMileage", 3, 3000, at(d(2026, 3, 1), 10000.0F), kBought, 20000.0F, 500.0F,
                 kDueBy, DueBy::Date, d(2026, 6, 1), std::nullopt},
        // Not due by date, so the mileage rule decides.
        LineCase{"NotDueByDateButByMileage", 6, 3000, at(d(2026, 3, 1), 10000.0F), kBought, 12600.0F, 500.0F, kDueBy,
                 DueBy::Mileage, d(2026, 9, 1), 13000.0F},
        // Month-end clamping: 31 August plus 6 months is the last day of February.
        LineCase{"MonthEndClampsToTwentyEighth", 6, 5000, at(d(2025, 8, 31), 10000.0F), kBought, 0.0F, 0.0F,
                 d(2026, 2, 28), DueBy::Date, d(2026, 2, 28), std::nullopt},
        LineCase{"MonthEndClampsToLeapDay", 6, std::nullopt, at(d(2023, 8, 31), 0.0F), kBought, 0.0F, 0.0F,
                 d(2024, 2, 28), DueBy::NotDue, d(2024, 2, 29), std::nullopt},
        LineCase{"ThirtyFirstJanuaryPlusOneMonth", 1, std::nullopt, at(d(2026, 1, 31), 0.0F), kBought, 0.0F, 0.0F,
                 d(2026, 2, 28), DueBy::Date, d(2026, 2, 28), std::nullopt},
        // Never performed: the purchase date is the base, else today.
        LineCase{"NeverPerformedFallsBackToPurchaseDate", 6, std::nullopt, kNever, d(2025, 12, 29), 0.0F, 0.0F, kDueBy,
                 DueBy::Date, d(2026, 6, 29), std::nullopt},
        LineCase{"NeverPerformedWithoutPurchaseDateCountsFromToday", 1, std::nullopt, kNever, kNoDate, 0.0F, 0.0F,
                 d(2026, 7, 15), DueBy::Date, d(2026, 7, 15, 9, 0), std::nullopt},
        LineCase{"NeverPerformedWithoutPurchaseDateNotDueWithinTwoWeeks", 1, std::nullopt, kNever, kNoDate, 0.0F, 0.0F,
                 kDueBy, DueBy::NotDue, d(2026, 7, 15, 9, 0), std::nullopt},
        // Never performed by mileage: due at the line's miles from 0.
        LineCase{"NeverPerformedDueOnMileage", std::nullopt, 5000, kNever, kBought, 4800.0F, 200.0F, kDueBy,
                 DueBy::Mileage, std::nullopt, 5000.0F},
        LineCase{"NeverPerformedOneMileShort", std::nullopt, 5000, kNever, kBought, 4800.0F, 199.0F, kDueBy,
                 DueBy::NotDue, std::nullopt, 5000.0F},
        // A performance without a mileage counts from 0.
        LineCase{"PerformedWithoutMileageCountsFromZero", std::nullopt, 3000, at(d(2026, 1, 5), std::nullopt), kBought,
                 2600.0F, 500.0F, kDueBy, DueBy::Mileage, std::nullopt, 3000.0F},
        // Empty, zero or negative frequencies skip their rule.
        LineCase{"BothFrequenciesEmpty", std::nullopt, std::nullopt, kNever, kBought, 99999.0F, 500.0F, kDueBy,
                 DueBy::NotDue, std::nullopt, std::nullopt},
        LineCase{"BothFrequenciesZero", 0, 0, kNever, kBought, 99999.0F, 500.0F, kDueBy, DueBy::NotDue, std::nullopt,
                 std::nullopt},
        LineCase{"NegativeFrequenciesSkipTheirRules", -3, -100, kNever, kBought, 99999.0F, 500.0F, kDueBy,
                 DueBy::NotDue, std::nullopt, std::nullopt},
        // Single precision: 16,777,216 + 1 is held as 16,777,216, so the threshold
        // reaches a due mileage one mile beyond it.
        LineCase{"MileagesAreHeldInSinglePrecision", std::nullopt, 1, at(d(2026, 1, 5), 16777216.0F), kBought,
                 16777216.0F, 0.0F, kDueBy, DueBy::Mileage, std::nullopt, 16777216.0F}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- latest mileage

struct LatestCase {
    const char* name;
    std::optional<MileagePoint> reading;
    std::optional<MileagePoint> transaction;
    std::optional<DateTime> purchaseDate;
    float expectedMileage;
    DateTime expectedDate;
    // Set in every case with neither a reading nor a purchase date, even when a later transaction
    // supplies the figure.
    bool expectedMissing;
};

void PrintTo(const LatestCase& c, std::ostream* os) { *os << c.name; }

// latestMileage takes the reading, else mileage 0 on the purchase date, else 0 today; a
// transaction replaces that base only when it falls on a later calendar day, never for a higher
// figure alone.
class LatestMileageRules : public ::testing::TestWithParam<LatestCase> {};

TEST_P(LatestMileageRules, LatestMileageComesFromTheReadingOrALaterTransaction) {
    const LatestCase& c = GetParam();
    const LatestMileage m = latestMileage(c.reading, c.transaction, c.purchaseDate, kToday);
    EXPECT_EQ(m.mileage, c.expectedMileage);
    EXPECT_EQ(m.date.toIso(), c.expectedDate.toIso());
    EXPECT_EQ(m.purchaseDateMissing, c.expectedMissing);
}

// Case fields: reading, transaction, purchase date, then expected mileage, date and missing flag.
// A transaction at 16:00 on the reading's day loses, since only days are compared, and one on 16
// June beats today, 15 June.
INSTANTIATE_TEST_SUITE_P(
    Cases, LatestMileageRules,
    ::testing::Values(
        LatestCase{"ReadingOnly", at(d(2026, 6, 1), 12000.0F), std::nullopt, kBought, 12000.0F, d(2026, 6, 1), false},
        LatestCase{"TransactionADayLaterWins", at(d(2026, 6, 1), 12000.0F), at(d(2026, 6, 2), 12100.0F), kBought,
                   12100.0F, d(2026, 6, 2), false},
        LatestCase{"TransactionOnTheSameDayLoses", at(d(2026, 6, 1), 12000.0F), at(d(2026, 6, 1, 16, 0), 12100.0F),
                   kBought, 12000.0F, d(2026, 6, 1), false},
        // A later reading with a lower figure keeps the odometer figure.
        LatestCase{"OlderHighTransactionLosesToLaterLowerReading", at(d(2026, 6, 1), 9000.0F),
                   at(d(2026, 5, 1), 12100.0F), kBought, 9000.0F, d(2026, 6, 1), false},
        // No readings: mileage 0 on the purchase date, unless a later transaction.
        LatestCase{"NoReadingNoTransaction", std::nullopt, std::nullopt, kBought, 0.0F, d(2020, 1, 10), false},
        LatestCase{"NoReadingTransactionAfterPurchase", std::nullopt, at(d(2020, 3, 1), 800.0F), kBought, 800.0F,
                   d(2020, 3, 1), false},
        LatestCase{"NoReadingTransactionOnPurchaseDay", std::nullopt, at(d(2020, 1, 10), 800.0F), kBought, 0.0F,
                   d(2020, 1, 10), false},
        // No readings and no purchase date: today, and the report says so.
        LatestCase{"NoReadingNoPurchaseDate", std::nullopt, std::nullopt, kNoDate, 0.0F, kToday, true},
        LatestCase{"NoPurchaseDateTransactionBeforeTodayLoses", std::nullopt, at(d(2026, 6, 1), 800.0F), kNoDate, 0.0F,
                   kToday, true},
        LatestCase{"NoPurchaseDateTransactionAfterTodayWins", std::nullopt, at(d(2026, 6, 16), 800.0F), kNoDate, 800.0F,
                   d(2026, 6, 16), true}),
    [](const ::testing::TestParamInfo<LatestCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- usage estimate

struct EstimateCase {
    const char* name;
    std::vector<MileagePoint> readings;      // newest first
    std::vector<MileagePoint> transactions;  // newest first
    // Two weeks of miles as a whole number, already rounded.
    std::int64_t expectedUsage;
    // Where no point is found, the date stays at the zero date, 30 December 1899.
    DateTime expectedNewest;
    DateTime expectedOldest;
};

// Builds weeks + 1 readings, newest first, each 7 days earlier and perWeek miles lower than the
// one before; weekly(1 June, 11,000, 10, 100) ends at 10,000 on 23 March.
std::vector<MileagePoint> weekly(DateTime newest, float newestMiles, int weeks, float perWeek) {
    std::vector<MileagePoint> out;
    for (int i = 0; i <= weeks; ++i)
        out.push_back(at(newest.addDays(-7 * i), newestMiles - perWeek * static_cast<float>(i)));
    return out;
}

void PrintTo(const EstimateCase& c, std::ostream* os) { *os << c.name; }

// estimateExtraUsage divides the miles between a newest and an oldest point by the whole weeks
// between them, counting 0 weeks as 1, and passes that rate to twoWeekUsage. A transaction on a
// later day than the newest reading moves the newest point, and transactions after the first can
// move the oldest point back.
class UsageEstimateRules : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(UsageEstimateRules, TwoWeeksOfUsageFromTheLatestReadings) {
    const EstimateCase& c = GetParam();
    const UsageEstimate e = estimateExtraUsage(c.readings, c.transactions);
    EXPECT_EQ(e.extraUsage, c.expectedUsage);
    EXPECT_EQ(e.newestDate.toIso(), c.expectedNewest.toIso());
    EXPECT_EQ(e.oldestDate.toIso(), c.expectedOldest.toIso());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsageEstimateRules,
    ::testing::Values(
        // Weekly over ten weeks from 10,000 to 11,000: 100 a week, 200 for two.
        EstimateCase{"WeeklyReadingsOverTenWeeks",
                     weekly(d(2026, 6, 1), 11000.0F, 10, 100.0F),
                     {},
                     200,
                     d(2026, 6, 1),
                     d(2026, 3, 23)},
        // One reading: weeks count from the zero date, so the estimate is small.
        EstimateCase{"SingleReadingCountsFromTheZeroDate",
                     {at(d(2013, 6, 1), 50000.0F)},
                     {},
                     17,
                     d(2013, 6, 1),
                     d(1899, 12, 30)},
        EstimateCase{"AllReadingsOnOneDay",
                     {at(d(2013, 6, 1, 15, 0), 50000.0F), at(d(2013, 6, 1, 8, 0), 49990.0F)},
                     {at(d(2013, 5, 1), 40000.0F), at(d(2013, 4, 1), 30000.0F)},
                     17,
                     d(2013, 6, 1, 15, 0),
                     d(1899, 12, 30)},
        // No readings: transactions set no point.
        EstimateCase{"NoReadingsGiveZero",
                     {},
                     {at(d(2026, 6, 1), 12000.0F), at(d(2026, 5, 1), 10000.0F)},
                     0,
                     d(1899, 12, 30),
                     d(1899, 12, 30)},
        // Three days apart: 0 weeks counts as 1.
        EstimateCase{"SameWeekCountsAsOneWeek",
                     {at(d(2026, 6, 4), 1100.0F), at(d(2026, 6, 1), 1000.0F)},
                     {},
                     200,
                     d(2026, 6, 4),
                     d(2026, 6, 1)},
        // A newer transaction moves the newest point: 600 miles in 6 weeks.
        EstimateCase{"LaterTransactionMovesNewestPoint",
                     {at(d(2026, 6, 1), 11000.0F), at(d(2026, 5, 4), 10600.0F)},
                     {at(d(2026, 6, 15), 11200.0F)},
                     200,
                     d(2026, 6, 15),
                     d(2026, 5, 4)},
        EstimateCase{"TransactionOnTheNewestDayDoesNotMoveIt",
                     {at(d(2026, 6, 1), 11000.0F), at(d(2026, 5, 4), 10600.0F)},
                     {at(d(2026, 6, 1, 18, 0), 11200.0F)},
                     200,
                     d(2026, 6, 1),
                     d(2026, 5, 4)},
        // Moves the date, keeps the mileage: 400 in 6 weeks, 2 x 66.67 + 0.5 -> 134.
        EstimateCase{"TransactionWithoutMileageMovesOnlyTheDate",
                     {at(d(2026, 6, 1), 11000.0F), at(d(2026, 5, 4), 10600.0F)},
                     {at(d(2026, 6, 15), std::nullopt)},
                     134,
                     d(2026, 6, 15),
                     d(2026, 5, 4)},
        // An older transaction among the further rows moves the oldest point: 800 in 8 weeks.
        EstimateCase{"OlderTransactionMovesOldestPoint",
                     {at(d(2026, 6, 1), 11000.0F), at(d(2026, 5, 4), 10600.0F)},
                     {at(d(2026, 5, 20), 10800.0F), at(d(2026, 4, 6), 10200.0F)},
                     200,
                     d(2026, 6, 1),
                     d(2026, 4, 6)},
        // The first transaction is never taken as the oldest point.
        EstimateCase{"FirstTransactionNeverSetsOldestPoint",
                     {at(d(2026, 6, 1), 11000.0F), at(d(2026, 5, 4), 10600.0F)},
                     {at(d(2026, 4, 6), 10200.0F)},
                     200,
                     d(2026, 6, 1),
                     d(2026, 5, 4)},
        // The oldest point is the earliest reading of another day, the lowest figure
        // of that day coming last.
        EstimateCase{"OldestPointIsTheLastRowOfAnotherDay",
                     {at(d(2026, 6, 1), 11000.0F), at(d(2026, 6, 1), 10990.0F), at(d(2026, 5, 18), 10800.0F),
                      at(d(2026, 5, 4), 10700.0F), at(d(2026, 5, 4), 10600.0F)},
                     {},
                     200,
                     d(2026, 6, 1),
                     d(2026, 5, 4)}),
    [](const ::testing::TestParamInfo<EstimateCase>& info) { return std::string(info.param.name); });

TEST(UsageEstimateRounding, NearestWholeNumberOfTwiceTheRatePlusAHalfHalvesToEven) {
    struct Case {
        float rate;
        std::int64_t expected;
    };
    // twoWeekUsage adds 0.5 to twice the rate and rounds half to even: 5.0 gives 10.5, so 10; 5.5
    // gives 11.5, so 12; 0.25 gives exactly 1; -5.0 gives -9.5, so -10.
    const Case cases[] = {{5.0F, 10},    {5.5F, 12},   {5.1F, 11}, {0.0F, 0},
                          {100.0F, 200}, {-5.0F, -10}, {0.25F, 1}, {6.25F, 13}};
    for (const Case& c : cases) EXPECT_EQ(twoWeekUsage(c.rate), c.expected) << "rate " << c.rate;
}

// ---------------------------------------------------------------- one asset

TEST(AssetRules, EveryDueLineInScheduleOrderOnceWithItsRule) {
    AssetInput a;
    a.assetId = "TRK-1";
    a.purchaseDate = d(2024, 1, 1);
    // This newest reading of 12,600 is the latest mileage every line is measured against.
    a.newestReading = at(d(2026, 6, 10), 12600.0F);
    // Builds a schedule line whose line item equals its id.
    auto line = [](std::int64_t id, std::optional<std::int64_t> type, std::string text,
                   std::optional<std::int64_t> months, std::optional<std::int64_t> miles,
                   std::optional<MileagePoint> last) {
        ScheduleLine l;
        l.id = id;
        l.lineItem = id;
        l.typeId = type;
        l.typeDescription = std::move(text);
        l.months = months;
        l.miles = miles;
        l.lastPerformed = last;
        return l;
    };
    a.lines = {line(1, 10, "Oil change", 3, 3000, at(d(2026, 3, 1), 10000.0F)),  // due by date
               line(2, 11, "Tyres", 24, 3000, at(d(2026, 1, 1), 10000.0F)),      // due by mileage
               line(3, 12, "Brakes", 12, 20000, at(d(2026, 1, 1), 10000.0F)),    // not due
               line(4, std::nullopt, "", 6, std::nullopt, std::nullopt)};        // no type: from purchase

    const AssetDue due = evaluateAsset(a, kDueBy, 500.0F, kToday);

    EXPECT_TRUE(due.hasScheduleLines);
    EXPECT_EQ(due.latest.mileage, 12600.0F);
    // ASSERT ends the test on a wrong count, so the indexing below stays in range.
    ASSERT_EQ(due.due.size(), 3u);
    EXPECT_EQ(due.due[0].line.typeDescription, "Oil change");
    EXPECT_EQ(due.due[0].result.dueBy, DueBy::Date);
    EXPECT_EQ(due.due[1].line.typeDescription, "Tyres");
    EXPECT_EQ(due.due[1].result.dueBy, DueBy::Mileage);
    EXPECT_EQ(due.due[1].result.dueMileage, 13000.0F);
    // Matched by id, since its description is empty.
    EXPECT_EQ(due.due[2].line.id, 4);
    EXPECT_EQ(due.due[2].line.typeDescription, "");
    EXPECT_EQ(due.due[2].result.dueDate.toIso(), d(2024, 7, 1).toIso());
}

TEST(AssetRules, AssetWithoutReadingsOrScheduleLines) {
    AssetInput a;
    a.assetId = "NEW";
    const AssetDue due = evaluateAsset(a, kDueBy, 500.0F, kToday);
    // Tells an asset with no lines apart from one whose lines are all not due, which also gives an
    // empty due list.
    EXPECT_FALSE(due.hasScheduleLines);
    EXPECT_TRUE(due.due.empty());
    EXPECT_EQ(due.latest.mileage, 0.0F);
    EXPECT_TRUE(due.latest.purchaseDateMissing);
    EXPECT_EQ(due.latest.date.toIso(), kToday.toIso());
}

// ---------------------------------------------------------------- mileage text

TEST(MileageText, ShortestGeneralFormOfASingle) {
    struct Case {
        float value;
        const char* text;
    };
    // Up to 7 significant digits are written in plain form; 12,345,678 needs 8, so it takes an
    // exponent, written with E and two exponent digits. Negative zero prints as 0.
    const Case cases[] = {{500.0F, "500"},
                          {87.5F, "87.5"},
                          {0.0F, "0"},
                          {-0.0F, "0"},
                          {13000.0F, "13000"},
                          {1234567.0F, "1234567"},
                          {12345678.0F, "1.234568E+07"},
                          {0.1F, "0.1"},
                          {12345.67F, "12345.67"},
                          {-250.0F, "-250"}};
    for (const Case& c : cases) EXPECT_EQ(mileageText(c.value), c.text) << c.value;
}

}  // namespace
