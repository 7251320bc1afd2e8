// The transaction window through the real window on the demonstration data: opened as
// the asset window and the list open it, its placeholder, pricing, checks, OK and Cancel.
#include <gtest/gtest.h>

#include "LedgerTestSupport.h"
#include "ledger/LedgerWindows.h"
#include "ledger/frmTransactionList.h"
#include "ledger/frmTransactionMaint.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/Label.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/TextBox.h"

namespace ledger_test {
namespace {

using namespace fu::forms;

// Fixture for the transaction window tests: each test gets a fuelled asset with a known fuel type,
// and fixed internal prices that the pricing tests depend on.
class TransactionWindow : public LedgerTest {
protected:
    // The base setup runs first, before anything here uses mainPath or fuelledAsset.
    void SetUp() override {
        LedgerTest::SetUp();
        // fuelledAsset fills fuelType through the pointer, and the fuel price row below is keyed
        // on it, so fuel for this asset is priced at 1.2345.
        asset = fuelledAsset(&fuelType);
        // Prices the tests can count on: fuel of the asset's type at 1.2345 from 1 January,
        // labour at 25.00 an hour and oil at 1.2345 up to 30 June.
        execute(mainPath, "DELETE FROM [Internal Fuel Pricing Log]");
        // Both price logs are emptied before the inserts, so a price lookup can only find the rows
        // written here.
        execute(mainPath, "DELETE FROM [Internal Pricing Log]");
        execute(mainPath,
                "INSERT INTO [Internal Fuel Pricing Log] ([Fuel Type], [Effective Date], [Fuel Price]) VALUES (" +
                    std::to_string(fuelType) + ", #1/1/2026#, 1.2345)");
        // A single labour and oil row, effective 6/30/2026: a transaction dated 6/15/2026 finds
        // it, while one dated 7/15/2026 finds nothing and gets the "no internal pricing" message.
        execute(mainPath,
                "INSERT INTO [Internal Pricing Log] ([Effective Date], [Hourly Rate], [Oil Price]) VALUES "
                "(#6/30/2026#, 25, 1.2345)");
    }
    // Asset ID of the fuelled asset, used to open transactions and to build expected rows.
    std::string asset;
    // Set by fuelledAsset in SetUp; 0 only until then.
    long fuelType = 0;
};

// Registering the windows must make all three class names known to the form registry.
TEST_F(TransactionWindow, RegisteredUnderTheirClassNames) {
    // The registry is cleared first, so only registerWindows can make isRegistered return true.
    Forms::clearRegistry();
    Ledger::registerWindows();
    for (const char* name : {"frmTransactionList", "frmTransactionMaint", "frmMaintTaskMaint"})
        EXPECT_TRUE(Forms::isRegistered(name)) << name;
}

TEST_F(TransactionWindow, ANewTransactionForAnAssetWritesItsPlaceholderAndOkStoresItWithTheAuditPair) {
    // The count is taken before opening, so the +1 below shows the row is written when the window
    // opens, not on OK.
    const long before = transactions();
    // Opened for a given asset as a new transaction (true, no ID); later tests reopen an existing
    // row with false and its ID.
    auto& maint = openTransaction(asset, true, -1);
    ASSERT_NE(Forms::existing<frmTransactionMaint>(), nullptr);
    // DataID is the ID of the placeholder row the window has just written.
    const long id = maint.DataID;
    ASSERT_GT(id, 0);
    EXPECT_EQ(transactions(), before + 1);
    // The placeholder: the asset, today, every amount and quantity 0, the rest empty.
    EXPECT_EQ(rows(mainPath,
                   "SELECT [Asset ID], [Transaction Date], [Internal Fuel Cost], [Internal Fuel Units], [Time], [Oil], "
                   "[Outside Oil Units], [Total Internal Cost], [Type_ID], [Mileage], [Period], [Year], "
                   "[Work Order Number], [Notes], [When Posted], [Created By] FROM [Maintenance Transactions] WHERE ID "
                   "= " +
                       std::to_string(id)),
              asset + "|2026-06-15 00:00:00|0|0|0|0|0|0|0|Null|Null|Null|Null|Null|Null|Null;");
    // When the window is opened for an asset, that asset is fixed; a transaction started from the
    // list's Insert leaves the box enabled instead.
    EXPECT_FALSE(maint.txtAssetID->isEnabled());
    EXPECT_EQ(maint.txtAssetID->Text(), asset);
    // The date box shows today's date in m/d/yyyy form, the same day stored in the placeholder
    // row.
    EXPECT_EQ(maint.Text8->Text(), "6/15/2026");
    EXPECT_EQ(maint.lblAssetSerial->Caption(),
              scalar(mainPath, "SELECT [VIN/Serial Number] FROM Vehicles WHERE [Asset ID] = '" + asset + "'"));
    EXPECT_TRUE(maint.IsNewTransaction());
    maint.Text9->setText("WO-7");
    maint.Text2->setText("brakes");
    // OK saves the typed work order and notes into the placeholder row rather than inserting a new
    // one.
    maint.OKButton_Click();
    settle();
    // A successful save closes the window.
    EXPECT_EQ(Forms::existing<frmTransactionMaint>(), nullptr);
    // The fiscal period of the date, the audit pair of a first save; amounts stay 0 (never
    // Null, hidden or not), mileage stays empty.
    EXPECT_EQ(rows(mainPath,
                   "SELECT [Year], [Period], [Work Order Number], [Notes], [Created By], [Date Created], [Updated By], "
                   "[Time], [Oil], [Outside Cost], [Mileage] FROM [Maintenance Transactions] WHERE ID = " +
                       std::to_string(id)),
              "2026|6|WO-7|brakes|ann|" + nowIso() + "|Null|0|0|0|Null;");
}

// A second process on another workstation sees the placeholder while the window is open, and sees
// it gone after Cancel.
TEST_F(TransactionWindow, CancelOfANewTransactionLeavesNoRowAlsoForAnotherWorkstation) {
    // The helper runs as a separate process, so what it reads is what another workstation would
    // see in the file.
    fu::test::HelperProcess other(kReaderMode, "WS-B");
    ASSERT_EQ(other.call("open " + mainPath), "ok");
    auto& maint = openTransaction(asset, true, -1);
    const std::string id = std::to_string(maint.DataID);
    const std::string count = "SELECT COUNT(*) FROM [Maintenance Transactions] WHERE ID = " + id;
    // The other workstation counts 1, so the placeholder row is committed when the window opens
    // and is not held back until OK.
    EXPECT_EQ(other.call("scalar " + count), "1");
    maint.CancelButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmTransactionMaint>(), nullptr);
    // Cancel deletes the placeholder: the count is 0 both here and in the other process.
    EXPECT_EQ(scalar(mainPath, count), "0");
    EXPECT_EQ(other.call("scalar " + count), "0");
}

// Insert on the list opens a new transaction with the asset left open for typing; Space opens the
// selected row with its asset locked.
TEST_F(TransactionWindow, TheListsInsertLetsTheUserTypeTheAssetAndSpaceKeepsTheRowsAsset) {
    auto& list = showList();
    int key = KeyInsert;
    // Insert on the grid opens a new transaction with no asset chosen yet.
    emit list.grdTransactions->KeyDown(key, 0);
    settle();
    auto* maint = Forms::existing<frmTransactionMaint>();
    ASSERT_NE(maint, nullptr);
    EXPECT_TRUE(maint->txtAssetID->isEnabled());
    // The placeholder's Asset ID reads back as an empty string, not as "Null" the way unset
    // columns read elsewhere.
    EXPECT_EQ(scalar(mainPath,
                     "SELECT [Asset ID] FROM [Maintenance Transactions] WHERE ID = " + std::to_string(maint->DataID)),
              "");
    // Typed lower case, kept upper case; leaving the box shows the asset's serial number.
    maint->txtAssetID->setText("");
    // Each character is typed in lower case, and the box keeps it in upper case, so the text ends
    // up equal to the asset ID.
    for (char c : asset) typeKey(maint->txtAssetID, static_cast<char>(std::tolower(c)));
    EXPECT_EQ(maint->txtAssetID->Text(), asset);
    // leave moves the focus from the asset box to the work order box, which runs the asset box's
    // exit check.
    leave(maint->txtAssetID, maint->Text9);
    EXPECT_NE(maint->lblAssetSerial->Caption(), "");
    // An unknown ID gives no message box: the serial caption shows the lookup's error text
    // instead.
    maint->txtAssetID->setText("NO-SUCH");
    leave(maint->txtAssetID, maint->Text9);
    EXPECT_EQ(maint->lblAssetSerial->Caption(), "ERROR: Reached End of File");
    // An empty asset, on the other hand, raises a critical message when the box is left.
    maint->txtAssetID->setText("");
    dialogs->expectMsgBox("You must specify an Asset ID", MbCritical, IdOK);
    leave(maint->txtAssetID, maint->Text9);
    EXPECT_TRUE(dialogs->verifyAllShown());
    maint->CancelButton_Click();
    settle();

    // The list is brought back to the front after the maintenance window has closed.
    list.activateWindow();
    settle();
    list.grdTransactions->setRow(0);
    // Column 1 of the grid holds the row's asset ID.
    const std::string rowAsset = list.grdTransactions->ColumnText(1);
    key = KeySpace;
    // Space opens the current row for editing, so AddMode is false and the asset comes from the
    // row.
    emit list.grdTransactions->KeyDown(key, 0);
    settle();
    maint = Forms::existing<frmTransactionMaint>();
    ASSERT_NE(maint, nullptr);
    EXPECT_FALSE(maint->AddMode);
    EXPECT_FALSE(maint->txtAssetID->isEnabled());
    EXPECT_EQ(maint->AssetID, rowAsset);
}

// Leaving a quantity box prices its cost at quantity times price, but only while that cost is
// empty or 0.
TEST_F(TransactionWindow, LeavingAQuantityBoxPricesItsInternalCostOnceAndAClearedCostAgain) {
    auto& maint = openTransaction(asset, true, -1);
    // Fuel by the asset's fuel type: 10 x 1.2345.
    maint.MaskedEdit5->setText("10");
    // 10 units × 1.2345 = 12.345, kept in full in Text and shown rounded to cents as $12.35.
    leave(maint.MaskedEdit5, maint.Text9);
    EXPECT_EQ(maint.edtUnleadedCost->Text(), "12.345");
    EXPECT_EQ(maint.edtUnleadedCost->DisplayText(), "$12.35");
    // Oil: 1 x 1.2345.
    maint.txtOilUnits->setText("1");
    leave(maint.txtOilUnits, maint.Text9);
    // 1 unit × 1.2345 = 1.2345.
    EXPECT_EQ(maint.MaskedEdit9->Text(), "1.2345");
    // Labour: 2 hours at 25.00; 3 hours later keep the 50; a cleared cost is priced again.
    maint.MaskEdBox2->setText("2");
    leave(maint.MaskEdBox2, maint.Text9);
    // 2 hours × 25.00 = 50.
    EXPECT_EQ(maint.MaskEdBox1->Text(), "50");
    // Changing to 3 hours leaves the existing 50, because a cost already filled in is not priced
    // again.
    maint.MaskEdBox2->setText("3");
    leave(maint.MaskEdBox2, maint.Text9);
    EXPECT_EQ(maint.MaskEdBox1->Text(), "50");
    // With the cost cleared, leaving the hours prices it again: 3 × 25 = 75.
    maint.MaskEdBox1->setText("");
    leave(maint.MaskEdBox2, maint.Text9);
    EXPECT_EQ(maint.MaskEdBox1->Text(), "75");
    // A typed cost is kept; an empty quantity becomes 0 and prices nothing.
    maint.edtUnleadedCost->setText("$9.99");
    maint.MaskedEdit5->setText("20");
    leave(maint.MaskedEdit5, maint.Text9);
    EXPECT_EQ(maint.edtUnleadedCost->Text(), "$9.99");
    maint.MaskedEdit9->setText("0");
    // An emptied quantity is turned into 0 on leaving, and the cost set to 0 just before stays 0.
    maint.txtOilUnits->setText("");
    leave(maint.txtOilUnits, maint.Text9);
    EXPECT_EQ(maint.txtOilUnits->Text(), "0");
    EXPECT_EQ(maint.MaskedEdit9->Text(), "0");
    // No price on the date: the lookup's message and a cost of 0.
    maint.Text8->setText("7/15/2026");
    maint.MaskEdBox1->setText("0");
    dialogs->expectMsgBox(
        "You have no internal pricing set up for labor yet.\r\nInternal prices are set up under File, Internal "
        "Pricing.",
        MbCritical, IdOK);
    leave(maint.MaskEdBox2, maint.Text9);
    EXPECT_TRUE(dialogs->verifyAllShown());
    // The failed lookup leaves the cost at 0.
    EXPECT_EQ(maint.MaskEdBox1->Text(), "0");
    // The date is put back to today before saving.
    maint.Text8->setText("6/15/2026");
    const long id = maint.DataID;
    maint.OKButton_Click();
    settle();
    // The typed 9.99 is saved for 20 units, oil is 0 and 0, and the hours are saved with the 0
    // labour cost that the failed lookup left.
    EXPECT_EQ(rows(mainPath,
                   "SELECT [Internal Fuel Units], [Internal Fuel Cost], [Oil], [Oil Cost], [Time], [Internal Time "
                   "Cost] FROM [Maintenance Transactions] WHERE ID = " +
                       std::to_string(id)),
              "20|9.99|0|0|3|0;");
}

// Opened with no asset, so the asset is typed into the window and the fuel lookup runs against an
// unknown ID.
TEST_F(TransactionWindow, AnUnknownAssetGetsBothLookupMessagesAndNoFuelCost) {
    auto& maint = openTransaction("", true, -1);
    maint.txtAssetID->setText("GHOST");
    maint.MaskedEdit5->setText("5");
    dialogs->expectMsgBox("Asset ID 'GHOST' is not on file.", MbCritical, IdOK);
    dialogs->expectMsgBox(
        "You have no internal pricing set up for that type yet.\r\nInternal prices are set up under File, Internal "
        "Pricing.",
        MbCritical, IdOK);
    // Leaving the fuel units shows two messages in order, first that the asset is not on file,
    // then that there is no pricing for its type, and the cost becomes 0.
    leave(maint.MaskedEdit5, maint.Text9);
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(maint.edtUnleadedCost->Text(), "0");
}

// Each failed OK check shows its own message with its own style, keeps the window open and writes
// nothing.
TEST_F(TransactionWindow, EveryCheckOfOkHasItsMessageAndWritesNothing) {
    auto& maint = openTransaction(asset, true, -1);
    const long id = maint.DataID;
    // One check: the box given bad text, the message expected, and the message box style.
    struct Case {
        QWidget* box;
        std::string bad;
        std::string message;
        int style;
    };
    // The cases run in order, and each is put right before the next, so only one box is bad at a
    // time. Examples: 6/31/2026 is not a real day, 1799 is below 1800, and 12/31/2025 is before
    // the close-out date of 1/1/2026.
    const std::vector<Case> cases{
        {maint.txtAssetID, "", "You must specify an Asset ID", MbCritical},
        {maint.Text8, "", "A date is required for this field.", MbCritical},
        {maint.Text8, "6/31/2026", "That is not a valid date. Please try again.", MbExclamation},
        {maint.Text8, "1/1/1799", "Year cannot be less than 1800. Please try again.", MbExclamation},
        {maint.Text8, "12/31/2025", "That date is before the transaction close out date.", MbCritical},
        {maint.MaskedEdit1, "1.2.3", "The outside fuel cost is not numeric. Please check.", MbCritical},
        {maint.MaskEdBox1, "$1,2x", "The labor costs are not numeric. Please check.", MbCritical},
        {maint.MaskedEdit2, ".", "The outside oil cost is not numeric. Please check.", MbCritical},
        {maint.MaskedEdit3, "1e999", "The internal cost is not numeric. Please check.", MbCritical},
        {maint.MaskedEdit5, "ten", "The unleaded gas units are not numeric. Please check.", MbCritical},
        {maint.edtUnleadedCost, "--1", "The unleaded gas cost is not numeric. Please check.", MbCritical},
        {maint.txtOilUnits, "1-", "The oil units are not numeric. Please check.", MbCritical},
        {maint.MaskedEdit9, "$$1", "The oil cost is not numeric. Please check.", MbCritical},
        {maint.MaskedEdit16, "1,2,3.", "The outside fuel units are not numeric. Please check.", MbCritical},
        {maint.txtOutsideOil, "x", "The outside oil units are not numeric. Please check.", MbCritical},
        {maint.MaskedEdit18, "(5", "The outside costs are not numeric. Please check.", MbCritical},
        {maint.MaskEdBox3, "12a", "The mileage is not numeric. Please check.", MbCritical},
        {maint.MaskEdBox2, "2h", "The labor hours are not numeric. Please check.", MbCritical},
    };
    // The cases hold plain QWidget pointers, so the text is set through whichever of the two box
    // types the widget actually is.
    const auto setText = [](QWidget* box, const std::string& value) {
        if (auto* t = dynamic_cast<TextBox*>(box))
            t->setText(value);
        else
            dynamic_cast<MaskedBox*>(box)->setText(value);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        setText(c.box, c.bad);
        dialogs->expectMsgBox(c.message, c.style, IdOK);
        maint.OKButton_Click();
        settle();
        EXPECT_TRUE(dialogs->verifyAllShown());
        // A failed check leaves the window open.
        ASSERT_NE(Forms::existing<frmTransactionMaint>(), nullptr);
        // Created By is filled only by a first save, so a value of "Null" here shows that nothing
        // was written.
        EXPECT_EQ(
            scalar(mainPath, "SELECT [Created By] FROM [Maintenance Transactions] WHERE ID = " + std::to_string(id)),
            "Null");
        // Put right again for the next case.
        setText(c.box, c.box == maint.txtAssetID ? asset : c.box == maint.Text8 ? "6/15/2026" : "");
    }
    // Amounts as the program shows them are amounts.
    maint.MaskedEdit18->setText("$1,234.50");
    maint.MaskedEdit2->setText("($5.00)");
    maint.OKButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmTransactionMaint>(), nullptr);
    EXPECT_EQ(rows(mainPath, "SELECT [Outside Cost], [Outside Oil Cost] FROM [Maintenance Transactions] WHERE ID = " +
                                 std::to_string(id)),
              "1234.5|-5;");
}

