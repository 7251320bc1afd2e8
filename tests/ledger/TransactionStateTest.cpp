// The transaction window's states: held by another workstation (read-only, no OK), a
// posted transaction (its keys and amounts locked, kept on saving), and a row that is
// gone.
#include <gtest/gtest.h>

#include "LedgerTestSupport.h"
#include "ledger/frmTransactionMaint.h"
#include "platform/db/Session.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/TextBox.h"
#include "rules/Posting.h"

namespace ledger_test {
namespace {

using namespace fu::forms;

// Fixture for the window's states. Its helpers find the first posted transaction and its asset,
// and list the boxes a posted transaction locks.
class TransactionState : public LedgerTest {
protected:
    // The first posted demonstration transaction.
    std::string postedId() {
        // Returns an empty string when no transaction is posted.
        return scalar(mainPath,
                      "SELECT TOP 1 ID FROM [Maintenance Transactions] WHERE [When Posted] IS NOT NULL ORDER BY ID");
    }
    std::string assetOf(const std::string& id) {
        return scalar(mainPath, "SELECT [Asset ID] FROM [Maintenance Transactions] WHERE ID = " + id);
    }
    // Fifteen boxes: the date Text8, the year Text11, the period Text10 and the amount boxes.
    static std::vector<QWidget*> postingBoxes(frmTransactionMaint& m) {
        return {m.Text8,        m.Text11,      m.Text10,        m.MaskedEdit5, m.edtUnleadedCost,
                m.txtOilUnits,  m.MaskedEdit9, m.MaskEdBox2,    m.MaskEdBox1,  m.MaskedEdit3,
                m.MaskedEdit16, m.MaskedEdit1, m.txtOutsideOil, m.MaskedEdit2, m.MaskedEdit18};
    }
};

TEST_F(TransactionState, APostedTransactionLocksItsKeysAndAmountsAndKeepsThemWhenSaved) {
    const std::string id = postedId();
    ASSERT_NE(id, "");
    // The posting keys and amounts that must come through the save unchanged.
    const std::string keys =
        "SELECT [Year], [Period], [Transaction Date], [Internal Fuel Cost], [Outside Cost], "
        "[When Posted] FROM [Maintenance Transactions] WHERE ID = " +
        id;
    const std::string before = rows(mainPath, keys);
    auto& maint = openTransaction(assetOf(id), false, std::stol(id));
    ASSERT_TRUE(maint.IsPosted());
    // Every posting box is disabled; the object name shows which one failed.
    for (QWidget* box : postingBoxes(maint)) EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    // The work order, MaskEdBox3 and the notes stay editable.
    for (QWidget* box : std::vector<QWidget*>{maint.Text9, maint.MaskEdBox3, maint.Text2})
        EXPECT_TRUE(box->isEnabled()) << box->objectName().toStdString();
    EXPECT_TRUE(maint.UnpostOffered());
    EXPECT_TRUE(maint.cmdUnpost->isEnabled());
    // The fiscal periods change meanwhile: the posted keys stay what they were posted under.
    execute(mainPath, "UPDATE [Fiscal Periods] SET [Fiscal Year] = 2099");
    maint.Text2->setText("checked again");
    maint.Text9->setText("WO-99");
    maint.OKButton_Click();
    settle();
    // On success OK closes the window.
    EXPECT_EQ(Forms::existing<frmTransactionMaint>(), nullptr);
    EXPECT_EQ(rows(mainPath, keys), before);
    EXPECT_EQ(rows(mainPath,
                   "SELECT [Notes], [Work Order Number], [Updated By] FROM [Maintenance Transactions] WHERE ID "
                   "= " +
                       id),
              "checked again|WO-99|ann;");
}

TEST_F(TransactionState, OkChecksThePeriodAndYearThatAPostedTransactionKeeps) {
    // A posted transaction's date is not mapped again, so OK checks the period and the
    // year as they stand in their boxes.
    const std::string id = postedId();
    auto& maint = openTransaction(assetOf(id), false, std::stol(id));
    const std::string period = maint.Text10->Text();
    const std::string year = maint.Text11->Text();
    // Each case gives the box, the bad value and the expected message.
    struct Case {
        TextBox* box;
        const char* bad;
        const char* message;
    };
    // 14 is past 13, an empty period is not a number, and "20x6" is not numeric.
    const Case cases[] = {
        {maint.Text10, "14", "Period must be between 1 and 13. Please check."},
        {maint.Text10, "", "Period must be a number between 1 and 13. Please check."},
        {maint.Text11, "20x6", "The year is not numeric. Please check."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bad);
        c.box->setText(c.bad);
        dialogs->expectMsgBox(c.message, MbCritical, IdOK);
        maint.OKButton_Click();
        settle();
        EXPECT_TRUE(dialogs->verifyAllShown());
        ASSERT_NE(Forms::existing<frmTransactionMaint>(), nullptr);
        // Both boxes are restored after each case, so the next case has only one bad box.
        maint.Text10->setText(period);
        maint.Text11->setText(year);
    }
    // With both boxes restored, OK succeeds and closes the window.
    maint.OKButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmTransactionMaint>(), nullptr);
}

TEST_F(TransactionState, ATransactionHeldElsewhereOpensReadOnlyAndCancelChangesNothing) {
    const std::string id = postedId();
    fu::test::HelperProcess other(fu::test::kRowHolderMode, "WS-B");
    ASSERT_EQ(other.call("open " + mainPath), "ok");
    ASSERT_EQ(other.call("edit Maintenance Transactions|ID = " + id), "ok");
    // A full snapshot of the row, compared after Cancel.
    const std::string before = rows(mainPath, "SELECT * FROM [Maintenance Transactions] WHERE ID = " + id);
    // The lock message comes before lockedNotice.
    dialogs->expectMsgBox("Record is currently locked elsewhere.", MbInformation, IdOK);
    dialogs->expectMsgBox(lockedNotice, MbExclamation, IdOK);
    auto& maint = openTransaction(assetOf(id), false, std::stol(id));
    ASSERT_NE(Forms::existing<frmTransactionMaint>(), nullptr);
    EXPECT_TRUE(maint.OKButton->isHidden());
    EXPECT_TRUE(maint.IsPosted());
    // Unpost is not offered while another workstation holds the row.
    EXPECT_FALSE(maint.UnpostOffered());
    EXPECT_FALSE(maint.cmdUnpost->isEnabled());
    // An edit typed into the read-only window, which Cancel must drop.
    maint.Text2->setText("never saved");
    maint.CancelButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmTransactionMaint>(), nullptr);
    EXPECT_EQ(rows(mainPath, "SELECT * FROM [Maintenance Transactions] WHERE ID = " + id), before);
}

