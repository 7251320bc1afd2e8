/*
 * Drives the labour-and-oil pricing list and the fuel price log list through their grids and
 * detail windows, and checks what each one writes to the main database that ReferenceTest
 * prepares. Every test opens a list with showList, which shows the form, settles and returns its
 * grdPricing grid. press then sends a key to that grid as a KeyDown event, so Insert, Space and
 * Delete stand for add, edit and delete. Expected message boxes are queued on dialogs before the
 * action that should raise them. execute seeds the database directly, and rows and scalar read it
 * back.
 */
#include <gtest/gtest.h>

#include "ReferenceTestSupport.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/TextBox.h"
#include "reference/frmFuelPriceLogMaint.h"
#include "reference/frmPriceLogList.h"
#include "reference/frmPricingList.h"
#include "reference/frmPricingMaint.h"
#include "shared/DetailControls.h"

namespace reference_test {
namespace {

using namespace fu::forms;

class PriceLogWindows : public ReferenceTest {
protected:
    // Both list forms used here call their grid grdPricing, so one template serves frmPricingList
    // and frmPriceLogList alike. The form is shown and settled before the grid is handed back, so
    // the rows it loads on showing are already there.
    template <class List>
    DataGrid& showList() {
        auto& list = Forms::get<List>();
        list.Show();
        settle();
        return *qobject_cast<DataGrid*>(list.control("grdPricing"));
    }
    void press(DataGrid& g, int key) {
        // The key is passed through a local int, so a handler that writes back to the code changes
        // only this copy and never the caller's constant. settle runs after the event, before the
        // caller checks any window or row.
        int code = key;
        emit g.KeyDown(code, 0);
        settle();
    }
    // The grid's rows, the given columns joined by "|", rows by ";".
    static std::string gridText(DataGrid& g, std::initializer_list<int> columns) {
        std::string out;
        for (int r = 0; r < g.RowCount(); ++r) {
            // setRow makes row r current, so ColumnText reads that row; the grid is left on its
            // last row afterwards. Example: two rows with IDs 1 and 2 and columns {0} give "1;2;",
            // and an empty grid gives an empty string.
            g.setRow(r);
            bool first = true;
            for (int c : columns) {
                out += (first ? "" : "|") + g.ColumnText(c);
                first = false;
            }
            out += ";";
        }
        return out;
    }
    // The box the labour list raises for Space, Delete or a double-click when it has no rows.
    const std::string noRecords = "There are no records for which to display detail.";
};

TEST_F(PriceLogWindows, ALabourAndOilEntryIsAddedEditedAndDeleted) {
    auto& g = showList<frmPricingList>();
    EXPECT_EQ(Forms::get<frmPricingList>().Caption(), "Internal Pricing");
    press(g, KeyInsert);
    auto* maint = Forms::existing<frmPricingMaint>();
    ASSERT_NE(maint, nullptr);
    // The ID is taken at once because Insert has already stored a row by the time the detail
    // window opens, as the all-Null row checked next shows.
    const std::string id = std::to_string(maint->DataID);
    EXPECT_EQ(rows(mainPath, "SELECT [Effective Date], [Hourly Rate], [Oil Price] FROM [Internal Pricing Log]"),
              "Null|Null|Null;")
        << "the placeholder presets no field";
    // Dates are typed month first, so 3/1/2024 is stored as 1 March 2024.
    maint->Text2->setText("3/1/2024");
    maint->MaskEdBox6->setText("2.125");
    maint->MaskEdBox1->setText("45");
    maint->OKButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmPricingMaint>(), nullptr);
    EXPECT_EQ(scalar(mainPath, "SELECT [Effective Date] FROM [Internal Pricing Log]"), "2024-03-01 00:00:00");
    // The prices are scaled to whole numbers before comparing: 2.125 x 10000 = 21250 and 45 x 100
    // = 4500.
    EXPECT_EQ(scalar(mainPath, "SELECT [Oil Price] * 10000 FROM [Internal Pricing Log]"), "21250");
    EXPECT_EQ(scalar(mainPath, "SELECT [Hourly Rate] * 100 FROM [Internal Pricing Log]"), "4500");
    // ann is the user name ReferenceTest::SetUp sets, so the creator stamp is the logged-on user.
    EXPECT_EQ(scalar(mainPath, "SELECT [Created By] FROM [Internal Pricing Log]"), "ann");

