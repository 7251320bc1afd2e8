/*
 * Builds the demonstration rows written into the delivered database files: reference tables,
 * assets with meter readings and maintenance schedules, a year of fuel and maintenance
 * transactions with their task lines, and the contents of the users, lists and saved-queries
 * files. DemoBuilder derives a twelve-period calendar from the reference date through
 * DemoCalendar. build() then fills the reference tables, the assets and the transactions, in that
 * order, because the later steps look up fiscal periods and price logs that the earlier ones
 * built. Rows are grouped per file into DemoDatabase entries. Transactions are written unposted;
 * `postings` lists the transaction IDs and times for the writer's posting step to apply
 * afterwards. DemoData::rowsOf reads the result back by file and table.
 */
#include "builder/DemoData.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "builder/DeliveredSchema.h"
#include "platform/db/RowValues.h"
#include "platform/system/TextCase.h"
#include "rules/FiscalPeriods.h"
#include "rules/Money.h"

namespace fu::release {

using fu::db::Variant;
using fu::rules::Money;
using fu::sys::DateTime;

// The three parts come from the FU_PROGRAM_VERSION_* macros supplied to the build.
ProgramVersion programVersion() {
    return ProgramVersion{FU_PROGRAM_VERSION_MAJOR, FU_PROGRAM_VERSION_MINOR, FU_PROGRAM_VERSION_REVISION};
}

// Collects the rows of one table from every database whose file name matches; both file and table
// names are compared without regard to case. The rows are copies, in stored order. The result is
// empty when no file or table matches.
std::vector<TableRow> DemoData::rowsOf(const std::string& fileName, const std::string& table) const {
    std::vector<TableRow> out;
    for (const DemoDatabase& db : databases) {
        if (!fu::sys::equalsIgnoringCase(db.fileName, fileName)) continue;
        for (const TableRow& r : db.rows) {
            if (fu::sys::equalsIgnoringCase(r.table, table)) out.push_back(r);
        }
    }
    return out;
}

namespace {

// Values of the demonstration rows; whole numbers and texts spelled out so that no
// literal lands on the wrong kind of value.
Variant I(std::int64_t v) { return Variant(static_cast<long long>(v)); }
Variant N(double v) { return Variant(v); }
Variant T(std::string v) { return Variant(std::move(v)); }
Variant B(bool v) { return Variant(v); }
Variant D(const DateTime& v) { return Variant(v); }
// C takes whole cents, for example C(4250) for 42.50. M passes on a Money that is already built,
// such as one from Money::fromScaled or a product.
Variant C(std::int64_t cents) { return Money::fromCents(cents).toVariant(); }
Variant M(Money amount) { return amount.toVariant(); }
// Default-constructed Variant, written where a column must be stored as Null rather than left out.
const Variant kNull{};

// Pairs a table name with its column values; the writer finds the table by this name.
TableRow row(std::string table, fu::db::Values values) { return TableRow{std::move(table), std::move(values)}; }

// Goes through fu::db::setValue; used after row() to fill or change a column, such as the zeroed
// cost columns that newTransaction writes.
void set(TableRow& r, const std::string& column, Variant value) {
    fu::db::setValue(r.values, column, std::move(value));
}

// Reads of the rows built so far; a column the row does not set reads as Null.
Variant valueOf(const TableRow& r, const std::string& column) { return fu::db::valueOf(r.values, column); }
// These helpers read back values the builder wrote itself, for example period bounds, price log
// entries and the ID of the transaction being built.
std::int64_t integerOf(const TableRow& r, const std::string& column) { return valueOf(r, column).toLong(); }
DateTime dateOf(const TableRow& r, const std::string& column) { return valueOf(r, column).toDate(); }
Money moneyOf(const TableRow& r, const std::string& column) { return Money::fromVariant(valueOf(r, column)); }

// Fills the two creation audit columns with the demonstration user and the given time. Most rows
// use the calendar's setUp() moment; readings and transactions use their own dates.
void stampCreated(TableRow& r, const DateTime& when) {
    set(r, "Created By", T(kDemoUserName));
    set(r, "Date Created", D(when));
}

// The calendar of the demonstration year: twelve monthly periods, the last one holding
// the reference date, named after the reference date's year. The periods are those the
// new-fiscal-year set-up gives a year starting on the first of that month.
class DemoCalendar {
public:
    // The year is found by going back kPeriodsPerYear - 1 months from the first of the reference
    // month. A reference in March therefore starts the year on the first of April eleven months
    // earlier, so the reference month is period 12. reference_ is declared before periods_, which
    // lets this initializer read it; reordering the fields would break that.
    explicit DemoCalendar(const DateTime& reference)
        : reference_(reference.date()),
          periods_(fu::rules::fiscalYearSpans(DateTime::fromParts(reference_.year(), reference_.month(), 1)
                                                  .addMonths(1 - fu::rules::kPeriodsPerYear))) {}

