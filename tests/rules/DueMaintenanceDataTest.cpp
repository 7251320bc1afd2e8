#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DueMaintenanceTestDb.h"
#include "MainDbTest.h"
#include "TestEnvironment.h"
#include "platform/db/sql/JetSql.h"
#include "rules/DueMaintenanceData.h"

namespace {

using namespace fu::test::due;
using fu::rules::DueMaintenance::DueBy;

DateTime d(int y, int m, int day, int h = 0) { return DateTime::fromParts(y, m, day, h); }

const DateTime kToday = d(2026, 6, 15, 9);
const DateTime kDueBy = d(2026, 6, 29);

class DueMaintenanceData : public fu::test::MainDbTest {
protected:
    void SetUp() override {
        MainDbTest::SetUp();
        createDueTables(*s);
    }
};

TEST_F(DueMaintenanceData, AssetPageReadsEveryInputAndListsTheDueLinesInLineItemOrder) {
    addAsset(*s, "TRK-1", "Dump truck", d(2024, 1, 1));
    addAsset(*s, "TRK-2", "Other truck", d(2024, 1, 1));
    const auto oil = addType(*s, "Oil change");
    const auto tyres = addType(*s, "Tyres");
    const auto brakes = addType(*s, "Brakes");
    addReading(*s, "TRK-1", d(2026, 6, 10), 12600.0);
    addReading(*s, "TRK-1", d(2026, 5, 1), 12000.0);
    addReading(*s, "TRK-2", d(2026, 6, 12), 50000.0);  // another asset's reading

    // Oil: done on 1 March (and on 1 January before that), due 1 June by date.
    addTask(*s, addTransaction(*s, "TRK-1", d(2026, 1, 1), 9000.0), oil);
    addTask(*s, addTransaction(*s, "TRK-1", d(2026, 3, 1), 10000.0), oil);
    // Tyres: last done at 10,000 miles, due on mileage 13,000 within the window.
    addTask(*s, addTransaction(*s, "TRK-1", d(2026, 2, 1), 10000.0), tyres);
    // Brakes done on TRK-2 only: on TRK-1 never performed, counted from purchase.
    addTask(*s, addTransaction(*s, "TRK-2", d(2026, 6, 1), 49000.0), brakes);

    // Lines written out of order: listed by Line Item, then ID.
    addLine(*s, "TRK-1", 3, Variant(static_cast<long long>(brakes)), Variant(12), Variant());
    addLine(*s, "TRK-1", 1, Variant(static_cast<long long>(oil)), Variant(3), Variant(3000));
    addLine(*s, "TRK-1", 2, Variant(static_cast<long long>(tyres)), Variant(24), Variant(3000));
    addLine(*s, "TRK-1", 2, Variant(), Variant(6), Variant());       // no maintenance type
    addLine(*s, "TRK-1", 4, Variant(999), Variant(), Variant(100));  // type not on file, never performed
    addLine(*s, "TRK-2", 1, Variant(static_cast<long long>(oil)), Variant(1), Variant());

    const auto report = fu::rules::AssetMaintenanceDue(*s, "TRK-1", kDueBy, 500.0F, kToday);

    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->asset.description, "Dump truck");
    EXPECT_EQ(report->due.latest.mileage, 12600.0F);
    EXPECT_EQ(report->due.latest.date.toIso(), d(2026, 6, 10).toIso());
    ASSERT_EQ(report->asset.lines.size(), 5u);
    std::vector<std::optional<std::int64_t>> lineItems;
    for (const auto& l : report->asset.lines) lineItems.push_back(l.lineItem);
    EXPECT_EQ(lineItems, (std::vector<std::optional<std::int64_t>>{1, 2, 2, 3, 4}));
    EXPECT_EQ(report->asset.lines[1].typeDescription, "Tyres");  // the lower ID of Line Item 2
    EXPECT_FALSE(report->asset.lines[2].typeId.has_value());
    ASSERT_TRUE(report->asset.lines[0].lastPerformed.has_value());
    EXPECT_EQ(report->asset.lines[0].lastPerformed->date.toIso(), d(2026, 3, 1).toIso());
    EXPECT_FALSE(report->asset.lines[3].lastPerformed.has_value());

