/*
 * Checks ISO text parsing and printing, refusal of impossible days, hours and trailing text, and
 * calendar arithmetic, weekdays, ordering and times before 1970.
 */
#include <gtest/gtest.h>

#include "platform/system/DateTime.h"

namespace {

using fu::sys::DateTime;

TEST(DateTime, IsoRoundTripAndRefusals) {
    struct Case {
        const char* text;
        bool ok;
        const char* stored;
    } cases[] = {
        {"2026-01-31", true, "2026-01-31 00:00:00"},
        {"2024-02-29 23:59:59", true, "2024-02-29 23:59:59"},
        {"1800-01-01", true, "1800-01-01 00:00:00"},
        {"2023-02-29", false, ""},
        {"2026-13-01", false, ""},
        {"2026-01-01 24:00:00", false, ""},
        {"1/2/2026", false, ""},
        {"", false, ""},
        {"2026-01-01x", false, ""},
    };
    for (const auto& c : cases) {
        const auto d = DateTime::fromIso(c.text);
        EXPECT_EQ(d.has_value(), c.ok) << c.text;
        if (d && c.ok) {
            EXPECT_EQ(d->toIso(), c.stored) << c.text;
        }
    }
}

TEST(DateTime, CalendarArithmetic) {
    const auto d = DateTime::fromParts(2024, 1, 31, 10, 30, 5);
    // One month after 31 January lands on 29 February in leap 2024, and two months back lands on
    // 30 November, so a day past the month's end is clamped to its last day.
    EXPECT_EQ(d.addMonths(1).toIso(), "2024-02-29 10:30:05");
    EXPECT_EQ(d.addMonths(-2).toIso(), "2023-11-30 10:30:05");
    EXPECT_EQ(d.addDays(1).toShortDate(), "2/1/2024");
    EXPECT_EQ(d.date().toIso(), "2024-01-31 00:00:00");
    // From 10:30 on 31 January to 1 March is 29.5 days, yet the count is 30, so only the dates are
    // compared.
    EXPECT_EQ(d.daysUntil(DateTime::fromParts(2024, 3, 1)), 30);
    EXPECT_EQ(DateTime::fromParts(1899, 12, 30).addDays(1).toIso(), "1899-12-31 00:00:00");
    // A Monday giving 2 means Sunday counts as 1.
    EXPECT_EQ(DateTime::fromParts(2026, 12, 14).weekday(), 2);  // a Monday
    EXPECT_LT(DateTime::fromParts(1969, 12, 31, 23, 59, 59), DateTime::fromParts(1970, 1, 1));
    EXPECT_EQ(DateTime::fromParts(1969, 12, 31, 23, 59, 59).hour(), 23);
}

}  // namespace