    // The year is named after the reference date's year, even though most of its periods fall in
    // the year before.
    int fiscalYear() const { return reference_.year(); }
    DateTime reference() const { return reference_; }
    // Period 13 is the first of the following year.
    DateTime periodStart(int period) const {
        // Periods from 1 to 12 read from the spans. Any period past the last one gives the day
        // after period 12 ends. A period below 1 makes at() throw std::out_of_range.
        return period > fu::rules::kPeriodsPerYear ? periodEnd(fu::rules::kPeriodsPerYear).addDays(1)
                                                   : periods_.at(static_cast<std::size_t>(period - 1)).start;
    }
    // Only 1 to 12 are valid here; at() throws std::out_of_range for any other period.
    DateTime periodEnd(int period) const { return periods_.at(static_cast<std::size_t>(period - 1)).end; }
    // A day within a period (offset below 28), never later than the reference date.
    DateTime dayIn(int period, int offset) const { return std::min(periodStart(period).addDays(offset), reference_); }
    // The day the reference tables and the first users were set up.
    DateTime setUp() const { return periodStart(1).addDays(-14).addSeconds(9 * 3600); }

private:
    // Keeps only the date part. dayIn caps every generated day at this value, so no demonstration
    // row is dated after it.
    DateTime reference_;
    // One DaySpan per period, in order; index 0 is period 1.
    std::vector<fu::rules::DaySpan> periods_;
};

// One demonstration asset. Its id becomes the Vehicles ID, and the builder also uses it to spread
// days and amounts between assets through id % n. fuelType is the ID of a DemoFuel. meterType
// matches a Meter Types abbreviation in the lists file, and priceCents is in cents.
struct DemoAsset {
    std::int64_t id;
    const char* assetId;
    const char* description;
    const char* vin;
    const char* division;
    const char* assetClass;
    std::int64_t fuelType;
    const char* meterType;
    int ageYears;
    std::int64_t priceCents;
    int startMileage;  // at the start of the demonstration year
    int monthlyUsage;  // miles or hours a month, even
    double fuelPerMonth;
    bool retired;  // taken out of service in the seventh period
};

// Written both as the reserved Vehicles row and as the Parameters "Deleted Inventory ID". The
// demonstration assets start at ID 2, so no ID is shared.
constexpr std::int64_t kDeletedAssetId = 1;
// A retired asset gets readings and transactions only through this period, and its Replacement
// Date is this period's end.
constexpr int kRetiredAfterPeriod = 7;
// Transactions of periods 1 to 10 get a posting; those of periods 11 and 12 stay open.
constexpr int kLastPostedPeriod = 10;

// ID 1 is the row that stands for deleted assets.
const std::vector<DemoAsset>& demoAssets() {
    // The IDs run from 2 to 12 without gaps, and only UT-402 is retired. Division and class codes
    // must match the codes built in buildReferenceTables, and fuel types must match demoFuels IDs.
    static const std::vector<DemoAsset> assets{
        {2, "PW-101", "Half Ton Pickup", "1FTEX14H7RKA11234", "PW", "PU", 1, "M", 5, 2845000, 48200, 1200, 40.0, false},
        {3, "PW-102", "Three Quarter Ton Pickup", "1FTHX25G4SKA20457", "PW", "PU", 1, "M", 3, 3612500, 26400, 1100,
         42.5, false},
        {4, "PW-201", "Tandem Axle Dump Truck", "1HTSDAAN5WH512345", "PW", "DUMP", 2, "M", 8, 14250000, 87300, 900,
         95.0, false},
        {5, "PW-202", "Single Axle Dump Truck", "1HTSCAAM8YH598765", "PW", "DUMP", 2, "M", 6, 11875000, 64100, 800,
         80.0, false},
        {6, "PW-401", "Compact Sedan", "1HGCM82633A004352", "PW", "CAR", 1, "M", 2, 2399000, 18200, 1000, 28.0, false},
        {7, "PK-101", "Crew Cab Pickup", "3GCUKREC0FG123987", "PARK", "PU", 1, "M", 4, 3975000, 38900, 1000, 38.5,
         false},
        {8, "PK-301", "Zero Turn Mower", "ZT60-778812", "PARK", "EQP", 1, "H", 3, 1289900, 820, 40, 12.5, false},
        {9, "PK-302", "Warehouse Forklift", "FL5000-33418", "PARK", "EQP", 3, "H", 7, 2750000, 6120, 60, 18.0, false},
        {10, "UT-101", "Utility Body Pickup", "1GCHK23U56F204466", "UTIL", "PU", 1, "M", 6, 3450000, 71500, 1300, 45.0,
         false},
        {11, "UT-201", "Vactor Truck", "1FVACWDT57HY55310", "UTIL", "DUMP", 2, "M", 9, 32500000, 93400, 700, 110.0,
         false},
        {12, "UT-402", "Mid Size Sedan", "4T1BF1FK5CU118903", "UTIL", "CAR", 1, "M", 10, 2180000, 121300, 900, 30.0,
         true},
    };
    return assets;
}

// typeId is a 1-based index into maintenanceTypeNames. months and usage are the schedule
// intervals, and estimateCents is in cents.
struct ScheduleLinePlan {
    std::int64_t typeId;
    int months;
    int usage;
    std::int64_t estimateCents;
};

// The EQP class gets three hour-based lines. Every other class gets the four common lines, plus
// type 4 for DUMP or type 5 for CAR; PU keeps the four. Line order matters, because
// addMaintenanceTransaction picks work types by position in this list.
std::vector<ScheduleLinePlan> scheduleFor(const DemoAsset& a) {
    std::string cls = a.assetClass;
    if (cls == "EQP") return {{1, 6, 250, 5500}, {6, 6, 250, 2800}, {8, 12, 500, 32000}};
    std::vector<ScheduleLinePlan> lines{
        {1, 3, 3000, 6500}, {2, 6, 6000, 4000}, {3, 12, 12000, 12000}, {7, 12, 0, 8500}};
    if (cls == "DUMP") lines.push_back({4, 24, 30000, 35000});
    if (cls == "CAR") lines.push_back({5, 24, 24000, 11000});
    return lines;
}

// Position + 1 becomes the Maintenance Types ID, and typeId values refer to these positions.
// Reordering the names therefore changes what every schedule line and task line means.
const std::vector<const char*>& maintenanceTypeNames() {
    static const std::vector<const char*> names{
        "Oil And Filter Change", "Tire Rotation",          "Brake Inspection",         "Transmission Service",
        "Cooling System Flush",  "Air Filter Replacement", "Annual Safety Inspection", "Hydraulic System Service"};
    return names;
}

struct DemoFuel {
    std::int64_t id;
    const char* description;
    std::int64_t firstPriceTenThousandths;
    std::int64_t secondPriceTenThousandths;
};

// The IDs become the Fuel Types IDs. Each fuel has two price log entries: the first price from
// period 1 and the second from period 7.
const std::vector<DemoFuel>& demoFuels() {
    static const std::vector<DemoFuel> fuels{
        {1, "Unleaded Gasoline", 31500, 33500}, {2, "Diesel", 36500, 38200}, {3, "Propane", 24000, 25500}};
    return fuels;
}

// What an outside station charges above the internal price of a unit of fuel.
constexpr std::int64_t kOutsideFuelMarkup = 4000;

// Collects rows per table in member vectors. The transaction steps read back what the reference
// step stored. build() appends without clearing anything, so each builder serves a single call.
class DemoBuilder {
public:
    explicit DemoBuilder(const DateTime& reference) : cal_(reference) {}

