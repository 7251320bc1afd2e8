// The roll-up descriptions against the delivered schema: each table's index holds its
// key fields in order, and each amount has the type of the transaction field that feeds
// it, so money is summed as money and units as numbers.

#include <gtest/gtest.h>

#include <string>

#include "builder/DeliveredSchema.h"
#include "rules/CostRollUps.h"

namespace {

using fu::release::columnOf;
using fu::release::indexOf;

TEST(CostRollUps, EveryDescriptionMatchesTheDeliveredSchema) {
    const fu::release::DatabaseDef* kd = fu::release::deliveredDatabase(fu::release::kMainDatabase);
    const fu::db::TableDef* transactions = kd->table(fu::rules::kTransactionsTable);
    ASSERT_NE(transactions, nullptr);
    ASSERT_EQ(fu::rules::rollUpTables().size(), 5u);
    for (const fu::rules::RollUpTable& t : fu::rules::rollUpTables()) {
        SCOPED_TRACE(t.table);
        const fu::db::TableDef* table = kd->table(t.table);
        ASSERT_NE(table, nullptr);
        const fu::db::IndexDef* index = indexOf(*table, t.index);
        ASSERT_NE(index, nullptr);
        ASSERT_EQ(index->fields.size(), t.keys.size());
        for (std::size_t i = 0; i < t.keys.size(); ++i) EXPECT_EQ(index->fields[i].name, t.keys[i].field);
        EXPECT_EQ(t.byFuelType(), std::string(t.table).rfind("Fuel", 0) == 0);
        // Every amount column of the table is described, each once.
        std::size_t amountColumns = 0;
        for (const fu::db::ColumnDef& c : table->columns) {
            bool key = c.autoIncrement;
            for (const fu::rules::RollUpKeyField& k : t.keys) key = key || c.name == k.field;
            amountColumns += key ? 0 : 1;
        }
        EXPECT_EQ(t.amounts.size(), amountColumns);
        for (const fu::rules::RollUpAmount& a : t.amounts) {
            const fu::db::ColumnDef* rollUp = columnOf(*table, a.rollUpField);
            const fu::db::ColumnDef* source = columnOf(*transactions, a.transactionField);
            ASSERT_NE(rollUp, nullptr) << a.rollUpField;
            ASSERT_NE(source, nullptr) << a.transactionField;
            // Money stays currency; quantities are kept in double precision, so a lifetime
            // total of single-precision entries keeps its tenths.
            const fu::db::JetType expected =
                source->type == fu::db::JetType::Currency ? fu::db::JetType::Currency : fu::db::JetType::Double;
            EXPECT_EQ(rollUp->type, expected) << a.rollUpField << " from " << a.transactionField;
        }
    }
}

}  // namespace