    // The list is brought forward again after the detail window has closed, before the next key
    // goes to its grid.
    Forms::get<frmPricingList>().activateWindow();
    settle();
    press(g, KeySpace);
    maint = Forms::existing<frmPricingMaint>();
    ASSERT_NE(maint, nullptr);
    EXPECT_EQ(maint->Caption(), "Internal Pricing Entry");
    EXPECT_EQ(maint->Text2->Text(), "3/1/2024");
    // Emptying the oil price on an edit stores Null in place of the old 2.125; the later rows
    // check pairs that Null with the editor's name.
    maint->MaskEdBox6->setText("");  // an empty price is stored empty
    maint->OKButton_Click();
    settle();
    EXPECT_EQ(rows(mainPath, "SELECT [Oil Price], [Updated By] FROM [Internal Pricing Log]"), "Null|ann;");

    Forms::get<frmPricingList>().activateWindow();
    settle();
    // The box is queued before Delete is pressed; answering IdYes lets the delete go ahead.
    dialogs->expectMsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion, IdYes);
    press(g, KeyDelete);
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM [Internal Pricing Log] WHERE ID = " + id), "0");
    EXPECT_EQ(g.RowCount(), 0) << "the list is read again at once";
}

// The labour and oil log is read again after Delete whatever the answer: an entry another
// workstation added meanwhile shows, though nothing was deleted here.
TEST_F(PriceLogWindows, TheLabourAndOilListIsReadAgainWhenDeleteIsAnsweredNo) {
    execute(mainPath, "INSERT INTO [Internal Pricing Log] ([Hourly Rate]) VALUES (40)");
    auto& g = showList<frmPricingList>();
    ASSERT_EQ(g.RowCount(), 1);
    // This second row arrives after the list was read, so only a fresh read of the log can put it
    // in the grid.
    execute(mainPath, "INSERT INTO [Internal Pricing Log] ([Hourly Rate]) VALUES (41)");
    dialogs->expectMsgBox("Are you sure you want to delete this record?", MbYesNo | MbQuestion, IdNo);
    press(g, KeyDelete);
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM [Internal Pricing Log]"), "2") << "nothing deleted";
    EXPECT_EQ(g.RowCount(), 2) << "the list is read again after No";
}

TEST_F(PriceLogWindows, TheLabourAndOilEntryRefusesABadDateOrPriceInItsOrder) {
    auto& g = showList<frmPricingList>();
    press(g, KeyInsert);
    auto* maint = Forms::existing<frmPricingMaint>();
    ASSERT_NE(maint, nullptr);
    // With the date still empty, OK stops at the date before either price is checked.
    dialogs->expectMsgBox("A date is required for this field.", MbCritical, IdOK);
    maint->OKButton_Click();
    maint->Text2->setText("1/5/2024");
    maint->MaskEdBox6->setText("1.2.3");
    maint->MaskEdBox1->setText("x");
    // Both prices are bad here, but only the oil message is queued: the checks stop at the first
    // failure, and oil comes before labour.
    dialogs->expectMsgBox("Oil price is not numeric. Please check.", MbCritical, IdOK);
    maint->OKButton_Click();
    // With the oil price now numeric, the same OK moves on to the labour price and stops there.
    maint->MaskEdBox6->setText("1.5");
    dialogs->expectMsgBox("Hourly labor price is not numeric. Please check.", MbCritical, IdOK);
    maint->OKButton_Click();
    settle();
    ASSERT_NE(Forms::existing<frmPricingMaint>(), nullptr);
    EXPECT_EQ(scalar(mainPath, "SELECT [Effective Date] FROM [Internal Pricing Log]"), "Null") << "nothing written";
    // Leaving the date box always checks it here, even while cancelling.
    emit maint->CancelButton->MouseDown(1, 0, 0, 0);
    // There is no 31 February, so the LostFocus check refuses 2/31/2024 even though the Cancel
    // button has already had its mouse-down.
    maint->Text2->setText("2/31/2024");
    dialogs->expectMsgBox("That is not a valid date. Please try again.", MbExclamation, IdOK);
    emit maint->Text2->LostFocus();
    settle();
    maint->CancelButton_Click();
    settle();
    // Cancelling an add removes the row Insert stored, so the table is empty again.
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM [Internal Pricing Log]"), "0");
}