    // The order of the three steps is required. fiscalPeriodOf reads periods_, fuelPrice reads
    // fuelLog_ and labourEntry reads labourLog_, and all three are filled by buildReferenceTables.
    // Calling a later step first makes newTransaction throw std::logic_error.
    DemoData build() {
        buildReferenceTables();
        buildAssets();
        buildTransactions();

        DemoData data;
        DemoDatabase mainDb{kMainDatabase, {}};
        mainDb.rows.push_back(parametersRow());
        append(mainDb.rows, vehicles_);
        append(mainDb.rows, odometers_);
        append(mainDb.rows, schedule_);
        append(mainDb.rows, transactions_);
        append(mainDb.rows, taskLines_);
        append(mainDb.rows, periods_);
        append(mainDb.rows, divisions_);
        append(mainDb.rows, classes_);
        append(mainDb.rows, maintenanceTypes_);
        append(mainDb.rows, fuelTypes_);
        append(mainDb.rows, labourLog_);
        append(mainDb.rows, fuelLog_);
        data.databases.push_back(std::move(mainDb));
        data.databases.push_back(usersDatabase());
        data.databases.push_back(listsDatabase());
        data.databases.push_back(queriesDatabase());
        // The postings are already in transaction ID order, because buildTransactions walks
        // transactions_ in the order the rows were created.
        data.postings = postings_;
        return data;
    }

private:
    // Copies the rows onto the end of the target, keeping their order.
    static void append(std::vector<TableRow>& to, const std::vector<TableRow>& rows) {
        to.insert(to.end(), rows.begin(), rows.end());
    }

    // The single Parameters row, ID 1. It carries the build's version numbers, and its close-out
    // date is the first day of period 1.
    TableRow parametersRow() const {
        ProgramVersion v = programVersion();
        return row("Parameters", {{"ID", I(1)},
                                  {"Licensee", T("Demonstration Fleet Services")},
                                  {"Contact", T("Fleet Manager")},
                                  {"Contact Phone", T("(555) 010-4400")},
                                  {"Address Line 1", T("1200 Service Center Road")},
                                  {"Address Line 2", T("Springfield, ST 00000")},
                                  {"Address Line 3", T("")},
                                  {"Major Version Number", I(v.major)},
                                  {"Minor Version Number", I(v.minor)},
                                  {"Revision Number", I(v.revision)},
                                  // The first start offers to clear this demonstration data.
                                  {"Data Initialized", B(false)},
                                  {"Internal_Fuel_Available", B(true)},
                                  {"Deleted Inventory ID", I(kDeletedAssetId)},
                                  {"Transaction Close Out Date", D(cal_.periodStart(1))}});
    }

