// The rows of the delivered databases, read back from the files: the cost roll-ups
// hold exactly what was posted, AutoNumbers go on after every delivered key, the
// settings row marks an up-to-date database not yet initialised, and a fresh machine
// can log in.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "DeliveredBuild.h"
#include "TestEnvironment.h"
#include "builder/DeliveredSchema.h"
#include "platform/db/Session.h"

namespace {

namespace fs = std::filesystem;
using fu::db::Variant;
using namespace fu::release;
using namespace fu::release::testing;

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// An empty amount counts as 0.
std::int64_t cents(const Record& r, const std::string& column) {
    // The lookup uses find rather than at, so a column the record lacks reads as 0, the same as a
    // Null one. currencyScaled gives the exact scaled integer, so cost sums are added and compared
    // without floating-point drift.
    auto it = r.find(column);
    return it == r.end() || it->second.isNull() ? 0 : it->second.currencyScaled();
}
// Works like cents, but for the SINGLE unit fields, which are read as double. A missing or Null
// field counts as 0.0.
double units(const Record& r, const std::string& column) {
    auto it = r.find(column);
    return it == r.end() || it->second.isNull() ? 0.0 : it->second.toDouble();
}

// Which transaction field each roll-up amount adds up. The units are SINGLE, the
// costs CURRENCY.
struct Amount {
    // rollUp is the column in the roll-up table and transaction is the transaction column summed
    // into it. currency chooses exact integer summing through cents instead of double summing
    // through units.
    const char* rollUp;
    const char* transaction;
    bool currency;
};
// The order matters. Entry i of this array is slot i of every expected and held vector built in
// the roll-up test, and both sides walk the same array, so the slots line up.
const Amount kAssetAmounts[] = {
    {"Internal Fuel Units", "Internal Fuel Units", false},
    {"Internal Fuel Cost", "Internal Fuel Cost", true},
    {"Oil Units", "Oil", false},
    {"Oil Cost", "Oil Cost", true},
    {"Internal Time", "Time", false},
    {"Internal Time Cost", "Internal Time Cost", true},
    {"Outside Fuel Units", "Outside Fuel Units", false},
    {"Outside Fuel Cost", "Outside Fuel Cost", true},
    {"Outside Parts Cost", "Outside Cost", true},
    {"Internal Parts Cost", "Parts Cost", true},
    {"Total Internal Cost", "Total Internal Cost", true},
    {"Total Outside Cost", "Total Outside Cost", true},
};
// Fuel roll-ups carry only the fuel amounts. For a table whose fuel flag is set, the test uses
// this list in place of kAssetAmounts.
const Amount kFuelAmounts[] = {
    {"Internal Units", "Internal Fuel Units", false},
    {"Internal Cost", "Internal Fuel Cost", true},
    {"Outside Units", "Outside Fuel Units", false},
    {"Outside Cost", "Outside Fuel Cost", true},
};

// fuel chooses the amount list. It also tells the test that the "Fuel Type ID" key part comes from
// the vehicle's fuel type, not from the transaction.
struct RollUpTable {
    const char* name;
    std::vector<const char*> keys;  // "Asset ID" or "Fuel Type ID", then the calendar keys
    bool fuel;
};
// Each table's keys say how the sums are grouped. With keys Asset ID, Fiscal Year, Period, a
// posted transaction for asset "ab-1" in fiscal year Y, period 3 joins the group "AB-1|Y|3|". A
// lifetime table keyed by Asset ID alone puts all of that asset's posted rows under "AB-1|".
const RollUpTable kRollUps[] = {
    {"Assets Period Costs", {"Asset ID", "Fiscal Year", "Period"}, false},
    {"Assets Annual Costs", {"Asset ID", "Fiscal Year"}, false},
    {"Assets Lifetime Costs", {"Asset ID"}, false},
    {"Fuel Period Costs", {"Fuel Type ID", "Fiscal Year", "Period"}, true},
    {"Fuel Annual Costs", {"Fuel Type ID", "Fiscal Year"}, true},
};

// A roll-up row as comparable text: its key, then each amount (units at single
// precision, costs in exact ten-thousandths).
using Totals = std::map<std::string, std::vector<std::string>>;

// Rounding to float before printing compares units at SINGLE precision. A double sum such as 0.1 +
// 0.2 and the stored single 0.3 both print as the same six-decimal text.
std::string unitsText(double v) { return std::to_string(static_cast<float>(v)); }

TEST(DeliveredRows, RollUpsHoldExactlyThePostedTransactions) {
    // The delivered file is opened read-only, so it is inspected exactly as shipped.
    auto session = openReadOnly(deliveredFolder() / kMainDatabase);
    // Maps each upper-cased asset ID to its fuel type as text, or to "" when the vehicle has none.
    // Fuel roll-up keys can then be built from a transaction, which names only its asset.
    std::map<std::string, std::string> fuelTypeOfAsset;
    for (const Record& v : readTable(*session, "Vehicles")) {
        const Variant& fuel = v.at("Fuel Type");
        fuelTypeOfAsset[upper(v.at("Asset ID").toText())] = fuel.isNull() ? "" : std::to_string(fuel.toLong());
    }
    const std::vector<Record> transactions = readTable(*session, "Maintenance Transactions");
    std::size_t posted = 0;
    // A non-Null "When Posted" is the only mark of a posted transaction in these tests.
    for (const Record& t : transactions) posted += t.at("When Posted").isNull() ? 0 : 1;
    // Both bounds are needed. With no posted rows there is nothing to sum. With no unposted rows
    // the test could not show that unposted amounts stay out of the roll-ups.
    ASSERT_GT(posted, 0u);
    ASSERT_LT(posted, transactions.size()) << "the demonstration keeps some transactions unposted";

    for (const RollUpTable& table : kRollUps) {
        // Every failure reported below is tagged with the roll-up table's name.
        SCOPED_TRACE(table.name);
        // Recomputed from the transactions: sums by key.
        std::map<std::string, std::vector<double>> unitSums;
        std::map<std::string, std::vector<std::int64_t>> costSums;
        // Copies the chosen fixed array into a vector, so both branches of the conditional have
        // the same type.
        auto amounts = table.fuel ? std::vector<Amount>(std::begin(kFuelAmounts), std::end(kFuelAmounts))
                                  : std::vector<Amount>(std::begin(kAssetAmounts), std::end(kAssetAmounts));
        for (const Record& t : transactions) {
            // Unposted transactions are skipped, because a roll-up must hold only posted amounts.
            if (t.at("When Posted").isNull()) continue;
            std::string key;
            // Key parts are joined in the table's key order, each followed by "|". The held rows
            // below build the same form, so matching keys compare equal as strings.
            for (const char* k : table.keys) {
                const std::string name = k;
                if (name == "Asset ID")
                    key += upper(t.at("Asset ID").toText());
                else if (name == "Fuel Type ID")
                    key += fuelTypeOfAsset.at(upper(t.at("Asset ID").toText()));
                else if (name == "Fiscal Year")
                    key += std::to_string(t.at("Year").toLong());
                else
                    key += std::to_string(t.at("Period").toLong());
                key += "|";
            }
            // operator[] creates empty vectors for a new key, and resize then zero-fills them. For
            // a key already seen, resize changes nothing, so the sums accumulate.
            auto& u = unitSums[key];
            auto& c = costSums[key];
            u.resize(amounts.size());
            c.resize(amounts.size());
            for (std::size_t i = 0; i < amounts.size(); ++i) {
                // Currency amounts add into c as exact integers and units add into u as doubles.
                // Each vector leaves the other kind's slots at zero.
                if (amounts[i].currency)
                    c[i] += cents(t, amounts[i].transaction);
                else
                    u[i] += units(t, amounts[i].transaction);
            }
        }
        // Turns each group's sums into text in amount order. The keys come from unitSums, which
        // always gets the same keys as costSums because both are filled together.
        Totals expected;
        for (const auto& [key, u] : unitSums) {
            for (std::size_t i = 0; i < amounts.size(); ++i) {
                expected[key].push_back(amounts[i].currency ? std::to_string(costSums[key][i]) : unitsText(u[i]));
            }
        }
        // What the file holds.
        Totals held;
        // Held keys use the same form as expected keys: text parts upper-cased, numeric parts
        // printed as integers, each followed by "|".
        for (const Record& r : readTable(*session, table.name)) {
            std::string key;
            for (const char* k : table.keys) {
                const Variant& v = r.at(k);
                key += (v.kind() == Variant::Kind::Text ? upper(v.toText()) : std::to_string(v.toLong())) + "|";
            }
            // A repeated key means the roll-up table holds two rows for one group. That makes the
            // comparison meaningless, so this stops at once.
            ASSERT_EQ(held.count(key), 0u) << "two rows for " << key;
            for (const Amount& a : amounts) {
                held[key].push_back(a.currency ? std::to_string(cents(r, a.rollUp)) : unitsText(units(r, a.rollUp)));
            }
        }
        // If held were empty, the comparisons below would pass with nothing to check. Equal sizes,
        // together with the two loops that follow, prove that the key sets match in both
        // directions.
        EXPECT_FALSE(held.empty());
        EXPECT_EQ(held.size(), expected.size());
        // Each expected group needs a held row whose text is equal for every amount, compared slot
        // by slot. The message names the group and the roll-up column.
        for (const auto& [key, sums] : expected) {
            auto it = held.find(key);
            if (it == held.end()) {
                ADD_FAILURE() << "no roll-up row for " << key;
                continue;
            }
            for (std::size_t i = 0; i < amounts.size(); ++i) {
                EXPECT_EQ(it->second[i], sums[i]) << key << " " << amounts[i].rollUp;
            }
        }
        // The reverse check: a held row whose key no posted transaction produced.
        for (const auto& [key, amountsHeld] : held) {
            EXPECT_TRUE(expected.count(key)) << "a roll-up row without posted transactions: " << key;
        }
    }
}

TEST(DeliveredRows, PostedTransactionsCarryTheirTotals) {
    // Opened read-only, like the roll-up test, since only the totals of the rows are read.
    auto session = openReadOnly(deliveredFolder() / kMainDatabase);
    std::size_t posted = 0, unposted = 0;
    for (const Record& t : readTable(*session, "Maintenance Transactions")) {
        // Each failure in this loop names the transaction's ID.
        SCOPED_TRACE(t.at("ID").toLong());
        if (t.at("When Posted").isNull()) {
            ++unposted;
            // Totals are only ever set by posting.
            EXPECT_EQ(cents(t, "Total Internal Cost"), 0);
            EXPECT_EQ(cents(t, "Total Outside Cost"), 0);
            continue;
        }
        ++posted;
        // A posted transaction's internal total must equal the sum of its four internal cost
        // fields. Amounts are compared as exact scaled currency, so even one unit of difference
        // fails.
        EXPECT_EQ(cents(t, "Total Internal Cost"), cents(t, "Internal Fuel Cost") + cents(t, "Oil Cost") +
                                                       cents(t, "Internal Time Cost") + cents(t, "Parts Cost"));
        // The outside total is checked the same way, over outside oil, outside fuel and outside
        // work.
        EXPECT_EQ(cents(t, "Total Outside Cost"),
                  cents(t, "Outside Oil Cost") + cents(t, "Outside Fuel Cost") + cents(t, "Outside Cost"));
    }
    // These lower bounds keep the test from passing on an almost empty demonstration.
    EXPECT_GE(posted, 50u);
    EXPECT_GE(unposted, 10u);
    // Every fuel type has been bought in the posted months.
    EXPECT_EQ(readTable(*session, "Fuel Annual Costs").size(), readTable(*session, "Fuel Types").size());
}

// Derives from FuTest for dataDir and dataPath. The test below writes only to copies placed there.
class DeliveredAutoNumberTest : public fu::test::FuTest {};

// Every AutoNumber goes on above the highest delivered key, also after a row is
// deleted (a number is never given twice).
TEST_F(DeliveredAutoNumberTest, NewRowsGetKeysAboveEveryDeliveredKey) {
    int checked = 0;
    for (const DatabaseDef& def : deliveredDatabases()) {
        // Each file is copied first, because reserving AutoNumbers and inserting rows write to the
        // database.
        fs::copy_file(deliveredFolder() / def.fileName, dataDir() / def.fileName);
        auto session = fu::db::Session::open(dataPath(def.fileName));
        for (const fu::db::TableDef& table : def.tables) {
            // Takes the table's autoIncrement column; the schema test allows at most one. Tables
            // without one are skipped.
            const fu::db::ColumnDef* counter = nullptr;
            for (const fu::db::ColumnDef& c : table.columns)
                if (c.autoIncrement) counter = &c;
            if (!counter) continue;
            SCOPED_TRACE(def.fileName + " " + table.name);
            // Starting from 0, an empty table only needs a reserved number above 0.
            std::int64_t highest = 0;
            for (const Record& r : readTable(*session, table.name))
                highest = std::max(highest, r.at(counter->name).toLong());
            // The reserved number must be strictly above every delivered key in the counter
            // column.
            EXPECT_GT(session->reserveAutoNumber(table.name), highest);
            ++checked;
        }
    }
    // Guards against the loop checking almost nothing, for example if deliveredDatabases returned
    // only a few files.
    EXPECT_GT(checked, 20);

    auto session = fu::db::Session::open(dataPath(kMainDatabase));
    // insertRow returns the new row's key, which must pass the bound below even on a copy that has
    // just been opened.
    const std::int64_t first = session->insertRow("Vehicles", {{"Asset ID", Variant("NEW-1")}});
    EXPECT_GT(first, 12);
    // Deleting the row and then closing and reopening the file checks that the counter survives
    // both steps. A counter recomputed from the current highest key would hand out first again.
    session->deleteRow("Vehicles", first);
    session->close();
    session = fu::db::Session::open(dataPath(kMainDatabase));
    const std::int64_t second = session->insertRow("Vehicles", {{"Asset ID", Variant("NEW-1")}});
    EXPECT_GT(second, first);
}

TEST(DeliveredRows, SettingsRowIsStampedWithTheProgramVersionAndNotInitialised) {
    auto session = openReadOnly(deliveredFolder() / kMainDatabase);
    const std::vector<Record> rows = readTable(*session, "Parameters");
    ASSERT_EQ(rows.size(), 1u);
    const Record& p = rows[0];
    EXPECT_EQ(p.at("ID").toLong(), 1);
    // Builds "major.minor.revision" from the three number columns, so one comparison checks all
    // three.
    const std::string version = std::to_string(p.at("Major Version Number").toLong()) + "." +
                                std::to_string(p.at("Minor Version Number").toLong()) + "." +
                                std::to_string(p.at("Revision Number").toLong());
    EXPECT_EQ(version, "2.12.5");
    // The kind is asserted first, so the flag must be stored as a Boolean. A number that toBool
    // would also read does not pass.
    ASSERT_EQ(p.at("Data Initialized").kind(), Variant::Kind::Boolean);
    EXPECT_FALSE(p.at("Data Initialized").toBool());
}

// The first login on a fresh machine: user "Admin" with no password, at workstation
// "WORKSTATION1", both allowed; names are looked up without regard to case.
TEST(DeliveredRows, AFreshMachineCanLogInAsAdministratorWithoutPassword) {
    auto session = openReadOnly(deliveredFolder() / kUsersDatabase);
    // The lookup value is lower case. Finding the row stored as "Admin" shows that the query
    // compares user names without regard to case.
    fu::db::Cursor users =
        session->query("SELECT * FROM [Application User List] WHERE [User Name] = ?", {Variant("admin")});
    ASSERT_EQ(users.size(), 1u);
    const fu::db::Row user = *users.row(0);
    // A Row is indexed by position, so this helper finds a column's position by name through the
    // cursor that produced the row.
    auto at = [&](const fu::db::Cursor& c, const fu::db::Row& r, const char* name) {
        return r[static_cast<std::size_t>(c.columnIndex(name))];
    };
    EXPECT_EQ(at(users, user, "User Name").toText(), "Admin");
    EXPECT_TRUE(at(users, user, "Password").isNull()) << "no password: the empty password box logs in";
    EXPECT_TRUE(at(users, user, "Allow Access").toBool());
    EXPECT_TRUE(at(users, user, "Administrator").toBool());
    // Reading the whole table confirms that the one matched row is the only account delivered.
    EXPECT_EQ(readTable(*session, "Application User List").size(), 1u) << "no other account is delivered";

    fu::db::Cursor stations = session->query(
        "SELECT * FROM [Application Workstation List] WHERE [Workstation Name] = ?", {Variant("workstation1")});
    ASSERT_EQ(stations.size(), 1u);
    const fu::db::Row station = *stations.row(0);
    EXPECT_EQ(at(stations, station, "Workstation Name").toText(), "WORKSTATION1");
    EXPECT_TRUE(at(stations, station, "Active").toBool());
    EXPECT_TRUE(at(stations, station, "Allow Access").toBool());
}

}  // namespace