TEST_F(PriceLogWindows, PriceBoxesTakeOnlyDigitsPointAndBackspace) {
    // Key 8 is Backspace; letters, minus, space and comma are the refused cases.
    struct Case {
        int key;
        bool passes;
    } cases[] = {{'7', true}, {'.', true}, {8, true}, {'a', false}, {'-', false}, {' ', false}, {',', false}};
    auto& g = showList<frmPricingList>();
    press(g, KeyInsert);
    auto* maint = Forms::existing<frmPricingMaint>();
    ASSERT_NE(maint, nullptr);
    for (const auto& c : cases) {
        for (MaskedBox* box : {maint->MaskEdBox6, maint->MaskEdBox1}) {
            // A refused key must beep exactly once, so the counter is read before each press and
            // only the difference is checked.
            const int beeps = beepCount();
            int key = c.key;
            emit box->KeyPress(key);
            // A refused key is cancelled by setting it to 0 in place; a passed key keeps its
            // non-zero code.
            EXPECT_EQ(key != 0, c.passes) << c.key;
            EXPECT_EQ(beepCount() - beeps, c.passes ? 0 : 1) << c.key;
        }
        // DetailControls::NumberKeyAllowed in DigitsAndPoint mode gives the same answer as both
        // boxes for every case.
        EXPECT_EQ(DetailControls::NumberKeyAllowed(c.key, DetailControls::NumberKeys::DigitsAndPoint), c.passes);
    }
    maint->CancelButton_Click();
    settle();
}

TEST_F(PriceLogWindows, AnEmptyLabourListAnswersEditAndDeleteWithNoRecords) {
    auto& g = showList<frmPricingList>();
    // Space and Delete each raise the no-records box once; each box is queued just before its own
    // key.
    for (int key : {KeySpace, KeyDelete}) {
        dialogs->expectMsgBox(noRecords, MbOKOnly, IdOK);
        press(g, key);
    }
    dialogs->expectMsgBox(noRecords, MbOKOnly, IdOK);
    // A double-click on the empty grid gets the same answer as Space.
    emit g.DblClick();
    settle();
}

TEST_F(PriceLogWindows, TheLabourListKeepsTheStoresOrderAndAcceptsTwoEntriesOfOneDate) {
    execute(mainPath, "INSERT INTO [Internal Pricing Log] ([Effective Date], [Hourly Rate]) VALUES (#2024-05-01#, 50)");
    execute(mainPath, "INSERT INTO [Internal Pricing Log] ([Effective Date], [Hourly Rate]) VALUES (#2023-01-01#, 40)");
    execute(mainPath, "INSERT INTO [Internal Pricing Log] ([Effective Date], [Hourly Rate]) VALUES (#2024-05-01#, 55)");
    auto& g = showList<frmPricingList>();
    // Column 0 holds the ID. The rows come in insertion order 1, 2, 3 even though ID 2 has the
    // oldest date and IDs 1 and 3 share 1 May 2024. So the list is not sorted by date, and a
    // repeated date is stored without complaint.
    EXPECT_EQ(gridText(g, {0}), "1;2;3;");
}

