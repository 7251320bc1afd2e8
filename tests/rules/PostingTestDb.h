/*
 * Builds a test fixture over the main database that creates the vehicle, transaction,
 * performed-maintenance and roll-up tables from the delivered schema definitions. It then offers
 * helpers to add assets and transactions, read rows back by column name, and post or unpost a
 * transaction at a fixed moment. Reads go through rowsOf, which walks a table cursor in key order
 * and names each value by the table's columns. contentsOf flattens those rows into one text, so
 * two database states compare with a single string equality. Every helper uses the session s, so
 * SetUp must run first.
 */
#pragma once

// A main database with the tables posting reads and writes, declared as the delivered
// schema declares them, and a few helpers to fill and read it.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MainDbTest.h"
#include "MoneyPrinter.h"
#include "builder/DeliveredSchema.h"
#include "platform/db/RowValues.h"
#include "platform/db/Session.h"
#include "rules/CostRollUps.h"
#include "rules/Money.h"
#include "rules/Posting.h"

namespace fu::test::posting {

using fu::db::Session;
using fu::db::Values;
using fu::db::Variant;
using fu::rules::Money;
using fu::sys::DateTime;

// The five roll-up tables posting fills. SetUp creates each one, and rollUpAndTransactionTables
// lists them first and in this order, so contents() prints tables in a fixed sequence.
inline const char* const kRollUpTables[] = {"Assets Period Costs", "Assets Annual Costs", "Assets Lifetime Costs",
                                            "Fuel Period Costs", "Fuel Annual Costs"};

// Converts whole cents to the value Money stores in a column, e.g. money(1250) for an amount of
// 12.50.
inline Variant money(std::int64_t cents) { return Money::fromCents(cents).toVariant(); }
inline Money moneyOf(const Values& row, const std::string& column) {
    return Money::fromVariant(fu::db::valueOf(row, column));
}
inline double unitsOf(const Values& row, const std::string& column) { return fu::db::valueOf(row, column).toDouble(); }

// Every row of a table in key order, by column name.
inline std::vector<Values> rowsOf(Session& s, const std::string& table) {
    std::vector<Values> out;
    const std::vector<fu::db::ColumnDef> columns = s.columns(table);
    fu::db::Cursor cursor = s.openTable(table);
    // A key whose readRow comes back empty is skipped rather than failing the read.
    for (std::size_t i = 0; i < cursor.size(); ++i) {
        if (auto row = s.readRow(table, cursor.key(i))) out.push_back(fu::db::namedValues(columns, *row));
    }
    return out;
}

// Every value of the given tables as text: equal texts, equal contents. Without the
// keys, rows made again elsewhere (their AutoNumbers are never given twice) compare too.
inline std::string contentsOf(Session& s, const std::vector<std::string>& tables, bool withKeys = true) {
    std::ostringstream out;
    for (const std::string& table : tables) {
        for (const Values& row : rowsOf(s, table)) {
            out << table << ":";
            for (const auto& [name, value] : row)
                if (withKeys || name != "ID") out << " " << name << "=" << value.debugText();
            out << "\n";
        }
    }
    return out.str();
}

inline std::vector<std::string> rollUpAndTransactionTables() {
    std::vector<std::string> out(std::begin(kRollUpTables), std::end(kRollUpTables));
    out.push_back("Maintenance Transactions");
    return out;
}

class PostingDb : public fu::test::MainDbTest {
protected:
    void SetUp() override {
        MainDbTest::SetUp();
        const fu::release::DatabaseDef* kd = fu::release::deliveredDatabase(fu::release::kMainDatabase);
        // The three tables outside the roll-ups; each definition comes from the delivered main
        // database, so column types match the shipped schema.
        for (const char* table : {"Vehicles", "Maintenance Transactions", "Maintenance_Performed"})
            s->createTable(*kd->table(table));
        for (const char* table : kRollUpTables) s->createTable(*kd->table(table));
    }
    std::int64_t addAsset(const std::string& assetId, const Variant& fuelType) {
        return s->insertRow("Vehicles", {{"Asset ID", Variant(assetId)}, {"Fuel Type", fuelType}});
    }
    void setFuelType(const std::string& assetId, const Variant& fuelType) {
        s->execute("UPDATE [Vehicles] SET [Fuel Type] = ? WHERE [Asset ID] = ?", {fuelType, Variant(assetId)});
    }
    std::int64_t addTransaction(const std::string& assetId, int year, int period, const Values& amounts = {}) {
        // The period doubles as the month of a day-10 transaction date, e.g. addTransaction("T1",
        // 2026, 3) stores Year 2026, Period 3 and a date on the 10th of month 3.
        Values v{{"Asset ID", Variant(assetId)},
                 {"Transaction Date", Variant(DateTime::fromParts(year, period, 10))},
                 {"Year", Variant(year)},
                 {"Period", Variant(period)}};
        // Extra columns such as amounts are appended after the four fixed ones and passed to
        // insertRow as given.
        for (const auto& a : amounts) v.push_back(a);
        return s->insertRow("Maintenance Transactions", v);
    }
    Values transaction(std::int64_t id) {
        // Scans the whole table for the ID. A missing id records a non-fatal gtest failure and
        // returns an empty row, so the test keeps running.
        for (const Values& t : rowsOf(*s, "Maintenance Transactions"))
            if (fu::db::valueOf(t, "ID").toLong() == id) return t;
        ADD_FAILURE() << "no transaction " << id;
        return {};
    }
    std::vector<Values> rows(const std::string& table) { return rowsOf(*s, table); }
    std::string contents() { return contentsOf(*s, rollUpAndTransactionTables()); }

    fu::rules::PostingResult post(std::int64_t id) { return fu::rules::postTransaction(*s, id, kWhen); }
    fu::rules::PostingResult unpost(std::int64_t id) {
        // Unposting is stamped one hour after kWhen under the user Clerk, so its time can be told
        // apart from the posting time.
        return fu::rules::unpostTransaction(*s, id, "Clerk", kWhen.addSeconds(3600));
    }

    // Fixed posting moment, so anything that records when posting happened is repeatable from run
    // to run.
    const DateTime kWhen = DateTime::fromParts(2026, 3, 2, 17, 0, 0);
};

}  // namespace fu::test::posting