    // Each table numbers its rows from 1 with ++id, and the shared counter is reset before each
    // table. Every row is stamped with the same set-up moment, which falls two weeks before the
    // year starts.
    void buildReferenceTables() {
        const DateTime setUp = cal_.setUp();
        struct Coded {
            const char* code;
            const char* description;
            const char* notes;
        };
        const Coded divisions[] = {{"PW", "Public Works", "Streets, drainage and general fleet"},
                                   {"PARK", "Parks And Recreation", "Grounds, pools and facilities"},
                                   {"UTIL", "Water Utilities", "Water and sewer operations"}};
        std::int64_t id = 0;
        for (const Coded& d : divisions) {
            TableRow r = row("Divisions", {{"ID", I(++id)},
                                           {"Division ID", T(d.code)},
                                           {"Description", T(d.description)},
                                           {"Notes", T(d.notes)}});
            stampCreated(r, setUp);
            divisions_.push_back(std::move(r));
        }
        const Coded classes[] = {{"PU", "Pickup Trucks", "Half ton to one ton pickups"},
                                 {"DUMP", "Dump And Heavy Trucks", "Class 6 to class 8 trucks"},
                                 {"CAR", "Passenger Cars", "Pool and staff cars"},
                                 {"EQP", "Off-Road Equipment", "Metered in hours"}};
        id = 0;
        for (const Coded& c : classes) {
            TableRow r = row(
                "Inventory Classes",
                {{"ID", I(++id)}, {"Class ID", T(c.code)}, {"Description", T(c.description)}, {"Notes", T(c.notes)}});
            stampCreated(r, setUp);
            classes_.push_back(std::move(r));
        }
        id = 0;
        for (const char* name : maintenanceTypeNames()) {
            TableRow r = row("Maintenance Types", {{"ID", I(++id)}, {"Description", T(name)}, {"Notes", T("")}});
            stampCreated(r, setUp);
            maintenanceTypes_.push_back(std::move(r));
        }
        for (const DemoFuel& f : demoFuels()) {
            TableRow r = row("Fuel Types", {{"ID", I(f.id)}, {"Description", T(f.description)}, {"Notes", T("")}});
            stampCreated(r, setUp);
            fuelTypes_.push_back(std::move(r));
        }
        // The Fiscal Periods IDs equal the period numbers. Transaction dates are mapped to a year
        // and period through these rows.
        for (int p = 1; p <= 12; ++p) {
            TableRow r = row("Fiscal Periods", {{"ID", I(p)},
                                                {"Fiscal Year", I(cal_.fiscalYear())},
                                                {"Period", I(p)},
                                                {"Start Date", D(cal_.periodStart(p))},
                                                {"End Date", D(cal_.periodEnd(p))}});
            stampCreated(r, setUp);
            periods_.push_back(std::move(r));
        }
        // Labour and oil prices are looked up on or after the transaction date, so each
        // entry closes a half year: the first one the first six periods, the second the rest.
        const struct {
            DateTime effective;
            std::int64_t hourlyCents;
            std::int64_t oilTenThousandths;
            const char* notes;
        } labour[] = {{cal_.periodEnd(6), 4250, 42500, "Rates of the first half year"},
                      {cal_.periodEnd(12), 4500, 45000, "Rates after the mid-year review"}};
        id = 0;
        for (const auto& l : labour) {
            TableRow r = row("Internal Pricing Log", {{"ID", I(++id)},
                                                      {"Effective Date", D(l.effective)},
                                                      {"Hourly Rate", C(l.hourlyCents)},
                                                      {"Oil Price", M(Money::fromScaled(l.oilTenThousandths))},
                                                      {"Notes", T(l.notes)}});
            stampCreated(r, setUp);
            labourLog_.push_back(std::move(r));
        }
        // Fuel prices hold from their effective date on: one at the start of the year,
        // one from the seventh period.
        id = 0;
        // Entries for the first half come first, with IDs 1 to 3 in demoFuels order; the second
        // half follows with IDs 4 to 6.
        for (int half = 0; half < 2; ++half) {
            for (const DemoFuel& f : demoFuels()) {
                TableRow r =
                    row("Internal Fuel Pricing Log",
                        {{"ID", I(++id)},
                         {"Fuel Type", I(f.id)},
                         {"Effective Date", D(cal_.periodStart(half == 0 ? 1 : 7))},
                         {"Fuel Price",
                          M(Money::fromScaled(half == 0 ? f.firstPriceTenThousandths : f.secondPriceTenThousandths))},
                         {"Notes", T(half == 0 ? "Opening price" : "Bulk contract renewal")}});
                stampCreated(r, setUp);
                fuelLog_.push_back(std::move(r));
            }
        }
    }