TEST_F(PriceLogWindows, TheFuelListIsOrderedByFuelTypeThenNewestFirstAndKeepsOrphans) {
    execute(mainPath, "INSERT INTO [Fuel Types] (Description) VALUES ('Unleaded')");  // 1
    execute(mainPath, "INSERT INTO [Fuel Types] (Description) VALUES ('Diesel')");    // 2
    execute(mainPath,
            "INSERT INTO [Internal Fuel Pricing Log] ([Fuel Type], [Effective Date]) VALUES (1, #2024-01-01#)");
    execute(mainPath,
            "INSERT INTO [Internal Fuel Pricing Log] ([Fuel Type], [Effective Date]) VALUES (2, #2023-01-01#)");
    execute(mainPath,
            "INSERT INTO [Internal Fuel Pricing Log] ([Fuel Type], [Effective Date]) VALUES (1, #2024-06-01#)");
    execute(mainPath,
            "INSERT INTO [Internal Fuel Pricing Log] ([Fuel Type], [Effective Date]) VALUES (2, #2024-02-01#)");
    // Fuel type 9 has no Fuel Types row, yet its log entry still appears, with an empty
    // description.
    execute(mainPath,
            "INSERT INTO [Internal Fuel Pricing Log] ([Fuel Type], [Effective Date]) VALUES (9, #2024-03-01#)");
    auto& g = showList<frmPriceLogList>();
    EXPECT_EQ(Forms::get<frmPriceLogList>().Caption(), "Internal Fuel Price Log");
    // The log's nine fields come first, then those of the fuel type.
    const int description = 10;
    ASSERT_GT(g.ColumnCount(), description);
    // The orphan 5 with its blank description comes first. Then Diesel (ID 2) follows with 4 (Feb
    // 2024) before 2 (Jan 2023), and Unleaded with 3 (Jun 2024) before 1 (Jan 2024). That is the
    // order by description, then newest date first.
    EXPECT_EQ(gridText(g, {0, description}), "5|;4|Diesel;2|Diesel;3|Unleaded;1|Unleaded;");
}

TEST_F(PriceLogWindows, DeleteOnTheFuelListIsNotYetImplementedEvenWhenEmpty) {
    auto& g = showList<frmPriceLogList>();
    dialogs->expectMsgBox("Not Yet Implemented.", MbOKOnly, IdOK);
    press(g, KeyDelete);
    // The list is unloaded so that showing it again reads the row inserted next; Delete must still
    // answer with the same box once a row is there.
    Forms::get<frmPriceLogList>().Unload();
    settle();
    execute(mainPath, "INSERT INTO [Internal Fuel Pricing Log] ([Fuel Type]) VALUES (1)");
    auto& again = showList<frmPriceLogList>();
    dialogs->expectMsgBox("Not Yet Implemented.", MbOKOnly, IdOK);
    press(again, KeyDelete);
    // The row inserted for the second attempt is still there: Delete removed nothing.
    EXPECT_EQ(scalar(mainPath, "SELECT COUNT(*) FROM [Internal Fuel Pricing Log]"), "1");
}

TEST_F(PriceLogWindows, ANewFuelEntrySavedUntouchedKeepsAnEmptyDateAndFuelType) {
    auto& g = showList<frmPriceLogList>();
    press(g, KeyInsert);
    auto* maint = Forms::existing<frmFuelPriceLogMaint>();
    ASSERT_NE(maint, nullptr);
    EXPECT_EQ(maint->Caption(), "New Log Detail");
    // OK is pressed with nothing typed, so the empty date, fuel type and price are saved as Null.
    maint->OKButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmFuelPriceLogMaint>(), nullptr);
    EXPECT_EQ(rows(mainPath,
                   "SELECT [Fuel Type], [Effective Date], [Fuel Price], [Created By], [Date Created], "
                   "[Updated By], [Last Updated] FROM [Internal Fuel Pricing Log]"),
              "Null|Null|Null|ann|" + nowIso() + "||Null;");
}

