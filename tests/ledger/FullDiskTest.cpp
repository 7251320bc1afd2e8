// The program on a full disk: a transaction saved and a posting run with a few KB free
// show the disk's error, keep every row as it was, and the program goes on; with room
// again the same save and run go through.
#include <memory>
#include <string>

#include "LedgerTestSupport.h"
#include "SmallFileSystem.h"
#include "ledger/frmRePost.h"
#include "ledger/frmTransactionMaint.h"
#include "platform/db/Engine.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/TextBox.h"

namespace ledger_test {
namespace {

using namespace fu::forms;

class FullDisk : public LedgerTest {
protected:
    void SetUp() override {
        fu::test::ProgramWindowTest::SetUp();
        // Room for the delivered databases and their lock files (6 MiB each, reserved when
        // the first session makes them), before the disk is filled.
        disk = std::make_unique<fu::test::SmallFileSystem>(48 << 20);
        if (!disk->mounted()) GTEST_SKIP() << disk->reason();
        mainPath = fu::test::logOnToDeliveredCopy(disk->path());
    }
    void post() {
        auto& run = Forms::get<frmRePost>();
        run.Show();
        settle();
        run.cmdProceed_Click();
        settle();
    }
    // Every roll-up row and every transaction's posting stamp.
    std::string ledger() {
        std::string out;
        for (const char* table : {"Assets Period Costs", "Assets Annual Costs", "Assets Lifetime Costs",
                                  "Fuel Period Costs", "Fuel Annual Costs"})
            out += rows(mainPath, std::string("SELECT * FROM [") + table + "] ORDER BY ID") + "\n";
        return out + rows(mainPath, "SELECT ID, [When Posted] FROM [Maintenance Transactions] ORDER BY ID");
    }
    std::unique_ptr<fu::test::SmallFileSystem> disk;
};

TEST_F(FullDisk, ASaveAndAPostingRunWithAFewKilobytesFreeShowTheErrorKeepTheDataAndTheProgramGoesOn) {
    // Posted while there is room: the run on the full disk meets only the new transaction.
    dialogs->expectMsgBox("Posting is Complete.", MbInformation, IdOK);
    post();
    auto& maint = openTransaction(fuelledAsset(), true, -1);
    const std::string id = std::to_string(maint.DataID);
    const std::string row = "SELECT * FROM [Maintenance Transactions] WHERE ID = " + id;
    const std::string placeholder = rows(mainPath, row);
    maint.Text9->setText("WO-77");
    maint.Text2->setText("typed on a full disk");

    ASSERT_LE(disk->leaveFree(8 * 1024), 8u * 1024);
    dialogs->expectMsgBox(
        "Unknown error #3026 during record update.Not enough space on disk.\n\n** Update Failed **\nContact your "
        "System Administrator if this continues.",
        MbCritical, IdOK);
    maint.OKButton_Click();
    settle();
    EXPECT_NE(Forms::existing<frmTransactionMaint>(), nullptr) << "the window keeps the user's typing";
    EXPECT_EQ(rows(mainPath, row), placeholder);

    disk->makeRoom();
    maint.OKButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmTransactionMaint>(), nullptr);
    EXPECT_EQ(scalar(mainPath, "SELECT [Work Order Number] FROM [Maintenance Transactions] WHERE ID = " + id), "WO-77");

    const std::string before = ledger();
    ASSERT_LE(disk->leaveFree(8 * 1024), 8u * 1024);
    // The step's row locks have their room in the lock file (reserved when it was made), so
    // the disk meets the step at its commit: the posting run's message for a step that
    // failed outside a roll-up, then the count.
    dialogs->expectMsgBox("Unable to lock transaction for updating.", MbCritical, IdOK);
    dialogs->expectMsgBox(
        "Posting is Complete.\n1 transaction was not posted because of the errors shown; it stays unposted.",
        MbInformation, IdOK);
    post();
    EXPECT_EQ(Forms::existing<frmRePost>(), nullptr);
    EXPECT_EQ(ledger(), before);

    disk->makeRoom();
    EXPECT_TRUE(fu::db::checkIntegrity(mainPath));
    dialogs->expectMsgBox("Posting is Complete.", MbInformation, IdOK);
    post();
    EXPECT_NE(scalar(mainPath, "SELECT [When Posted] FROM [Maintenance Transactions] WHERE ID = " + id), "Null");
}

}  // namespace
}  // namespace ledger_test
