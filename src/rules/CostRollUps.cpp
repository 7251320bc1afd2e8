#include "rules/CostRollUps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/db/Errors.h"
#include "platform/db/RowValues.h"
#include "platform/system/TextCase.h"

namespace fu::rules {

namespace {

using fu::db::Values;
using fu::db::Variant;

const std::vector<RollUpAmount> kAssetAmounts{
    {"Internal Fuel Units", "Internal Fuel Units"},
    {"Internal Fuel Cost", "Internal Fuel Cost"},
    {"Oil Units", "Oil"},
    {"Oil Cost", "Oil Cost"},
    {"Internal Time", "Time"},
    {"Internal Time Cost", "Internal Time Cost"},
    {"Outside Fuel Units", "Outside Fuel Units"},
    {"Outside Fuel Cost", "Outside Fuel Cost"},
    {"Outside Parts Cost", "Outside Cost"},
    {"Internal Parts Cost", "Parts Cost"},
    {"Total Internal Cost", "Total Internal Cost"},
    {"Total Outside Cost", "Total Outside Cost"},
};

const std::vector<RollUpAmount> kFuelAmounts{
    {"Internal Units", "Internal Fuel Units"},
    {"Internal Cost", "Internal Fuel Cost"},
    {"Outside Units", "Outside Fuel Units"},
    {"Outside Cost", "Outside Fuel Cost"},
};

std::size_t columnAt(const std::vector<fu::db::ColumnDef>& columns, const std::string& name) {
    // Column names fold as the engine folds them (ASCII).
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].name.size() == name.size() && fu::sys::equalsIgnoringAsciiCase(columns[i].name, name)) return i;
    }
    fu::db::raise(fu::db::ErrorCode::NoSuchField);
}

const fu::db::ColumnDef& columnOf(const std::vector<fu::db::ColumnDef>& columns, const std::string& name) {
    return columns[columnAt(columns, name)];
}

// Decimal::fromDouble, without the text round trip for a quantity of at most four
// decimals and under a billion (every quantity a transaction records): the fewest
// decimals whose value reads back as the same double. Two such decimals of one
// double would lie closer together than its precision, so the one found is the value
// of the shortest text; it may carry trailing zeros that text writes as an exponent,
// which no sum below tells apart.
Decimal decimalOf(double value) {
    if (std::fabs(value) < 1e9) {
        double power = 1;
        for (int scale = 0; scale <= 4; ++scale, power *= 10) {
            const double scaled = std::nearbyint(value * power);
            if (static_cast<double>(static_cast<std::int64_t>(scaled)) / power == value)
                return Decimal{static_cast<std::int64_t>(scaled), scale};
        }
    }
    return Decimal::fromDouble(value);
}

// One amount of a transaction as the roll-up column takes it: money exactly, any
// other type as a number; Null as 0.
Variant amountFor(const fu::db::ColumnDef& column, const Variant& value) {
    if (column.type == fu::db::JetType::Currency) return Money::fromVariant(value).toVariant();
    return Variant(value.toDouble());
}

// a + b or a - b of two quantities as the decimals they stand for; the result is the
// double nearest the exact decimal, so sums never gather binary noise. Quantities
// beyond what fixed point can hold exactly are combined as plain doubles.
double combinedQuantity(double a, double b, Direction direction) {
    const double plain = direction == Direction::Add ? a + b : a - b;
    if (!std::isfinite(a) || !std::isfinite(b)) return plain;
    constexpr int kMaxScale = 15;
    const Decimal da = decimalOf(a);
    const Decimal db = decimalOf(b);
    const int scale = std::max({da.scale, db.scale, 0});
    // At most 17 digits widened by at most 20 places stays far inside 128 bits.
    if (scale > kMaxScale || scale - std::min(da.scale, db.scale) > 20) return plain;
    const auto widen = [scale](const Decimal& d, __int128& out) {
        __int128 v = d.digits;
        for (int i = d.scale; i < scale; ++i) v *= 10;  // a negative scale too: whole tens
        out = v;
    };
    __int128 x = 0;
    __int128 y = 0;
    widen(da, x);
    widen(db, y);
    const __int128 sum = direction == Direction::Add ? x + y : x - y;
    constexpr __int128 kExactLimit = __int128(1) << 53;
    if (sum > kExactLimit || sum < -kExactLimit) return plain;
    double power = 1;
    for (int i = 0; i < scale; ++i) power *= 10;
    // Both operands are exact doubles, so the one division rounds once: the nearest
    // double to the decimal.
    return static_cast<double>(static_cast<std::int64_t>(sum)) / power;
}

Variant combined(const fu::db::ColumnDef& column, const Variant& total, const Variant& amount, Direction direction) {
    if (column.type == fu::db::JetType::Currency) {
        const Money a = Money::fromVariant(total);
        const Money b = Money::fromVariant(amount);
        return (direction == Direction::Add ? a + b : a - b).toVariant();
    }
    return Variant(combinedQuantity(total.toDouble(), amount.toDouble(), direction));
}

Money amountOf(const Values& transaction, const char* field) {
    return Money::fromVariant(fu::db::valueOf(transaction, field));
}

}  // namespace

bool RollUpTable::byFuelType() const {
    for (const RollUpKeyField& k : keys) {
        if (k.source == KeySource::FuelType) return true;
    }
    return false;
}

