/*
 * Tests a masked box that keeps the raw value it holds apart from the formatted text it shows.
 * frmCost gives the box a text box beside it, so the focus can leave the box. One test moves the
 * focus in and out to switch between raw and formatted display. The other adds a digit-only mask
 * and types a letter among digits.
 */
#include <gtest/gtest.h>

#include "EventLoop.h"
#include "FormsTestSupport.h"
#include "platform/forms/Form.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/TextBox.h"

namespace fu::forms::test {
namespace {

class frmCost : public Form {
public:
    frmCost() : Form("frmCost") {
        resize(300, 100);
        txtFirst = add<TextBox>("txtFirst");
        mskCost = add<MaskedBox>("mskEstimatedCost");
        mskCost->setGeometry(10, 40, 120, 24);
        // The format has semicolon-separated sections, and a negative value takes the second one:
        // -1234.5 shows as ($1,234.50).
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
    // Selecting all first makes the typed 99 replace the raw value instead of being added to it.
    f.mskCost->selectAll();
    typeText(f.mskCost, "99");
    EXPECT_EQ(f.mskCost->Text(), "99");
    // Giving the focus to txtFirst is what makes the box show its format again.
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
    // The mask refuses the letter, so only 1234 reaches the raw text; the streamed values are
    // there to explain a failure.
    typeText(zip, "12a34");
    EXPECT_EQ(zip->Text(), "1234") << zip->DisplayText() << "/" << zip->text().toStdString() << "/"
                                   << zip->inputMask().toStdString();
}

}  // namespace
}  // namespace fu::forms::test