    // Writes each asset's Vehicles row, its monthly odometer readings and its schedule lines.
    // Odometer and schedule IDs run on across all assets.
    void buildAssets() {
        const DateTime setUp = cal_.setUp();
        // The reserved row is written first, so it takes ID 1 ahead of the assets.
        TableRow deleted = row("Vehicles", {{"ID", I(kDeletedAssetId)},
                                            {"Asset ID", T("DELETED")},
                                            {"Description", T("Reserved For Deleted Assets")},
                                            {"Notes", T("Stands for assets that have been deleted; never delete it.")},
                                            {"No_Longer_In_Service", B(false)}});
        stampCreated(deleted, setUp);
        vehicles_.push_back(std::move(deleted));

        std::int64_t odometerId = 0;
        std::int64_t scheduleId = 0;
        for (const DemoAsset& a : demoAssets()) {
            // Goes back the asset's age in whole years, then forward id % 5 months. PW-101 (id 2,
            // age 5) is bought 60 - 2 = 58 months before period 1 starts.
            const DateTime purchased = cal_.periodStart(1).addMonths(-12 * a.ageYears + static_cast<int>(a.id % 5));
            // Location ID is the first two letters of the division plus "01": PW gives PW01, PARK
            // gives PA01 and UTIL gives UT01. EQP assets get Type "EQ" and all others "VEH".
            TableRow v = row("Vehicles", {{"ID", I(a.id)},
                                          {"Asset ID", T(a.assetId)},
                                          {"Description", T(a.description)},
                                          {"VIN/Serial Number", T(a.vin)},
                                          {"Division ID", T(a.division)},
                                          {"Location ID", T(std::string(a.division).substr(0, 2) + "01")},
                                          {"Class ID", T(a.assetClass)},
                                          {"Entry Date", D(purchased.addDays(3))},
                                          {"Purchase Date", D(purchased)},
                                          {"Purchase Price", C(a.priceCents)},
                                          {"Replacement Date", D(a.retired ? cal_.periodEnd(kRetiredAfterPeriod)
                                                                           : purchased.addMonths(12 * 12))},
                                          {"Fuel Type", I(a.fuelType)},
                                          {"Meter Type", T(a.meterType)},
                                          {"Model Year", T(std::to_string(purchased.year()))},
                                          {"Notes", T(a.retired ? "Sold at auction; kept for its history." : "")},
                                          {"Type", T(a.assetClass == std::string("EQP") ? "EQ" : "VEH")},
                                          {"No_Longer_In_Service", B(a.retired)}});
            stampCreated(v, setUp);
            vehicles_.push_back(std::move(v));

            // Retired assets stop after period 7; all others have a reading in each of the twelve
            // periods.
            const int lastPeriod = a.retired ? kRetiredAfterPeriod : 12;
            for (int p = 1; p <= lastPeriod; ++p) {
                TableRow o = row("Odometer Entries", {{"ID", I(++odometerId)},
                                                      {"Asset ID", T(a.assetId)},
                                                      {"Date", D(readingDate(a, p))},
                                                      {"Mileage", N(mileageOn(a, readingDate(a, p)))},
                                                      {"Notes", T(p == 1 ? "Start of year reading" : "")}});
                // Each reading is stamped at 15:00 on its own reading day, not at the set-up
                // moment.
                stampCreated(o, readingDate(a, p).addSeconds(15 * 3600));
                odometers_.push_back(std::move(o));
            }

            // Line Item restarts at 1 for each asset, while the table ID keeps counting.
            std::int64_t line = 0;
            for (const ScheduleLinePlan& s : scheduleFor(a)) {
                TableRow r = row("Maintenance Schedule",
                                 {{"ID", I(++scheduleId)},
                                  {"Asset ID", T(a.assetId)},
                                  {"Line Item", I(++line)},
                                  {"Description", T(maintenanceTypeNames()[static_cast<std::size_t>(s.typeId - 1)])},
                                  {"Type ID", I(s.typeId)},
                                  {"Monthly Frequently", I(s.months)},
                                  {"Usage Frequency", I(s.usage)},
                                  {"Estimated Cost", C(s.estimateCents)},
                                  {"Notes", T("")}});
                stampCreated(r, setUp);
                schedule_.push_back(std::move(r));
            }
        }
    }

    // The reading falls 1 + id % 7 days into the period, so PW-101 (id 2) reads on day 3. dayIn
    // caps the day at the reference date.
    DateTime readingDate(const DemoAsset& a, int period) const {
        return cal_.dayIn(period, 1 + static_cast<int>(a.id % 7));
    }
    // The meter grows evenly through each month, in whole miles or hours.
    double mileageOn(const DemoAsset& a, const DateTime& date) const {
        // Finds the latest period, up to 12, that starts on or before the date. It then adds a
        // full monthly usage for each earlier period and usage × days / 30 for the current one,
        // truncated to a whole number. PW-101 (48200 start, 1200 a month) ten days into period 3
        // reads 48200 + 2400 + 400 = 51000.
        int period = 1;
        while (period < 12 && cal_.periodStart(period + 1) <= date) ++period;
        const std::int64_t days = cal_.periodStart(period).daysUntil(date);
        return a.startMileage + static_cast<double>(a.monthlyUsage) * (period - 1) +
               static_cast<double>(a.monthlyUsage * days / 30);
    }

    // The fiscal year and period that hold a date, as the transaction window finds them.
    std::pair<std::int64_t, std::int64_t> fiscalPeriodOf(const DateTime& date) const {
        // A linear scan of the Fiscal Periods rows; the bounds are inclusive on both ends. It
        // throws std::logic_error when no period holds the date.
        for (const TableRow& p : periods_) {
            if (dateOf(p, "Start Date") <= date && date <= dateOf(p, "End Date"))
                return {integerOf(p, "Fiscal Year"), integerOf(p, "Period")};
        }
        throw std::logic_error("demonstration date " + date.toIso() + " lies in no fiscal period");
    }