TEST_F(PriceLogWindows, TheFuelEntryRefusesATypedBadDateOrPriceOnOK) {
    execute(mainPath, "INSERT INTO [Fuel Types] (Description) VALUES ('Diesel')");
    auto& g = showList<frmPriceLogList>();
    press(g, KeyInsert);
    auto* maint = Forms::existing<frmFuelPriceLogMaint>();
    ASSERT_NE(maint, nullptr);
    // An impossible typed date is refused on OK with the date message, before the price is looked
    // at.
    maint->Text1->setText("2/31/2024");
    dialogs->expectMsgBox("That is not a valid date. Please try again.", MbExclamation, IdOK);
    maint->OKButton_Click();
    maint->Text1->setText("3/5/2024");
    // Not numbers: a slip, a number beyond any the program holds, hex and "nan".
    for (const std::string& price :
         {std::string("1..5"), std::string(310, '9'), std::string("0x1A"), std::string("nan")}) {
        maint->MaskEdBox2->setText(price);
        dialogs->expectMsgBox("Fuel price is not numeric. Please check.", MbCritical, IdOK);
        maint->OKButton_Click();
        settle();
        // Checking after every attempt proves that each value raised its own queued box.
        EXPECT_TRUE(dialogs->verifyAllShown()) << price;
    }
    ASSERT_NE(Forms::existing<frmFuelPriceLogMaint>(), nullptr);
    EXPECT_EQ(scalar(mainPath, "SELECT [Created By] FROM [Internal Fuel Pricing Log]"), "Null") << "nothing written";
    maint->MaskEdBox2->setText("3.4567");
    // setBoundText picks the fuel type by its ID; Diesel got ID 1 as the only Fuel Types row.
    maint->DBCombo1->setBoundText("1");
    maint->OKButton_Click();
    settle();
    EXPECT_EQ(rows(mainPath,
                   "SELECT [Fuel Type], [Effective Date], [Fuel Price] * 10000 FROM "
                   "[Internal Fuel Pricing Log]"),
              "1|2024-03-05 00:00:00|34567;");
}

TEST_F(PriceLogWindows, AFuelEntryReopenedNamesItsDateAndItsDateCheckStandsAsideOnceCancelling) {
    execute(mainPath, "INSERT INTO [Fuel Types] (Description) VALUES ('Diesel')");
    execute(mainPath,
            "INSERT INTO [Internal Fuel Pricing Log] ([Fuel Type], [Effective Date], [Fuel Price]) "
            "VALUES (1, #2024-03-05#, 2.5)");
    auto& g = showList<frmPriceLogList>();
    press(g, KeySpace);
    auto* maint = Forms::existing<frmFuelPriceLogMaint>();
    ASSERT_NE(maint, nullptr);
    // The caption names the stored date as day, short month and year: 2024-03-05 shows as
    // 5-Mar-2024.
    EXPECT_EQ(maint->Caption(), "Log Detail for '5-Mar-2024'");
    EXPECT_EQ(maint->DBCombo1->Text(), "Diesel");
    EXPECT_EQ(maint->MaskEdBox2->Text(), "2.5");
    // Dates are month first, so 13/1/2024 names a month 13 and is refused when the box loses
    // focus.
    maint->Text1->setText("13/1/2024");
    dialogs->expectMsgBox("That is not a valid date. Please try again.", MbExclamation, IdOK);
    emit maint->Text1->LostFocus();
    settle();
    // After a mouse-down on Cancel, the next LostFocus skips the date check and raises no box.
    emit maint->CancelButton->MouseDown(1, 0, 0, 0);
    emit maint->Text1->LostFocus();  // no message once cancelling
    settle();
    maint->CancelButton_Click();
    settle();
    // Cancelling an edit leaves the stored date as it was.
    EXPECT_EQ(scalar(mainPath, "SELECT [Effective Date] FROM [Internal Fuel Pricing Log]"), "2024-03-05 00:00:00");
}

}  // namespace
}  // namespace reference_test
