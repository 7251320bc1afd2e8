#pragma once

#include <string>
#include <vector>

#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Variant.h"
#include "rules/Money.h"

// The five cost roll-ups: running totals of the posted maintenance and fuel
// transactions per asset and fiscal period, per asset and year, per asset, per fuel
// type and period, per fuel type and year. Each table is described once below; the
// row operations (create a row from a transaction, add a transaction into a row,
// subtract it) are written once over those descriptions. Amounts that are Null count
// as 0 and a Null never empties a total (docs/architecture.md, D4).
namespace fu::rules {

inline constexpr const char* kTransactionsTable = "Maintenance Transactions";
inline constexpr const char* kAssetsTable = "Vehicles";
inline constexpr const char* kTaskLinesTable = "Maintenance_Performed";

// Where the value of a roll-up key field comes from.
enum class KeySource {
    AssetId,     // the transaction's `Asset ID`
    FiscalYear,  // the transaction's `Year`
    Period,      // the transaction's `Period`
    FuelType,    // the fuel type the transaction is counted under (see RollUpKeys)
};

struct RollUpKeyField {
    const char* field;
    KeySource source;
};

// One amount: the roll-up field and the transaction field that feeds it. Whether it
// is money or a number of units is the roll-up column's declared type.
struct RollUpAmount {
    const char* rollUpField;
    const char* transactionField;
};

struct RollUpTable {
    const char* table;
    const char* index;  // the named index searched with the key fields, in its order
    std::vector<RollUpKeyField> keys;
    std::vector<RollUpAmount> amounts;
    // What the ledger shows when a row cannot be updated while posting, while
    // unposting, and when unposting finds no row for the transaction.
    const char* postFailure;
    const char* unpostFailure;
    const char* notFound;

    bool byFuelType() const;
};

// The five tables in the order posting and unposting visit them: "Assets Period
// Costs", "Assets Annual Costs", "Assets Lifetime Costs", "Fuel Period Costs",
// "Fuel Annual Costs".
const std::vector<RollUpTable>& rollUpTables();

// The key values of one transaction. A transaction is posted under its asset's
// present `Fuel Type` and records it in `Posted Fuel Type ID` (0 for an asset without
// one, which is counted in the three asset roll-ups only); it is unposted under the
// recorded one, so it leaves the fuel rows it went into even when the asset's fuel type
// has changed since. A row posted before the recorded type was kept (Null) falls back
// to the asset's present fuel type.
inline constexpr const char* kPostedFuelTypeField = "Posted Fuel Type ID";

struct RollUpKeys {
    fu::db::Variant assetId;
    fu::db::Variant fiscalYear;
    fu::db::Variant period;
    fu::db::Variant fuelType;  // 0: none

    static RollUpKeys of(const fu::db::Values& transaction, const fu::db::Variant& fuelType);
    // The fuel type a transaction is posted under now: the asset's, 0 when it has none.
    static fu::db::Variant postingFuelType(const fu::db::Values& asset);
    // The fuel type a posted transaction went in under.
    static fu::db::Variant postedFuelType(const fu::db::Values& transaction, const fu::db::Values& asset);

    const fu::db::Variant& value(KeySource source) const;
    // The values of the table's key fields, in its index order.
    std::vector<fu::db::Variant> valuesFor(const RollUpTable& table) const;
    // Whether the transaction has a row in this table at all (fuel tables need a fuel type).
    bool applies(const RollUpTable& table) const;
};

// The posting totals of a transaction: `Internal Fuel Cost` + `Oil Cost` +
// `Internal Time Cost` + `Parts Cost`, and `Outside Oil Cost` + `Outside Fuel Cost` +
// `Outside Cost`; exact.
Money totalInternalCost(const fu::db::Values& transaction);
Money totalOutsideCost(const fu::db::Values& transaction);

enum class Direction { Add, Subtract };

// Create: the values of a new row holding exactly the one transaction (keys and
// every amount). `columns` are the roll-up table's columns as the engine reads them.
fu::db::Values createdRollUpRow(const RollUpTable& table, const std::vector<fu::db::ColumnDef>& columns,
                                const RollUpKeys& keys, const fu::db::Values& transaction);

// Add or subtract: the new amounts of an existing row (`row`, its current values in
// the order of `columns`, as the engine reads a row), every amount of the table. Money exactly; units and hours as the
// decimals they were typed as (their shortest text), so a sum is the number nearest the exact decimal sum and taking
// every transaction out again gives exactly 0.
fu::db::Values combinedRollUpAmounts(const RollUpTable& table, const std::vector<fu::db::ColumnDef>& columns,
                                     const fu::db::Row& row, const fu::db::Values& transaction, Direction direction);

}  // namespace fu::rules
