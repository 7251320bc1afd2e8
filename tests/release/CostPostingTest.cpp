// The cost roll-ups: the demonstration's roll-up rows equal the sums of its posted
// transactions, recomputed here on their own; and the posting rules on small cases.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "builder/CostPosting.h"
#include "builder/DeliveredSchema.h"
#include "builder/DemoData.h"

namespace {

using namespace fu::release;
using fu::sys::DateTime;

// Every demonstration built here uses this date, and the repost test stamps its postings eight
// hours after it.
const DateTime kReference = DateTime::fromParts(2026, 12, 14);

const DemoData& demo() {
    // The function-local static builds the demonstration once, on first use, and all the tests in
    // this file share it.
    static const DemoData data = buildDemoData(kReference);
    return data;
}
std::vector<Row> mainRows(const std::string& table) { return demo().rowsOf(kMainDatabase, table); }

// The sums as the reports read them: fractional amounts as numbers, costs exactly.
struct Sums {
    // Defaulted == compares both maps entry by entry, so a key found in only one map makes two
    // Sums differ.
    std::map<std::string, double> units;
    std::map<std::string, Currency> costs;
    bool operator==(const Sums&) const = default;
};

// The asset roll-up fields and the transaction field each one sums, written out here
// once more; a roll-up column of units or hours is a number, every other one a cost.
const std::vector<std::tuple<const char*, const char*, bool>> kAssetFields{
    {"Internal Fuel Units", "Internal Fuel Units", true},
    {"Internal Fuel Cost", "Internal Fuel Cost", false},
    {"Oil Units", "Oil", true},
    {"Oil Cost", "Oil Cost", false},
    {"Internal Time", "Time", true},
    {"Internal Time Cost", "Internal Time Cost", false},
    {"Outside Fuel Units", "Outside Fuel Units", true},
    {"Outside Fuel Cost", "Outside Fuel Cost", false},
    {"Outside Parts Cost", "Outside Cost", false},
    {"Internal Parts Cost", "Parts Cost", false},
    {"Total Internal Cost", "Total Internal Cost", false},
    {"Total Outside Cost", "Total Outside Cost", false}};
// The fuel roll-ups carry only fuel units and costs; oil, time and parts stay with the asset
// roll-ups.
const std::vector<std::tuple<const char*, const char*, bool>> kFuelFields{
    {"Internal Units", "Internal Fuel Units", true},
    {"Internal Cost", "Internal Fuel Cost", false},
    {"Outside Units", "Outside Fuel Units", true},
    {"Outside Cost", "Outside Fuel Cost", false}};

// Adds one transaction into a key's sums. operator[] starts a missing entry at 0.0 or an empty
// Currency, so the first transaction is added to zero.
void addInto(Sums& sums, const Row& transaction,
             const std::vector<std::tuple<const char*, const char*, bool>>& fields) {
    for (const auto& [rollUp, source, isUnits] : fields) {
        if (isUnits)
            sums.units[rollUp] += transaction.number(source);
        else
            sums.costs[rollUp] = sums.costs[rollUp] + transaction.currency(source);
    }
}

// Reads a roll-up row's own columns into a Sums of the same shape addInto builds, so the two can
// be compared with ==.
Sums sumsOf(const Row& rollUpRow, const std::vector<std::tuple<const char*, const char*, bool>>& fields) {
    Sums sums;
    for (const auto& [rollUp, source, isUnits] : fields) {
        if (isUnits)
            sums.units[rollUp] = rollUpRow.number(rollUp);
        else
            sums.costs[rollUp] = rollUpRow.currency(rollUp);
    }
    return sums;
}

using Key = std::vector<std::string>;

// Keys a roll-up table's rows by its key columns. Asset ID stays text, and every other key column
// is an integer turned into text, the form the transaction keys take. A repeated key fails the
// test and keeps the first row.
std::map<Key, Sums> rollUpTable(const std::string& table, const std::vector<std::string>& keyColumns,
                                const std::vector<std::tuple<const char*, const char*, bool>>& fields) {
    std::map<Key, Sums> out;
    for (const Row& r : mainRows(table)) {
        Key key;
        for (const std::string& k : keyColumns)
            key.push_back(k == "Asset ID" ? r.text(k) : std::to_string(r.integer(k)));
        EXPECT_TRUE(out.emplace(key, sumsOf(r, fields)).second) << table << " holds a key twice";
    }
    return out;
}

TEST(CostRollUps, DemonstrationRollUpsEqualTheSumsOfThePostedTransactions) {
    // An asset's fuel type decides which fuel roll-up rows its transactions feed.
    std::map<std::string, std::int64_t> fuelOfAsset;
    for (const Row& v : mainRows("Vehicles")) fuelOfAsset[v.text("Asset ID")] = v.integer("Fuel Type");

    std::map<Key, Sums> byAssetPeriod, byAssetYear, byAsset, byFuelPeriod, byFuelYear;
    std::size_t posted = 0, unposted = 0;
    for (const Row& t : mainRows("Maintenance Transactions")) {
        if (isNull(t.get("When Posted"))) {
            ++unposted;
            // Totals are only ever set by posting.
            EXPECT_EQ(t.currency("Total Internal Cost"), Currency{});
            EXPECT_EQ(t.currency("Total Outside Cost"), Currency{});
            continue;
        }
        ++posted;
        // Internal total = internal fuel + oil + internal time + parts costs; outside total =
        // outside oil + outside fuel + outside costs.
        EXPECT_EQ(t.currency("Total Internal Cost"), t.currency("Internal Fuel Cost") + t.currency("Oil Cost") +
                                                         t.currency("Internal Time Cost") + t.currency("Parts Cost"));
        EXPECT_EQ(t.currency("Total Outside Cost"),
                  t.currency("Outside Oil Cost") + t.currency("Outside Fuel Cost") + t.currency("Outside Cost"));
        const std::string asset = t.text("Asset ID");
        const std::string year = std::to_string(t.integer("Year"));
        const std::string period = std::to_string(t.integer("Period"));
        // at throws when a transaction names an asset missing from Vehicles, and the test fails
        // there.
        const std::string fuel = std::to_string(fuelOfAsset.at(asset));
        addInto(byAssetPeriod[{asset, year, period}], t, kAssetFields);
        addInto(byAssetYear[{asset, year}], t, kAssetFields);
        addInto(byAsset[{asset}], t, kAssetFields);
        addInto(byFuelPeriod[{fuel, year, period}], t, kFuelFields);
        addInto(byFuelYear[{fuel, year}], t, kFuelFields);
    }
    // The demonstration must hold both posted and unposted transactions in numbers, so both
    // branches above are exercised.
    EXPECT_GE(posted, 50u);
    EXPECT_GE(unposted, 10u);

    // Equal maps: the same keys (so nothing unposted made a row of its own) and amounts.
    EXPECT_TRUE(rollUpTable("Assets Period Costs", {"Asset ID", "Fiscal Year", "Period"}, kAssetFields) ==
                byAssetPeriod);
    EXPECT_TRUE(rollUpTable("Assets Annual Costs", {"Asset ID", "Fiscal Year"}, kAssetFields) == byAssetYear);
    EXPECT_TRUE(rollUpTable("Assets Lifetime Costs", {"Asset ID"}, kAssetFields) == byAsset);
    EXPECT_TRUE(rollUpTable("Fuel Period Costs", {"Fuel Type ID", "Fiscal Year", "Period"}, kFuelFields) ==
                byFuelPeriod);
    EXPECT_TRUE(rollUpTable("Fuel Annual Costs", {"Fuel Type ID", "Fiscal Year"}, kFuelFields) == byFuelYear);
    // There is one annual fuel row for each fuel type, no more and no fewer.
    EXPECT_EQ(mainRows("Fuel Annual Costs").size(), mainRows("Fuel Types").size());
}

TEST(CostRollUps, UnpostingAndRepostingEveryDemonstrationTransactionLeavesTheRollUpsUnchanged) {
    std::map<std::string, Row> assets;
    for (const Row& v : mainRows("Vehicles")) assets.emplace(v.text("Asset ID"), v);
    auto transactions = mainRows("Maintenance Transactions");

    // Post the posted ones again from scratch, as "Clear First?" does.
    CostRollUps rebuilt;
    for (Row t : transactions) {
        if (isNull(t.get("When Posted"))) continue;
        // Each posting uses the asset row as it stands and the transaction's own When Posted time.
        rebuilt.post(t, assets.at(t.text("Asset ID")), t.date("When Posted"));
    }
    std::vector<Row> expected;
    for (const char* table : {"Assets Period Costs", "Assets Annual Costs", "Assets Lifetime Costs",
                              "Fuel Period Costs", "Fuel Annual Costs"})
        for (const Row& r : mainRows(table)) expected.push_back(r);
    // Vector == compares element by element. So rows() must list the five tables in this order,
    // each table's rows in the order the demonstration stored them.
    ASSERT_TRUE(rebuilt.rows() == expected);

    for (Row t : transactions) {
        if (isNull(t.get("When Posted"))) continue;
        const Row& asset = assets.at(t.text("Asset ID"));
        ASSERT_TRUE(rebuilt.unpost(t, asset));
        // Reposting at a different time must give the same rows, so the posting time never enters
        // a roll-up row.
        rebuilt.post(t, asset, kReference.addSeconds(8 * 3600));
    }
    EXPECT_TRUE(rebuilt.rows() == expected);
}

// A bare transaction with ID, asset, year and period set and every amount left absent.
Row transaction(std::int64_t id, const char* asset, std::int64_t year, std::int64_t period) {
    Row t{"Maintenance Transactions", {}};
    t.set("ID", id).set("Asset ID", std::string(asset)).set("Year", year).set("Period", period);
    return t;
}
// Only the asset code and fuel type are set, the two fields these tests vary.
Row vehicle(const char* asset, std::int64_t fuelType) {
    Row v{"Vehicles", {}};
    v.set("Asset ID", std::string(asset)).set("Fuel Type", fuelType);
    return v;
}
std::vector<Row> rowsOfTable(const CostRollUps& r, const std::string& table) {
    std::vector<Row> out;
    for (const Row& row : r.rows())
        if (row.table == table) out.push_back(row);
    return out;
}

// The posting time for the small cases, stamped into When Posted.
const DateTime kWhen = DateTime::fromParts(2026, 3, 2, 17, 0, 0);

TEST(CostRollUps, PostingStampsTheTransactionWithItsTotalsAndTheTime) {
    Row t = transaction(1, "PW-101", 2026, 2);
    t.set("Internal Fuel Cost", Currency::cents(1000)).set("Oil Cost", Currency::cents(200));
    t.set("Internal Time Cost", Currency::cents(4500)).set("Parts Cost", Currency::cents(33));
    t.set("Outside Oil Cost", Currency::cents(1798)).set("Outside Fuel Cost", Currency::cents(5000));
    t.set("Outside Cost", Currency::cents(7));
    t.set("Total Internal Cost", Currency::cents(999999));  // replaced, whatever it was
    CostRollUps r;
    r.post(t, vehicle("PW-101", 1), kWhen);
    EXPECT_EQ(t.date("When Posted"), kWhen);
    // 1000 + 200 + 4500 + 33 = 5733 cents; 1798 + 5000 + 7 = 6805 cents.
    EXPECT_EQ(t.currency("Total Internal Cost"), Currency::cents(5733));
    EXPECT_EQ(t.currency("Total Outside Cost"), Currency::cents(6805));
}

TEST(CostRollUps, AZeroTransactionStillCreatesItsFiveRows) {
    Row t = transaction(1, "PW-101", 2026, 2);
    CostRollUps r;
    r.post(t, vehicle("PW-101", 2), kWhen);
    const auto rows = r.rows();
    // One row goes into each of the five roll-up tables even though every amount is zero.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].table, "Assets Period Costs");
    EXPECT_EQ(rows[4].table, "Fuel Annual Costs");
    EXPECT_EQ(rows[3].integer("Fuel Type ID"), 2);
    EXPECT_EQ(rows[0].currency("Total Internal Cost"), Currency{});
    // An absent unit amount is stored as 0.0, not left empty.
    EXPECT_EQ(rows[0].get("Internal Fuel Units"), Value{0.0});
}

TEST(CostRollUps, TwoPeriodsOfOneYearGiveTwoPeriodRowsOneAnnualAndOneLifetimeRow) {
    CostRollUps r;
    Row a = transaction(1, "PW-101", 2026, 2);
    a.set("Time", 1.5).set("Internal Time Cost", Currency::cents(6375));
    // The lower-case code still finds the annual and lifetime rows made by a.
    Row b = transaction(2, "pw-101", 2026, 3);  // asset codes match without regard to case
    b.set("Time", 2.0).set("Internal Time Cost", Currency::cents(8500));
    r.post(a, vehicle("PW-101", 1), kWhen);
    r.post(b, vehicle("PW-101", 1), kWhen);
    EXPECT_EQ(rowsOfTable(r, "Assets Period Costs").size(), 2u);
    ASSERT_EQ(rowsOfTable(r, "Assets Annual Costs").size(), 1u);
    ASSERT_EQ(rowsOfTable(r, "Assets Lifetime Costs").size(), 1u);
    const Row annual = rowsOfTable(r, "Assets Annual Costs")[0];
    // 1.5 + 2.0 hours give 3.5, and 6375 + 8500 cents give 14875.
    EXPECT_EQ(annual.number("Internal Time"), 3.5);
    EXPECT_EQ(annual.currency("Internal Time Cost"), Currency::cents(14875));
    EXPECT_EQ(annual.integer("ID"), 1);
    // The annual row came into being with the first posting and got ID 1; b's new period row got
    // ID 2.
    EXPECT_EQ(rowsOfTable(r, "Assets Period Costs")[1].integer("ID"), 2) << "rows are numbered as they come into being";
}

TEST(CostRollUps, OutsideOilReachesTheAssetsOnlyThroughTheOutsideTotal) {
    Row t = transaction(1, "PW-101", 2026, 2);
    t.set("Outside Oil Cost", Currency::cents(1798)).set("Outside Oil Units", 2.0);
    CostRollUps r;
    r.post(t, vehicle("PW-101", 1), kWhen);
    const Row lifetime = rowsOfTable(r, "Assets Lifetime Costs").at(0);
    EXPECT_EQ(lifetime.currency("Total Outside Cost"), Currency::cents(1798));
    EXPECT_EQ(lifetime.currency("Outside Parts Cost"), Currency{});
    EXPECT_EQ(lifetime.currency("Outside Fuel Cost"), Currency{});
    // Outside oil units are not counted in Oil Units.
    EXPECT_EQ(lifetime.number("Oil Units"), 0.0) << "oil units of our own stock only";
    const Row fuel = rowsOfTable(r, "Fuel Annual Costs").at(0);
    EXPECT_EQ(fuel.currency("Outside Cost"), Currency{}) << "the fuel roll-ups carry no oil";
}

TEST(CostRollUps, TwoAssetsOfOneFuelShareFuelRowsAndAFuelChangeMovesLaterPostings) {
    CostRollUps r;
    Row a = transaction(1, "PW-101", 2026, 2);
    a.set("Internal Fuel Units", 10.0).set("Internal Fuel Cost", Currency::cents(3150));
    Row b = transaction(2, "PW-102", 2026, 2);
    b.set("Outside Fuel Units", 4.5).set("Outside Fuel Cost", Currency::cents(1598));
    r.post(a, vehicle("PW-101", 1), kWhen);
    r.post(b, vehicle("PW-102", 1), kWhen);
    auto fuelRows = rowsOfTable(r, "Fuel Period Costs");
    ASSERT_EQ(fuelRows.size(), 1u);
    EXPECT_EQ(fuelRows[0].number("Internal Units"), 10.0);
    EXPECT_EQ(fuelRows[0].number("Outside Units"), 4.5);
    EXPECT_EQ(fuelRows[0].currency("Internal Cost"), Currency::cents(3150));
    EXPECT_EQ(fuelRows[0].currency("Outside Cost"), Currency::cents(1598));

    Row c = transaction(3, "PW-101", 2026, 2);
    c.set("Internal Fuel Units", 1.0);
    r.post(c, vehicle("PW-101", 2), kWhen);  // the asset now burns diesel
    fuelRows = rowsOfTable(r, "Fuel Period Costs");
    // The fuel type is read from the asset row at each posting. So c opens a new fuel type 2 row,
    // and fuel type 1's row keeps its 10 units.
    ASSERT_EQ(fuelRows.size(), 2u);
    EXPECT_EQ(fuelRows[1].integer("Fuel Type ID"), 2);
    EXPECT_EQ(fuelRows[1].number("Internal Units"), 1.0);
    EXPECT_EQ(fuelRows[0].number("Internal Units"), 10.0);
}

TEST(CostRollUps, EmptyAmountsCountAsZeroAndNeverWipeATotal) {
    CostRollUps r;
    Row a = transaction(1, "PW-101", 2026, 2);
    a.set("Parts Cost", Currency::cents(2500)).set("Time", 1.0);
    Row b = transaction(2, "PW-101", 2026, 2);
    // Value{} is an empty amount. It adds nothing to the period row, and b's own total comes out
    // zero.
    b.set("Parts Cost", Value{}).set("Time", Value{});
    r.post(a, vehicle("PW-101", 1), kWhen);
    r.post(b, vehicle("PW-101", 1), kWhen);
    const Row period = rowsOfTable(r, "Assets Period Costs").at(0);
    EXPECT_EQ(period.currency("Internal Parts Cost"), Currency::cents(2500));
    EXPECT_EQ(period.number("Internal Time"), 1.0);
    EXPECT_EQ(b.currency("Total Internal Cost"), Currency{});
}

TEST(CostRollUps, UnpostingBringsAmountsBackToZeroAndKeepsTheRows) {
    CostRollUps r;
    Row t = transaction(1, "PW-101", 2026, 2);
    t.set("Internal Fuel Units", 12.5).set("Internal Fuel Cost", Currency::cents(3938));
    const Row asset = vehicle("PW-101", 1);
    r.post(t, asset, kWhen);
    ASSERT_TRUE(r.unpost(t, asset));
    const auto rows = r.rows();
    ASSERT_EQ(rows.size(), 5u);
    for (const Row& row : rows) {
        // A field is checked only in the tables that have it, since the asset and fuel roll-ups
        // name their columns differently.
        for (const char* field : {"Internal Fuel Cost", "Internal Cost", "Total Internal Cost"})
            if (row.has(field)) {
                EXPECT_EQ(row.currency(field), Currency{}) << row.table << "." << field;
            }
        for (const char* field : {"Internal Fuel Units", "Internal Units"})
            if (row.has(field)) {
                EXPECT_EQ(row.number(field), 0.0) << row.table << "." << field;
            }
    }
}

TEST(CostRollUps, UnpostingWithoutItsRowsChangesNothing) {
    CostRollUps r;
    Row t = transaction(1, "PW-101", 2026, 2);
    t.set("Internal Fuel Cost", Currency::cents(100));
    r.post(t, vehicle("PW-101", 1), kWhen);
    // A copy kept to compare against; CostRollUps supports ==, so its whole state can be checked
    // as unchanged.
    const CostRollUps before = r;
    // Another period, another asset, another fuel type: some row is missing each time.
    Row otherPeriod = transaction(1, "PW-101", 2026, 3);
    otherPeriod.set("Internal Fuel Cost", Currency::cents(100));
    EXPECT_FALSE(r.unpost(otherPeriod, vehicle("PW-101", 1)));
    EXPECT_FALSE(r.unpost(transaction(2, "PW-999", 2026, 2), vehicle("PW-999", 1)));
    // The same transaction, but the asset now has fuel type 3, for which there is no fuel row.
    EXPECT_FALSE(r.unpost(t, vehicle("PW-101", 3)));
    EXPECT_TRUE(r == before);
}

TEST(CostRollUps, CurrencyTimesQuantityRoundsToTheTenThousandth) {
    // Currency holds ten-thousandths: Currency{12345} is 1.2345.
    EXPECT_EQ(multiply(Currency{12345}, 10.0), Currency{123450});  // 1.2345 x 10 = 12.345
    EXPECT_EQ(multiply(Currency{12345}, 0.0), Currency{});
    // 3.35 x 12.5 = 41.875, held as 418750.
    EXPECT_EQ(multiply(Currency{33500}, 12.5), Currency{418750});
    // Currency{1} is 0.0001; times 0.5 gives 0.00005, which rounds away from zero to 0.0001, and
    // the negative case to -0.0001.
    EXPECT_EQ(multiply(Currency{1}, 0.5), Currency{1}) << "half a ten-thousandth rounds away from zero";
    EXPECT_EQ(multiply(Currency{-1}, 0.5), Currency{-1});
}

}  // namespace
