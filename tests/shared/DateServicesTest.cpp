/*
 * Runs one table of typed strings through every date reader and checks that they agree. An entry
 * with a stored text must bind as a Date with that text and parse to the same calendar date; one
 * without must do neither. ValidateDate must accept exactly the entries with no message and show
 * the listed message otherwise. A second test covers the empty string, whose outcome depends on
 * the required flag.
 */
#include <gtest/gtest.h>

#include "SharedTestSupport.h"
#include "platform/forms/FieldBinding.h"
#include "shared/GenericTools.h"

namespace shared_test {
namespace {

using namespace fu::forms;

// Both texts are compared word for word with the box ValidateDate shows, so any change in its
// wording must be made here too.
const std::string kInvalid = "That is not a valid date. Please try again.";
const std::string kEarly = "Year cannot be less than 1800. Please try again.";

// One table of typed dates, run through every reader of them: the date boxes of the
// window kit (a bound date field keeps a typed time of day), GenericTools'
// ParseTypedDate (the date alone) and ValidateDate (with its messages).
const struct {
    // The text as typed, including any surrounding spaces.
    const char* text;
    // Two-digit years split at 30: "1/2/29" stores 2029 and "1/2/30" stores 1930. A typed time is
    // kept, so "3/5/2024 2:07:09 pm" stores 14:07:09.
    const char* stored;                    // as a bound date field keeps it; nullptr: not a date
    // Dates in 1799 are still read as dates by both readers; only ValidateDate refuses them, with
    // kEarly.
    const std::string* message = nullptr;  // ValidateDate's, when it refuses a date
} kTypedDates[] = {
    {"3/5/2024", "2024-03-05 00:00:00"},
    {"03/05/2024", "2024-03-05 00:00:00"},
    {"12/31/1999", "1999-12-31 00:00:00"},
    {"2/29/2024", "2024-02-29 00:00:00"},
    {"1/1/1800", "1800-01-01 00:00:00"},
    {"3/5/24", "2024-03-05 00:00:00"},
    {"1/2/00", "2000-01-02 00:00:00"},
    {"1/2/29", "2029-01-02 00:00:00"},
    {"1/2/30", "1930-01-02 00:00:00"},
    {"1/2/99", "1999-01-02 00:00:00"},
    {"2024-03-05", "2024-03-05 00:00:00"},
    {"2024-3-5", "2024-03-05 00:00:00"},
    {"2024-03-05 14:07:09", "2024-03-05 14:07:09"},
    {"3/5/2024 10:30 AM", "2024-03-05 10:30:00"},
    {"3/5/2024 14:00", "2024-03-05 14:00:00"},
    {"3/5/2024 2:07:09 pm", "2024-03-05 14:07:09"},
    {"3/5/2024 12:00 AM", "2024-03-05 00:00:00"},
    {"  6/7/2021 ", "2021-06-07 00:00:00"},
    {"12/31/1799", "1799-12-31 00:00:00", &kEarly},
    {"1799-06-01", "1799-06-01 00:00:00", &kEarly},
    {"   ", nullptr, &kInvalid},
    {"abc", nullptr, &kInvalid},
    {"10:30", nullptr, &kInvalid},
    {"12:30:00 PM", nullptr, &kInvalid},
    {"3/5/2024 25:00", nullptr, &kInvalid},
    {"3/5/2024 10:60", nullptr, &kInvalid},
    {"3/5/2024 13:00 PM", nullptr, &kInvalid},
    {"3/5/2024 0:30 AM", nullptr, &kInvalid},
    {"3/5/2024 10:30 XM", nullptr, &kInvalid},
    {"3/5/2024 10", nullptr, &kInvalid},
    {"3/5/2024 3 PM", nullptr, &kInvalid},
    {"3/5/202410:30", nullptr, &kInvalid},
    {"2/30/2021", nullptr, &kInvalid},
    {"2/29/2023", nullptr, &kInvalid},
    {"13/1/2020", nullptr, &kInvalid},
    {"0/1/2020", nullptr, &kInvalid},
    {"1/0/2020", nullptr, &kInvalid},
    {"1/2", nullptr, &kInvalid},
    {"1/2/3/4", nullptr, &kInvalid},
    {"1/2/202", nullptr, &kInvalid},
    {"1/2/5", nullptr, &kInvalid},
    {"1//2020", nullptr, &kInvalid},
    {"a/b/cccc", nullptr, &kInvalid},
    {"-1/2/2020", nullptr, &kInvalid},
    {"21-03-04", nullptr, &kInvalid},
    {"3-5-2024", nullptr, &kInvalid},
    {"2021-13-01", nullptr, &kInvalid},
    {"2021/03/04", nullptr, &kInvalid},
    {"1.2.2020", nullptr, &kInvalid},
    {"Jan 2 2020", nullptr, &kInvalid},
};

class TypedDates : public SharedTest {};

TEST_F(TypedDates, EveryReaderReadsTheSameDates) {
    for (const auto& c : kTypedDates) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        // The same text goes through both readers, so each entry checks them against each other as
        // well as against the table.
        const fu::db::Variant bound = FieldBinding::valueOf(c.text, fu::db::JetType::Date);
        const auto typed = GenericTools::ParseTypedDate(c.text);
        if (c.stored) {
            ASSERT_EQ(bound.kind(), fu::db::Variant::Kind::Date) << "date box";
            EXPECT_EQ(bound.toText(), c.stored) << "date box";
            ASSERT_TRUE(typed.has_value()) << "ParseTypedDate";
            // ParseTypedDate carries no time, so it is compared with the date part of the bound
            // value: "3/5/2024 10:30 AM" must give 2024-03-05.
            EXPECT_EQ(typed->toIso(), bound.toDate().date().toIso()) << "ParseTypedDate: the date alone";
        } else {
            EXPECT_NE(bound.kind(), fu::db::Variant::Kind::Date) << "date box";
            EXPECT_FALSE(typed.has_value()) << "ParseTypedDate";
        }
        // The expected box is queued before ValidateDate runs, and a pending() of zero afterwards
        // shows the queued box was used.
        if (c.message) dialogs->expectMsgBox(*c.message, MbExclamation, IdOK);
        // Required is passed as true, yet "   " draws the invalid-date message rather than the
        // required-date one.
        EXPECT_EQ(GenericTools::ValidateDate(c.text, true), c.message == nullptr) << "ValidateDate";
        EXPECT_EQ(dialogs->pending(), 0u) << "ValidateDate";
    }
}

TEST_F(TypedDates, AnEmptyDateIsRequiredOrNot) {
    // When not required, an empty date passes without any box.
    EXPECT_TRUE(GenericTools::ValidateDate("", false));
    dialogs->expectMsgBox("A date is required for this field.", MbCritical, IdOK);
    EXPECT_FALSE(GenericTools::ValidateDate("", true));
    EXPECT_EQ(dialogs->pending(), 0u);
    // An empty date box binds to an empty Variant, not to a date.
    EXPECT_EQ(FieldBinding::valueOf("", fu::db::JetType::Date), fu::db::Variant());
}

}  // namespace
}  // namespace shared_test
