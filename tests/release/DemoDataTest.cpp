// The demonstration data fits the delivered schema, refers only to rows that exist,
// prices and dates its transactions as the program would, and follows its reference date.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <variant>

#include "builder/DeliveredSchema.h"
#include "builder/DemoData.h"
#include "platform/system/DateTime.h"

namespace {

using namespace fu::release;
using fu::sys::DateTime;

const DateTime kReference = DateTime::fromParts(2026, 12, 14);

const DemoData& demo() {
    static const DemoData data = buildDemoData(kReference);
    return data;
}

std::vector<Row> mainRows(const std::string& table) { return demo().rowsOf(kMainDatabase, table); }

std::size_t utf8Length(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Whether a value can be stored in a column of this type as it stands.
std::string incompatibility(const ColumnDef& c, const Value& v) {
    if (isNull(v)) return c.required ? "Null in a required column" : "";
    switch (c.type) {
        case JetType::Counter:
        case JetType::Long:
            if (auto i = std::get_if<std::int64_t>(&v))
                return (*i >= INT32_MIN && *i <= INT32_MAX) ? "" : "out of range";
            return "not a whole number";
        case JetType::Integer16:
            if (auto i = std::get_if<std::int64_t>(&v)) return (*i >= -32768 && *i <= 32767) ? "" : "out of range";
            return "not a whole number";
        case JetType::Byte:
            if (auto i = std::get_if<std::int64_t>(&v)) return (*i >= 0 && *i <= 255) ? "" : "out of range";
            return "not a whole number";
        case JetType::Single:
        case JetType::Double:
            if (auto d = std::get_if<double>(&v)) {
                // Units are stored single precision: the demonstration keeps them exact there.
                return (c.type == JetType::Double || static_cast<double>(static_cast<float>(*d)) == *d)
                           ? ""
                           : "not exact in single precision";
            }
            return "not a fractional number";
        case JetType::Currency:
            return std::holds_alternative<Currency>(v) ? "" : "not currency";
        case JetType::Boolean:
            return std::holds_alternative<bool>(v) ? "" : "not a Boolean";
        case JetType::DateTime:
            return std::holds_alternative<DateTime>(v) ? "" : "not a date";
        case JetType::Text:
            if (auto s = std::get_if<std::string>(&v))
                return utf8Length(*s) <= static_cast<std::size_t>(c.width) ? "" : "wider than the column";
            return "not text";
        case JetType::Memo:
            return std::holds_alternative<std::string>(v) ? "" : "not text";
        case JetType::LongBinary:
            return "binary data is not expected";
    }
    return "unknown type";
}

TEST(DemoData, EveryRowFitsItsTableInTheDeliveredSchema) {
    ASSERT_EQ(demo().databases.size(), 4u);
    std::size_t rows = 0;
    for (const DemoDatabase& db : demo().databases) {
        const DatabaseDef* schema = deliveredDatabase(db.fileName);
        ASSERT_NE(schema, nullptr) << db.fileName;
        std::size_t tablePosition = 0;
        for (const Row& r : db.rows) {
            ++rows;
            const TableDef* table = schema->table(r.table);
            ASSERT_NE(table, nullptr) << db.fileName << " has no table " << r.table;
            // Rows come table by table in the schema's order, so a writer can fill the
            // tables one after another.
            const auto position = static_cast<std::size_t>(table - schema->tables.data());
            EXPECT_GE(position, tablePosition) << r.table << " comes out of the schema's order";
            tablePosition = position;
            std::set<std::string> seen;
            for (const auto& [name, value] : r.values) {
                const ColumnDef* c = table->column(name);
                ASSERT_NE(c, nullptr) << r.table << " has no column " << name;
                EXPECT_TRUE(seen.insert(c->name).second) << r.table << "." << name << " set twice";
                EXPECT_EQ(incompatibility(*c, value), "") << r.table << "." << name;
            }
            for (const ColumnDef& c : table->columns) {
                if (c.required && c.type != JetType::Counter) {
                    EXPECT_FALSE(isNull(r.get(c.name))) << r.table << "." << c.name;
                }
            }
        }
    }
    EXPECT_GT(rows, 200u);
}

// Unique indexes hold: no two rows share a key (texts compared without regard to case),
// and a required index has no Null field.
TEST(DemoData, UniqueIndexesHoldOverTheRows) {
    for (const DemoDatabase& db : demo().databases) {
        const DatabaseDef* schema = deliveredDatabase(db.fileName);
        for (const TableDef& table : schema->tables) {
            for (const IndexDef& ix : table.indexes) {
                std::set<std::string> keys;
                for (const Row& r : demo().rowsOf(db.fileName, table.name)) {
                    std::string key;
                    bool anyNull = false;
                    for (const IndexField& f : ix.fields) {
                        const Value& v = r.get(f.name);
                        anyNull = anyNull || isNull(v);
                        if (ix.required || ix.primary) {
                            EXPECT_TRUE(!isNull(v) || table.column(f.name)->type == JetType::Counter)
                                << table.name << " " << ix.name << " " << f.name;
                        }
                        std::string part;
                        if (auto s = std::get_if<std::string>(&v)) {
                            for (char ch : *s) part += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                        } else if (auto i = std::get_if<std::int64_t>(&v)) {
                            part = std::to_string(*i);
                        } else if (auto d = std::get_if<DateTime>(&v)) {
                            part = d->toIso();
                        }
                        key += part + '\x1f';
                    }
                    if ((ix.unique || ix.primary) && !anyNull) {
                        EXPECT_TRUE(keys.insert(key).second) << table.name << " " << ix.name << " repeats " << key;
                    }
                }
            }
        }
    }
}

std::set<std::string> textsOf(const std::string& table, const std::string& column) {
    std::set<std::string> out;
    for (const Row& r : mainRows(table)) out.insert(r.text(column));
    return out;
}
std::set<std::int64_t> numbersOf(const std::string& table, const std::string& column) {
    std::set<std::int64_t> out;
    for (const Row& r : mainRows(table)) out.insert(r.integer(column));
    return out;
}

TEST(DemoData, EveryReferenceNamesARowThatExists) {
    const auto assets = textsOf("Vehicles", "Asset ID");
    const auto divisions = textsOf("Divisions", "Division ID");
    const auto classes = textsOf("Inventory Classes", "Class ID");
    const auto fuelTypes = numbersOf("Fuel Types", "ID");
    const auto maintenanceTypes = numbersOf("Maintenance Types", "ID");
    const auto transactions = numbersOf("Maintenance Transactions", "ID");

    const std::int64_t deletedId = mainRows("Parameters").at(0).integer("Deleted Inventory ID");
    for (const Row& v : mainRows("Vehicles")) {
        if (v.integer("ID") == deletedId) continue;
        EXPECT_TRUE(divisions.count(v.text("Division ID"))) << v.text("Asset ID");
        EXPECT_TRUE(classes.count(v.text("Class ID"))) << v.text("Asset ID");
        EXPECT_TRUE(fuelTypes.count(v.integer("Fuel Type"))) << v.text("Asset ID");
    }
    for (const char* table : {"Odometer Entries", "Maintenance Schedule", "Maintenance Transactions",
                              "Assets Period Costs", "Assets Annual Costs", "Assets Lifetime Costs"}) {
        for (const Row& r : mainRows(table)) EXPECT_TRUE(assets.count(r.text("Asset ID"))) << table;
    }
    for (const Row& r : mainRows("Maintenance Schedule")) EXPECT_TRUE(maintenanceTypes.count(r.integer("Type ID")));
    for (const Row& r : mainRows("Maintenance_Performed")) {
        EXPECT_TRUE(transactions.count(r.integer("Maintenance_Entry_ID")));
        EXPECT_TRUE(maintenanceTypes.count(r.integer("Maintenance_Type_ID")));
    }
    for (const Row& r : mainRows("Internal Fuel Pricing Log")) EXPECT_TRUE(fuelTypes.count(r.integer("Fuel Type")));
    for (const char* table : {"Fuel Period Costs", "Fuel Annual Costs"})
        for (const Row& r : mainRows(table)) EXPECT_TRUE(fuelTypes.count(r.integer("Fuel Type ID"))) << table;

    std::set<std::string> lists;
    for (const Row& r : demo().rowsOf(kListsDatabase, "List Definitions")) lists.insert(r.text("Name"));
    for (const Row& r : demo().rowsOf(kListsDatabase, "Lists")) EXPECT_TRUE(lists.count(r.text("Table Name")));
    std::set<std::int64_t> queries;
    for (const Row& r : demo().rowsOf(kQueriesDatabase, "Select and Sort Queries")) queries.insert(r.integer("ID"));
    for (const char* table : {"Selection Criteria", "Sort Criteria"})
        for (const Row& r : demo().rowsOf(kQueriesDatabase, table)) EXPECT_TRUE(queries.count(r.integer("Query ID")));
}

TEST(DemoData, SettingsRowMarksAnUpToDateDatabaseNotYetInitialised) {
    const auto params = mainRows("Parameters");
    ASSERT_EQ(params.size(), 1u);
    const Row& p = params[0];
    EXPECT_EQ(p.integer("ID"), 1);
    EXPECT_EQ(p.integer("Major Version Number"), 2);
    EXPECT_EQ(p.integer("Minor Version Number"), 12);
    EXPECT_EQ(p.integer("Revision Number"), 4);
    EXPECT_EQ(p.get("Data Initialized"), Value{false});
    EXPECT_EQ(p.get("Internal_Fuel_Available"), Value{true});

    // The reserved deleted-asset row exists and carries no history of its own.
    const std::int64_t deletedId = p.integer("Deleted Inventory ID");
    std::string deletedAsset;
    for (const Row& v : mainRows("Vehicles"))
        if (v.integer("ID") == deletedId) deletedAsset = v.text("Asset ID");
    ASSERT_FALSE(deletedAsset.empty());
    for (const char* table : {"Odometer Entries", "Maintenance Schedule", "Maintenance Transactions"})
        for (const Row& r : mainRows(table)) EXPECT_NE(r.text("Asset ID"), deletedAsset) << table;
}

TEST(DemoData, FirstLoginNeedsNoPasswordAtTheDeliveredWorkstation) {
    const auto users = demo().rowsOf(kUsersDatabase, "Application User List");
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].text("User Name"), kDemoUserName);
    EXPECT_TRUE(isNull(users[0].get("Password")));
    EXPECT_EQ(users[0].get("Allow Access"), Value{true});
    EXPECT_EQ(users[0].get("Administrator"), Value{true});