// The period box accepts 1 to 13; 0 and 14 get the range message, and an empty box gets the "must
// be a number" message.
TEST_F(TransactionWindow, PeriodsAreCheckedOnLeavingTheBox) {
    auto& maint = openTransaction(asset, true, -1);
    // Leaving the date fills and locks the period; it is opened again to be typed into.
    leave(maint.Text8, maint.Text9);
    maint.Text10->setEnabled(true);
    struct Case {
        const char* typed;
        const char* message;
    };
    const Case cases[] = {{"0", "Period must be between 1 and 13. Please check."},
                          {"14", "Period must be between 1 and 13. Please check."},
                          {"", "Period must be a number between 1 and 13. Please check."},
                          {"13", nullptr},
                          {"1", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        maint.Text10->setText(c.typed);
        if (c.message) dialogs->expectMsgBox(c.message, MbCritical, IdOK);
        // Each typed value is checked when the focus leaves the box.
        leave(maint.Text10, maint.Text9);
        EXPECT_TRUE(dialogs->verifyAllShown());
    }
}

// Typed from the keyboard alone: Tab out of the date fills and locks the fiscal year and
// period that the focus has just gone to, and the focus goes on to the work order, so
// what is typed next lands there (not in the asset or the date, and not nowhere).
TEST_F(TransactionWindow, TabFromTheDateGoesOnToTheWorkOrderPastTheYearAndPeriodItLocks) {
    using fu::test::pressFocusedKey;
    using fu::test::typeFocused;
    // The keyboard path is checked for both ways of starting a new transaction.
    for (const bool fromList : {false, true}) {
        SCOPED_TRACE(fromList ? "a new transaction from the list's Insert" : "a new transaction for an asset");
        frmTransactionMaint* maint = nullptr;
        // From the list the asset box is open, so the asset is typed there and Tab moves on to the
        // date.
        if (fromList) {
            auto& list = showList();
            int key = KeyInsert;
            emit list.grdTransactions->KeyDown(key, 0);
            settle();
            maint = Forms::existing<frmTransactionMaint>();
        } else {
            maint = &openTransaction(asset, true, -1);
        }
        ASSERT_NE(maint, nullptr);
        // The window is activated so that the simulated key presses reach the widget that has the
        // focus in it.
        maint->activateWindow();
        settle();
        if (fromList) {
            maint->txtAssetID->SetFocus();
            settle();
            typeFocused(asset);
            pressFocusedKey(Qt::Key_Tab);
            settle();
        } else {
            maint->Text8->SetFocus();
            settle();
        }
        // Both paths have to put the typing position in the date box before the date is typed.
        ASSERT_TRUE(maint->Text8->editor()->hasFocus());
        typeFocused("6/20/2026");
        pressFocusedKey(Qt::Key_Tab);
        settle();
        // 6/20/2026 lies in fiscal 2026, period 6, and both boxes end up locked.
        EXPECT_EQ(maint->Text11->Text(), "2026");
        EXPECT_EQ(maint->Text10->Text(), "6");
        EXPECT_FALSE(maint->Text11->isEnabled());
        EXPECT_FALSE(maint->Text10->isEnabled());
        EXPECT_TRUE(maint->Text9->editor()->hasFocus());
        typeFocused("WO-9");
        // Tab from the work order moves to the mileage box, so the 1234 typed next lands in
        // MaskEdBox3.
        pressFocusedKey(Qt::Key_Tab);
        settle();
        typeFocused("1234");
        EXPECT_EQ(maint->Text9->Text(), "WO-9");
        EXPECT_EQ(maint->MaskEdBox3->Text(), "1234");
        EXPECT_EQ(maint->txtAssetID->Text(), asset);
        EXPECT_EQ(maint->Text8->Text(), "6/20/2026");
        // Shift+Tab goes back over the locked boxes to the date.
        pressFocusedKey(Qt::Key_Backtab, Qt::ShiftModifier);
        pressFocusedKey(Qt::Key_Backtab, Qt::ShiftModifier);
        settle();
        EXPECT_TRUE(maint->Text8->editor()->hasFocus());
        maint->CancelButton_Click();
        settle();
        // Only the list path opened a list; it is unloaded so the next pass starts from a fresh
        // showList.
        if (auto* list = Forms::existing<frmTransactionList>()) list->Unload();
        settle();
    }
}

// A date inside a fiscal period fills and locks the year and period; a date outside every period
// shows a message and leaves both boxes open.
TEST_F(TransactionWindow, ADateOutsideEveryFiscalPeriodLeavesYearAndPeriodOpen) {
    auto& maint = openTransaction(asset, true, -1);
    // 6/1/2026 falls in fiscal 2026, period 6.
    maint.Text8->setText("6/1/2026");
    leave(maint.Text8, maint.Text9);
    EXPECT_EQ(maint.Text11->Text(), "2026");
    EXPECT_EQ(maint.Text10->Text(), "6");
    EXPECT_FALSE(maint.Text11->isEnabled());
    EXPECT_FALSE(maint.Text10->isEnabled());
    // 2/3/2027 falls in no fiscal period, so an information message is expected.
    maint.Text8->setText("2/3/2027");
    dialogs->expectMsgBox(
        "That date is not in a valid fiscal period. If you need to set up fiscal periods, go to Administration, "
        "Auxiliary Tables, and Fiscal Periods.",
        MbInformation, IdOK);
    leave(maint.Text8, maint.Text9);
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_TRUE(maint.Text11->isEnabled());
    EXPECT_TRUE(maint.Text10->isEnabled());
    settle();
    // After the message, the focus is sent back to the date box.
    EXPECT_TRUE(maint.Text8->editor()->hasFocus());
    // Cancelling on the way out shows nothing.
    emit maint.CancelButton->MouseDown(1, 0, 0, 0);
    leave(maint.Text8, maint.Text9);
    maint.CancelButton_Click();
    settle();
}

TEST_F(TransactionWindow, AnExistingTransactionMayBeDatedBeforeTheCloseOutDateWhenAPeriodHoldsTheDate) {
    // A period covering December 2025 gives 12/31/2025 a fiscal year and period.
    execute(mainPath,
            "INSERT INTO [Fiscal Periods] ([Fiscal Year], [Period], [Start Date], [End Date]) VALUES (2025, 12, "
            "#12/1/2025#, #12/31/2025#)");
    auto& maint = openTransaction(asset, true, -1);
    const long id = maint.DataID;
    maint.Text8->setText("12/31/2025");
    // A new transaction is still refused a date before the close-out date, even though a period
    // holds that date.
    dialogs->expectMsgBox("That date is before the transaction close out date.", MbCritical, IdOK);
    maint.OKButton_Click();
    maint.Text8->setText("1/1/2026");  // the close-out date itself is allowed
    maint.OKButton_Click();
    settle();
    ASSERT_EQ(Forms::existing<frmTransactionMaint>(), nullptr);
    // Reopened as an existing row (false with its ID), where the earlier date is accepted.
    auto& again = openTransaction(asset, false, id);
    EXPECT_FALSE(again.IsNewTransaction());
    again.Text8->setText("12/31/2025");
    again.OKButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmTransactionMaint>(), nullptr);
    // The edit saves year 2025 and period 12, and fills Updated By and Last Updated, which a first
    // save leaves empty.
    EXPECT_EQ(rows(mainPath,
                   "SELECT [Year], [Period], [Updated By], [Last Updated] FROM [Maintenance Transactions] "
                   "WHERE ID = " +
                       std::to_string(id)),
              "2025|12|ann|" + nowIso() + ";");
}