    // Fuel: the newest entry of the fuel type dated on or before the date.
    Money fuelPrice(std::int64_t fuelType, const DateTime& date) const {
        // Skips other fuel types and entries dated after the date. The >= means that of two
        // entries on the same day, the later one in the log wins. Diesel in period 8 finds the
        // period-7 entry, 3.82.
        const TableRow* best = nullptr;
        for (const TableRow& e : fuelLog_) {
            if (integerOf(e, "Fuel Type") != fuelType || dateOf(e, "Effective Date") > date) continue;
            if (!best || dateOf(e, "Effective Date") >= dateOf(*best, "Effective Date")) best = &e;
        }
        if (!best) throw std::logic_error("no demonstration fuel price for " + date.toIso());
        return moneyOf(*best, "Fuel Price");
    }

    // Labour and oil: the earliest entry dated on or after the date.
    const TableRow& labourEntry(const DateTime& date) const {
        // Skips entries dated before the date and keeps the earliest of the rest; on equal dates
        // the first entry found is kept. The returned reference points into labourLog_.
        const TableRow* best = nullptr;
        for (const TableRow& e : labourLog_) {
            if (dateOf(e, "Effective Date") < date) continue;
            if (!best || dateOf(e, "Effective Date") < dateOf(*best, "Effective Date")) best = &e;
        }
        if (!best) throw std::logic_error("no demonstration labour price for " + date.toIso());
        return *best;
    }

    // The ID is the count of transactions so far plus one, so each new row must be pushed before
    // the next one is created. Every quantity and cost starts at zero and the posting and update
    // columns start Null. The creation stamp is 16:30 on the transaction date, and Period and Year
    // come from fiscalPeriodOf.
    TableRow newTransaction(const DemoAsset& a, const DateTime& date) {
        auto [year, fiscalPeriod] = fiscalPeriodOf(date);
        TableRow t = row("Maintenance Transactions", {{"ID", I(static_cast<std::int64_t>(transactions_.size()) + 1)},
                                                      {"Asset ID", T(a.assetId)},
                                                      {"Transaction Date", D(date)},
                                                      {"Work Order Number", T("")},
                                                      {"Mileage", N(mileageOn(a, date))},
                                                      {"Time", N(0)},
                                                      {"Internal Fuel Units", N(0)},
                                                      {"Internal Fuel Cost", C(0)},
                                                      {"Outside Cost", C(0)},
                                                      {"Outside Fuel Units", N(0)},
                                                      {"Outside Fuel Cost", C(0)},
                                                      {"Outside Oil Cost", C(0)},
                                                      {"Oil Cost", C(0)},
                                                      {"Internal Time Cost", C(0)},
                                                      {"Notes", T("")},
                                                      {"Period", I(fiscalPeriod)},
                                                      {"Year", I(year)},
                                                      {"When Posted", kNull},
                                                      {"Parts Cost", C(0)},
                                                      {"Total Internal Cost", C(0)},
                                                      {"Total Outside Cost", C(0)},
                                                      {"Created By", T(kDemoUserName)},
                                                      {"Date Created", D(date.addSeconds(16 * 3600 + 30 * 60))},
                                                      {"Updated By", kNull},
                                                      {"Last Updated", kNull},
                                                      {"Type_ID", I(0)},
                                                      {"Outside Oil Units", N(0)},
                                                      {"Oil", N(0)}});
        return t;
    }

    // The fill falls 2 + id % 5 days into the period. The quantity is fuelPerMonth plus 0, 2.5 or
    // 5 depending on p % 3. When (p + id) % 3 is 0 the fill is bought outside at the internal
    // price plus the markup. PW-101 in period 1 buys 42.5 units outside at 3.15 + 0.40.
    void addFuelTransaction(const DemoAsset& a, int p) {
        const DateTime date = cal_.dayIn(p, 2 + static_cast<int>(a.id % 5));
        TableRow t = newTransaction(a, date);
        const double units = a.fuelPerMonth + 2.5 * (p % 3);
        const Money price = fuelPrice(a.fuelType, date);
        if ((p + a.id) % 3 == 0) {
            // Filled up at an outside station.
            set(t, "Outside Fuel Units", N(units));
            set(t, "Outside Fuel Cost", M(fu::rules::multiply(price + Money::fromScaled(kOutsideFuelMarkup), units)));
            set(t, "Notes", T("Fuel bought on the road"));
        } else {
            set(t, "Internal Fuel Units", N(units));
            set(t, "Internal Fuel Cost", M(fu::rules::multiply(price, units)));
        }
        transactions_.push_back(std::move(t));
    }

