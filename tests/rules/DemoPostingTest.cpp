// The delivered demonstration data posted again with the posting step: from empty
// roll-ups it gives exactly what the builder delivered; unposting every transaction
// brings every amount back to exactly 0; unposting one and posting it again restores
// the roll-ups exactly.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "DeliveredFolder.h"
#include "PostingTestDb.h"
#include "platform/db/TransactionScope.h"

namespace {

namespace fs = std::filesystem;
using namespace fu::test::posting;
using fu::rules::PostingOutcome;

// A transaction that the delivered data has posted, with its When Posted moment, so the tests post
// and unpost it at that same moment.
struct Posted {
    std::int64_t id;
    DateTime when;
};

// Works on a copy of the delivered main database in the test's own data folder, so the tests'
// changes never reach the delivered file.
class DemoPosting : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        fs::copy_file(fu::test::deliveredFolder() / fu::release::kMainDatabase, dataDir() / fu::release::kMainDatabase);
        s = Session::open(dataPath(fu::release::kMainDatabase));
        // The rows are read in ID order, so the groups and the picks below come out the same on
        // each run.
        fu::db::Cursor c = s->query(
            "SELECT [ID], [When Posted] FROM [Maintenance Transactions] WHERE [When Posted] IS NOT NULL ORDER BY [ID]",
            {}, fu::db::CursorKind::Snapshot);
        for (std::size_t i = 0; i < c.size(); ++i) {
            const fu::db::Row r = *c.row(i);
            posted.push_back(Posted{r[0].toLong(), r[1].toDate()});
        }
    }
    void TearDown() override {
        s.reset();
        FuTest::TearDown();
    }

    // Tests that delete and rebuild the roll-up rows compare with withKeys false, leaving the key
    // fields out of the comparison. The restore test keeps its rows and compares with the keys.
    std::string rollUps(bool withKeys = true) {
        return contentsOf(*s, {std::begin(kRollUpTables), std::end(kRollUpTables)}, withKeys);
    }

    // Runs the step for each transaction, a few to an outer transaction so the file
    // is synced once per group; each step's own transaction joins it.
    template <typename Step>
    void forEachPosted(Step step) {
        // Groups of 16: for example, 50 transactions make groups of 16, 16, 16 and 2.
        for (std::size_t first = 0; first < posted.size(); first += 16) {
            fu::db::TransactionScope group(*s);
            for (std::size_t i = first; i < posted.size() && i < first + 16; ++i) step(posted[i]);
            group.commit();
        }
    }

    std::unique_ptr<Session> s;
    std::vector<Posted> posted;
};

TEST_F(DemoPosting, PostingFromEmptyRollUpsGivesWhatTheBuilderDelivered) {
    ASSERT_GE(posted.size(), 50u);
    const std::string deliveredRollUps = rollUps(false);
    const std::string deliveredTransactions = contentsOf(*s, {"Maintenance Transactions"});
    // Clears every roll-up row and marks each posted transaction unposted with zero totals, so
    // that posting starts from nothing.
    for (const char* table : kRollUpTables) s->execute(std::string("DELETE * FROM [") + table + "]");
    s->execute(
        "UPDATE [Maintenance Transactions] SET [When Posted] = Null, [Total Internal Cost] = 0, "
        "[Total Outside Cost] = 0 WHERE [When Posted] IS NOT Null");
    ASSERT_EQ(rollUps(), "");

    forEachPosted([&](const Posted& p) {
        // Posting at the delivered moment makes When Posted come out as delivered, so the
        // transactions table must compare equal as well.
        EXPECT_EQ(fu::rules::postTransaction(*s, p.id, p.when).outcome, PostingOutcome::Posted) << p.id;
    });
    EXPECT_EQ(rollUps(false), deliveredRollUps);
    EXPECT_EQ(contentsOf(*s, {"Maintenance Transactions"}), deliveredTransactions);
}

TEST_F(DemoPosting, UnpostingEveryTransactionBringsEveryAmountBackToExactlyZero) {
    // Taken before unposting, to show that unposting zeroes the rows and removes none.
    const std::size_t rowsBefore = rowsOf(*s, "Assets Period Costs").size();
    forEachPosted([&](const Posted& p) {
        EXPECT_EQ(fu::rules::unpostTransaction(*s, p.id, "Admin", p.when).outcome, PostingOutcome::Unposted) << p.id;
    });
    std::size_t amounts = 0;
    for (const fu::rules::RollUpTable& table : fu::rules::rollUpTables()) {
        const std::vector<Values> rows = rowsOf(*s, table.table);
        EXPECT_FALSE(rows.empty()) << table.table << ": rows stay when they fall to zero";
        for (const Values& row : rows) {
            for (const fu::rules::RollUpAmount& a : table.amounts) {
                const Variant v = fu::db::valueOf(row, a.rollUpField);
                ASSERT_FALSE(v.isNull()) << table.table << "." << a.rollUpField;
                // Currency is compared as its scaled integer and other amounts as an exact 0.0, so
                // any leftover from rounding fails the test.
                if (v.kind() == Variant::Kind::Currency)
                    EXPECT_EQ(v.currencyScaled(), 0) << table.table << "." << a.rollUpField;
                else
                    EXPECT_EQ(v.toDouble(), 0.0) << table.table << "." << a.rollUpField;
                ++amounts;
            }
        }
    }
    // Ensures that the loops really checked many amounts, not an empty set.
    EXPECT_GT(amounts, 500u);
    EXPECT_EQ(rowsOf(*s, "Assets Period Costs").size(), rowsBefore);
}

TEST_F(DemoPosting, UnpostingOneAndPostingItAgainRestoresTheRollUpsExactly) {
    ASSERT_GE(posted.size(), 4u);
    const std::string delivered = rollUps();
    // The first and the last posted, and two from the middle.
    std::vector<Posted> some{posted.front(), posted[posted.size() / 3], posted[posted.size() / 2], posted.back()};
    for (const Posted& p : some) {
        SCOPED_TRACE(p.id);
        ASSERT_EQ(fu::rules::unpostTransaction(*s, p.id, "Admin", p.when).outcome, PostingOutcome::Unposted);
        // Unposting must change the roll-ups; otherwise the restore check after it would prove
        // nothing.
        EXPECT_NE(rollUps(), delivered);
        ASSERT_EQ(fu::rules::postTransaction(*s, p.id, p.when).outcome, PostingOutcome::Posted);
        EXPECT_EQ(rollUps(), delivered);
    }
}

}  // namespace
