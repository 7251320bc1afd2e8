// Unposting one transaction and the posting run's step for one, as the windows call
// them: on the caller's session, with their messages, waits and refusals.

#include <memory>
#include <string>

#include "SharedTestSupport.h"
#include "builder/DeliveredSchema.h"
#include "platform/db/Engine.h"
#include "platform/db/RowValues.h"
#include "platform/db/Session.h"
#include "rules/Money.h"
#include "shared/KDGlobals.h"
#include "shared/LockWait.h"
#include "shared/TollbrakenGlobals.h"

namespace shared_test {
namespace {

using fu::db::Variant;
using fu::rules::Money;
using namespace fu::forms;

// Builds a fresh main database for each test with only the tables posting touches. It adds one
// vehicle of fuel type 1 and one unposted transaction in period 2 of 2026, and keeps one session
// open as the caller's.
class PostingProcedures : public SharedTest {
protected:
    void SetUp() override {
        SharedTest::SetUp();
        path = dataPath("KD.MDB");
        fu::db::createDatabase(path);
        s = fu::db::Session::open(path);
        const fu::release::DatabaseDef* kd = fu::release::deliveredDatabase(fu::release::kMainDatabase);
        for (const char* table : {"Vehicles", "Maintenance Transactions", "Assets Period Costs", "Assets Annual Costs",
                                  "Assets Lifetime Costs", "Fuel Period Costs", "Fuel Annual Costs"})
            s->createTable(*kd->table(table));
        // The name that unposting records in Updated By.
        TollbrakenGlobals::CurrentUserName = "ann";
        s->insertRow("Vehicles", {{"Asset ID", Variant("PW-101")}, {"Fuel Type", Variant(1L)}});
        // Fuel 15.75 and parts 25.00 are the amounts posting adds to the roll-ups and unposting
        // takes away.
        id = s->insertRow("Maintenance Transactions",
                          {{"Asset ID", Variant("PW-101")},
                           {"Transaction Date", Variant(fu::sys::DateTime::fromParts(2026, 2, 10))},
                           {"Year", Variant(2026)},
                           {"Period", Variant(2)},
                           {"Internal Fuel Units", Variant(5.0)},
                           {"Internal Fuel Cost", Money::fromCents(1575).toVariant()},
                           {"Parts Cost", Money::fromCents(2500).toVariant()}});
    }
    void TearDown() override {
        // The session is closed before the base class tears down, so nothing keeps the database
        // open then.
        s.reset();
        SharedTest::TearDown();
    }
    // Every roll-up row and the transaction's stamp, as text.
    std::string contents() {
        std::string out;
        for (const char* table : {"Assets Period Costs", "Assets Annual Costs", "Assets Lifetime Costs",
                                  "Fuel Period Costs", "Fuel Annual Costs", "Maintenance Transactions"}) {
            // Snapshot cursors read the rows as they stand. Comparing the whole text catches any
            // change to any roll-up row or to the transaction.
            fu::db::Cursor c = s->query(std::string("SELECT * FROM [") + table + "]", {}, fu::db::CursorKind::Snapshot);
            for (std::size_t i = 0; i < c.size(); ++i) {
                out += table;
                const fu::db::Row row = *c.row(i);
                for (const Variant& v : row) out += "|" + v.debugText();
                out += "\n";
            }
        }
        return out;
    }
    std::string whenPosted() { return stamp("When Posted"); }
    std::string stamp(const std::string& column) {
        fu::db::Cursor c = s->query("SELECT [" + column + "] FROM [Maintenance Transactions] WHERE ID = ?",
                                    {Variant(static_cast<long long>(id))}, fu::db::CursorKind::Snapshot);
        // Assumes the transaction row exists, because row(0) is read without a size check.
        return (*c.row(0))[0].debugText();
    }
    // Asserts rather than expects, so a test stops at the first posting that does not go through.
    void post() { ASSERT_EQ(KDGlobals::PostTransaction(*s, static_cast<long>(id)), KDGlobals::PostingStep::Posted); }

