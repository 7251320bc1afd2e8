#include "builder/DeliveredSchema.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "platform/system/TextCase.h"
#include "rules/ReportViews.h"

namespace fu::release {

using fu::db::ColumnDef;
using fu::db::IndexDef;
using fu::db::IndexField;
using fu::db::JetType;
using fu::db::TableDef;

// Every text column compares and sorts without regard to case, and every AutoNumber
// key is never reused: both are properties of the engine's declared types, so the
// schema below only has to declare text and AutoNumber columns.
//
// Text widths. Where a window fixes the longest text it accepts, the column is that
// wide; the others are our choice:
//   user names in audit fields, `User Name`, `Workstation Name`   20 (the login's limit)
//   `Asset ID` everywhere, `Secondary Asset ID`                   12 (the asset window's limit)
//   division and class codes                                      4  (their windows' limit)
//   organisation name, contact, address lines                     50
//   `Contact Phone`                                               20
//   `Notes` of reference tables and odometer readings             255 (one-line notes)
//   `Password`                                                    255 (a hash entry is about
//                                                                      100 characters; room to spare)
//   `Model Year`                                                  4, kept as text: the window
//                                                                 accepts an empty box or digits
//   names of tables and fields in saved queries                   64
//   `Value` and `Runtime Value Prompt` of selection lines         255
//   parentheses, operator and connector of selection lines        10
//   `Field Function` 50; `Ascending or Descending` 1 ("A" or "D")
//   list names                                                    50, list descriptions 100
//   `Activity` of the activity log                                255
// Multi-line notes are MEMO. Every text column accepts the empty text: windows write
// "" for an emptied box, and the program itself stores "" in several places.

namespace {

constexpr int kUserNameWidth = 20;
constexpr int kAssetIdWidth = 12;
constexpr int kCodeWidth = 4;
constexpr int kOrganisationWidth = 50;
constexpr int kPhoneWidth = 20;
constexpr int kShortNotesWidth = 255;
constexpr int kPasswordWidth = 255;
constexpr int kObjectNameWidth = 64;
constexpr int kCriterionWidth = 255;
constexpr int kSymbolWidth = 10;

// Only text columns take the empty text; the engine looks at the flag for those alone.
ColumnDef col(std::string name, JetType type, int width = 0) {
    ColumnDef c;
    c.name = std::move(name);
    c.type = type;
    c.size = width;
    c.allowZeroLength = false;
    return c;
}
// An AutoNumber key: a Long the engine numbers itself and never reuses.
ColumnDef counter(std::string name) {
    ColumnDef c = col(std::move(name), JetType::Long);
    c.autoIncrement = true;
    c.required = true;
    return c;
}
ColumnDef text(std::string name, int width) {
    ColumnDef c = col(std::move(name), JetType::Text, width);
    c.allowZeroLength = true;
    return c;
}
ColumnDef memo(std::string name) {
    ColumnDef c = col(std::move(name), JetType::Memo);
    c.allowZeroLength = true;
    return c;
}
ColumnDef boolean(std::string name, std::string defaultValue = "") {
    ColumnDef c = col(std::move(name), JetType::Boolean);
    c.defaultValue = std::move(defaultValue);
    return c;
}
ColumnDef of(std::string name, JetType type) { return col(std::move(name), type); }
ColumnDef required(ColumnDef c) {
    c.required = true;
    return c;
}
ColumnDef withDefault(ColumnDef c, std::string value) {
    c.defaultValue = std::move(value);
    return c;
}

IndexDef index(std::string name, std::initializer_list<const char*> fields, bool unique = false,
               bool requiredFields = false) {
    IndexDef ix;
    ix.name = std::move(name);
    for (const char* f : fields) ix.fields.push_back(IndexField{f, false});
    ix.unique = unique;
    ix.required = requiredFields;
    return ix;
}
IndexDef primaryKey(std::initializer_list<const char*> fields = {"ID"}) {
    IndexDef ix = index("PrimaryKey", fields, true, true);
    ix.primary = true;
    return ix;
}

// The four audit fields in the order most tables carry them.
void addAudit(std::vector<ColumnDef>& cols) {
    cols.push_back(text("Created By", kUserNameWidth));
    cols.push_back(of("Date Created", JetType::Date));
    cols.push_back(text("Updated By", kUserNameWidth));
    cols.push_back(of("Last Updated", JetType::Date));
}

TableDef table(std::string name, std::vector<ColumnDef> columns, std::vector<IndexDef> indexes) {
    return TableDef{std::move(name), std::move(columns), std::move(indexes)};
}

TableDef withAudit(std::string name, std::vector<ColumnDef> columns, std::vector<IndexDef> indexes) {
    addAudit(columns);
    return table(std::move(name), std::move(columns), std::move(indexes));
}

// ---------------------------------------------------------------- main database

TableDef parameters() {
    // One row, ID 1, written by the program itself: the key is a plain Long.
    return table(
        "Parameters",
        {required(of("ID", JetType::Long)), text("Licensee", kOrganisationWidth), text("Contact", kOrganisationWidth),
         text("Contact Phone", kPhoneWidth), text("Address Line 1", kOrganisationWidth),
         text("Address Line 2", kOrganisationWidth), text("Address Line 3", kOrganisationWidth),
         of("Major Version Number", JetType::Integer), of("Minor Version Number", JetType::Integer),
         of("Revision Number", JetType::Integer), boolean("Data Initialized"), boolean("Internal_Fuel_Available"),
         of("Deleted Inventory ID", JetType::Long),
         // A date or empty; the lookup treats anything else as no limit.
         of("Transaction Close Out Date", JetType::Date)},
        {primaryKey()});
}

TableDef vehicles() {
    std::vector<ColumnDef> cols{counter("ID"),
                                text("Asset ID", kAssetIdWidth),
                                text("Description", 30),
                                text("VIN/Serial Number", 30),
                                text("Division ID", kCodeWidth),
                                text("Location ID", 4),
                                text("Class ID", kCodeWidth),
                                of("Entry Date", JetType::Date),
                                of("Purchase Date", JetType::Date),
                                of("Purchase Price", JetType::Currency),
                                of("Replacement Date", JetType::Date),
                                of("Fuel Type", JetType::Long),
                                text("Meter Type", 1),
                                text("Model Year", 4),
                                of("Life Maintenance Cost", JetType::Currency),
                                of("Life Operational Cost", JetType::Currency),
                                of("Life Fuel Cost", JetType::Currency),
                                of("Life Usage Cost", JetType::Currency),
                                memo("Notes"),
                                text("Type", 4),
                                text("Secondary Asset ID", kAssetIdWidth)};
    addAudit(cols);
    cols.push_back(of("Photograph", JetType::LongBinary));
    cols.push_back(boolean("No_Longer_In_Service", "False"));
    // Asset ID is unique but not required: a new asset's placeholder row has none yet.
    return table("Vehicles", std::move(cols),
                 {primaryKey(), index("Asset ID", {"Asset ID"}, true), index("Division ID", {"Division ID"}),
                  index("Class ID", {"Class ID"})});
}

TableDef odometerEntries() {
    return withAudit("Odometer Entries",
                     {counter("ID"), text("Asset ID", kAssetIdWidth), of("Date", JetType::Date),
                      of("Mileage", JetType::Single), text("Notes", kShortNotesWidth)},
                     {primaryKey(), index("Asset ID", {"Asset ID", "Date"}), index("Date", {"Date"})});
}

TableDef maintenanceSchedule() {
    return withAudit(
        "Maintenance Schedule",
        {counter("ID"), text("Asset ID", kAssetIdWidth), of("Line Item", JetType::Integer), text("Description", 30),
         of("Type ID", JetType::Long), of("Monthly Frequently", JetType::Integer),  // up to 4 digits
         of("Usage Frequency", JetType::Long),                                      // up to 6 digits
         of("Estimated Cost", JetType::Currency), memo("Notes")},
        {primaryKey(), index("Asset ID", {"Asset ID", "Line Item"}), index("Type ID", {"Type ID"})});
}

TableDef maintenanceTransactions() {
    std::vector<ColumnDef> cols{counter("ID"),
                                text("Asset ID", kAssetIdWidth),
                                of("Transaction Date", JetType::Date),
                                text("Work Order Number", 6),
                                of("Mileage", JetType::Single),
                                of("Time", JetType::Single),
                                of("Internal Fuel Units", JetType::Single),
                                of("Internal Fuel Cost", JetType::Currency),
                                of("Outside Cost", JetType::Currency),
                                of("Outside Fuel Units", JetType::Single),
                                of("Outside Fuel Cost", JetType::Currency),
                                of("Outside Oil Cost", JetType::Currency),
                                of("Oil Cost", JetType::Currency),
                                of("Internal Time Cost", JetType::Currency),
                                memo("Notes"),
                                of("Period", JetType::Integer),
                                of("Year", JetType::Integer),
                                of("When Posted", JetType::Date),
                                of("Parts Cost", JetType::Currency),
                                of("Total Internal Cost", JetType::Currency),
                                of("Total Outside Cost", JetType::Currency)};
    addAudit(cols);
    // The legacy single maintenance type stays, always 0, with its index; the index
    // makes its fields required, so the column defaults to 0.
    cols.push_back(withDefault(of("Type_ID", JetType::Long), "0"));
    cols.push_back(of("Outside Oil Units", JetType::Single));
    cols.push_back(of("Oil", JetType::Single));
    // The fuel type the transaction was posted under, so unposting takes it out of the
    // fuel roll-ups it went into even when the asset's fuel type changed meanwhile;
    // empty while unposted, for an asset without a fuel type, and on rows posted before
    // the column existed.
    cols.push_back(of("Posted Fuel Type ID", JetType::Long));
    return table(
        "Maintenance Transactions", std::move(cols),
        {primaryKey(), index("Type_ID_Key", {"Type_ID", "Transaction Date", "ID"}, true, true),
         index("Asset ID", {"Asset ID", "Transaction Date"}), index("Transaction Date", {"Transaction Date"})});
}

TableDef maintenancePerformed() {
    ColumnDef createdBy = text("Created_By", 20);
    ColumnDef updatedBy = text("Updated_By", 20);
    return table("Maintenance_Performed",
                 {counter("ID"), of("Maintenance_Entry_ID", JetType::Long), of("Maintenance_Type_ID", JetType::Long),
                  of("Cost", JetType::Currency), of("Date_Created", JetType::Date), createdBy,
                  of("Last_Updated", JetType::Date), updatedBy},
                 {primaryKey(), index("By_Maintenance_Type_ID", {"Maintenance_Type_ID", "ID"}, true, true),
                  index("By_Maintenance_ID", {"Maintenance_Entry_ID", "ID"}, true, true)});
}

// The twelve asset amounts of the asset roll-ups: money as currency; units and hours
// in double precision, since a lifetime total of single-precision quantities would lose
// its tenths (1,234,567.8 units read back as 1,234,567.75).
void addAssetAmounts(std::vector<ColumnDef>& cols) {
    cols.push_back(of("Internal Fuel Units", JetType::Double));
    cols.push_back(of("Internal Fuel Cost", JetType::Currency));
    cols.push_back(of("Oil Units", JetType::Double));
    cols.push_back(of("Oil Cost", JetType::Currency));
    cols.push_back(of("Internal Time", JetType::Double));
    cols.push_back(of("Internal Time Cost", JetType::Currency));
    cols.push_back(of("Outside Fuel Units", JetType::Double));
    cols.push_back(of("Outside Fuel Cost", JetType::Currency));
    cols.push_back(of("Outside Parts Cost", JetType::Currency));
    cols.push_back(of("Internal Parts Cost", JetType::Currency));
    cols.push_back(of("Total Internal Cost", JetType::Currency));
    cols.push_back(of("Total Outside Cost", JetType::Currency));
}

void addFuelAmounts(std::vector<ColumnDef>& cols) {
    cols.push_back(of("Internal Units", JetType::Double));
    cols.push_back(of("Internal Cost", JetType::Currency));
    cols.push_back(of("Outside Units", JetType::Double));
    cols.push_back(of("Outside Cost", JetType::Currency));
}

// Each roll-up holds one row per key value: its search index is declared unique. The
// surrogate ID gives every row a key of its own for row locks. An asset's fuel type
// may be empty, so the fuel keys are unique without being required.
TableDef rollUp(std::string name, std::vector<const char*> keys, std::string indexName, bool fuel) {
    std::vector<ColumnDef> cols{counter("ID")};
    for (const char* k : keys) {
        std::string key = k;
        if (key == "Asset ID")
            cols.push_back(text(key, kAssetIdWidth));
        else if (key == "Fuel Type ID")
            cols.push_back(of(key, JetType::Long));
        else
            cols.push_back(of(key, JetType::Integer));
    }
    if (fuel)
        addFuelAmounts(cols);
    else
        addAssetAmounts(cols);
    IndexDef search;
    search.name = std::move(indexName);
    for (const char* k : keys) search.fields.push_back(IndexField{k, false});
    search.unique = true;
    search.required = !fuel;
    return table(std::move(name), std::move(cols), {primaryKey(), std::move(search)});
}

TableDef fiscalPeriods() {
    // Neither index is unique: the period windows check nothing and rely on none.
    return withAudit(
        "Fiscal Periods",
        {counter("ID"), of("Fiscal Year", JetType::Integer), of("Period", JetType::Integer),
         of("Start Date", JetType::Date), of("End Date", JetType::Date)},
        {primaryKey(), index("Fiscal Year", {"Fiscal Year", "Period"}), index("Start Date", {"Start Date"})});
}

TableDef codedReference(std::string name, std::string codeColumn, const char* codeIndex) {
    return withAudit(
        std::move(name),
        {counter("ID"), text(codeColumn, kCodeWidth), text("Description", 30), text("Notes", kShortNotesWidth)},
        {primaryKey(), index(codeIndex, {codeIndex}), index("Description", {"Description"})});
}

TableDef describedReference(std::string name) {
    return withAudit(std::move(name), {counter("ID"), text("Description", 40), text("Notes", kShortNotesWidth)},
                     {primaryKey(), index("Description", {"Description"})});
}

TableDef internalPricingLog() {
    return withAudit("Internal Pricing Log",
                     {counter("ID"), of("Effective Date", JetType::Date), of("Hourly Rate", JetType::Currency),
                      of("Oil Price", JetType::Currency), memo("Notes")},
                     {primaryKey(), index("Effective Date", {"Effective Date"})});
}

TableDef internalFuelPricingLog() {
    return withAudit("Internal Fuel Pricing Log",
                     {counter("ID"), of("Fuel Type", JetType::Long), of("Effective Date", JetType::Date),
                      of("Fuel Price", JetType::Currency), memo("Notes")},
                     {primaryKey(), index("Fuel Type", {"Fuel Type", "Effective Date"})});
}

TableDef odometerEntryWorkTable() {
    return table("Odometer Entry Work Table",
                 {counter("ID"), text("User Name", kUserNameWidth), text("Asset ID", kAssetIdWidth),
                  of("Mileage", JetType::Single), of("Date", JetType::Date)},
                 {primaryKey(), index("User Name", {"User Name", "Asset ID"})});
}

// Two tables the program only empties and renames by Asset ID.
TableDef assetWorkTable(std::string name) {
    return withAudit(std::move(name), {counter("ID"), text("Asset ID", kAssetIdWidth)},
                     {primaryKey(), index("Asset ID", {"Asset ID"})});
}

ColumnDef viewColumn(std::string name, JetType type, int width = 0) {
    ColumnDef c = col(std::move(name), type, width);
    c.allowZeroLength = type == JetType::Text || type == JetType::Memo;
    return c;
}

ReportView assetClassesView() {
    return ReportView{
        "Asset Classes",
        fu::rules::reportViewSql("Asset Classes"),
        {viewColumn("ID", JetType::Long), viewColumn("Class ID", JetType::Text, kCodeWidth),
         viewColumn("Description", JetType::Text, 30), viewColumn("Notes", JetType::Text, kShortNotesWidth),
         viewColumn("Created By", JetType::Text, kUserNameWidth), viewColumn("Date Created", JetType::Date),
         viewColumn("Updated By", JetType::Text, kUserNameWidth), viewColumn("Last Updated", JetType::Date)}};
}

ReportView assetMaintenanceScheduleView() {
    return ReportView{
        "Asset Maintenance Schedule",
        fu::rules::reportViewSql("Asset Maintenance Schedule"),
        {viewColumn("ID", JetType::Long), viewColumn("Asset ID", JetType::Text, kAssetIdWidth),
         viewColumn("Asset Description", JetType::Text, 30), viewColumn("Division ID", JetType::Text, kCodeWidth),
         viewColumn("Class ID", JetType::Text, kCodeWidth), viewColumn("No_Longer_In_Service", JetType::Boolean),
         viewColumn("Line Item", JetType::Integer), viewColumn("Type ID", JetType::Long),
         viewColumn("Maintenance Type", JetType::Text, 40), viewColumn("Description", JetType::Text, 30),
         viewColumn("Monthly Frequently", JetType::Integer), viewColumn("Usage Frequency", JetType::Long),
         viewColumn("Estimated Cost", JetType::Currency), viewColumn("Notes", JetType::Memo)}};
}

DatabaseDef mainDatabase() {
    DatabaseDef db;
    db.fileName = kMainDatabase;
    db.tables = {
        parameters(),
        vehicles(),
        odometerEntries(),
        maintenanceSchedule(),
        maintenanceTransactions(),
        maintenancePerformed(),
        rollUp("Assets Period Costs", {"Asset ID", "Fiscal Year", "Period"}, "Assets by Period", false),
        rollUp("Assets Annual Costs", {"Asset ID", "Fiscal Year"}, "Assets by Year", false),
        rollUp("Assets Lifetime Costs", {"Asset ID"}, "By Asset ID", false),
        rollUp("Fuel Period Costs", {"Fuel Type ID", "Fiscal Year", "Period"}, "Fuel By Period", true),
        rollUp("Fuel Annual Costs", {"Fuel Type ID", "Fiscal Year"}, "Fuel By Year", true),
        fiscalPeriods(),
        codedReference("Divisions", "Division ID", "Division ID"),
        codedReference("Inventory Classes", "Class ID", "Class ID"),
        describedReference("Maintenance Types"),
        describedReference("Fuel Types"),
        internalPricingLog(),
        internalFuelPricingLog(),
        odometerEntryWorkTable(),
        assetWorkTable("Performed Maintenance Work Table"),
        assetWorkTable("Performed Scheduled Maintenance"),
    };
    db.views = {assetClassesView(), assetMaintenanceScheduleView()};
    return db;
}

// ---------------------------------------------------------------- users database

DatabaseDef usersDatabase() {
    DatabaseDef db;
    db.fileName = kUsersDatabase;
    // User names are neither unique nor required: the users window saves what it is given.
    db.tables.push_back(withAudit("Application User List",
                                  {counter("ID"), text("User Name", kUserNameWidth), text("Password", kPasswordWidth),
                                   boolean("Allow Access", "False"), boolean("Administrator", "False")},
                                  {primaryKey(), index("User Name", {"User Name"})}));
    // Nothing reads the activity log but its user reference; the time and the text of
    // an activity are the columns a log needs.
    db.tables.push_back(
        table("Activity Log",
              {counter("ID"), of("User ID", JetType::Long), of("Activity Time", JetType::Date), text("Activity", 255)},
              {primaryKey(), index("User ID", {"User ID"})}));
    db.tables.push_back(table(
        "Access Log",
        {counter("ID"), of("User ID", JetType::Long), of("Computer ID", JetType::Long), of("Time In", JetType::Date),
         of("Time Out", JetType::Date), boolean("Terminated", "False"), text("Updated By", kUserNameWidth),
         of("Last Updated", JetType::Date)},
        {primaryKey(), index("User ID", {"User ID", "Time In"}), index("Computer ID", {"Computer ID", "Time In"})}));
    // A new workstation is refused until an administrator allows it.
    db.tables.push_back(withAudit("Application Workstation List",
                                  {counter("ID"), text("Workstation Name", kUserNameWidth), memo("Notes"),
                                   boolean("Allow Access", "False"), boolean("Active", "False")},
                                  {primaryKey(), index("Workstation Name", {"Workstation Name"})}));
    return db;
}

// ---------------------------------------------------------------- lists database

DatabaseDef listsDatabase() {
    DatabaseDef db;
    db.fileName = kListsDatabase;
    db.tables.push_back(table(
        "List Definitions",
        {required(text("Name", 50)), text("Description", 100), of("Type", JetType::Integer),
         boolean("User Modifiable", "True"), of("Date Created", JetType::Date), text("Created By", kUserNameWidth),
         of("Last Updated", JetType::Date), text("Updated By", kUserNameWidth)},
        {primaryKey({"Name"})}));
    // An entry is addressed by its list and position, so the pair is the key.
    db.tables.push_back(table("Lists",
                              {required(text("Table Name", 50)), required(of("Position", JetType::Integer)),
                               of("Value", JetType::Long), text("Description", 50), text("Abbreviation", 50)},
                              {primaryKey({"Table Name", "Position"})}));
    return db;
}

// ---------------------------------------------------------------- queries database

DatabaseDef queriesDatabase() {
    DatabaseDef db;
    db.fileName = kQueriesDatabase;
    db.tables.push_back(withAudit("Select and Sort Queries",
                                  {counter("ID"), text("Primary Table", kObjectNameWidth), text("Description", 50),
                                   boolean("Permanent", "False")},
                                  {primaryKey(), index("Primary Table", {"Primary Table", "Description"})}));
    // Line numbers are Long: the editor's arithmetic is 16-bit, but a typed number is
    // stored as given.
    db.tables.push_back(
        withAudit("Selection Criteria",
                  {counter("ID"), of("Query ID", JetType::Long), of("Line Number", JetType::Long),
                   text("Open Parentheses", kSymbolWidth), text("Table Name", kObjectNameWidth),
                   text("Field Name", kObjectNameWidth), text("Field Function", 50),
                   text("Comparison Operator", kSymbolWidth), text("Value", kCriterionWidth),
                   boolean("Get Value at Runtime", "False"), text("Runtime Value Prompt", kCriterionWidth),
                   text("Close Parentheses", kSymbolWidth), text("Connector", kSymbolWidth)},
                  {primaryKey(), index("Query ID", {"Query ID", "Line Number"})}));
    db.tables.push_back(withAudit("Sort Criteria",
                                  {counter("ID"), of("Query ID", JetType::Long), of("Line Number", JetType::Long),
                                   text("Table Name", kObjectNameWidth), text("Field Name", kObjectNameWidth),
                                   text("Ascending or Descending", 1)},
                                  {primaryKey(), index("Query ID", {"Query ID", "Line Number"})}));
    return db;
}

DatabaseDef systemDatabase() {
    DatabaseDef db;
    db.fileName = kSystemDatabase;
    return db;
}

template <typename T>
const T* findByName(const std::vector<T>& items, const std::string& name) {
    auto it =
        std::find_if(items.begin(), items.end(), [&](const T& t) { return fu::sys::equalsIgnoringCase(t.name, name); });
    return it == items.end() ? nullptr : &*it;
}

}  // namespace

const ColumnDef* columnOf(const TableDef& table, const std::string& columnName) {
    return findByName(table.columns, columnName);
}
const ColumnDef* columnOf(const ReportView& view, const std::string& columnName) {
    return findByName(view.columns, columnName);
}
const IndexDef* indexOf(const TableDef& table, const std::string& indexName) {
    return findByName(table.indexes, indexName);
}
const TableDef* DatabaseDef::table(const std::string& tableName) const { return findByName(tables, tableName); }
const ReportView* DatabaseDef::view(const std::string& viewName) const { return findByName(views, viewName); }

const std::vector<DatabaseDef>& deliveredDatabases() {
    static const std::vector<DatabaseDef> databases{mainDatabase(), usersDatabase(), listsDatabase(), queriesDatabase(),
                                                    systemDatabase()};
    return databases;
}

const DatabaseDef* deliveredDatabase(const std::string& fileName) {
    for (const DatabaseDef& db : deliveredDatabases()) {
        if (fu::sys::equalsIgnoringCase(db.fileName, fileName)) return &db;
    }
    return nullptr;
}

}  // namespace fu::release