    const auto& due = report->due.due;
    ASSERT_EQ(due.size(), 5u);
    EXPECT_EQ(due[0].line.typeDescription, "Oil change");
    EXPECT_EQ(due[0].result.dueBy, DueBy::Date);
    EXPECT_EQ(due[0].result.dueDate.toIso(), d(2026, 6, 1).toIso());
    EXPECT_EQ(due[1].line.typeDescription, "Tyres");
    EXPECT_EQ(due[1].result.dueBy, DueBy::Mileage);
    EXPECT_EQ(due[1].result.dueMileage, 13000.0F);
    EXPECT_EQ(due[2].line.typeDescription, "");  // no type: from the purchase date
    EXPECT_EQ(due[2].result.dueDate.toIso(), d(2024, 7, 1).toIso());
    EXPECT_EQ(due[3].line.typeDescription, "Brakes");
    EXPECT_EQ(due[3].result.dueDate.toIso(), d(2025, 1, 1).toIso());
    EXPECT_EQ(due[3].result.dueBy, DueBy::Date);
    EXPECT_EQ(due[4].line.typeDescription, "");  // type row missing
    EXPECT_EQ(due[4].result.dueMileage, 100.0F);
}

TEST_F(DueMaintenanceData, UnknownAssetIsNotFoundAndAnAssetIdWithAQuoteIsBound) {
    EXPECT_FALSE(fu::rules::AssetMaintenanceDue(*s, "NOPE", kDueBy, 0.0F, kToday).has_value());
    addAsset(*s, "O'BRIEN", "Quoted", std::nullopt);
    const auto report = fu::rules::AssetMaintenanceDue(*s, "O'BRIEN", kDueBy, 0.0F, kToday);
    ASSERT_TRUE(report.has_value());
    EXPECT_TRUE(report->due.latest.purchaseDateMissing);
    EXPECT_EQ(report->due.latest.date.toIso(), kToday.toIso());
    EXPECT_FALSE(report->due.hasScheduleLines);
}

TEST_F(DueMaintenanceData, TiesGoToTheNewerRowAndRowsWithoutDateOrMileageAreLeftOut) {
    addAsset(*s, "VAN", "Van", d(2020, 1, 1));
    addReading(*s, "VAN", d(2026, 6, 1), 5000.0);
    addReading(*s, "VAN", d(2026, 6, 1), 4990.0);        // same date, newer ID: counts
    addReading(*s, "VAN", std::nullopt, 99999.0);        // no date: left out
    addReading(*s, "VAN", d(2026, 6, 2), std::nullopt);  // no mileage: left out
    // Highest mileage twice: the newer transaction counts, and being on the
    // reading's day it does not replace the reading.
    addTransaction(*s, "VAN", d(2026, 6, 3), 6000.0);
    addTransaction(*s, "VAN", d(2026, 6, 1), 6000.0);
    addTransaction(*s, "VAN", std::nullopt, 7000.0);  // undated: left out
    // Two performances on one day: the newer transaction's mileage is the last one.
    const auto type = addType(*s, "Service");
    addTask(*s, addTransaction(*s, "VAN", d(2026, 1, 1), 1000.0), type);
    addTask(*s, addTransaction(*s, "VAN", d(2026, 1, 1), 1200.0), type);
    addLine(*s, "VAN", 1, Variant(static_cast<long long>(type)), Variant(), Variant(5000));

    const auto report = fu::rules::AssetMaintenanceDue(*s, "VAN", kDueBy, 0.0F, kToday);

    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->due.latest.mileage, 4990.0F);
    EXPECT_EQ(report->due.latest.date.toIso(), d(2026, 6, 1).toIso());
    ASSERT_TRUE(report->asset.lines[0].lastPerformed.has_value());
    EXPECT_EQ(report->asset.lines[0].lastPerformed->mileage, 1200.0F);
    ASSERT_EQ(report->due.due.size(), 0u);  // 4990 < 1200 + 5000
}

TEST_F(DueMaintenanceData, FleetListsEveryAssetInServiceInAssetIdOrder) {
    addAsset(*s, "B-2", "Second", d(2024, 1, 1));
    addAsset(*s, "A-1", "First", d(2024, 1, 1));
    addAsset(*s, "C-3", "Retired", d(2024, 1, 1), Variant(true));
    addAsset(*s, "D-4", "Flag never set", d(2024, 1, 1), Variant());
    s->insertRow("Vehicles", {{"Description", Variant("New asset, no Asset ID yet")}});
    addLine(*s, "A-1", 1, Variant(), Variant(6), Variant());
    addReading(*s, "B-2", d(2026, 6, 1), 777.0);

    std::vector<std::string> seen;
    std::vector<std::size_t> dueCounts;
    std::vector<float> mileages;
    const auto n = fu::rules::FleetMaintenanceDue(*s, kDueBy, 500.0F, kToday, [&](const fu::rules::AssetDueReport& r) {
        seen.push_back(r.asset.assetId);
        dueCounts.push_back(r.due.due.size());
        mileages.push_back(r.due.latest.mileage);
    });

    EXPECT_EQ(n, 3u);
    EXPECT_EQ(seen, (std::vector<std::string>{"A-1", "B-2", "D-4"}));
    EXPECT_EQ(dueCounts, (std::vector<std::size_t>{1, 0, 0}));
    EXPECT_EQ(mileages, (std::vector<float>{0.0F, 777.0F, 0.0F}));
}