    const auto stations = demo().rowsOf(kUsersDatabase, "Application Workstation List");
    ASSERT_EQ(stations.size(), 1u);
    EXPECT_EQ(stations[0].text("Workstation Name"), kDemoWorkstationName);
    EXPECT_LE(std::string(kDemoWorkstationName).size(), 20u) << "the login refuses longer names";
    EXPECT_EQ(stations[0].get("Allow Access"), Value{true});
    EXPECT_EQ(stations[0].get("Active"), Value{true});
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

    const std::int64_t deletedId = mainRows("Parameters").at(0).integer("Deleted Inventory ID");
    for (const Row& v : mainRows("Vehicles")) {
        if (v.integer("ID") == deletedId) continue;
        const std::string asset = v.text("Asset ID");
        std::size_t readings = 0, lines = 0, transactions = 0;
        for (const Row& r : mainRows("Odometer Entries")) readings += r.text("Asset ID") == asset;
        for (const Row& r : mainRows("Maintenance Schedule")) lines += r.text("Asset ID") == asset;
        for (const Row& r : mainRows("Maintenance Transactions")) transactions += r.text("Asset ID") == asset;
        EXPECT_GE(readings, 6u) << asset;
        EXPECT_GE(lines, 2u) << asset;
        EXPECT_GE(transactions, 3u) << asset;
    }
    // Fuel bought both from the yard and outside, labour, oil, parts and outside work.
    for (const char* field : {"Internal Fuel Units", "Outside Fuel Units", "Time", "Oil", "Outside Oil Units",
                              "Parts Cost", "Outside Cost"}) {
        bool some = false;
        for (const Row& t : mainRows("Maintenance Transactions")) some = some || t.number(field) != 0;
        EXPECT_TRUE(some) << field;
    }
    // Two effective dates in each price log (per fuel type in the fuel log).
    std::set<std::string> labourDates;
    for (const Row& r : mainRows("Internal Pricing Log")) labourDates.insert(r.date("Effective Date").toIso());
    EXPECT_GE(labourDates.size(), 2u);
    std::map<std::int64_t, std::set<std::string>> fuelDates;
    for (const Row& r : mainRows("Internal Fuel Pricing Log"))
        fuelDates[r.integer("Fuel Type")].insert(r.date("Effective Date").toIso());
    for (const Row& f : mainRows("Fuel Types")) EXPECT_GE(fuelDates[f.integer("ID")].size(), 2u);
}