TEST_F(TransactionWindow, WithoutInternalPricingTheInternalFrameGoesAndTheOthersMoveToItsPlace) {
    // With internal fuel switched off in Parameters, the window hides its internal-pricing frame.
    execute(mainPath, "UPDATE [Parameters] SET [Internal_Fuel_Available] = FALSE WHERE ID = 1");
    auto& maint = openTransaction(asset, true, -1);
    // fraTab(1) is the internal frame: fraTab(0) takes its left and top, and Frame1 takes its
    // left, placed below fraTab(0).
    Frame* internal = maint.fraTab(1);
    EXPECT_TRUE(internal->isHidden());
    EXPECT_EQ(maint.fraTab(0)->Left(), internal->Left());
    EXPECT_EQ(maint.Frame1->Left(), internal->Left());
    EXPECT_EQ(maint.fraTab(0)->Top(), internal->Top());
    EXPECT_GT(maint.Frame1->Top(), maint.fraTab(0)->Top());
    // The hidden boxes are still checked, and saved as 0.
    maint.MaskedEdit9->setText("bad");
    dialogs->expectMsgBox("The oil cost is not numeric. Please check.", MbCritical, IdOK);
    maint.OKButton_Click();
    settle();
    // Once emptied, the hidden amounts are saved as 0, as the expected row shows.
    maint.MaskedEdit9->setText("");
    const long id = maint.DataID;
    maint.OKButton_Click();
    settle();
    EXPECT_EQ(
        rows(mainPath, "SELECT [Oil Cost], [Internal Fuel Cost], [Time] FROM [Maintenance Transactions] WHERE ID = " +
                           std::to_string(id)),
        "0|0|0;");
}

