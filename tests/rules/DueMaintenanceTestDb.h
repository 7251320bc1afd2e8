/*
 * Sets up, in a test session, the tables the due-maintenance rules read, and adds rows to them.
 * createDueTables must run before any add function, since each one inserts into one of its tables.
 * Each add function returns what insertRow gives back, and addTask takes such a transaction result
 * as its entry. Empty optionals are stored as default Variants, so rows can lack a date or
 * mileage.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/db/Engine.h"
#include "platform/db/Session.h"
#include "platform/system/DateTime.h"

// The tables the due-maintenance rules read, with the columns they read and the
// indexes the delivered main database declares on them.
namespace fu::test::due {

using fu::db::ColumnDef;
using fu::db::IndexDef;
using fu::db::IndexField;
using fu::db::JetType;
using fu::db::Session;
using fu::db::TableDef;
using fu::db::Variant;
using fu::sys::DateTime;

// Size defaults to 0; only the text columns here pass a length.
inline ColumnDef column(const std::string& name, JetType type, int size = 0) {
    ColumnDef c;
    c.name = name;
    c.type = type;
    c.size = size;
    return c;
}
// The required, auto-incrementing Long ID that every table except Parameters starts with.
inline ColumnDef counter() {
    ColumnDef c = column("ID", JetType::Long);
    c.autoIncrement = true;
    c.required = true;
    return c;
}
// Fields are kept in the order given, so a multi-field index lists the asset first, then the date
// or line item.
inline IndexDef index(const std::string& name, std::initializer_list<const char*> fields, bool unique = false) {
    IndexDef ix;
    ix.name = name;
    for (const char* f : fields) ix.fields.push_back(IndexField{f});
    ix.unique = unique;
    return ix;
}
// Unique, primary and required index on ID, used by all seven tables.
inline IndexDef primaryKey() {
    IndexDef ix = index("PrimaryKey", {"ID"}, true);
    ix.primary = true;
    ix.required = true;
    return ix;
}

// Names are spelled exactly as written, including "Monthly Frequently" and the mix of spaces and
// underscores, since the insertRow calls below pass the same names.
inline void createDueTables(Session& s) {
    s.createTable(TableDef{"Vehicles",
                           {counter(), column("Asset ID", JetType::Text, 12), column("Description", JetType::Text, 30),
                            column("Purchase Date", JetType::Date), column("No_Longer_In_Service", JetType::Boolean)},
                           {primaryKey(), index("Asset ID", {"Asset ID"}, true)}});
    s.createTable(TableDef{"Odometer Entries",
                           {counter(), column("Asset ID", JetType::Text, 12), column("Date", JetType::Date),
                            column("Mileage", JetType::Single)},
                           {primaryKey(), index("Asset ID", {"Asset ID", "Date"})}});
    s.createTable(
        TableDef{"Maintenance Schedule",
                 {counter(), column("Asset ID", JetType::Text, 12), column("Line Item", JetType::Integer),
                  column("Type ID", JetType::Long), column("Monthly Frequently", JetType::Integer),
                  column("Usage Frequency", JetType::Long)},
                 {primaryKey(), index("Asset ID", {"Asset ID", "Line Item"}), index("Type ID", {"Type ID"})}});
    // Unique over type, date and ID; ending with ID keeps it unique when one type has several
    // transactions on a date.
    IndexDef typeKey = index("Type_ID_Key", {"Type_ID", "Transaction Date", "ID"}, true);
    s.createTable(TableDef{"Maintenance Transactions",
                           {counter(), column("Asset ID", JetType::Text, 12), column("Transaction Date", JetType::Date),
                            column("Mileage", JetType::Single), column("Type_ID", JetType::Long)},
                           {primaryKey(), typeKey, index("Asset ID", {"Asset ID", "Transaction Date"})}});
    // Links a transaction entry to each type of work done in it; both unique indexes end with ID,
    // so a transaction or a type may repeat.
    s.createTable(TableDef{
        "Maintenance_Performed",
        {counter(), column("Maintenance_Entry_ID", JetType::Long), column("Maintenance_Type_ID", JetType::Long)},
        {primaryKey(), index("By_Maintenance_Type_ID", {"Maintenance_Type_ID", "ID"}, true),
         index("By_Maintenance_ID", {"Maintenance_Entry_ID", "ID"}, true)}});
    s.createTable(TableDef{"Maintenance Types",
                           {counter(), column("Description", JetType::Text, 40)},
                           {primaryKey(), index("Description", {"Description"})}});
    // The settings row, with the ID of the asset row reserved for removed assets.
    ColumnDef id = column("ID", JetType::Long);
    id.required = true;
    // ID here is required but not a counter, so nothing numbers this row automatically.
    s.createTable(TableDef{"Parameters", {id, column("Deleted Inventory ID", JetType::Long)}, {primaryKey()}});
}

// An empty optional becomes a default-constructed Variant instead of a value.
inline Variant opt(const std::optional<DateTime>& d) { return d ? Variant(*d) : Variant(); }
inline Variant opt(const std::optional<double>& v) { return v ? Variant(*v) : Variant(); }

// outOfService is a Variant, false by default, so a test can store another value in
// No_Longer_In_Service, an empty one included.
inline std::int64_t addAsset(Session& s, const std::string& assetId, const std::string& description,
                             std::optional<DateTime> purchase, Variant outOfService = Variant(false)) {
    return s.insertRow("Vehicles", {{"Asset ID", Variant(assetId)},
                                    {"Description", Variant(description)},
                                    {"Purchase Date", opt(purchase)},
                                    {"No_Longer_In_Service", outOfService}});
}
inline std::int64_t addReading(Session& s, const std::string& assetId, std::optional<DateTime> date,
                               std::optional<double> mileage) {
    return s.insertRow("Odometer Entries",
                       {{"Asset ID", Variant(assetId)}, {"Date", opt(date)}, {"Mileage", opt(mileage)}});
}
// Type_ID is always 0 here; the work done is tied to the transaction through addTask rows.
inline std::int64_t addTransaction(Session& s, const std::string& assetId, std::optional<DateTime> date,
                                   std::optional<double> mileage) {
    return s.insertRow("Maintenance Transactions", {{"Asset ID", Variant(assetId)},
                                                    {"Transaction Date", opt(date)},
                                                    {"Mileage", opt(mileage)},
                                                    {"Type_ID", Variant(0)}});
}
// Both ids are cast to long long, so each Variant is built from that type.
inline std::int64_t addTask(Session& s, std::int64_t transactionId, std::int64_t typeId) {
    return s.insertRow("Maintenance_Performed",
                       {{"Maintenance_Entry_ID", Variant(static_cast<long long>(transactionId))},
                        {"Maintenance_Type_ID", Variant(static_cast<long long>(typeId))}});
}
inline std::int64_t addType(Session& s, const std::string& description) {
    return s.insertRow("Maintenance Types", {{"Description", Variant(description)}});
}
// typeId, months and miles are Variants, so a test can store a missing type or an empty, zero or
// negative frequency.
inline std::int64_t addLine(Session& s, const std::string& assetId, int lineItem, Variant typeId, Variant months,
                            Variant miles) {
    return s.insertRow("Maintenance Schedule", {{"Asset ID", Variant(assetId)},
                                                {"Line Item", Variant(lineItem)},
                                                {"Type ID", std::move(typeId)},
                                                {"Monthly Frequently", std::move(months)},
                                                {"Usage Frequency", std::move(miles)}});
}

}  // namespace fu::test::due