TEST(DemoData, FiscalYearIsTwelveMonthlyPeriodsEndingWithTheReferenceMonth) {
    auto periods = mainRows("Fiscal Periods");
    ASSERT_EQ(periods.size(), 12u);
    for (std::size_t i = 0; i < periods.size(); ++i) {
        const Row& p = periods[i];
        EXPECT_EQ(p.integer("Fiscal Year"), 2026);
        EXPECT_EQ(p.integer("Period"), static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(p.date("Start Date").day(), 1);
        EXPECT_EQ(p.date("End Date").addDays(1).day(), 1) << "a period ends on the last day of its month";
        if (i > 0) {
            EXPECT_EQ(periods[i - 1].date("End Date").addDays(1), p.date("Start Date")) << "no gap, no overlap";
        }
    }
    EXPECT_EQ(periods.front().date("Start Date"), DateTime::fromParts(2026, 1, 1));
    EXPECT_LE(periods.back().date("Start Date"), kReference);
    EXPECT_GE(periods.back().date("End Date"), kReference);
}

// The fiscal period of a date, as the transaction window finds it.
std::pair<std::int64_t, std::int64_t> periodOf(const DateTime& date) {
    for (const Row& p : mainRows("Fiscal Periods"))
        if (p.date("Start Date") <= date && date <= p.date("End Date"))
            return {p.integer("Fiscal Year"), p.integer("Period")};
    return {0, 0};
}

TEST(DemoData, TransactionsCarryTheirFiscalPeriodAndThePricesOfTheLogs) {
    const DateTime closeOut = mainRows("Parameters").at(0).date("Transaction Close Out Date");
    std::map<std::string, std::int64_t> fuelOfAsset;
    for (const Row& v : mainRows("Vehicles")) fuelOfAsset[v.text("Asset ID")] = v.integer("Fuel Type");
    const auto fuelLog = mainRows("Internal Fuel Pricing Log");
    const auto labourLog = mainRows("Internal Pricing Log");

    for (const Row& t : mainRows("Maintenance Transactions")) {
        const DateTime date = t.date("Transaction Date");
        SCOPED_TRACE("transaction " + std::to_string(t.integer("ID")) + " of " + date.toIso());
        EXPECT_GE(date, closeOut);
        EXPECT_LE(date, kReference);
        auto [year, period] = periodOf(date);
        EXPECT_EQ(t.integer("Year"), year);
        EXPECT_EQ(t.integer("Period"), period);
        EXPECT_EQ(t.integer("Type_ID"), 0);

        // Fuel: the newest entry of the asset's fuel type dated on or before the date.
        const Row* fuel = nullptr;
        for (const Row& e : fuelLog)
            if (e.integer("Fuel Type") == fuelOfAsset[t.text("Asset ID")] && e.date("Effective Date") <= date &&
                (!fuel || e.date("Effective Date") >= fuel->date("Effective Date")))
                fuel = &e;
        ASSERT_NE(fuel, nullptr);
        EXPECT_EQ(t.currency("Internal Fuel Cost"),
                  multiply(fuel->currency("Fuel Price"), t.number("Internal Fuel Units")));

        // Labour and oil: the earliest entry dated on or after the date.
        const Row* labour = nullptr;
        for (const Row& e : labourLog)
            if (e.date("Effective Date") >= date &&
                (!labour || e.date("Effective Date") < labour->date("Effective Date")))
                labour = &e;
        ASSERT_NE(labour, nullptr);
        EXPECT_EQ(t.currency("Internal Time Cost"), multiply(labour->currency("Hourly Rate"), t.number("Time")));
        EXPECT_EQ(t.currency("Oil Cost"), multiply(labour->currency("Oil Price"), t.number("Oil")));
    }
}

TEST(DemoData, TaskLinesShareOutTheCostOfTheWork) {
    std::map<std::int64_t, Currency> lineTotals;
    for (const Row& l : mainRows("Maintenance_Performed"))
        lineTotals[l.integer("Maintenance_Entry_ID")] =
            lineTotals[l.integer("Maintenance_Entry_ID")] + l.currency("Cost");
    std::size_t withWork = 0;
    for (const Row& t : mainRows("Maintenance Transactions")) {
        const Currency work = t.currency("Internal Time Cost") + t.currency("Oil Cost") + t.currency("Parts Cost") +
                              t.currency("Outside Cost") + t.currency("Outside Oil Cost");
        auto found = lineTotals.find(t.integer("ID"));
        if (work == Currency{}) {
            EXPECT_EQ(found, lineTotals.end()) << "a fuel-only transaction has no task lines";
            continue;
        }
        ++withWork;
        ASSERT_NE(found, lineTotals.end()) << "transaction " << t.integer("ID");
        EXPECT_EQ(found->second, work) << "transaction " << t.integer("ID");
    }
    EXPECT_GE(withWork, 20u);
}

TEST(DemoData, EachAssetsMeterOnlyGrowsWithTime) {
    std::map<std::string, std::map<std::string, double>> byAsset;  // asset -> (date, order) -> mileage
    for (const Row& r : mainRows("Odometer Entries"))
        byAsset[r.text("Asset ID")][r.date("Date").toIso() + " a" + std::to_string(r.integer("ID"))] =
            r.number("Mileage");
    for (const Row& t : mainRows("Maintenance Transactions"))
        byAsset[t.text("Asset ID")][t.date("Transaction Date").toIso() + " b" + std::to_string(t.integer("ID"))] =
            t.number("Mileage");
    EXPECT_GE(byAsset.size(), 10u);
    for (const auto& [asset, readings] : byAsset) {
        double previous = 0;
        for (const auto& [when, mileage] : readings) {
            EXPECT_GE(mileage, previous) << asset << " at " << when;
            previous = mileage;
        }
    }
}

TEST(DemoData, NothingHappensAfterTheReferenceDate) {
    for (const char* table : {"Odometer Entries", "Maintenance Transactions"}) {
        for (const Row& r : mainRows(table)) {
            EXPECT_LE(r.date(std::string(table) == "Odometer Entries" ? "Date" : "Transaction Date"), kReference);
            EXPECT_LT(r.date("Date Created"), kReference.addDays(1));
        }
    }
    for (const Row& t : mainRows("Maintenance Transactions"))
        if (!isNull(t.get("When Posted"))) {
            EXPECT_GT(t.date("When Posted"), t.date("Transaction Date"));
            EXPECT_LT(t.date("When Posted"), kReference);
        }
}

TEST(DemoData, SameReferenceDateGivesTheSameData) {
    EXPECT_TRUE(buildDemoData(kReference) == buildDemoData(kReference));
    EXPECT_TRUE(buildDemoData(kReference.addSeconds(3600 * 11)) == demo()) << "the time of day plays no part";
    EXPECT_FALSE(buildDemoData(kReference.addDays(40)) == demo());
}

// A reference date a year later moves every date of the data a year later and leaves
// everything else as it was (but the model years, which follow the purchase dates).
TEST(DemoData, AYearLaterReferenceMovesEveryDateAYearLater) {
    const DateTime first = DateTime::fromParts(2025, 8, 20);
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
            for (std::size_t c = 0; c < ra[i].values.size(); ++c) {
                const auto& [name, va] = ra[i].values[c];
                const Value& vb = rb[i].values[c].second;
                ASSERT_EQ(name, rb[i].values[c].first);
                if (auto da = std::get_if<DateTime>(&va)) {
                    ++dates;
                    ASSERT_TRUE(std::holds_alternative<DateTime>(vb)) << ra[i].table << "." << name;
                    EXPECT_EQ(std::get<DateTime>(vb), da->addMonths(12)) << ra[i].table << "." << name;
                } else if (name == "Model Year") {
                    EXPECT_EQ(std::stoi(std::get<std::string>(vb)), std::stoi(std::get<std::string>(va)) + 1);
                } else if (name == "Fiscal Year" || name == "Year") {
                    EXPECT_EQ(std::get<std::int64_t>(vb), std::get<std::int64_t>(va) + 1) << ra[i].table;
                } else {
                    EXPECT_TRUE(va == vb) << ra[i].table << "." << name;
                }
            }
        }
    }
    EXPECT_GT(dates, 500u);
}

}  // namespace