const std::vector<RollUpTable>& rollUpTables() {
    static const std::vector<RollUpTable> tables{
        {"Assets Period Costs",
         "Assets by Period",
         {{"Asset ID", KeySource::AssetId}, {"Fiscal Year", KeySource::FiscalYear}, {"Period", KeySource::Period}},
         kAssetAmounts,
         "Unable to update period costs.",
         "Unable to update Period Costs.",
         "Could not find Asset Period Cost record."},
        {"Assets Annual Costs",
         "Assets by Year",
         {{"Asset ID", KeySource::AssetId}, {"Fiscal Year", KeySource::FiscalYear}},
         kAssetAmounts,
         "Unable to update annual costs.",
         "Unable to update Annual Costs.",
         "Could not find Asset Annual Cost record."},
        {"Assets Lifetime Costs",
         "By Asset ID",
         {{"Asset ID", KeySource::AssetId}},
         kAssetAmounts,
         "Unable to update lifetime costs.",
         "Unable to update Lifetime Costs.",
         "Could not find Asset Lifetime Cost record."},
        {"Fuel Period Costs",
         "Fuel By Period",
         {{"Fuel Type ID", KeySource::FuelType}, {"Fiscal Year", KeySource::FiscalYear}, {"Period", KeySource::Period}},
         kFuelAmounts,
         "Unable to update fuel's period costs.",
         "Unable to update Fuel Costs.",
         "Could not find Fuel Period Cost record."},
        {"Fuel Annual Costs",
         "Fuel By Year",
         {{"Fuel Type ID", KeySource::FuelType}, {"Fiscal Year", KeySource::FiscalYear}},
         kFuelAmounts,
         "Unable to update fuel's annual cost.",
         "Unable to update Annual Fuel Costs.",
         "Could not find Fuel Annual Cost record."},
    };
    return tables;
}

namespace {

// No fuel type: empty, or 0 (no `Fuel Types` row has it).
bool noFuelType(const Variant& v) { return v.isNull() || v.toLong() == 0; }

}  // namespace

Variant RollUpKeys::postingFuelType(const Values& asset) {
    const Variant v = fu::db::valueOf(asset, "Fuel Type");
    return noFuelType(v) ? Variant(0L) : Variant(v.toLong());
}

Variant RollUpKeys::postedFuelType(const Values& transaction, const Values& asset) {
    const Variant recorded = fu::db::valueOf(transaction, kPostedFuelTypeField);
    if (recorded.isNull()) return postingFuelType(asset);
    return Variant(recorded.toLong());
}

RollUpKeys RollUpKeys::of(const Values& transaction, const Variant& fuelType) {
    return RollUpKeys{fu::db::valueOf(transaction, "Asset ID"), fu::db::valueOf(transaction, "Year"),
                      fu::db::valueOf(transaction, "Period"), fuelType};
}

const Variant& RollUpKeys::value(KeySource source) const {
    switch (source) {
        case KeySource::AssetId:
            return assetId;
        case KeySource::FiscalYear:
            return fiscalYear;
        case KeySource::Period:
            return period;
        case KeySource::FuelType:
            return fuelType;
    }
    return assetId;
}

std::vector<Variant> RollUpKeys::valuesFor(const RollUpTable& table) const {
    std::vector<Variant> out;
    out.reserve(table.keys.size());
    for (const RollUpKeyField& k : table.keys) out.push_back(value(k.source));
    return out;
}

bool RollUpKeys::applies(const RollUpTable& table) const { return !table.byFuelType() || !noFuelType(fuelType); }

Money totalInternalCost(const Values& t) {
    return amountOf(t, "Internal Fuel Cost") + amountOf(t, "Oil Cost") + amountOf(t, "Internal Time Cost") +
           amountOf(t, "Parts Cost");
}

Money totalOutsideCost(const Values& t) {
    return amountOf(t, "Outside Oil Cost") + amountOf(t, "Outside Fuel Cost") + amountOf(t, "Outside Cost");
}

Values createdRollUpRow(const RollUpTable& table, const std::vector<fu::db::ColumnDef>& columns, const RollUpKeys& keys,
                        const Values& transaction) {
    Values row;
    const std::vector<Variant> keyValues = keys.valuesFor(table);
    for (std::size_t i = 0; i < table.keys.size(); ++i) row.emplace_back(table.keys[i].field, keyValues[i]);
    for (const RollUpAmount& a : table.amounts) {
        row.emplace_back(a.rollUpField,
                         amountFor(columnOf(columns, a.rollUpField), fu::db::valueOf(transaction, a.transactionField)));
    }
    return row;
}

Values combinedRollUpAmounts(const RollUpTable& table, const std::vector<fu::db::ColumnDef>& columns,
                             const fu::db::Row& row, const Values& transaction, Direction direction) {
    static const Variant none;
    Values out;
    out.reserve(table.amounts.size());
    for (const RollUpAmount& a : table.amounts) {
        const std::size_t at = columnAt(columns, a.rollUpField);
        const Variant* amount = fu::db::findValue(transaction, a.transactionField);
        out.emplace_back(a.rollUpField,
                         combined(columns[at], at < row.size() ? row[at] : none, amount ? *amount : none, direction));
    }
    return out;
}

}  // namespace fu::rules