    void addMaintenanceTransaction(const DemoAsset& a, int p) {
        // The work falls 12 + id % 9 days into the period, still capped at the reference date.
        const DateTime date = cal_.dayIn(p, 12 + static_cast<int>(a.id % 9));
        TableRow t = newTransaction(a, date);
        const std::int64_t id = integerOf(t, "ID");
        const std::vector<ScheduleLinePlan> lines = scheduleFor(a);
        std::vector<std::int64_t> types{lines[static_cast<std::size_t>(p / 4) % lines.size()].typeId};
        if (p % 2 == 0) {
            std::int64_t second = lines[static_cast<std::size_t>(p / 4 + 1) % lines.size()].typeId;
            if (second != types.front()) types.push_back(second);
        }
        // Type 1 is the oil change. Only then are oil units charged, 5 plus 0.5 × (id % 4).
        const bool oilChange = std::find(types.begin(), types.end(), 1) != types.end();

        const TableRow& labour = labourEntry(date);
        // Hours range from 1.5 to 2.75 in quarter hours. The time and oil costs use the labour
        // entry that covers the date.
        const double hours = 1.5 + 0.25 * static_cast<double>((p + a.id) % 6);
        const double oilUnits = oilChange ? 5.0 + 0.5 * static_cast<double>(a.id % 4) : 0.0;
        set(t, "Work Order Number", T(std::to_string(10000 + id)));
        set(t, "Time", N(hours));
        set(t, "Internal Time Cost", M(fu::rules::multiply(moneyOf(labour, "Hourly Rate"), hours)));
        set(t, "Oil", N(oilUnits));
        set(t, "Oil Cost", M(fu::rules::multiply(moneyOf(labour, "Oil Price"), oilUnits)));
        set(t, "Parts Cost", C(2500 + 375 * ((a.id * p) % 7)));
        // The same (p + id) % 3 test as for fuel adds an outside charge. Assets 5 and 10 also buy
        // outside oil whenever they are serviced.
        if ((p + a.id) % 3 == 0) set(t, "Outside Cost", C(18500 + 1250 * a.id));
        if (a.id % 5 == 0) {
            set(t, "Outside Oil Units", N(2.0));
            set(t, "Outside Oil Cost", C(1798));
        }
        // The notes list the type names joined with "; ", in the same order as the task lines.
        std::string notes;
        for (std::int64_t type : types) {
            if (!notes.empty()) notes += "; ";
            notes += maintenanceTypeNames()[static_cast<std::size_t>(type - 1)];
        }
        set(t, "Notes", T(notes));

        // The task lines share out the cost of the work (everything but fuel).
        const Money work = moneyOf(t, "Internal Time Cost") + moneyOf(t, "Oil Cost") + moneyOf(t, "Parts Cost") +
                           moneyOf(t, "Outside Cost") + moneyOf(t, "Outside Oil Cost");
        // Every line except the last takes 60 % of the work, truncated to whole cents, and the
        // last line takes what remains, so the lines add up exactly to the work. For example,
        // 100.01 splits as 60.00 and 40.01, and a single type takes the whole amount.
        Money remaining = work;
        for (std::size_t i = 0; i < types.size(); ++i) {
            Money cost = remaining;
            if (i + 1 < types.size()) {
                cost = Money::fromScaled(work.scaled() * 6 / 10 / 100 * 100);  // 60 %, whole cents
                remaining = remaining - cost;
            }
            TableRow line = row("Maintenance_Performed", {{"ID", I(static_cast<std::int64_t>(taskLines_.size()) + 1)},
                                                          {"Maintenance_Entry_ID", I(id)},
                                                          {"Maintenance_Type_ID", I(types[i])},
                                                          {"Cost", M(cost)},
                                                          {"Date_Created", valueOf(t, "Date Created")},
                                                          {"Created_By", T(kDemoUserName)},
                                                          {"Last_Updated", kNull},
                                                          {"Updated_By", T("")}});
            taskLines_.push_back(std::move(line));
        }
        transactions_.push_back(std::move(t));
    }

    void buildTransactions() {
        // Within each period, assets are taken in list order, with fuel before maintenance, so
        // transaction IDs rise with the period. Each asset is serviced when (p + id) % 4 is 0,
        // which is three times a year; EQP assets take fuel only in odd periods.
        for (int p = 1; p <= 12; ++p) {
            for (const DemoAsset& a : demoAssets()) {
                if (a.retired && p > kRetiredAfterPeriod) continue;
                // Equipment is fuelled from the yard tank every other month.
                if (std::string(a.assetClass) != "EQP" || p % 2 == 1) addFuelTransaction(a, p);
                if ((p + a.id) % 4 == 0) addMaintenanceTransaction(a, p);
            }
        }
        // Periods up to the tenth have been through the month-end posting run, two days
        // into the following period; the last two periods are still open. The rows stay
        // unposted here: the writer posts them, in ID order, with the posting step.
        for (const TableRow& t : transactions_) {
            // Each posting time is 17:00 two days after the next period starts. Period 10
            // therefore posts early in period 11, and no posting ever needs period 13.
            const int p = static_cast<int>(integerOf(t, "Period"));
            if (p > kLastPostedPeriod) continue;
            postings_.push_back(
                DemoPosting{integerOf(t, "ID"), cal_.periodStart(p + 1).addDays(2).addSeconds(17 * 3600)});
        }
    }