TEST_F(TransactionWindow, AnOlderRowsEmptyAmountsCountAsZeroAndAreSavedAsZero) {
    // An older row written with only the asset, date and type, so all of its amounts are Null.
    execute(mainPath, "INSERT INTO [Maintenance Transactions] ([Asset ID], [Transaction Date], [Type_ID]) VALUES ('" +
                          asset + "', #6/10/2026#, 0)");
    // The highest ID is taken as the row just inserted.
    const long id = std::stol(scalar(mainPath, "SELECT MAX(ID) FROM [Maintenance Transactions]"));
    auto& maint = openTransaction(asset, false, id);
    // A Null cost shows as an empty box, so leaving the hours prices it: 2 × 25 = 50.
    EXPECT_EQ(maint.MaskEdBox1->Text(), "");
    maint.MaskEdBox2->setText("2");
    leave(maint.MaskEdBox2, maint.Text9);
    EXPECT_EQ(maint.MaskEdBox1->Text(), "50");
    maint.OKButton_Click();
    settle();
    // Every Null amount is saved as 0, while mileage and work order, which are not amounts, stay
    // Null.
    EXPECT_EQ(rows(mainPath,
                   "SELECT [Internal Fuel Cost], [Internal Fuel Units], [Outside Cost], [Outside Fuel Units], "
                   "[Outside Fuel Cost], [Outside Oil Cost], [Outside Oil Units], [Oil Cost], [Oil], [Parts Cost], "
                   "[Time], [Internal Time Cost], [Mileage], [Work Order Number] FROM [Maintenance Transactions] "
                   "WHERE ID = " +
                       std::to_string(id)),
              "0|0|0|0|0|0|0|0|0|0|2|50|Null|Null;");
}

}  // namespace
}  // namespace ledger_test
