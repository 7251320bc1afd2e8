// The demonstration data fits the delivered schema, refers only to rows that exist,
// prices and dates its transactions as the program would, and follows its reference date.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "builder/DeliveredSchema.h"
#include "builder/DemoData.h"
#include "platform/db/RowValues.h"
#include "platform/system/DateTime.h"
#include "rules/Money.h"

namespace {

using namespace fu::release;
using fu::db::ColumnDef;
using fu::db::IndexDef;
using fu::db::IndexField;
using fu::db::JetType;
using fu::db::TableDef;
using fu::db::Variant;
using fu::rules::Money;
using fu::sys::DateTime;
using Kind = Variant::Kind;

// One fixed reference date makes the demonstration data repeatable. The date checks below measure
// against it.
const DateTime kReference = DateTime::fromParts(2026, 12, 14);

// Built on the first call and reused by every test that calls demo. A function-local static is
// initialised only once, even across threads.
const DemoData& demo() {
    static const DemoData data = buildDemoData(kReference);
    return data;
}

// The rows of one table in the main database, taken from the shared demonstration data.
std::vector<TableRow> mainRows(const std::string& table) { return demo().rowsOf(kMainDatabase, table); }

// Reads of a demonstration row by column name; a column the row does not set is Null,
// which the engine's conversions read as 0 or "".
Variant valueOf(const TableRow& r, const std::string& column) { return fu::db::valueOf(r.values, column); }
// A Null value converts to 0 or "", so through these helpers an unset column cannot be told apart
// from a zero one. Tests that need the difference read valueOf directly.
std::int64_t integerOf(const TableRow& r, const std::string& column) { return valueOf(r, column).toLong(); }
double numberOf(const TableRow& r, const std::string& column) { return valueOf(r, column).toDouble(); }
std::string textOf(const TableRow& r, const std::string& column) { return valueOf(r, column).toText(); }
DateTime dateOf(const TableRow& r, const std::string& column) { return valueOf(r, column).toDate(); }
Money moneyOf(const TableRow& r, const std::string& column) { return Money::fromVariant(valueOf(r, column)); }

// Counts UTF-8 characters by counting every byte that is not a continuation byte (10xxxxxx). A
// two-byte "é" therefore counts as 1.
std::size_t utf8Length(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Whether a value can be stored in a column of this type as it stands.
std::string incompatibility(const ColumnDef& c, const Variant& v) {
    // Returns "" when the value fits the column, and otherwise a reason that the test prints. Null
    // fits any column that is not required.
    if (v.isNull()) return c.required ? "Null in a required column" : "";
    switch (c.type) {
        case JetType::Long:
            // Whole-number columns accept only Long variants, within the column's own range: Long
            // is 32-bit, Integer 16-bit, Byte 0 to 255. A Long of 40000 fits a Long column but is
            // out of range in an Integer one.
            if (v.kind() == Kind::Long)
                return (v.toLong() >= INT32_MIN && v.toLong() <= INT32_MAX) ? "" : "out of range";
            return "not a whole number";
        case JetType::Integer:
            if (v.kind() == Kind::Long) return (v.toLong() >= -32768 && v.toLong() <= 32767) ? "" : "out of range";
            return "not a whole number";
        case JetType::Byte:
            if (v.kind() == Kind::Long) return (v.toLong() >= 0 && v.toLong() <= 255) ? "" : "out of range";
            return "not a whole number";
        case JetType::Single:
        case JetType::Double:
            if (v.kind() == Kind::Double) {
                // Units are stored single precision: the demonstration keeps them exact there.
                const double d = v.toDouble();
                // The value must survive a round trip through float. 0.5 does and 0.1 does not, so
                // 0.1 fails in a Single column. A Double column accepts any double.
                return (c.type == JetType::Double || static_cast<double>(static_cast<float>(d)) == d)
                           ? ""
                           : "not exact in single precision";
            }
            return "not a fractional number";
        case JetType::Currency:
            return v.kind() == Kind::Currency ? "" : "not currency";
        case JetType::Boolean:
            return v.kind() == Kind::Boolean ? "" : "not a Boolean";
        case JetType::Date:
            return v.kind() == Kind::Date ? "" : "not a date";
        case JetType::Text:
            if (v.kind() == Kind::Text)
                return utf8Length(v.toText()) <= static_cast<std::size_t>(c.size) ? "" : "wider than the column";
            return "not text";
        case JetType::Memo:
            // Memo columns take text of any length.
            return v.kind() == Kind::Text ? "" : "not text";
        case JetType::LongBinary:
            return "binary data is not expected";
    }
    // Reached only when the type is none of the enumerators listed above.
    return "unknown type";
}

TEST(DemoData, EveryRowFitsItsTableInTheDeliveredSchema) {
    // The demonstration fills four of the five delivered files.
    ASSERT_EQ(demo().databases.size(), 4u);
    std::size_t rows = 0;
    for (const DemoDatabase& db : demo().databases) {
        const DatabaseDef* schema = deliveredDatabase(db.fileName);
        ASSERT_NE(schema, nullptr) << db.fileName;
        // table points into schema->tables, so subtracting the start gives its index. The index
        // may never go down: a row of table 3 after a row of table 5 fails.
        std::size_t tablePosition = 0;
        for (const TableRow& r : db.rows) {
            ++rows;
            const TableDef* table = schema->table(r.table);
            ASSERT_NE(table, nullptr) << db.fileName << " has no table " << r.table;
            // Rows come table by table in the schema's order, so a writer can fill the
            // tables one after another.
            const auto position = static_cast<std::size_t>(table - schema->tables.data());
            EXPECT_GE(position, tablePosition) << r.table << " comes out of the schema's order";
            tablePosition = position;
            // Repeats are tracked by the schema's spelling, c->name, not by the name as the row
            // wrote it.
            std::set<std::string> seen;
            for (const auto& [name, value] : r.values) {
                const ColumnDef* c = columnOf(*table, name);
                ASSERT_NE(c, nullptr) << r.table << " has no column " << name;
                EXPECT_TRUE(seen.insert(c->name).second) << r.table << "." << name << " set twice";
                EXPECT_EQ(incompatibility(*c, value), "") << r.table << "." << name;
            }
            // Every required column must be set, except autoIncrement ones.
            for (const ColumnDef& c : table->columns) {
                if (c.required && !c.autoIncrement) {
                    EXPECT_FALSE(valueOf(r, c.name).isNull()) << r.table << "." << c.name;
                }
            }
        }
    }
    // Guards against a nearly empty demonstration passing these checks.
    EXPECT_GT(rows, 200u);
}

// Unique indexes hold: no two rows share a key (texts compared without regard to case),
// and a required index has no Null field.
TEST(DemoData, UniqueIndexesHoldOverTheRows) {
    // For every index of every delivered table, builds a text key from each demonstration row's
    // index fields.
    for (const DemoDatabase& db : demo().databases) {
        const DatabaseDef* schema = deliveredDatabase(db.fileName);
        for (const TableDef& table : schema->tables) {
            for (const IndexDef& ix : table.indexes) {
                std::set<std::string> keys;
                for (const TableRow& r : demo().rowsOf(db.fileName, table.name)) {
                    std::string key;
                    bool anyNull = false;
                    for (const IndexField& f : ix.fields) {
                        const Variant v = valueOf(r, f.name);
                        anyNull = anyNull || v.isNull();
                        // Required and primary indexes allow no Null field, except an
                        // autoIncrement one.
                        if (ix.required || ix.primary) {
                            EXPECT_TRUE(!v.isNull() || columnOf(table, f.name)->autoIncrement)
                                << table.name << " " << ix.name << " " << f.name;
                        }
                        // Text fields are lower-cased, and Long and Date fields are converted to
                        // text. Any other kind adds an empty part.
                        std::string part;
                        if (v.kind() == Kind::Text) {
                            for (char ch : v.toText())
                                part += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                        } else if (v.kind() == Kind::Long || v.kind() == Kind::Date) {
                            part = v.toText();
                        }
                        // The '\x1f' separator keeps ("ab", "c") and ("a", "bc") apart as keys.
                        key += part + '\x1f';
                    }
                    // Rows with any Null field are left out of the uniqueness check.
                    if ((ix.unique || ix.primary) && !anyNull) {
                        EXPECT_TRUE(keys.insert(key).second) << table.name << " " << ix.name << " repeats " << key;
                    }
                }
            }
        }
    }
}

// Collects the distinct texts of one column in the main database, for reference lookups.
std::set<std::string> textsOf(const std::string& table, const std::string& column) {
    std::set<std::string> out;
    for (const TableRow& r : mainRows(table)) out.insert(textOf(r, column));
    return out;
}
// Collects the distinct integers of one column, read through integerOf.
std::set<std::int64_t> numbersOf(const std::string& table, const std::string& column) {
    std::set<std::int64_t> out;
    for (const TableRow& r : mainRows(table)) out.insert(integerOf(r, column));
    return out;
}

TEST(DemoData, EveryReferenceNamesARowThatExists) {
    const auto assets = textsOf("Vehicles", "Asset ID");
    const auto divisions = textsOf("Divisions", "Division ID");
    const auto classes = textsOf("Inventory Classes", "Class ID");
    const auto fuelTypes = numbersOf("Fuel Types", "ID");
    const auto maintenanceTypes = numbersOf("Maintenance Types", "ID");
    const auto transactions = numbersOf("Maintenance Transactions", "ID");

    // The vehicle whose ID is the settings row's "Deleted Inventory ID" is exempt from the vehicle
    // checks below.
    const std::int64_t deletedId = integerOf(mainRows("Parameters").at(0), "Deleted Inventory ID");
    for (const TableRow& v : mainRows("Vehicles")) {
        if (integerOf(v, "ID") == deletedId) continue;
        EXPECT_TRUE(divisions.count(textOf(v, "Division ID"))) << textOf(v, "Asset ID");
        EXPECT_TRUE(classes.count(textOf(v, "Class ID"))) << textOf(v, "Asset ID");
        EXPECT_TRUE(fuelTypes.count(integerOf(v, "Fuel Type"))) << textOf(v, "Asset ID");
    }
    // The cost roll-ups are made by posting when the files are written: their keys are
    // checked against the transactions in the delivered rows' tests.
    for (const char* table : {"Odometer Entries", "Maintenance Schedule", "Maintenance Transactions"}) {
        for (const TableRow& r : mainRows(table)) EXPECT_TRUE(assets.count(textOf(r, "Asset ID"))) << table;
    }
    // Schedule lines and task lines must name existing maintenance types, and task lines existing
    // transactions.
    for (const TableRow& r : mainRows("Maintenance Schedule"))
        EXPECT_TRUE(maintenanceTypes.count(integerOf(r, "Type ID")));
    for (const TableRow& r : mainRows("Maintenance_Performed")) {
        EXPECT_TRUE(transactions.count(integerOf(r, "Maintenance_Entry_ID")));
        EXPECT_TRUE(maintenanceTypes.count(integerOf(r, "Maintenance_Type_ID")));
    }
    // Fuel price entries and fuel roll-up rows must name an existing fuel type ID.
    for (const TableRow& r : mainRows("Internal Fuel Pricing Log"))
        EXPECT_TRUE(fuelTypes.count(integerOf(r, "Fuel Type")));
    for (const char* table : {"Fuel Period Costs", "Fuel Annual Costs"})
        for (const TableRow& r : mainRows(table)) EXPECT_TRUE(fuelTypes.count(integerOf(r, "Fuel Type ID"))) << table;

    // Rows in Lists refer to a list definition by its "Table Name".
    std::set<std::string> lists;
    for (const TableRow& r : demo().rowsOf(kListsDatabase, "List Definitions")) lists.insert(textOf(r, "Name"));
    for (const TableRow& r : demo().rowsOf(kListsDatabase, "Lists")) EXPECT_TRUE(lists.count(textOf(r, "Table Name")));
    // Selection and sort criteria refer to a saved query by "Query ID".
    std::set<std::int64_t> queries;
    for (const TableRow& r : demo().rowsOf(kQueriesDatabase, "Select and Sort Queries"))
        queries.insert(integerOf(r, "ID"));
    for (const char* table : {"Selection Criteria", "Sort Criteria"})
        for (const TableRow& r : demo().rowsOf(kQueriesDatabase, table))
            EXPECT_TRUE(queries.count(integerOf(r, "Query ID")));
}

TEST(DemoData, SettingsRowMarksAnUpToDateDatabaseNotYetInitialised) {
    const auto params = mainRows("Parameters");
    ASSERT_EQ(params.size(), 1u);
    const TableRow& p = params[0];
    EXPECT_EQ(integerOf(p, "ID"), 1);
    EXPECT_EQ(integerOf(p, "Major Version Number"), 2);
    EXPECT_EQ(integerOf(p, "Minor Version Number"), 12);
    EXPECT_EQ(integerOf(p, "Revision Number"), 5);
    // Comparing whole Variants checks the kind as well as the value, so a Long 0 would not pass as
    // false.
    EXPECT_EQ(valueOf(p, "Data Initialized"), Variant(false));
    EXPECT_EQ(valueOf(p, "Internal_Fuel_Available"), Variant(true));

    // The reserved deleted-asset row exists and carries no history of its own.
    const std::int64_t deletedId = integerOf(p, "Deleted Inventory ID");
    std::string deletedAsset;
    for (const TableRow& v : mainRows("Vehicles"))
        if (integerOf(v, "ID") == deletedId) deletedAsset = textOf(v, "Asset ID");
    // An empty name means no vehicle carries the reserved ID, or that the vehicle has no asset ID.
    ASSERT_FALSE(deletedAsset.empty());
    for (const char* table : {"Odometer Entries", "Maintenance Schedule", "Maintenance Transactions"})
        for (const TableRow& r : mainRows(table)) EXPECT_NE(textOf(r, "Asset ID"), deletedAsset) << table;
}

TEST(DemoData, FirstLoginNeedsNoPasswordAtTheDeliveredWorkstation) {
    const auto users = demo().rowsOf(kUsersDatabase, "Application User List");
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(textOf(users[0], "User Name"), kDemoUserName);
    EXPECT_TRUE(valueOf(users[0], "Password").isNull());
    EXPECT_EQ(valueOf(users[0], "Allow Access"), Variant(true));
    EXPECT_EQ(valueOf(users[0], "Administrator"), Variant(true));

    const auto stations = demo().rowsOf(kUsersDatabase, "Application Workstation List");
    ASSERT_EQ(stations.size(), 1u);
    EXPECT_EQ(textOf(stations[0], "Workstation Name"), kDemoWorkstationName);
    // Measures the byte length of the workstation name.
    EXPECT_LE(std::string(kDemoWorkstationName).size(), 20u) << "the login refuses longer names";
    EXPECT_EQ(valueOf(stations[0], "Allow Access"), Variant(true));
    EXPECT_EQ(valueOf(stations[0], "Active"), Variant(true));
    // The access log starts empty.
    EXPECT_TRUE(demo().rowsOf(kUsersDatabase, "Access Log").empty());
}

TEST(DemoData, FleetIsSmallButShowsEveryWindowWithContent) {
    EXPECT_EQ(mainRows("Divisions").size(), 3u);
    EXPECT_EQ(mainRows("Inventory Classes").size(), 4u);
    EXPECT_GE(mainRows("Fuel Types").size(), 2u);
    EXPECT_LE(mainRows("Fuel Types").size(), 3u);
    EXPECT_EQ(mainRows("Maintenance Types").size(), 8u);
    EXPECT_GE(mainRows("Vehicles").size(), 10u);
    EXPECT_LE(mainRows("Vehicles").size(), 14u);
    EXPECT_EQ(mainRows("Fiscal Periods").size(), 12u);
    EXPECT_EQ(demo().rowsOf(kListsDatabase, "List Definitions").size(), 2u);

    const std::int64_t deletedId = integerOf(mainRows("Parameters").at(0), "Deleted Inventory ID");
    // Every vehicle except the reserved one needs at least 6 meter readings, 2 schedule lines and
    // 3 transactions.
    for (const TableRow& v : mainRows("Vehicles")) {
        if (integerOf(v, "ID") == deletedId) continue;
        const std::string asset = textOf(v, "Asset ID");
        std::size_t readings = 0, lines = 0, transactions = 0;
        // Adding the bool result of each comparison counts the matching rows.
        for (const TableRow& r : mainRows("Odometer Entries")) readings += textOf(r, "Asset ID") == asset;
        for (const TableRow& r : mainRows("Maintenance Schedule")) lines += textOf(r, "Asset ID") == asset;
        for (const TableRow& r : mainRows("Maintenance Transactions")) transactions += textOf(r, "Asset ID") == asset;
        EXPECT_GE(readings, 6u) << asset;
        EXPECT_GE(lines, 2u) << asset;
        EXPECT_GE(transactions, 3u) << asset;
    }
    // Fuel bought both from the yard and outside, labour, oil, parts and outside work.
    for (const char* field : {"Internal Fuel Units", "Outside Fuel Units", "Time", "Oil", "Outside Oil Units",
                              "Parts Cost", "Outside Cost"}) {
        bool some = false;
        // For each field, at least one transaction must hold a non-zero value.
        for (const TableRow& t : mainRows("Maintenance Transactions")) some = some || numberOf(t, field) != 0;
        EXPECT_TRUE(some) << field;
    }
    // Two effective dates in each price log (per fuel type in the fuel log).
    std::set<std::string> labourDates;
    // Dates go into a set as ISO text, so the count is of distinct effective dates.
    for (const TableRow& r : mainRows("Internal Pricing Log")) labourDates.insert(dateOf(r, "Effective Date").toIso());
    EXPECT_GE(labourDates.size(), 2u);
    std::map<std::int64_t, std::set<std::string>> fuelDates;
    for (const TableRow& r : mainRows("Internal Fuel Pricing Log"))
        fuelDates[integerOf(r, "Fuel Type")].insert(dateOf(r, "Effective Date").toIso());
    // operator[] yields an empty set for a fuel type with no log entries, so that type fails here.
    for (const TableRow& f : mainRows("Fuel Types")) EXPECT_GE(fuelDates[integerOf(f, "ID")].size(), 2u);
}

TEST(DemoData, FiscalYearIsTwelveMonthlyPeriodsEndingWithTheReferenceMonth) {
    // Periods must come in period order, because position i must hold period i + 1.
    auto periods = mainRows("Fiscal Periods");
    ASSERT_EQ(periods.size(), 12u);
    for (std::size_t i = 0; i < periods.size(); ++i) {
        const TableRow& p = periods[i];
        EXPECT_EQ(integerOf(p, "Fiscal Year"), 2026);
        EXPECT_EQ(integerOf(p, "Period"), static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(dateOf(p, "Start Date").day(), 1);
        // The day after a period's end is the first of a month, so each period ends on the last
        // day of its month.
        EXPECT_EQ(dateOf(p, "End Date").addDays(1).day(), 1) << "a period ends on the last day of its month";
        if (i > 0) {
            // Each period must start the day after the previous one ends.
            EXPECT_EQ(dateOf(periods[i - 1], "End Date").addDays(1), dateOf(p, "Start Date")) << "no gap, no overlap";
        }
    }
    EXPECT_EQ(dateOf(periods.front(), "Start Date"), DateTime::fromParts(2026, 1, 1));
    EXPECT_LE(dateOf(periods.back(), "Start Date"), kReference);
    EXPECT_GE(dateOf(periods.back(), "End Date"), kReference);
}

// The fiscal period of a date, as the transaction window finds it.
std::pair<std::int64_t, std::int64_t> periodOf(const DateTime& date) {
    // A linear search over the periods. It returns {0, 0} when no period covers the date, which
    // then fails the year and period checks.
    for (const TableRow& p : mainRows("Fiscal Periods"))
        if (dateOf(p, "Start Date") <= date && date <= dateOf(p, "End Date"))
            return {integerOf(p, "Fiscal Year"), integerOf(p, "Period")};
    return {0, 0};
}

TEST(DemoData, TransactionsCarryTheirFiscalPeriodAndThePricesOfTheLogs) {
    // No transaction may be dated before the settings row's close-out date.
    const DateTime closeOut = dateOf(mainRows("Parameters").at(0), "Transaction Close Out Date");
    std::map<std::string, std::int64_t> fuelOfAsset;
    for (const TableRow& v : mainRows("Vehicles")) fuelOfAsset[textOf(v, "Asset ID")] = integerOf(v, "Fuel Type");
    const auto fuelLog = mainRows("Internal Fuel Pricing Log");
    const auto labourLog = mainRows("Internal Pricing Log");

    for (const TableRow& t : mainRows("Maintenance Transactions")) {
        const DateTime date = dateOf(t, "Transaction Date");
        SCOPED_TRACE("transaction " + std::to_string(integerOf(t, "ID")) + " of " + date.toIso());
        EXPECT_GE(date, closeOut);
        EXPECT_LE(date, kReference);
        auto [year, period] = periodOf(date);
        EXPECT_EQ(integerOf(t, "Year"), year);
        EXPECT_EQ(integerOf(t, "Period"), period);
        // Every demonstration transaction must have a Type_ID of 0.
        EXPECT_EQ(integerOf(t, "Type_ID"), 0);

        // Fuel: the newest entry of the asset's fuel type dated on or before the date.
        const TableRow* fuel = nullptr;
        // For the asset's fuel type, finds the newest entry dated on or before the transaction.
        // Using >= means that of two entries with the same date, the later one in the log wins.
        for (const TableRow& e : fuelLog)
            if (integerOf(e, "Fuel Type") == fuelOfAsset[textOf(t, "Asset ID")] &&
                dateOf(e, "Effective Date") <= date &&
                (!fuel || dateOf(e, "Effective Date") >= dateOf(*fuel, "Effective Date")))
                fuel = &e;
        ASSERT_NE(fuel, nullptr);
        // The expected cost is computed with fu::rules::multiply, so rounding follows the same
        // money rule on both sides.
        EXPECT_EQ(moneyOf(t, "Internal Fuel Cost"),
                  fu::rules::multiply(moneyOf(*fuel, "Fuel Price"), numberOf(t, "Internal Fuel Units")));

        // Labour and oil: the earliest entry dated on or after the date.
        const TableRow* labour = nullptr;
        // Labour and oil prices come from the earliest entry dated on or after the transaction.
        // The strict < keeps the first of two entries with the same date.
        for (const TableRow& e : labourLog)
            if (dateOf(e, "Effective Date") >= date &&
                (!labour || dateOf(e, "Effective Date") < dateOf(*labour, "Effective Date")))
                labour = &e;
        ASSERT_NE(labour, nullptr);
        EXPECT_EQ(moneyOf(t, "Internal Time Cost"),
                  fu::rules::multiply(moneyOf(*labour, "Hourly Rate"), numberOf(t, "Time")));
        EXPECT_EQ(moneyOf(t, "Oil Cost"), fu::rules::multiply(moneyOf(*labour, "Oil Price"), numberOf(t, "Oil")));
    }
}

TEST(DemoData, TaskLinesShareOutTheCostOfTheWork) {
    std::map<std::int64_t, Money> lineTotals;
    // Sums the Cost of the task lines for each transaction ID. operator[] starts each new ID at
    // Money().
    for (const TableRow& l : mainRows("Maintenance_Performed"))
        lineTotals[integerOf(l, "Maintenance_Entry_ID")] =
            lineTotals[integerOf(l, "Maintenance_Entry_ID")] + moneyOf(l, "Cost");
    std::size_t withWork = 0;
    for (const TableRow& t : mainRows("Maintenance Transactions")) {
        // The work cost covers all costs except fuel.
        const Money work = moneyOf(t, "Internal Time Cost") + moneyOf(t, "Oil Cost") + moneyOf(t, "Parts Cost") +
                           moneyOf(t, "Outside Cost") + moneyOf(t, "Outside Oil Cost");
        auto found = lineTotals.find(integerOf(t, "ID"));
        // A zero work cost marks a fuel-only transaction, which must have no task lines.
        if (work == Money()) {
            EXPECT_EQ(found, lineTotals.end()) << "a fuel-only transaction has no task lines";
            continue;
        }
        ++withWork;
        ASSERT_NE(found, lineTotals.end()) << "transaction " << integerOf(t, "ID");
        // The task lines of a transaction must add up exactly to its work cost.
        EXPECT_EQ(found->second, work) << "transaction " << integerOf(t, "ID");
    }
    EXPECT_GE(withWork, 20u);
}

TEST(DemoData, EachAssetsMeterOnlyGrowsWithTime) {
    // Inner keys are an ISO date, then " a" (meter reading) or " b" (transaction), then the row's
    // ID. ISO dates sort as text in date order, and on the same day readings come before
    // transactions. IDs are compared as text, so "10" sorts before "9".
    std::map<std::string, std::map<std::string, double>> byAsset;  // asset -> (date, order) -> mileage
    for (const TableRow& r : mainRows("Odometer Entries"))
        byAsset[textOf(r, "Asset ID")][dateOf(r, "Date").toIso() + " a" + std::to_string(integerOf(r, "ID"))] =
            numberOf(r, "Mileage");
    for (const TableRow& t : mainRows("Maintenance Transactions"))
        byAsset[textOf(t, "Asset ID")][dateOf(t, "Transaction Date").toIso() + " b" +
                                       std::to_string(integerOf(t, "ID"))] = numberOf(t, "Mileage");
    EXPECT_GE(byAsset.size(), 10u);
    for (const auto& [asset, readings] : byAsset) {
        // Starting from 0, the first reading only needs to be non-negative.
        double previous = 0;
        for (const auto& [when, mileage] : readings) {
            EXPECT_GE(mileage, previous) << asset << " at " << when;
            previous = mileage;
        }
    }
}

TEST(DemoData, NothingHappensAfterTheReferenceDate) {
    for (const char* table : {"Odometer Entries", "Maintenance Transactions"}) {
        for (const TableRow& r : mainRows(table)) {
            // Meter readings keep their date in "Date" and transactions in "Transaction Date".
            EXPECT_LE(dateOf(r, std::string(table) == "Odometer Entries" ? "Date" : "Transaction Date"), kReference);
            // "Date Created" may fall at any time on the reference day, but not later.
            EXPECT_LT(dateOf(r, "Date Created"), kReference.addDays(1));
        }
    }
    std::map<std::int64_t, DateTime> transactionDates;
    for (const TableRow& t : mainRows("Maintenance Transactions"))
        transactionDates[integerOf(t, "ID")] = dateOf(t, "Transaction Date");
    ASSERT_FALSE(demo().postings.empty());
    // Starting from 0, posting IDs must be positive and strictly increasing.
    std::int64_t previous = 0;
    for (const DemoPosting& posting : demo().postings) {
        ASSERT_TRUE(transactionDates.count(posting.transactionId)) << posting.transactionId;
        EXPECT_GT(posting.transactionId, previous) << "postings go in transaction ID order";
        previous = posting.transactionId;
        // Each posting must come after its transaction's date and before the reference date.
        EXPECT_GT(posting.when, transactionDates[posting.transactionId]);
        EXPECT_LT(posting.when, kReference);
    }
}

TEST(DemoData, SameReferenceDateGivesTheSameData) {
    // Compares whole builds through DemoData's operator==.
    EXPECT_TRUE(buildDemoData(kReference) == buildDemoData(kReference));
    // A reference 11 hours later on the same day must give identical data, while one 40 days later
    // must not.
    EXPECT_TRUE(buildDemoData(kReference.addSeconds(3600 * 11)) == demo()) << "the time of day plays no part";
    EXPECT_FALSE(buildDemoData(kReference.addDays(40)) == demo());
}

// A reference date a year later moves every date of the data a year later and leaves
// everything else as it was (but the model years, which follow the purchase dates).
TEST(DemoData, AYearLaterReferenceMovesEveryDateAYearLater) {
    const DateTime first = DateTime::fromParts(2025, 8, 20);
    // The two builds use reference dates exactly twelve months apart.
    const DemoData a = buildDemoData(first);
    const DemoData b = buildDemoData(first.addMonths(12));
    ASSERT_EQ(a.databases.size(), b.databases.size());
    std::size_t dates = 0;
    for (std::size_t d = 0; d < a.databases.size(); ++d) {
        const auto& ra = a.databases[d].rows;
        const auto& rb = b.databases[d].rows;
        ASSERT_EQ(ra.size(), rb.size()) << a.databases[d].fileName;
        for (std::size_t i = 0; i < ra.size(); ++i) {
            ASSERT_EQ(ra[i].table, rb[i].table);
            ASSERT_EQ(ra[i].values.size(), rb[i].values.size()) << ra[i].table;
            // Rows and values are compared by position, so both builds must emit them in the same
            // order.
            for (std::size_t c = 0; c < ra[i].values.size(); ++c) {
                const auto& [name, va] = ra[i].values[c];
                const Variant& vb = rb[i].values[c].second;
                ASSERT_EQ(name, rb[i].values[c].first);
                if (va.kind() == Kind::Date) {
                    ++dates;
                    ASSERT_EQ(vb.kind(), Kind::Date) << ra[i].table << "." << name;
                    EXPECT_EQ(vb.toDate(), va.toDate().addMonths(12)) << ra[i].table << "." << name;
                } else if (name == "Model Year") {
                    // Model Year is stored as text, so it is parsed with stoi before the two years
                    // are compared.
                    EXPECT_EQ(std::stoi(vb.toText()), std::stoi(va.toText()) + 1);
                } else if (name == "Fiscal Year" || name == "Year") {
                    // Fiscal Year and Year columns move up by exactly one.
                    EXPECT_EQ(vb.toLong(), va.toLong() + 1) << ra[i].table;
                } else {
                    EXPECT_TRUE(va == vb) << ra[i].table << "." << name;
                }
            }
        }
    }
    // More than 500 date values shows that the comparison covered the data broadly.
    EXPECT_GT(dates, 500u);
    ASSERT_EQ(a.postings.size(), b.postings.size());
    // Postings keep their transaction IDs, and their times move twelve months along with the data.
    for (std::size_t i = 0; i < a.postings.size(); ++i) {
        EXPECT_EQ(b.postings[i].transactionId, a.postings[i].transactionId);
        EXPECT_EQ(b.postings[i].when, a.postings[i].when.addMonths(12));
    }
}

}  // namespace