    // One administrator user and one workstation, both with ID 1 and stamped at set-up.
    DemoDatabase usersDatabase() const {
        const DateTime setUp = cal_.setUp();
        DemoDatabase db{kUsersDatabase, {}};
        // No password (Null): the first login takes an empty password box.
        TableRow user = row("Application User List", {{"ID", I(1)},
                                                      {"User Name", T(kDemoUserName)},
                                                      {"Password", kNull},
                                                      {"Allow Access", B(true)},
                                                      {"Administrator", B(true)}});
        stampCreated(user, setUp);
        db.rows.push_back(std::move(user));
        TableRow ws = row("Application Workstation List",
                          {{"ID", I(1)},
                           {"Workstation Name", T(kDemoWorkstationName)},
                           {"Notes", T("The name to give at the first start. Add your own workstations under "
                                       "Application Setup, then retire this one.")},
                           {"Allow Access", B(true)},
                           {"Active", B(true)}});
        stampCreated(ws, setUp);
        db.rows.push_back(std::move(ws));
        return db;
    }

    // The List Definitions rows carry no ID column here. Lists entries are numbered by position
    // within each list.
    DemoDatabase listsDatabase() const {
        const DateTime setUp = cal_.setUp();
        DemoDatabase db{kListsDatabase, {}};
        const struct {
            const char* name;
            const char* description;
            std::int64_t type;
        } lists[] = {{"Meter Types", "How an asset's usage is metered", 3},
                     {"Service Priorities", "Urgency of requested work", 1}};
        for (const auto& l : lists) {
            db.rows.push_back(row("List Definitions", {{"Name", T(l.name)},
                                                       {"Description", T(l.description)},
                                                       {"Type", I(l.type)},
                                                       {"User Modifiable", B(true)},
                                                       {"Date Created", D(setUp)},
                                                       {"Created By", T(kDemoUserName)}}));
        }
        const struct {
            const char* list;
            std::int64_t value;
            const char* description;
            const char* abbreviation;
        } entries[] = {{"Meter Types", 1, "Miles", "M"},        {"Meter Types", 2, "Hours", "H"},
                       {"Meter Types", 3, "Kilometers", "K"},   {"Service Priorities", 1, "Routine", ""},
                       {"Service Priorities", 2, "Urgent", ""}, {"Service Priorities", 3, "Out Of Service", ""}};
        std::int64_t position = 0;
        std::string current;
        for (const auto& e : entries) {
            // The position restarts whenever the list name changes, so the entries of each list
            // must stay next to each other in the array.
            if (current != e.list) {
                current = e.list;
                position = 0;
            }
            db.rows.push_back(row("Lists", {{"Table Name", T(e.list)},
                                            {"Position", I(++position)},
                                            {"Value", I(e.value)},
                                            {"Description", T(e.description)},
                                            {"Abbreviation", T(e.abbreviation)}}));
        }
        return db;
    }

    // A saved query with ID 1 over Vehicles, stamped a day after set-up. Its two selection lines
    // and single sort line all refer to Query ID 1.
    DemoDatabase queriesDatabase() const {
        const DateTime created = cal_.setUp().addDays(1);
        DemoDatabase db{kQueriesDatabase, {}};
        TableRow q = row("Select and Sort Queries", {{"ID", I(1)},
                                                     {"Primary Table", T("Vehicles")},
                                                     {"Description", T("Public Works Assets In Service")},
                                                     {"Permanent", B(true)}});
        stampCreated(q, created);
        db.rows.push_back(std::move(q));
        const struct {
            std::int64_t line;
            const char* field;
            const char* value;
            const char* connector;
        } selections[] = {{10, "Division ID", "'PW'", "AND"}, {20, "No_Longer_In_Service", "False", ""}};
        std::int64_t id = 0;
        for (const auto& s : selections) {
            TableRow r = row("Selection Criteria", {{"ID", I(++id)},
                                                    {"Query ID", I(1)},
                                                    {"Line Number", I(s.line)},
                                                    {"Open Parentheses", T("")},
                                                    {"Table Name", T("Vehicles")},
                                                    {"Field Name", T(s.field)},
                                                    {"Field Function", T("")},
                                                    {"Comparison Operator", T("=")},
                                                    {"Value", T(s.value)},
                                                    {"Get Value at Runtime", B(false)},
                                                    {"Runtime Value Prompt", T("")},
                                                    {"Close Parentheses", T("")},
                                                    {"Connector", T(s.connector)}});
            stampCreated(r, created);
            db.rows.push_back(std::move(r));
        }
        TableRow sort = row("Sort Criteria", {{"ID", I(1)},
                                              {"Query ID", I(1)},
                                              {"Line Number", I(10)},
                                              {"Table Name", T("Vehicles")},
                                              {"Field Name", T("Asset ID")},
                                              {"Ascending or Descending", T("A")}});
        stampCreated(sort, created);
        db.rows.push_back(std::move(sort));
        return db;
    }

    // Every date the builder writes is derived from this calendar.
    DemoCalendar cal_;
    std::vector<TableRow> vehicles_, odometers_, schedule_, transactions_, taskLines_, periods_, divisions_, classes_,
        maintenanceTypes_, fuelTypes_, labourLog_, fuelLog_;
    // One entry per transaction of periods 1 to 10, filled at the end of buildTransactions.
    std::vector<DemoPosting> postings_;
};

}  // namespace

// Each call uses a new builder, so repeated calls with the same reference date give the same rows.
DemoData buildDemoData(const DateTime& referenceDate) { return DemoBuilder(referenceDate).build(); }

}  // namespace fu::release