// The row the settings reserve for the history of removed assets is no asset of the
// fleet: it is not listed or counted, also when it has schedule lines that fall due;
// without a reserved row named every asset in service is listed.
TEST_F(DueMaintenanceData, FleetLeavesOutTheRowReservedForRemovedAssets) {
    const auto reserved = addAsset(*s, "DELETED", "Reserved For Deleted Assets", std::nullopt);
    addAsset(*s, "A-1", "First", d(2024, 1, 1));
    addLine(*s, "DELETED", 1, Variant(), Variant(6), Variant());
    auto listed = [&] {
        std::vector<std::string> seen;
        const auto n = fu::rules::FleetMaintenanceDue(*s, kDueBy, 500.0F, kToday,
                                                      [&](const auto& r) { seen.push_back(r.asset.assetId); });
        EXPECT_EQ(n, seen.size());
        return seen;
    };
    s->insertRow("Parameters", {{"ID", Variant(1)}, {"Deleted Inventory ID", Variant()}});
    EXPECT_EQ(listed(), (std::vector<std::string>{"A-1", "DELETED"}));
    s->execute("UPDATE [Parameters] SET [Deleted Inventory ID] = ? WHERE [ID] = 1",
               {Variant(static_cast<long long>(reserved))});
    EXPECT_EQ(listed(), (std::vector<std::string>{"A-1"}));
    s->execute("UPDATE [Vehicles] SET [No_Longer_In_Service] = TRUE WHERE [Asset ID] = 'A-1'");
    EXPECT_EQ(listed(), (std::vector<std::string>{}));
}

TEST_F(DueMaintenanceData, FleetWithNoAssetInServiceHandsOverNothing) {
    addAsset(*s, "OLD", "Retired", d(2024, 1, 1), Variant(true));
    int calls = 0;
    EXPECT_EQ(fu::rules::FleetMaintenanceDue(*s, kDueBy, 500.0F, kToday, [&](const auto&) { ++calls; }), 0u);
    EXPECT_EQ(calls, 0);
}

TEST_F(DueMaintenanceData, EstimateUsesTheLatestTwentyFiveReadingsAndTheTransactions) {
    addAsset(*s, "TRK", "Truck", d(2020, 1, 1));
    // 40 weekly readings; the 15 oldest ran 1,000 a week, the latest 25 100 a week.
    DateTime day = d(2026, 6, 1);
    double miles = 20000.0;
    for (int i = 0; i < 40; ++i) {
        addReading(*s, "TRK", day, miles);
        day = day.addDays(-7);
        miles -= i < 24 ? 100.0 : 1000.0;
    }
    addReading(*s, "TRK", std::nullopt, 0.0);  // undated: never a point
    EXPECT_EQ(fu::rules::EstimateExtraUsage(*s, "TRK").extraUsage, 200);

    // A transaction two weeks after the newest reading moves the newest point.
    addTransaction(*s, "TRK", d(2026, 6, 15), 20600.0);
    const auto e = fu::rules::EstimateExtraUsage(*s, "TRK");
    EXPECT_EQ(e.newestDate.toIso(), d(2026, 6, 15).toIso());
    EXPECT_EQ(e.newestMileage, 20600.0F);
    EXPECT_EQ(e.extraUsage, 231);  // 3,000 miles in 26 weeks: 2 x 115.38 + 0.5 -> 231
}

TEST_F(DueMaintenanceData, EstimateWithoutReadingsIsZeroWhateverTheTransactions) {
    addAsset(*s, "TRK", "Truck", d(2020, 1, 1));
    addTransaction(*s, "TRK", d(2026, 6, 1), 12000.0);
    addTransaction(*s, "TRK", d(2026, 1, 1), 2000.0);
    EXPECT_EQ(fu::rules::EstimateExtraUsage(*s, "TRK").extraUsage, 0);
}

// The query plan of a statement as SQLite gives it, one step a line.
std::string planOf(sqlite3* db, const char* jet) {
    const auto noStar = [](const std::string&) -> std::optional<std::vector<std::string>> { return std::nullopt; };
    const std::string sql = "EXPLAIN QUERY PLAN " + fu::db::sql::translate(jet, noStar).sql;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        return std::string("error: ") + sqlite3_errmsg(db);
    std::string plan;
    while (sqlite3_step(st) == SQLITE_ROW)
        plan += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) + "\n";
    sqlite3_finalize(st);
    if (std::getenv("FU_SHOW_PLANS")) std::printf("%s\n%s\n", sql.c_str(), plan.c_str());
    return plan;
}