    std::string path;
    std::unique_ptr<fu::db::Session> s;
    std::int64_t id = 0;
};

TEST_F(PostingProcedures, UnpostOnTheSessionHoldingTheRowClearsTheStampAndKeepsItsHold) {
    const std::string before = contents();
    post();
    // Taken on the same session that then unposts, as a window already editing the row would hold
    // it.
    s->lockRow("Maintenance Transactions", id);  // the caller's own edit of the row
    bool unposted = false;
    KDGlobals::UnpostTransaction(*s, static_cast<long>(id), unposted);
    EXPECT_TRUE(unposted);
    EXPECT_EQ(whenPosted(), Variant::null().debugText());
    EXPECT_EQ(stamp("Updated By"), Variant("ann").debugText());
    EXPECT_TRUE(s->holdsRowLock("Maintenance Transactions", id)) << "the caller's edit goes on";
    s->unlockRow("Maintenance Transactions", id);
    // Posting it again gives the same roll-ups as the first posting.
    post();
    const std::string reposted = contents();
    // Unposting and posting once more must give back exactly the roll-ups of the first repost, so
    // the round trip loses nothing.
    KDGlobals::UnpostTransaction(*s, static_cast<long>(id), unposted);
    post();
    EXPECT_EQ(contents(), reposted);
    // Differs from the start because a posted transaction carries its stamp and its roll-up rows.
    EXPECT_NE(contents(), before);
}

TEST_F(PostingProcedures, UnpostingARowNotPostedIsFalseAndSilent) {
    const std::string before = contents();
    bool unposted = true;
    KDGlobals::UnpostTransaction(*s, static_cast<long>(id), unposted);
    EXPECT_FALSE(unposted);
    // An ID with no row behaves like an unposted one: false, no message and nothing written.
    KDGlobals::UnpostTransaction(*s, static_cast<long>(id) + 99, unposted);
    EXPECT_FALSE(unposted);
    EXPECT_EQ(contents(), before);
}

TEST_F(PostingProcedures, MissingRollUpRowsAreNamedAndTheOthersReduced) {
    post();
    // With both fuel roll-ups gone, each missing one gets its own critical message. The unpost
    // still completes and the asset roll-ups are reduced.
    s->execute("DELETE FROM [Fuel Period Costs]");
    s->execute("DELETE FROM [Fuel Annual Costs]");
    dialogs->expectMsgBox("Could not find Fuel Period Cost record.", MbCritical, IdOK);
    dialogs->expectMsgBox("Could not find Fuel Annual Cost record.", MbCritical, IdOK);
    bool unposted = false;
    KDGlobals::UnpostTransaction(*s, static_cast<long>(id), unposted);
    EXPECT_TRUE(unposted);
    fu::db::Cursor c =
        s->query("SELECT [Internal Parts Cost] FROM [Assets Lifetime Costs]", {}, fu::db::CursorKind::Snapshot);
    // The lifetime row's internal parts cost is back to zero after the reduction.
    EXPECT_EQ(Money::fromVariant((*c.row(0))[0]), Money());
}

// Failures that leave the transaction posted and every roll-up as it was, each with
// its messages.
struct UnpostFailure {
    const char* name;
    const char* setUp;  // SQL run after posting
    std::vector<std::string> messages;
};

// Lets gtest print a failing parameter by its name.
void PrintTo(const UnpostFailure& f, std::ostream* os) { *os << f.name; }

class UnpostFailures : public PostingProcedures, public ::testing::WithParamInterface<UnpostFailure> {};

// The setUp SQL runs after posting, so the failure is met while unposting a real posting; before
// is taken after that SQL has run.
TEST_P(UnpostFailures, LeaveTheTransactionPostedAndTheRollUpsUnchanged) {
    post();
    s->execute(GetParam().setUp);
    const std::string before = contents();
    for (const std::string& m : GetParam().messages) dialogs->expectMsgBox(m, MbCritical, IdOK);
    bool unposted = true;
    KDGlobals::UnpostTransaction(*s, static_cast<long>(id), unposted);
    EXPECT_FALSE(unposted);
    EXPECT_EQ(contents(), before);
    // No transaction is left open after the failure.
    EXPECT_EQ(s->transactionLevel(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Shared, UnpostFailures,
    ::testing::Values(UnpostFailure{"AssetGone", "DELETE FROM [Vehicles]", {"Unable to unpost transaction."}},
                      // The lowest amount the currency range holds: taking 25.00 away goes past it, a
                      // refusal that is no lock, met after the asset rows were already reduced.
                      UnpostFailure{"FuelRowRefusesTheDifference",
                                    "UPDATE [Fuel Annual Costs] SET [Internal Cost] = -922337203685477",
                                    {"Unable to update Annual Fuel Costs.", "Unable to unpost transaction."}}),
    [](const ::testing::TestParamInfo<UnpostFailure>& info) { return info.param.name; });

TEST_F(PostingProcedures, ARollUpFailureWhilePostingLeavesTheRowUnpostedAndNamesTheRollUp) {
    // A fuel period row for the transaction's fuel type, year and period that already sits at the
    // top of the currency range, so adding this posting's fuel cost goes past it.
    s->insertRow("Fuel Period Costs", {{"Fuel Type ID", Variant(1L)},
                                       {"Fiscal Year", Variant(2026)},
                                       {"Period", Variant(2)},
                                       {"Internal Cost", Money::fromScaled(922337203685477LL * 10000).toVariant()}});
    const std::string before = contents();
    dialogs->expectMsgBox("Unable to update fuel's period costs.", MbCritical, IdOK);
    EXPECT_EQ(KDGlobals::PostTransaction(*s, static_cast<long>(id)), KDGlobals::PostingStep::Failed);
    // The failed posting leaves no stamp and no roll-up change.
    EXPECT_EQ(contents(), before);
}

TEST_F(PostingProcedures, ARowHeldByAnotherSessionOfThisProgramIsReportedOnceAndPassedOver) {
    // A second session on the same file, as another window of this program would hold.
    auto window = fu::db::Session::open(path);  // a window of this program holding the row
    window->lockRow("Maintenance Transactions", id);
    const std::string before = contents();
    dialogs->expectMsgBox(LockWait::kOwnLockMessage, MbExclamation, IdOK);
    // The own-lock message is shown once and the transaction is left unposted.
    EXPECT_EQ(KDGlobals::PostTransaction(*s, static_cast<long>(id)), KDGlobals::PostingStep::HeldHere);
    EXPECT_EQ(contents(), before);
    window->unlockRow("Maintenance Transactions", id);
    post();
    EXPECT_EQ(KDGlobals::PostTransaction(*s, static_cast<long>(id)), KDGlobals::PostingStep::Passed)
        << "posted already: never twice";
}

}  // namespace
}  // namespace shared_test
