// Posting and unposting one transaction on a session: the totals, the five roll-ups,
// `When Posted`, and that a step commits all of it or nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PostingTestDb.h"
#include "platform/db/Errors.h"
#include "platform/system/RuntimeError.h"

namespace {

using namespace fu::test::posting;
using fu::rules::PostingOutcome;
using fu::rules::PostingResult;

// Single-transaction posting tests, with the PostingDb fixture used unchanged.
class Posting : public PostingDb {};

// The stored totals are ignored. Total Internal Cost held 999999 but must come out as the internal
// amounts 1000 + 200 + 4500 + 33 = 5733 cents. Total Outside Cost must be 1798 + 5000 + 7 = 6805.
// After the step, its row lock is gone and the session has no open transaction.
TEST_F(Posting, StampsTheTransactionWithItsOwnTotalsAndTheTime) {
    addAsset("PW-101", Variant(1));
    const auto id = addTransaction("PW-101", 2026, 2,
                                   {{"Internal Fuel Cost", money(1000)},
                                    {"Oil Cost", money(200)},
                                    {"Internal Time Cost", money(4500)},
                                    {"Parts Cost", money(33)},
                                    {"Outside Oil Cost", money(1798)},
                                    {"Outside Fuel Cost", money(5000)},
                                    {"Outside Cost", money(7)},
                                    {"Total Internal Cost", money(999999)}});
    EXPECT_EQ(post(id).outcome, PostingOutcome::Posted);
    const Values t = transaction(id);
    EXPECT_EQ(fu::db::valueOf(t, "When Posted"), Variant(kWhen));
    EXPECT_EQ(moneyOf(t, "Total Internal Cost"), Money::fromCents(5733)) << "recomputed, whatever it held";
    EXPECT_EQ(moneyOf(t, "Total Outside Cost"), Money::fromCents(6805));
    EXPECT_TRUE(fu::db::valueOf(t, "Updated By").isNull()) << "posting leaves the audit fields alone";
    EXPECT_FALSE(s->holdsRowLock("Maintenance Transactions", id)) << "the step's lock ends with it";
    EXPECT_EQ(s->transactionLevel(), 0);
}

// With no amounts given, each table rollUpTables lists still gets exactly one row, and every
// amount field it names holds a non-null zero. The fuel period row carries the asset's fuel type
// 2.
TEST_F(Posting, AZeroTransactionStillCreatesItsFiveRowsWithZeroAmounts) {
    addAsset("PW-101", Variant(2));
    EXPECT_EQ(post(addTransaction("PW-101", 2026, 2)).outcome, PostingOutcome::Posted);
    for (const fu::rules::RollUpTable& table : fu::rules::rollUpTables()) {
        const std::vector<Values> r = rows(table.table);
        ASSERT_EQ(r.size(), 1u) << table.table;
        for (const fu::rules::RollUpAmount& a : table.amounts) {
            const Variant v = fu::db::valueOf(r[0], a.rollUpField);
            EXPECT_FALSE(v.isNull()) << table.table << "." << a.rollUpField;
            EXPECT_EQ(v.toDouble(), 0.0) << table.table << "." << a.rollUpField;
        }
    }
    EXPECT_EQ(fu::db::valueOf(rows("Fuel Period Costs")[0], "Fuel Type ID").toLong(), 2);
}

// Periods 2 and 3 get a row each, and both share the one annual and one lifetime row. The annual
// row sums 1.5 + 2.0 = 3.5 hours and 63.75 + 85.00 = 148.75 in time cost. "pw-101" finds the same
// asset as "PW-101".
TEST_F(Posting, TwoPeriodsOfOneYearGiveTwoPeriodRowsOneAnnualAndOneLifetimeRow) {
    addAsset("PW-101", Variant(1));
    const auto a = addTransaction("PW-101", 2026, 2, {{"Time", Variant(1.5)}, {"Internal Time Cost", money(6375)}});
    // Asset codes match without regard to case, as the index finds them.
    const auto b = addTransaction("pw-101", 2026, 3, {{"Time", Variant(2.0)}, {"Internal Time Cost", money(8500)}});
    ASSERT_EQ(post(a).outcome, PostingOutcome::Posted);
    ASSERT_EQ(post(b).outcome, PostingOutcome::Posted);
    EXPECT_EQ(rows("Assets Period Costs").size(), 2u);
    ASSERT_EQ(rows("Assets Annual Costs").size(), 1u);
    ASSERT_EQ(rows("Assets Lifetime Costs").size(), 1u);
    EXPECT_EQ(rows("Fuel Period Costs").size(), 2u);
    EXPECT_EQ(rows("Fuel Annual Costs").size(), 1u);
    const Values annual = rows("Assets Annual Costs")[0];
    EXPECT_EQ(unitsOf(annual, "Internal Time"), 3.5);
    EXPECT_EQ(moneyOf(annual, "Internal Time Cost"), Money::fromCents(14875));
    EXPECT_EQ(moneyOf(rows("Assets Lifetime Costs")[0], "Total Internal Cost"), Money::fromCents(14875));
}

// Outside oil of 17.98, with 2.0 outside oil units, adds only to the asset's Total Outside Cost.
// It does not reach outside parts, outside fuel, Oil Units, or the fuel roll-ups.
TEST_F(Posting, OutsideOilReachesTheAssetsOnlyThroughTheOutsideTotal) {
    addAsset("PW-101", Variant(1));
    const auto id =
        addTransaction("PW-101", 2026, 2, {{"Outside Oil Cost", money(1798)}, {"Outside Oil Units", Variant(2.0)}});
    ASSERT_EQ(post(id).outcome, PostingOutcome::Posted);
    const Values lifetime = rows("Assets Lifetime Costs").at(0);
    EXPECT_EQ(moneyOf(lifetime, "Total Outside Cost"), Money::fromCents(1798));
    EXPECT_EQ(moneyOf(lifetime, "Outside Parts Cost"), Money());
    EXPECT_EQ(moneyOf(lifetime, "Outside Fuel Cost"), Money());
    EXPECT_EQ(unitsOf(lifetime, "Oil Units"), 0.0) << "oil units of our own stock only";
    EXPECT_EQ(moneyOf(rows("Fuel Annual Costs").at(0), "Outside Cost"), Money()) << "the fuel roll-ups carry no oil";
}

// Both assets burn fuel type 1, so their postings in the same period share one fuel period row:
// PW-101's 10 internal units and 31.50, and PW-102's 4.5 outside units and 15.98. Once PW-101
// moves to type 2, its next posting opens a second row for type 2, and type 1's row keeps its 10
// units.
TEST_F(Posting, AssetsOfOneFuelShareFuelRowsAndAFuelChangeMovesLaterPostings) {
    addAsset("PW-101", Variant(1));
    addAsset("PW-102", Variant(1));
    ASSERT_EQ(post(addTransaction("PW-101", 2026, 2,
                                  {{"Internal Fuel Units", Variant(10.0)}, {"Internal Fuel Cost", money(3150)}}))
                  .outcome,
              PostingOutcome::Posted);
    ASSERT_EQ(post(addTransaction("PW-102", 2026, 2,
                                  {{"Outside Fuel Units", Variant(4.5)}, {"Outside Fuel Cost", money(1598)}}))
                  .outcome,
              PostingOutcome::Posted);
    std::vector<Values> fuel = rows("Fuel Period Costs");
    ASSERT_EQ(fuel.size(), 1u);
    EXPECT_EQ(unitsOf(fuel[0], "Internal Units"), 10.0);
    EXPECT_EQ(unitsOf(fuel[0], "Outside Units"), 4.5);
    EXPECT_EQ(moneyOf(fuel[0], "Internal Cost"), Money::fromCents(3150));
    EXPECT_EQ(moneyOf(fuel[0], "Outside Cost"), Money::fromCents(1598));

    setFuelType("PW-101", Variant(2));  // the asset now burns diesel
    ASSERT_EQ(post(addTransaction("PW-101", 2026, 2, {{"Internal Fuel Units", Variant(1.0)}})).outcome,
              PostingOutcome::Posted);
    fuel = rows("Fuel Period Costs");
    ASSERT_EQ(fuel.size(), 2u);
    EXPECT_EQ(fu::db::valueOf(fuel[1], "Fuel Type ID").toLong(), 2);
    EXPECT_EQ(unitsOf(fuel[1], "Internal Units"), 1.0);
    EXPECT_EQ(unitsOf(fuel[0], "Internal Units"), 10.0);
}

// The second transaction has Parts Cost, Time and both stored totals set to Null. Posting must
// treat them as zero. The period row then keeps 25.00 and 1.0 hour with no field turned Null, and
// the transaction's total is written back as a zero amount rather than Null. Unposting it
// subtracts nothing.
TEST_F(Posting, NullAmountsCountAsZeroAndNeverEmptyATotal) {
    addAsset("PW-101", Variant(1));
    ASSERT_EQ(post(addTransaction("PW-101", 2026, 2, {{"Parts Cost", money(2500)}, {"Time", Variant(1.0)}})).outcome,
              PostingOutcome::Posted);
    // Every amount of the second one is empty, its stored totals too.
    const auto empty = addTransaction("PW-101", 2026, 2);
    s->execute(
        "UPDATE [Maintenance Transactions] SET [Parts Cost] = Null, [Time] = Null, "
        "[Total Internal Cost] = Null, [Total Outside Cost] = Null WHERE [ID] = ?",
        {Variant(static_cast<long long>(empty))});
    ASSERT_EQ(post(empty).outcome, PostingOutcome::Posted);
    const Values period = rows("Assets Period Costs").at(0);
    EXPECT_EQ(moneyOf(period, "Internal Parts Cost"), Money::fromCents(2500));
    EXPECT_EQ(moneyOf(period, "Total Internal Cost"), Money::fromCents(2500));
    EXPECT_EQ(unitsOf(period, "Internal Time"), 1.0);
    // Checks every field of the period row, not only the amounts named above.
    for (const auto& [name, value] : period) EXPECT_FALSE(value.isNull()) << name;
    EXPECT_EQ(fu::db::valueOf(transaction(empty), "Total Internal Cost"), Money().toVariant());

    ASSERT_EQ(unpost(empty).outcome, PostingOutcome::Unposted);
    EXPECT_EQ(moneyOf(rows("Assets Period Costs").at(0), "Internal Parts Cost"), Money::fromCents(2500));
}

// An asset whose fuel type is Null gets its asset roll-ups, but no fuel row is created. Unposting
// then reports no missing rows, because none were expected.
TEST_F(Posting, AnAssetWithoutAFuelTypePostsToTheAssetRollUpsOnly) {
    addAsset("EQ-1", Variant::null());
    const auto id = addTransaction("EQ-1", 2026, 4, {{"Internal Fuel Units", Variant(3.0)}});
    ASSERT_EQ(post(id).outcome, PostingOutcome::Posted);
    EXPECT_EQ(rows("Assets Period Costs").size(), 1u);
    EXPECT_EQ(rows("Assets Lifetime Costs").size(), 1u);
    EXPECT_TRUE(rows("Fuel Period Costs").empty());
    EXPECT_TRUE(rows("Fuel Annual Costs").empty());
    const PostingResult unposted = unpost(id);
    EXPECT_EQ(unposted.outcome, PostingOutcome::Unposted);
    EXPECT_TRUE(unposted.missingRows.empty()) << "no fuel row was ever due";
}

// An asset code that matches no asset gives NoAsset. An id of 100 past the only transaction gives
// NoTransaction for both post and unpost. The whole database text must match before and after, and
// no transaction may be left open.
TEST_F(Posting, NothingChangesForAMissingAssetOrTransaction) {
    const auto orphan = addTransaction("GONE-1", 2026, 2, {{"Parts Cost", money(100)}});
    const std::string before = contents();
    EXPECT_EQ(post(orphan).outcome, PostingOutcome::NoAsset);
    EXPECT_EQ(post(orphan + 100).outcome, PostingOutcome::NoTransaction);
    EXPECT_EQ(unpost(orphan + 100).outcome, PostingOutcome::NoTransaction);
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(s->transactionLevel(), 0);
}

// A second session on the same file posts the row first, stamped a minute before kWhen. Posting
// from s then returns AlreadyPosted and changes nothing, so lifetime parts stays 25.00 rather than
// doubling. Likewise, after the other session unposts, unposting from s returns NotPosted.
TEST_F(Posting, ARowPostedMeanwhileByAnotherWorkstationIsNotPostedTwice) {
    addAsset("PW-101", Variant(1));
    const auto id = addTransaction("PW-101", 2026, 2, {{"Parts Cost", money(2500)}});
    auto other = Session::open(path);
    ASSERT_EQ(fu::rules::postTransaction(*other, id, kWhen.addSeconds(-60)).outcome, PostingOutcome::Posted);
    const std::string before = contents();

    EXPECT_EQ(post(id).outcome, PostingOutcome::AlreadyPosted);
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(moneyOf(rows("Assets Lifetime Costs").at(0), "Internal Parts Cost"), Money::fromCents(2500));

    // Unposted meanwhile by the other one: unposting again changes nothing either.
    ASSERT_EQ(fu::rules::unpostTransaction(*other, id, "Other", kWhen).outcome, PostingOutcome::Unposted);
    const std::string unposted = contents();
    EXPECT_EQ(unpost(id).outcome, PostingOutcome::NotPosted);
    EXPECT_EQ(contents(), unposted);
}

// While another session holds the transaction's row lock, post throws an engine error that reports
// a lock conflict. The database is unchanged and no transaction is left open, so once the lock is
// released a plain retry posts.
TEST_F(Posting, ATransactionHeldByAnotherWorkstationIsALockErrorAndChangesNothing) {
    addAsset("PW-101", Variant(1));
    const auto id = addTransaction("PW-101", 2026, 2, {{"Parts Cost", money(2500)}});
    auto other = Session::open(path);
    other->lockRow("Maintenance Transactions", id);
    const std::string before = contents();
    try {
        post(id);
        ADD_FAILURE() << "posted a row another session holds";
    } catch (const fu::db::EngineError& e) {
        EXPECT_TRUE(e.isLockConflict());
    }
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(s->transactionLevel(), 0);
    other->unlockRow("Maintenance Transactions", id);
    EXPECT_EQ(post(id).outcome, PostingOutcome::Posted) << "the caller's retry goes through";
}

// A failure in the middle of the roll-up writes: the asset rows are already changed
// inside the step's transaction when the fourth roll-up fails.
struct MiddleFailure {
    const char* name;
    bool lockError;  // else the overflow error
};

// Lets gtest print a parameter by its name in failure messages.
void PrintTo(const MiddleFailure& f, std::ostream* os) { *os << f.name; }

class PostingFailure : public PostingDb, public ::testing::WithParamInterface<MiddleFailure> {};

// The first posting creates the fuel period row with 1.00. The second posting, 15.75 in internal
// fuel, then fails on that row. Either another session locks it, or its Internal Cost is set so
// that adding 15.75 passes the top of the currency range. Either way the database must equal its
// snapshot, the transaction stays unposted and the session has no open transaction. The other
// session must also be able to lock rows the failed step touched, so none of the step's locks are
// left behind.
TEST_P(PostingFailure, LeavesTheTransactionUnpostedAndEveryRollUpUnchanged) {
    addAsset("PW-101", Variant(1));
    ASSERT_EQ(post(addTransaction("PW-101", 2026, 2, {{"Internal Fuel Cost", money(100)}})).outcome,
              PostingOutcome::Posted);
    const auto id =
        addTransaction("PW-101", 2026, 2, {{"Internal Fuel Units", Variant(5.0)}, {"Internal Fuel Cost", money(1575)}});
    const std::int64_t fuelRow = fu::db::valueOf(rows("Fuel Period Costs").at(0), "ID").toLong();
    auto other = Session::open(path);
    if (GetParam().lockError) {
        other->lockRow("Fuel Period Costs", fuelRow);
    } else {
        // The largest whole amount the currency range holds; the posting's 15.75 goes beyond it.
        s->execute(
            "UPDATE [Fuel Period Costs] SET [Internal Cost] = ? WHERE [ID] = ?",
            {Money::fromScaled(922337203685477LL * 10000).toVariant(), Variant(static_cast<long long>(fuelRow))});
    }
    const std::string before = contents();

    try {
        post(id);
        ADD_FAILURE() << "no error";
    } catch (const fu::db::EngineError& e) {
        EXPECT_TRUE(GetParam().lockError);
        EXPECT_TRUE(e.isLockConflict());
    } catch (const fu::sys::RuntimeError& e) {
        EXPECT_FALSE(GetParam().lockError);
        EXPECT_EQ(e.number(), fu::rules::kOverflowError);
    }
    EXPECT_EQ(contents(), before);
    EXPECT_TRUE(fu::db::valueOf(transaction(id), "When Posted").isNull());
    EXPECT_EQ(s->transactionLevel(), 0);
    // No lock of the failed step is left behind.
    EXPECT_NO_THROW(other->lockRow("Maintenance Transactions", id));
    EXPECT_NO_THROW(
        other->lockRow("Assets Period Costs", fu::db::valueOf(rows("Assets Period Costs").at(0), "ID").toLong()));
}

// Runs the same test once per failure kind; each instance is named by its name field.
INSTANTIATE_TEST_SUITE_P(Rules, PostingFailure,
                         ::testing::Values(MiddleFailure{"RowLockedByAnotherWorkstation", true},
                                           MiddleFailure{"AmountBeyondTheCurrencyRange", false}),
                         [](const ::testing::TestParamInfo<MiddleFailure>& info) { return info.param.name; });

// After posting and unposting, each roll-up table keeps its one row with every amount back at 0.
// The transaction loses When Posted, shows Updated By "Clerk" and Last Updated one hour after
// kWhen, and keeps its stored totals, such as 17.98 outside.
TEST_F(Posting, UnpostingBringsAmountsBackToZeroKeepsTheRowsAndStampsTheRow) {
    addAsset("PW-101", Variant(1));
    const auto id = addTransaction("PW-101", 2026, 2,
                                   {{"Internal Fuel Units", Variant(12.5)},
                                    {"Internal Fuel Cost", money(3938)},
                                    {"Outside Oil Cost", money(1798)}});
    ASSERT_EQ(post(id).outcome, PostingOutcome::Posted);
    const PostingResult result = unpost(id);
    EXPECT_EQ(result.outcome, PostingOutcome::Unposted);
    EXPECT_TRUE(result.missingRows.empty());
    for (const char* table : kRollUpTables) {
        const std::vector<Values> r = rows(table);
        ASSERT_EQ(r.size(), 1u) << table;
        for (const fu::rules::RollUpTable& t : fu::rules::rollUpTables()) {
            if (t.table != std::string(table)) continue;
            for (const fu::rules::RollUpAmount& a : t.amounts)
                EXPECT_EQ(fu::db::valueOf(r[0], a.rollUpField).toDouble(), 0.0) << table << "." << a.rollUpField;
        }
    }
    const Values t = transaction(id);
    EXPECT_TRUE(fu::db::valueOf(t, "When Posted").isNull());
    EXPECT_EQ(fu::db::valueOf(t, "Updated By"), Variant("Clerk"));
    EXPECT_EQ(fu::db::valueOf(t, "Last Updated"), Variant(kWhen.addSeconds(3600)));
    EXPECT_EQ(moneyOf(t, "Total Outside Cost"), Money::fromCents(1798)) << "the stored totals stay";
}

// Posting records fuel type 1 in Posted Fuel Type ID. After the asset moves to type 3, unposting
// still takes its 4.0 units and 12.60 out of the type 1 rows, leaving `keep`'s 2.0 and 6.30 there.
// Type 3's rows, from PW-102, stay at 7.5 units and zero cost, and the recorded type is cleared.
TEST_F(Posting, AFuelTypeChangedSincePostingReducesTheOriginalFuelRowsAndNothingElse) {
    addAsset("PW-101", Variant(1));
    addAsset("PW-102", Variant(3));
    // Fuel type 3 has rows of its own, which must stay as they are.
    ASSERT_EQ(post(addTransaction("PW-102", 2026, 2, {{"Internal Fuel Units", Variant(7.5)}})).outcome,
              PostingOutcome::Posted);
    const auto keep =
        addTransaction("PW-101", 2026, 2, {{"Internal Fuel Units", Variant(2.0)}, {"Internal Fuel Cost", money(630)}});
    const auto id =
        addTransaction("PW-101", 2026, 2, {{"Internal Fuel Units", Variant(4.0)}, {"Internal Fuel Cost", money(1260)}});
    ASSERT_EQ(post(keep).outcome, PostingOutcome::Posted);
    ASSERT_EQ(post(id).outcome, PostingOutcome::Posted);
    EXPECT_EQ(fu::db::valueOf(transaction(id), "Posted Fuel Type ID").toLong(), 1);
    setFuelType("PW-101", Variant(3));

    const PostingResult result = unpost(id);
    EXPECT_EQ(result.outcome, PostingOutcome::Unposted);
    EXPECT_TRUE(result.missingRows.empty());
    for (const char* table : {"Fuel Period Costs", "Fuel Annual Costs"}) {
        const std::vector<Values> fuel = rows(table);
        ASSERT_EQ(fuel.size(), 2u) << table;
        for (const Values& row : fuel) {
            const long type = fu::db::valueOf(row, "Fuel Type ID").toLong();
            EXPECT_EQ(unitsOf(row, "Internal Units"), type == 1 ? 2.0 : 7.5) << table << " type " << type;
            EXPECT_EQ(moneyOf(row, "Internal Cost"), type == 1 ? Money::fromCents(630) : Money()) << table;
        }
    }
    for (const Values& lifetime : rows("Assets Lifetime Costs")) {
        // Lifetime rows are told apart by Asset ID rather than by their order.
        const bool first = fu::db::valueOf(lifetime, "Asset ID") == Variant("PW-101");
        EXPECT_EQ(unitsOf(lifetime, "Internal Fuel Units"), first ? 2.0 : 7.5);
    }
    const Values t = transaction(id);
    EXPECT_TRUE(fu::db::valueOf(t, "When Posted").isNull());
    EXPECT_TRUE(fu::db::valueOf(t, "Posted Fuel Type ID").isNull());
}

TEST_F(Posting, ARowPostedBeforeTheFuelTypeWasRecordedIsUnpostedUnderTheAssetsPresentOne) {
    addAsset("PW-101", Variant(1));
    const auto id =
        addTransaction("PW-101", 2026, 2, {{"Internal Fuel Units", Variant(4.0)}, {"Internal Fuel Cost", money(1260)}});
    ASSERT_EQ(post(id).outcome, PostingOutcome::Posted);
    // Posted Fuel Type ID is cleared on every row, so unposting falls back to the asset's present
    // type 3, which has no fuel rows. It still succeeds, reporting the two missing fuel rows with
    // their messages and reducing the asset rows. Type 1's fuel rows keep their 12.60.
    s->execute("UPDATE [Maintenance Transactions] SET [Posted Fuel Type ID] = Null");
    setFuelType("PW-101", Variant(3));  // no rows of fuel type 3 exist
    const PostingResult result = unpost(id);
    EXPECT_EQ(result.outcome, PostingOutcome::Unposted);
    ASSERT_EQ(result.missingRows.size(), 2u);
    EXPECT_STREQ(result.missingRows[0]->notFound, "Could not find Fuel Period Cost record.");
    EXPECT_STREQ(result.missingRows[1]->notFound, "Could not find Fuel Annual Cost record.");
    EXPECT_EQ(moneyOf(rows("Assets Lifetime Costs").at(0), "Internal Fuel Cost"), Money());
    EXPECT_EQ(moneyOf(rows("Fuel Annual Costs").at(0), "Internal Cost"), Money::fromCents(1260))
        << "rows of another fuel type are not touched";
}

// A Null fuel type is recorded as 0, not as Null. After EQ-1 gets fuel type 2, unposting therefore
// leaves type 2's fuel rows, created by PW-101, exactly as they were, and reports no missing row.
TEST_F(Posting, AnAssetWithoutAFuelTypeIsRecordedAsNoneAndStaysOutOfTheFuelRowsWhenItGetsOne) {
    addAsset("EQ-1", Variant::null());
    addAsset("PW-101", Variant(2));
    ASSERT_EQ(post(addTransaction("PW-101", 2026, 4, {{"Internal Fuel Units", Variant(1.0)}})).outcome,
              PostingOutcome::Posted);
    const auto id = addTransaction("EQ-1", 2026, 4, {{"Internal Fuel Units", Variant(3.0)}});
    ASSERT_EQ(post(id).outcome, PostingOutcome::Posted);
    EXPECT_EQ(fu::db::valueOf(transaction(id), "Posted Fuel Type ID"), Variant(0L));
    setFuelType("EQ-1", Variant(2));
    const std::string fuelRows = contentsOf(*s, {"Fuel Period Costs", "Fuel Annual Costs"});
    const PostingResult result = unpost(id);
    EXPECT_EQ(result.outcome, PostingOutcome::Unposted);
    EXPECT_TRUE(result.missingRows.empty());
    EXPECT_EQ(contentsOf(*s, {"Fuel Period Costs", "Fuel Annual Costs"}), fuelRows);
}

// Quantities add as the decimals they were typed as; money exactly.
struct QuantitySum {
    const char* name;
    std::vector<double> units;
    double total;
};

void PrintTo(const QuantitySum& q, std::ostream* os) { *os << q.name; }

class QuantitySums : public PostingDb, public ::testing::WithParamInterface<QuantitySum> {};

// Each value is posted in its own transaction, as both fuel units and hours. The lifetime, period
// and fuel annual totals must equal the decimal sum exactly: 0.1 + 0.2 must give 0.3, which plain
// double addition misses. After every transaction is unposted, each double field must be exactly
// 0, with no leftover residue.
TEST_P(QuantitySums, ReachTheExactDecimalTotalAndFallBackToExactlyZero) {
    addAsset("PW-101", Variant(1));
    std::vector<std::int64_t> ids;
    for (double u : GetParam().units) {
        ids.push_back(addTransaction("PW-101", 2026, 2, {{"Internal Fuel Units", Variant(u)}, {"Time", Variant(u)}}));
        ASSERT_EQ(post(ids.back()).outcome, PostingOutcome::Posted);
    }
    for (const char* table : {"Assets Lifetime Costs", "Assets Period Costs"}) {
        EXPECT_EQ(unitsOf(rows(table).at(0), "Internal Fuel Units"), GetParam().total) << table;
        EXPECT_EQ(unitsOf(rows(table).at(0), "Internal Time"), GetParam().total) << table;
    }
    EXPECT_EQ(unitsOf(rows("Fuel Annual Costs").at(0), "Internal Units"), GetParam().total);
    for (std::int64_t id : ids) ASSERT_EQ(unpost(id).outcome, PostingOutcome::Unposted);
    for (const char* table : kRollUpTables) {
        const Values row = rows(table).at(0);
        for (const auto& [name, value] : row) {
            // Only double fields are checked; fields of other kinds, such as ids, are skipped.
            if (value.kind() == Variant::Kind::Double) {
                EXPECT_EQ(value.toDouble(), 0.0) << table << "." << name;
            }
        }
    }
}

// Sums of tenths, hundredths and five-decimal quantities; each instance is named by its name
// field.
INSTANTIATE_TEST_SUITE_P(
    Rules, QuantitySums,
    ::testing::Values(QuantitySum{"LifetimeUnitsKeepTheirTenths", {1000000.0, 234567.8}, 1234567.8},
                      QuantitySum{"TenthsAddWithoutBinaryNoise", {0.1, 0.2}, 0.3},
                      QuantitySum{"ManySmallAmounts", {12.3, 0.7, 45.6, 0.01, 99.99, 3.3}, 161.9},
                      QuantitySum{"HoursInHundredths", {1.75, 2.25, 0.33}, 4.33},
                      QuantitySum{"BeyondFourDecimals", {0.12345, 0.00005}, 0.1235}),
    [](const ::testing::TestParamInfo<QuantitySum>& info) { return info.param.name; });

// Snapshot of the roll-ups with both transactions posted. Unposting a must change them, and
// posting a again must restore exactly the same text, including 41.3 units and 1.75 hours.
TEST_F(Posting, UnpostingAndPostingAgainRestoresTheRollUpsExactly) {
    addAsset("PW-101", Variant(1));
    addAsset("PW-102", Variant(1));
    const auto a = addTransaction("PW-101", 2026, 2,
                                  {{"Internal Fuel Units", Variant(41.3)},
                                   {"Internal Fuel Cost", money(13009)},
                                   {"Time", Variant(1.75)},
                                   {"Internal Time Cost", money(7438)}});
    const auto b = addTransaction(
        "PW-102", 2026, 2,
        {{"Outside Fuel Units", Variant(17.7)}, {"Outside Fuel Cost", money(6283)}, {"Outside Cost", money(21000)}});
    ASSERT_EQ(post(a).outcome, PostingOutcome::Posted);
    ASSERT_EQ(post(b).outcome, PostingOutcome::Posted);
    const std::string rollUps = contentsOf(*s, {std::begin(kRollUpTables), std::end(kRollUpTables)});
    ASSERT_EQ(unpost(a).outcome, PostingOutcome::Unposted);
    EXPECT_NE(contentsOf(*s, {std::begin(kRollUpTables), std::end(kRollUpTables)}), rollUps);
    ASSERT_EQ(post(a).outcome, PostingOutcome::Posted);
    EXPECT_EQ(contentsOf(*s, {std::begin(kRollUpTables), std::end(kRollUpTables)}), rollUps);
}

// The caller locks the row and opens a transaction before posting. The step must neither commit
// nor end them: its changes are visible inside the transaction and gone after the caller's
// rollback, and the caller's row lock is still held afterwards.
TEST_F(Posting, AStepJoinsTheCallersOpenTransactionAndKeepsTheCallersEdit) {
    addAsset("PW-101", Variant(1));
    const auto id = addTransaction("PW-101", 2026, 2, {{"Parts Cost", money(2500)}});
    const std::string before = contents();
    s->lockRow("Maintenance Transactions", id);  // the caller's own edit of the row
    s->beginTrans();
    ASSERT_EQ(post(id).outcome, PostingOutcome::Posted);
    EXPECT_FALSE(fu::db::valueOf(transaction(id), "When Posted").isNull()) << "seen inside the transaction";
    s->rollback();
    EXPECT_EQ(contents(), before) << "the caller's rollback takes the posting back";
    EXPECT_TRUE(s->holdsRowLock("Maintenance Transactions", id)) << "the caller's edit goes on";
    s->unlockRow("Maintenance Transactions", id);
}

class Removing : public PostingDb {
protected:
    // Adds one task line with cost 25.00 for the given transaction and returns the line's id.
    std::int64_t addTaskLine(std::int64_t transactionId) {
        return s->insertRow("Maintenance_Performed",
                            {{"Maintenance_Entry_ID", Variant(static_cast<long long>(transactionId))},
                             {"Maintenance_Type_ID", Variant(1)},
                             {"Cost", money(2500)}});
    }
};

TEST_F(Removing, APostedTransactionLeavesItsRollUpsFirst) {
    addAsset("PW-101", Variant(1));
    const auto keep = addTransaction("PW-101", 2026, 2, {{"Parts Cost", money(1000)}});
    const auto gone = addTransaction("PW-101", 2026, 2, {{"Parts Cost", money(2500)}});
    ASSERT_EQ(post(keep).outcome, PostingOutcome::Posted);
    ASSERT_EQ(post(gone).outcome, PostingOutcome::Posted);
    addTaskLine(gone);
    addTaskLine(keep);

    // With {true}, the posted transaction is taken out of the roll-ups and deleted: lifetime parts
    // falls from 35.00 to 10.00. Only the kept transaction's task line remains.
    const PostingResult result = fu::rules::removeTransaction(*s, gone, {true});
    EXPECT_EQ(result.outcome, PostingOutcome::Removed);
    EXPECT_EQ(rows("Maintenance Transactions").size(), 1u);
    EXPECT_EQ(moneyOf(rows("Assets Lifetime Costs").at(0), "Internal Parts Cost"), Money::fromCents(1000));
    const std::vector<Values> lines = rows("Maintenance_Performed");
    ASSERT_EQ(lines.size(), 1u) << "its task lines went with it, the other's stay";
    EXPECT_EQ(fu::db::valueOf(lines[0], "Maintenance_Entry_ID").toLong(), keep);
}

TEST_F(Removing, WithoutItsTaskLinesATransactionThatHasSomeStaysAndAnUnpostedOneLeavesTheRollUpsAlone) {
    addAsset("PW-101", Variant(1));
    ASSERT_EQ(post(addTransaction("PW-101", 2026, 2, {{"Parts Cost", money(1000)}})).outcome, PostingOutcome::Posted);
    const auto unposted = addTransaction("PW-101", 2026, 2, {{"Parts Cost", money(2500)}});
    const auto line = addTaskLine(unposted);
    const std::string before = contents();
    // With {false}, a transaction that has task lines is refused with HasTaskLines and nothing
    // changes. Once its line is deleted, it is removed. It was never posted, so the roll-ups stay
    // as they were, and a third call finds no transaction.
    EXPECT_EQ(fu::rules::removeTransaction(*s, unposted, {false}).outcome, PostingOutcome::HasTaskLines);
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(rows("Maintenance_Performed").size(), 1u) << "no task line is left without its transaction";

    s->execute("DELETE FROM [Maintenance_Performed] WHERE [ID] = " + std::to_string(line));
    const std::string rollUps = contentsOf(*s, {std::begin(kRollUpTables), std::end(kRollUpTables)});
    EXPECT_EQ(fu::rules::removeTransaction(*s, unposted, {false}).outcome, PostingOutcome::Removed);
    EXPECT_EQ(contentsOf(*s, {std::begin(kRollUpTables), std::end(kRollUpTables)}), rollUps);
    EXPECT_EQ(fu::rules::removeTransaction(*s, unposted, {false}).outcome, PostingOutcome::NoTransaction);
}

TEST_F(Removing, APostedTransactionWhoseAssetIsGoneStays) {
    addAsset("PW-101", Variant(1));
    const auto id = addTransaction("PW-101", 2026, 2, {{"Parts Cost", money(2500)}});
    ASSERT_EQ(post(id).outcome, PostingOutcome::Posted);
    // The asset's Vehicles row is deleted, so removing its posted transaction returns NoAsset and
    // the database stays as it was.
    s->execute("DELETE FROM [Vehicles] WHERE [Asset ID] = 'PW-101'");
    const std::string before = contents();
    EXPECT_EQ(fu::rules::removeTransaction(*s, id, {true}).outcome, PostingOutcome::NoAsset);
    EXPECT_EQ(contents(), before);
}

class Clearing : public PostingDb {
protected:
    // Posts two transactions of PW-101, in periods 2 and 3, and keeps their ids. ASSERT_EQ inside
    // a void helper only returns from the helper, so a test carries on after a failure here.
    void postTwo() {
        addAsset("PW-101", Variant(1));
        first = addTransaction("PW-101", 2026, 2, {{"Parts Cost", money(1000)}});
        second = addTransaction("PW-101", 2026, 3, {{"Parts Cost", money(2500)}});
        ASSERT_EQ(post(first).outcome, PostingOutcome::Posted);
        ASSERT_EQ(post(second).outcome, PostingOutcome::Posted);
    }
    std::int64_t first = 0;
    std::int64_t second = 0;
};

// clearPostings calls the callback once per statement with its status text. The order is the five
// roll-up tables, then When Posted. Afterwards every roll-up table is empty and both stamps are
// Null on every transaction. transactionsInIdOrder lists the two transactions in id order,
// unposted.
TEST_F(Clearing, EmptiesEveryRollUpAndClearsEveryStampInOrder) {
    postTwo();
    std::vector<std::string> statuses;
    fu::rules::clearPostings(*s, [&](const fu::rules::ClearStatement& c) { statuses.push_back(c.status); });
    EXPECT_EQ(statuses, (std::vector<std::string>{"Clearing Assets Period Costs...", "Clearing Assets Annual Costs...",
                                                  "Clearing Assets Lifetime Costs...", "Clearing Fuel Period Costs...",
                                                  "Clearing Fuel Annual Costs...", "Clearing When Posted..."}));
    for (const char* table : kRollUpTables) EXPECT_TRUE(rows(table).empty()) << table;
    for (const Values& t : rows("Maintenance Transactions")) {
        EXPECT_TRUE(fu::db::valueOf(t, "When Posted").isNull());
        EXPECT_TRUE(fu::db::valueOf(t, "Posted Fuel Type ID").isNull());
    }
    const std::vector<fu::rules::TransactionState> pass = fu::rules::transactionsInIdOrder(*s);
    ASSERT_EQ(pass.size(), 2u);
    EXPECT_EQ(pass[0].id, first);
    EXPECT_EQ(pass[1].id, second);
    EXPECT_FALSE(pass[0].posted);
}

// Something another workstation holds: a roll-up row (met by the first statement) or a
// posted transaction (met by the last, after all roll-ups were emptied in the transaction).
class ClearingHeld : public Clearing, public ::testing::WithParamInterface<const char*> {};

// Another session locks the first row of the named table. clearPostings must throw a lock conflict
// whether it meets the lock on its first statement or its last. The database must be as before,
// with no transaction left open.
TEST_P(ClearingHeld, ChangesNothingAndNamesTheLockError) {
    postTwo();
    const std::string before = contents();
    auto other = Session::open(path);
    const std::string table = GetParam();
    other->lockRow(table, fu::db::valueOf(rows(table).at(0), "ID").toLong());
    try {
        fu::rules::clearPostings(*s);
        ADD_FAILURE() << "cleared around a held row";
    } catch (const fu::db::EngineError& e) {
        EXPECT_TRUE(e.isLockConflict()) << e.description();
    }
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(s->transactionLevel(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rules, ClearingHeld, ::testing::Values("Assets Period Costs", "Maintenance Transactions"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // A test name is the table name up to its first space, "Assets" or
                             // "Maintenance", since test names may not contain spaces.
                             return std::string(info.param).substr(0, std::string(info.param).find(' '));
                         });

}  // namespace
