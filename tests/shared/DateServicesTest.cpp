#include <gtest/gtest.h>

#include "SharedTestSupport.h"
#include "shared/GenericTools.h"

namespace shared_test {
namespace {

using namespace fu::forms;

TEST(ParseTypedDate, ReadsTheThreeFormsAndRefusesEverythingElse) {
    const struct {
        const char* text;
        const char* iso;  // nullptr: not a date
    } cases[] = {
        {"1/2/2020", "2020-01-02 00:00:00"},
        {"12/31/1999", "1999-12-31 00:00:00"},
        {"01/02/2020", "2020-01-02 00:00:00"},
        {"2/29/2024", "2024-02-29 00:00:00"},
        {"1/1/1800", "1800-01-01 00:00:00"},
        {"1/2/00", "2000-01-02 00:00:00"},
        {"1/2/29", "2029-01-02 00:00:00"},
        {"1/2/30", "1930-01-02 00:00:00"},
        {"1/2/99", "1999-01-02 00:00:00"},
        {"2021-03-04", "2021-03-04 00:00:00"},
        {"2021-3-4", "2021-03-04 00:00:00"},
        {"  6/7/2021 ", "2021-06-07 00:00:00"},
        {"", nullptr},
        {"   ", nullptr},
        {"abc", nullptr},
        {"12:30", nullptr},
        {"12:30:00 PM", nullptr},
        {"1/2/2020 10:00", nullptr},
        {"2/30/2021", nullptr},
        {"2/29/2023", nullptr},
        {"13/1/2020", nullptr},
        {"0/1/2020", nullptr},
        {"1/0/2020", nullptr},
        {"1/2", nullptr},
        {"1/2/3/4", nullptr},
        {"1/2/202", nullptr},
        {"1/2/5", nullptr},
        {"1//2020", nullptr},
        {"a/b/cccc", nullptr},
        {"-1/2/2020", nullptr},
        {"21-03-04", nullptr},
        {"2021-13-01", nullptr},
        {"2021/03/04", nullptr},
        {"1.2.2020", nullptr},
        {"Jan 2 2020", nullptr},
    };
    for (const auto& c : cases) {
        const auto d = GenericTools::ParseTypedDate(c.text);
        if (c.iso) {
            ASSERT_TRUE(d.has_value()) << '"' << c.text << '"';
            EXPECT_EQ(d->toIso(), c.iso) << c.text;
        } else {
            EXPECT_FALSE(d.has_value()) << '"' << c.text << "\" read as " << d->toIso();
        }
    }
}

class ValidateDateTest : public SharedTest {};

TEST_F(ValidateDateTest, AcceptsOrRefusesWithTheRightMessage) {
    const std::string required = "A date is required for this field.";
    const std::string invalid = "That is not a valid date. Please try again.";
    const std::string early = "Year cannot be less than 1800. Please try again.";
    const struct {
        const char* text;
        bool required;
        bool ok;
        std::string message;
        int style;
    } cases[] = {
        {"", false, true, "", 0},
        {"", true, false, required, MbCritical},
        {"1/1/1800", true, true, "", 0},
        {"12/31/1799", false, false, early, MbExclamation},
        {"1799-06-01", false, false, early, MbExclamation},
        {"abc", false, false, invalid, MbExclamation},
        {"   ", false, false, invalid, MbExclamation},
        {"   ", true, false, invalid, MbExclamation},
        {"10:30", true, false, invalid, MbExclamation},
        {"2/30/2021", false, false, invalid, MbExclamation},
        {"6/15/26", true, true, "", 0},
    };
    for (const auto& c : cases) {
        if (!c.message.empty()) dialogs->expectMsgBox(c.message, c.style, IdOK);
        EXPECT_EQ(GenericTools::ValidateDate(c.text, c.required), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(dialogs->pending(), 0u) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace shared_test
