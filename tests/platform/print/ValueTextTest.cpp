// How the engine prints one value: every kind, with a column's format and without.
#include <gtest/gtest.h>

#include "platform/db/Variant.h"
#include "platform/print/ValueText.h"
#include "platform/system/DateTime.h"

namespace {

using fu::db::Variant;
using fu::print::ValueType;

TEST(ReportValueText, EachKindPrintsInItsColumnsFormatOrItsGeneralForm) {
    // Midnight on 5 March 2024, a Tuesday; the Date cases print it in the general short form
    // (month/day/year without leading zeros) and through a format.
    const auto date = Variant(fu::sys::DateTime::fromParts(2024, 3, 5, 0, 0, 0));
    // Each row holds a value, its column's kind, the column's format (empty for none) and the
    // exact text expected. The double 2.675 is stored just below 2.675, so the expected 2.68
    // requires rounding on its decimal digits. Text that does not read as a date comes back
    // unchanged.
    const struct {
        Variant value;
        ValueType type;
        const char* format;
        const char* shown;
    } cases[] = {
        {Variant(), ValueType::Number, "$#,##0.00", ""},
        // A truth value reads as Yes or No unless its column's format says otherwise.
        {Variant(true), ValueType::Boolean, "", "Yes"},
        {Variant(false), ValueType::Boolean, "", "No"},
        {Variant(true), ValueType::Boolean, "True/False", "True"},
        {Variant(false), ValueType::Boolean, "True/False", "False"},
        {Variant(true), ValueType::Boolean, "Yes/No", "Yes"},
        {Variant(false), ValueType::Boolean, "Yes/No", "No"},
        {Variant(true), ValueType::Boolean, "On/Off", "On"},
        {Variant(1234), ValueType::Number, "", "1234"},
        {Variant(1234), ValueType::Number, "#,##0", "1,234"},
        {Variant::currencyFromScaled(-21250), ValueType::Number, "$#,##0.00;($#,##0.00)", "($2.13)"},
        {Variant(2.675), ValueType::Number, "###0.00", "2.68"},
        {date, ValueType::Date, "", "3/5/2024"},
        {date, ValueType::Date, "mmm d, yyyy", "Mar 5, 2024"},
        {Variant("2024-03-05"), ValueType::Date, "", "3/5/2024"},
        {Variant("3/5/2024"), ValueType::Date, "dddd", "Tuesday"},
        {Variant("not a date"), ValueType::Date, "", "not a date"},
        {Variant("Unit 7"), ValueType::Text, "", "Unit 7"},
    };
    // A failing row names the value in its debug form and the format it was printed in.
    for (const auto& c : cases)
        EXPECT_EQ(fu::print::reportValueText(c.value, c.type, c.format), c.shown)
            << c.value.debugText() << " in \"" << c.format << "\"";
}

}  // namespace