// Every per-asset read is a search on an index of the delivered schema, never a
// scan; the list's own reads walk the assets once and search everything else.
TEST_F(DueMaintenanceData, EveryReadIsServedByAnIndex) {
    s.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    using namespace fu::rules::DueSql;
    for (const char* jet :
         {kAsset, kNewestReading, kHighestTransaction, kScheduleLines, kPerformances, kEstimateReadings,
          kEstimateTransactions, kBlockReadings, kBlockTransactions, kBlockPerformances}) {
        const std::string plan = planOf(db, jet);
        EXPECT_EQ(plan.find("SCAN"), std::string::npos) << jet << "\n" << plan;
        EXPECT_NE(plan.find("SEARCH"), std::string::npos) << jet << "\n" << plan;
    }
    for (const char* jet : {kAssetsInService, kFleetScheduleLines}) {
        const std::string plan = planOf(db, jet);
        std::istringstream steps(plan);
        for (std::string step; std::getline(steps, step);) {
            if (step.find("SCAN") != std::string::npos) {
                EXPECT_EQ(step.rfind("SCAN Vehicles", 0), 0u) << jet << "\n" << plan;
            }
        }
        EXPECT_NE(plan.find("SEARCH"), std::string::npos) << jet << "\n" << plan;
    }
    sqlite3_close(db);
}

}  // namespace

namespace {

// The list reads the schedule lines of the whole fleet at once, the page those of one
// asset: both must hand the rules the same inputs and so list the same lines.
TEST_F(DueMaintenanceData, ListAndPageAgreeOnEveryAsset) {
    std::vector<std::int64_t> types;
    for (int t = 0; t < 4; ++t) types.push_back(addType(*s, "Task " + std::to_string(t)));
    unsigned seed = 12345;
    const auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int a = 0; a < 12; ++a) {
        const std::string id = "AS" + std::to_string(a);
        addAsset(*s, id, "Asset " + std::to_string(a),
                 a % 4 == 0 ? std::nullopt : std::optional<DateTime>(d(2024, 1 + a, 1)));
        for (int r = 0; r < static_cast<int>(next(4)); ++r)
            addReading(*s, id, d(2026, 1 + r, 1 + next(28)), 1000.0 * r + next(900));
        for (int x = 0; x < static_cast<int>(next(5)); ++x) {
            const auto txn =
                addTransaction(*s, id, d(2025, 1 + next(12), 1 + next(28)), next(3) == 0 ? 0.0 : 500.0 * x + next(400));
            addTask(*s, txn, types[next(4)]);
        }
        for (int l = 0; l < static_cast<int>(next(5)); ++l) {
            const Variant type = next(5) == 0 ? Variant() : Variant(static_cast<long long>(types[next(4)]));
            addLine(*s, id, static_cast<int>(next(3)), type, Variant(static_cast<int>(next(13))),
                    Variant(static_cast<int>(next(3) * 1000)));
        }
    }

    std::size_t listed = 0, lines = 0, due = 0;
    fu::rules::FleetMaintenanceDue(*s, kDueBy, 300.0F, kToday, [&](const fu::rules::AssetDueReport& fleet) {
        ++listed;
        lines += fleet.asset.lines.size();
        due += fleet.due.due.size();
        const auto page = fu::rules::AssetMaintenanceDue(*s, fleet.asset.assetId, kDueBy, 300.0F, kToday);
        ASSERT_TRUE(page.has_value()) << fleet.asset.assetId;
        ASSERT_EQ(page->asset.lines.size(), fleet.asset.lines.size()) << fleet.asset.assetId;
        for (std::size_t i = 0; i < fleet.asset.lines.size(); ++i) {
            EXPECT_EQ(page->asset.lines[i].id, fleet.asset.lines[i].id);
            EXPECT_EQ(page->asset.lines[i].lastPerformed.has_value(), fleet.asset.lines[i].lastPerformed.has_value());
        }
        EXPECT_EQ(page->due.latest.mileage, fleet.due.latest.mileage);
        EXPECT_EQ(page->due.latest.date, fleet.due.latest.date);
        ASSERT_EQ(page->due.due.size(), fleet.due.due.size()) << fleet.asset.assetId;
        for (std::size_t i = 0; i < fleet.due.due.size(); ++i) {
            EXPECT_EQ(page->due.due[i].line.id, fleet.due.due[i].line.id);
            EXPECT_EQ(page->due.due[i].result.dueBy, fleet.due.due[i].result.dueBy);
        }
    });
    EXPECT_EQ(listed, 12u);
    EXPECT_GT(lines, due);  // some lines due and some not: the comparison means something
    EXPECT_GT(due, 0u);
}

}  // namespace
