/*
 * Builds the five cost roll-ups in memory from posted transactions. `post` stamps `When Posted`
 * and the two totals on a transaction. For each roll-up table it then derives a key from the
 * transaction and its asset, finds or creates that table's entry, and adds the mapped amounts.
 * `unpost` looks up all five entries before it subtracts anything. `rows` turns the entries into
 * table rows. Entry amounts are indexed by their position in the mapping, so creation, combination
 * and output all rely on the same mapping order.
 */
#include "builder/CostPosting.h"

#include <stdexcept>

#include "builder/DeliveredSchema.h"

namespace fu::release {

namespace {

// Throws rather than guessing a type when a mapped roll-up field is missing from the delivered
// main schema, so the mappings and the schema cannot drift apart silently.
bool isCurrencyColumn(const std::string& table, const std::string& column) {
    const DatabaseDef* db = deliveredDatabase(kMainDatabase);
    const TableDef* t = db ? db->table(table) : nullptr;
    const ColumnDef* c = t ? t->column(column) : nullptr;
    if (!c) throw std::logic_error("roll-up column " + table + "." + column + " is not in the schema");
    return c->type == JetType::Currency;
}

// Each amount starts as the kind its column stores, Currency for money and double for units and
// hours, and combine keeps that kind from then on.
Value zeroOf(bool currency) { return currency ? Value{Currency{}} : Value{0.0}; }

// Adds (sign 1) or subtracts (sign -1) one transaction amount; an empty amount is 0,
// so an empty field never wipes an accumulated total.
Value combine(const Value& total, const Row& transaction, const std::string& field, int sign) {
    // The total's stored alternative decides the arithmetic; any total that is not Currency must
    // hold a double.
    if (const auto* c = std::get_if<Currency>(&total)) {
        Currency amount = transaction.currency(field);
        return sign > 0 ? *c + amount : *c - amount;
    }
    double amount = transaction.number(field);
    return std::get<double>(total) + sign * amount;
}

}  // namespace

// Position i of an entry's amounts always belongs to mapping[i]; rows() writes amount i under
// mapping[i].first.
const std::vector<std::pair<std::string, std::string>>& assetAmountMapping() {
    static const std::vector<std::pair<std::string, std::string>> mapping{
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
    return mapping;
}

const std::vector<std::pair<std::string, std::string>>& fuelAmountMapping() {
    static const std::vector<std::pair<std::string, std::string>> mapping{
        {"Internal Units", "Internal Fuel Units"},
        {"Internal Cost", "Internal Fuel Cost"},
        {"Outside Units", "Outside Fuel Units"},
        {"Outside Cost", "Outside Fuel Cost"},
    };
    return mapping;
}

// Worked example: fuel 10, oil 2, time 30 and parts 5 give a total of 47.
Currency totalInternalCost(const Row& t) {
    return t.currency("Internal Fuel Cost") + t.currency("Oil Cost") + t.currency("Internal Time Cost") +
           t.currency("Parts Cost");
}

// `Outside Oil Cost` counts toward this total but has no roll-up field of its own in either
// mapping.
Currency totalOutsideCost(const Row& t) {
    return t.currency("Outside Oil Cost") + t.currency("Outside Fuel Cost") + t.currency("Outside Cost");
}

// This order fixes the order of rows() and the indexes unpost pairs with its found entries; the
// flag selects the fuel mapping.
CostRollUps::CostRollUps()
    : tables_{{"Assets Period Costs", {"Asset ID", "Fiscal Year", "Period"}, false, {}},
              {"Assets Annual Costs", {"Asset ID", "Fiscal Year"}, false, {}},
              {"Assets Lifetime Costs", {"Asset ID"}, false, {}},
              {"Fuel Period Costs", {"Fuel Type ID", "Fiscal Year", "Period"}, true, {}},
              {"Fuel Annual Costs", {"Fuel Type ID", "Fiscal Year"}, true, {}}} {}

// Builds the values in keyColumns order. `Fuel Type ID` comes from the asset's `Fuel Type`,
// `Fiscal Year` from the transaction's `Year`, and any other column, here only `Period`, from
// `Period`.
std::vector<Value> CostRollUps::keyOf(const Table& table, const Row& transaction, const Row& asset) {
    std::vector<Value> key;
    for (const std::string& column : table.keyColumns) {
        if (column == "Asset ID")
            key.push_back(transaction.get("Asset ID"));
        else if (column == "Fuel Type ID")
            key.push_back(asset.get("Fuel Type"));
        else if (column == "Fiscal Year")
            key.push_back(transaction.get("Year"));
        else
            key.push_back(transaction.get("Period"));
    }
    return key;
}

// A linear scan that compares the key position by position, so each post costs time in proportion
// to the entries already in the table.
CostRollUps::Entry* CostRollUps::find(Table& table, const std::vector<Value>& key) {
    for (Entry& e : table.entries) {
        if (e.key.size() != key.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < key.size() && same; ++i) {
            const auto* a = std::get_if<std::string>(&e.key[i]);
            const auto* b = std::get_if<std::string>(&key[i]);
            // Text keys match without regard to case, as the index finds them.
            same = (a && b) ? sameName(*a, *b) : e.key[i] == key[i];
        }
        if (same) return &e;
    }
    return nullptr;
}

// The totals must be stamped before the loop, because the asset mapping reads `Total Internal
// Cost` and `Total Outside Cost` from this row.
void CostRollUps::post(Row& transaction, const Row& asset, const fu::sys::DateTime& whenPosted) {
    transaction.set("When Posted", whenPosted);
    transaction.set("Total Internal Cost", totalInternalCost(transaction));
    transaction.set("Total Outside Cost", totalOutsideCost(transaction));
    for (Table& table : tables_) {
        const auto& mapping = table.fuel ? fuelAmountMapping() : assetAmountMapping();
        std::vector<Value> key = keyOf(table, transaction, asset);
        Entry* entry = find(table, key);
        // The first transaction for a key creates a zeroed entry, and the loop below then adds its
        // amounts into it.
        if (!entry) {
            Entry created{key, {}};
            for (const auto& [rollUpField, field] : mapping)
                created.amounts.push_back(zeroOf(isCurrencyColumn(table.name, rollUpField)));
            table.entries.push_back(std::move(created));
            entry = &table.entries.back();
        }
        for (std::size_t i = 0; i < mapping.size(); ++i)
            entry->amounts[i] = combine(entry->amounts[i], transaction, mapping[i].second, 1);
    }
}

// Checks all five lookups before changing anything, so a missing entry returns false with every
// total untouched. It subtracts the totals stored on the row and does not recompute them.
bool CostRollUps::unpost(const Row& transaction, const Row& asset) {
    std::vector<Entry*> found;
    for (Table& table : tables_) {
        Entry* entry = find(table, keyOf(table, transaction, asset));
        if (!entry) return false;
        found.push_back(entry);
    }
    for (std::size_t t = 0; t < tables_.size(); ++t) {
        const auto& mapping = tables_[t].fuel ? fuelAmountMapping() : assetAmountMapping();
        for (std::size_t i = 0; i < mapping.size(); ++i)
            found[t]->amounts[i] = combine(found[t]->amounts[i], transaction, mapping[i].second, -1);
    }
    return true;
}

// IDs restart per table: three asset-period entries and two asset-annual entries give IDs 1, 2, 3
// and then 1, 2.
std::vector<Row> CostRollUps::rows() const {
    std::vector<Row> out;
    for (const Table& table : tables_) {
        const auto& mapping = table.fuel ? fuelAmountMapping() : assetAmountMapping();
        std::int64_t id = 0;
        for (const Entry& e : table.entries) {
            Row row{table.name, {}};
            row.set("ID", ++id);
            for (std::size_t k = 0; k < table.keyColumns.size(); ++k) row.set(table.keyColumns[k], e.key[k]);
            for (std::size_t i = 0; i < mapping.size(); ++i) row.set(mapping[i].first, e.amounts[i]);
            out.push_back(std::move(row));
        }
    }
    return out;
}

}  // namespace fu::release
