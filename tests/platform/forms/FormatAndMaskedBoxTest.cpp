#include <gtest/gtest.h>

#include "FormsTestSupport.h"
#include "InputEvents.h"
#include "platform/forms/Form.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/ValueFormat.h"

namespace fu::forms::test {
namespace {

TEST(ValueFormat, Numbers) {
    struct Case {
        double value;
        const char* format;
        const char* shown;
    } cases[] = {
        {3.14159, "#####0.0", "3.1"},
        {0.04, "#####0.0", "0.0"},
        {123456.78, "#####0.0", "123456.8"},
        {-2.5, "#####0.0", "-2.5"},
        {1234.5, "$#,##0.00;($#,##0.00);#", "$1,234.50"},
        {-1234.5, "$#,##0.00;($#,##0.00);#", "($1,234.50)"},
        {0, "$#,##0.00;($#,##0.00);#", ""},
        {0.001, "$#,##0.00;($#,##0.00);#", ""},  // shows as zero, so the zero section
        {1234567.891, "\"$\"#,##0.00", "$1,234,567.89"},
        {12, "0.0", "12.0"},
        {0.5, "#.##", ".5"},
        {7, "000", "007"},
        {999.995, "#,##0.00", "1,000.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value, c.format), c.shown) << c.value << " in " << c.format;
}

TEST(ValueFormat, DatesAndPlainValues) {
    struct Case {
        const char* value;
        const char* format;
        const char* shown;
    } cases[] = {
        {"2026-03-07 00:00:00", "MM/dd/yyyy", "03/07/2026"},
        {"2026-03-07", "m/d/yyyy", "3/7/2026"},
        {"2026-03-07 14:05:09", "m/d/yy h:nn AM/PM", "3/7/26 2:05 PM"},
        {"2026-03-07 00:30:00", "m/d/yy h:nn AM/PM", "3/7/26 12:30 AM"},
        {"2026-11-20 09:41:00", "hh:mm", "09:41"},
        {"not a date", "MM/dd/yyyy", "not a date"},
        {"1234.5", "$#,##0.00", "$1,234.50"},
        {"ABC", "0.0", "ABC"},
        {"12.25", "", "12.25"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatValue(c.value, c.format), c.shown) << c.value << " in " << c.format;
}

class frmCost : public Form {
public:
    frmCost() : Form("frmCost") {
        resize(300, 100);
        txtFirst = add<TextBox>("txtFirst");
        mskCost = add<MaskedBox>("mskEstimatedCost");
        mskCost->setGeometry(10, 40, 120, 24);
        mskCost->setFormat("$#,##0.00;($#,##0.00);#");
    }
    TextBox* txtFirst;
    MaskedBox* mskCost;
};

class MaskedBoxes : public FormsTest {};

TEST_F(MaskedBoxes, RawValueStaysApartFromTheDisplay) {
    auto& f = Forms::get<frmCost>();
    f.Show();
    settle();
    f.mskCost->setText("-1234.5");
    EXPECT_EQ(f.mskCost->Text(), "-1234.5");
    EXPECT_EQ(f.mskCost->DisplayText(), "($1,234.50)");
    // Editing shows the raw value; leaving shows the format again.
    f.mskCost->SetFocus();
    settle();
    EXPECT_EQ(f.mskCost->DisplayText(), "-1234.5");
    f.mskCost->selectAll();
    typeText(f.mskCost, "99");
    EXPECT_EQ(f.mskCost->Text(), "99");
    f.txtFirst->SetFocus();
    settle();
    EXPECT_EQ(f.mskCost->DisplayText(), "$99.00");
    EXPECT_EQ(f.mskCost->Text(), "99");
    f.mskCost->setText("");
    EXPECT_EQ(f.mskCost->DisplayText(), "");
}

TEST_F(MaskedBoxes, InputMaskTakesDigitsOnly) {
    auto& f = Forms::get<frmCost>();
    auto* zip = f.add<MaskedBox>("mskZip");
    zip->setMask("#####");
    f.Show();
    settle();
    zip->SetFocus();
    settle();
    typeText(zip, "12a34");
    EXPECT_EQ(zip->Text(), "1234") << zip->DisplayText() << "/" << zip->text().toStdString() << "/" << zip->inputMask().toStdString();
}

}  // namespace
}  // namespace fu::forms::test
