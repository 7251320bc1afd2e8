#pragma once

#include <string>
#include <utility>
#include <vector>

#include "builder/DemoRow.h"
#include "platform/system/DateTime.h"

namespace fu::release {

// Which transaction field feeds which roll-up field, in the order every operation
// treats them: (roll-up field, transaction field).
const std::vector<std::pair<std::string, std::string>>& assetAmountMapping();
const std::vector<std::pair<std::string, std::string>>& fuelAmountMapping();

// The posting run's totals of one transaction; an empty amount counts as 0.
Currency totalInternalCost(const Row& transaction);  // fuel, oil, labour and parts of our own
Currency totalOutsideCost(const Row& transaction);   // oil, fuel and other costs bought outside

// The five cost roll-ups as the posting run builds them: per asset and fiscal period,
// per asset and fiscal year, per asset, per fuel type and period, per fuel type and year.
// Rows are kept in the order they come into being, which gives their keys.
class CostRollUps {
public:
    CostRollUps();

    // Posts one transaction: its two totals and `When Posted` are stamped on the row,
    // then it is added into the row of each roll-up that its `Asset ID`, `Year`,
    // `Period` and the asset's `Fuel Type` name, a row being created when none exists.
    void post(Row& transaction, const Row& asset, const fu::sys::DateTime& whenPosted);

    // Takes a posted transaction (with the totals stored on it) out of its rows again,
    // under the asset's present fuel type. Rows that fall to zero stay. Returns false,
    // changing nothing, when one of its five rows does not exist.
    bool unpost(const Row& transaction, const Row& asset);

    // The rows of the five tables, in the order "Assets Period Costs", "Assets Annual
    // Costs", "Assets Lifetime Costs", "Fuel Period Costs", "Fuel Annual Costs", each
    // table's rows numbered from 1 in the order they were created.
    std::vector<Row> rows() const;

    bool operator==(const CostRollUps&) const = default;

private:
    struct Entry {
        std::vector<Value> key;
        std::vector<Value> amounts;
        bool operator==(const Entry&) const = default;
    };
    struct Table {
        std::string name;
        std::vector<std::string> keyColumns;
        bool fuel = false;
        std::vector<Entry> entries;
        bool operator==(const Table&) const = default;
    };

    static std::vector<Value> keyOf(const Table& table, const Row& transaction, const Row& asset);
    static Entry* find(Table& table, const std::vector<Value>& key);

    std::vector<Table> tables_;
};

}  // namespace fu::release
