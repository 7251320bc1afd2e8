/*
 * Checks the date reader and the serial-number conversion against tables of text and their
 * expected ISO strings. Each text is read twice. The first reading uses the one-argument call. The
 * second uses a DateTextRules with all three flags set. Each result is compared with its own
 * column, and an empty expectation means the reader returned nothing. Serial cases are checked
 * both ways: to ISO text and back to the same serial.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/system/TypedDate.h"

namespace {

using fu::sys::DateTextRules;
using fu::sys::DateTime;

// The reader under the rules of a Jet date literal; the typed forms themselves are
// tabled where the windows read them (tests/shared/DateServicesTest.cpp).
TEST(TypedDate, JetLiteralRulesAddTheirFormsOnly) {
    // All three flags set give the literal's rules; the one-argument reading below gives the typed
    // column.
    const DateTextRules literal{true, true, true};
    const struct {
        const char* text;
        const char* typed;    // stored form, or "" when refused
        const char* literal;  // the same under the literal's rules
    } cases[] = {
        {"3/5/2024 10:30 AM", "2024-03-05 10:30:00", "2024-03-05 10:30:00"},
        {"10:30", "", "1899-12-30 10:30:00"},
        {"3 PM", "", "1899-12-30 15:00:00"},
        {"3/5/2024 3 p", "", "2024-03-05 15:00:00"},
        {"03-05-2024", "", "2024-03-05 00:00:00"},
        {"2024/3/5", "", "2024-03-05 00:00:00"},
        {"2024-3/5", "", ""},
        {"3/5-2024", "", ""},
        {"13:00 PM", "", ""},
        {"10", "", ""},
        {"1/2/20266", "", ""},
        {"1/2/0099", "", ""},
        {"12/31/9999 23:59:59", "9999-12-31 23:59:59", "9999-12-31 23:59:59"},
    };
    for (const auto& c : cases) {
        const auto typed = fu::sys::readDateTime(c.text);
        const auto jet = fu::sys::readDateTime(c.text, literal);
        // A missing result becomes "", so refused text matches the empty expectation. Time-only
        // text such as "10:30" lands on 1899-12-30, the day of serial zero, under the literal's
        // rules.
        EXPECT_EQ(typed ? typed->toIso() : "", c.typed) << c.text;
        EXPECT_EQ(jet ? jet->toIso() : "", c.literal) << c.text;
    }
    // readTypedDate keeps only the day, so the 10:30 AM is dropped and the result equals midnight
    // of 2024-03-05.
    EXPECT_EQ(fu::sys::readTypedDate("3/5/2024 10:30 AM"), DateTime::fromParts(2024, 3, 5));
}

TEST(TypedDate, SerialDatesBothWays) {
    const struct {
        double serial;
        const char* stored;
    } cases[] = {
        {0.0, "1899-12-30 00:00:00"},  {45356.5, "2024-03-05 12:00:00"},   {-1.25, "1899-12-29 06:00:00"},
        {2.75, "1900-01-01 18:00:00"}, {-657434.0, "0100-01-01 00:00:00"},
    };
    // For -1.25 the whole part steps back one day to 1899-12-29, and the quarter day counts
    // forward from that midnight, giving 06:00 rather than 18:00 of the day before.
    for (const auto& c : cases) {
        const auto d = DateTime::fromSerial(c.serial);
        ASSERT_TRUE(d.has_value()) << c.serial;
        EXPECT_EQ(d->toIso(), c.stored) << c.serial;
        // The round trip must give back the same serial, compared as doubles within a few ulps.
        EXPECT_DOUBLE_EQ(d->serial(), c.serial) << c.stored;
    }
    EXPECT_EQ(DateTime::fromSerial(2958466.0), std::nullopt);
    // -657434 is the earliest value accepted (0100-01-01), and one day earlier returns nullopt, as
    // 2958466 does at the other end.
    EXPECT_EQ(DateTime::fromSerial(-657435.0), std::nullopt);
}

}  // namespace