TEST_F(TransactionState, UnpostTakesTheRowOutOfItsRollUpsSavesTheEditsAndShowsItUnposted) {
    const std::string id = postedId();
    const std::string asset = assetOf(id);
    // The asset's lifetime totals, read before and after.
    const std::string lifetime =
        "SELECT [Total Internal Cost], [Total Outside Cost] FROM [Assets Lifetime Costs] WHERE [Asset ID] = '" + asset +
        "'";
    const std::string before = rows(mainPath, lifetime);
    auto& maint = openTransaction(asset, false, std::stol(id));
    ASSERT_TRUE(maint.cmdUnpost->isEnabled());
    maint.Text2->setText("unposted to fix the fuel");
    maint.cmdUnpost_Click();
    settle();
    ASSERT_NE(Forms::existing<frmTransactionMaint>(), nullptr) << "the window stays";
    // When Posted and Posted Fuel Type ID are Null, Updated By is set, and the notes typed before
    // Unpost are saved with it.
    EXPECT_EQ(rows(mainPath,
                   "SELECT [When Posted], [Posted Fuel Type ID], [Updated By], [Notes] FROM [Maintenance "
                   "Transactions] WHERE ID = " +
                       id),
              "Null|Null|ann|unposted to fix the fuel;");
    EXPECT_NE(rows(mainPath, lifetime), before);
    // Shown unposted: no stamp, its amounts open, Unpost no longer offered, the row
    // still held for editing.
    EXPECT_FALSE(maint.IsPosted());
    EXPECT_FALSE(maint.cmdUnpost->isEnabled());
    EXPECT_TRUE(maint.OKButton->isVisible());
    EXPECT_TRUE(maint.MaskedEdit18->isEnabled());
    fu::test::HelperProcess other(fu::test::kRowHolderMode, "WS-B");
    ASSERT_EQ(other.call("open " + mainPath), "ok");
    EXPECT_NE(other.call("edit Maintenance Transactions|ID = " + id), "ok") << "this window holds the row again";
    maint.CancelButton_Click();
    settle();
    // Posting it again brings the roll-ups back exactly.
    auto session = fu::db::Session::open(mainPath);
    ASSERT_EQ(fu::rules::postTransaction(*session, std::stol(id), fu::sys::DateTime::fromParts(2026, 6, 15)).outcome,
              fu::rules::PostingOutcome::Posted);
    EXPECT_EQ(rows(mainPath, lifetime), before);
}

TEST_F(TransactionState, UnpostOfATransactionWhoseAssetIsGoneSaysSoAndLeavesItPosted) {
    const std::string id = postedId();
    const std::string asset = assetOf(id);
    auto& maint = openTransaction(asset, false, std::stol(id));
    // Renames the asset in Vehicles so that the transaction's asset can no longer be found.
    execute(mainPath, "UPDATE [Vehicles] SET [Asset ID] = 'GONE-1' WHERE [Asset ID] = '" + asset + "'");
    // A snapshot of every roll-up row, which must not change.
    const std::string before = rows(mainPath, "SELECT * FROM [Assets Lifetime Costs]");
    dialogs->expectMsgBox("Unable to unpost transaction.", MbCritical, IdOK);
    maint.cmdUnpost_Click();
    settle();
    // When Posted is still set.
    EXPECT_NE(scalar(mainPath, "SELECT [When Posted] FROM [Maintenance Transactions] WHERE ID = " + id), "Null");
    EXPECT_EQ(rows(mainPath, "SELECT * FROM [Assets Lifetime Costs]"), before);
    EXPECT_TRUE(maint.IsPosted());
    EXPECT_TRUE(maint.cmdUnpost->isEnabled());
}

TEST_F(TransactionState, AnUnpostedTransactionIsOpenToChangeAndOffersNoUnpost) {
    auto& maint = openTransaction(fuelledAsset(), true, -1);
    EXPECT_FALSE(maint.IsPosted());
    for (QWidget* box : postingBoxes(maint)) {
        if (box == maint.Text11 || box == maint.Text10) continue;  // set by the date's period
        EXPECT_TRUE(box->isEnabled()) << box->objectName().toStdString();
    }
    EXPECT_FALSE(maint.UnpostOffered());
    EXPECT_FALSE(maint.cmdUnpost->isEnabled());
}

// No transaction has ID 987654, so opening it shows the re-read error naming that ID and the
// window closes.
TEST_F(TransactionState, AVanishedTransactionClosesTheWindowWithTheRereadMessage) {
    dialogs->expectMsgBox("Internal Error. Unable to re-read Transaction #987654's record.", MbOKOnly, IdOK);
    openTransaction("ANY", false, 987654);
    EXPECT_EQ(Forms::existing<frmTransactionMaint>(), nullptr);
}

}  // namespace
}  // namespace ledger_test
