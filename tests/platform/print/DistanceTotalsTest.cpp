// Totals of a group beyond sums: the distance covered (from the last reading before the
// range to the last in it, the readings of two tables in date order and, within a day,
// in the order they were entered), its mark where a reading falls, quotients of two
// totals that are left empty rather than divided by zero, columns that print their
// totals only, and rows a definition always leaves out whatever selection is set.
#include <gtest/gtest.h>

#include <fstream>

#include "PrintTestSupport.h"
#include "platform/db/Engine.h"
#include "platform/print/DistanceRule.h"
#include "platform/print/PrintEngine.h"
#include "shared/ReportRules.h"

namespace fu::print::test {
namespace {

using fu::db::ColumnDef;
using fu::db::JetType;
using fu::db::Variant;

Variant day(int m, int d, int y = 2026, int hour = 12) { return Variant(fu::sys::DateTime::fromParts(y, m, d, hour)); }

const char* kMileage =
    "FLEET-REPORT 1\n"
    "TABLE \"Fills\"\n"
    "EXTRA \"Readings\" SET {Fills.Asset ID} = {Readings.Asset ID}, {Fills.Date} = {Readings.Date}, "
    "{Fills.Entered} = {Readings.Entered}, {Fills.Meter} = {Readings.Meter}\n"
    "EXTRA \"Fills\" SET {Fills.Asset ID} = {Fills.Asset ID}, {Fills.Date} = {Fills.Date}, "
    "{Fills.Entered} = {Fills.Entered}, {Fills.Meter} = {Fills.Meter}\n"
    "EXCLUDE {Fills.Asset ID} = 'X-1'\n"
    "FORMULA RptTitle1 = \"Mileage\"\n"
    "SORT {Fills.Date} ASCENDING\n"
    "GROUP {Fills.Asset ID}\n"
    "GROUPFOOTER \"Total for \" & {Fills.Asset ID}\n"
    "COLUMN \"Date\" WIDTH 1.0 = {Fills.Date}\n"
    "COLUMN \"Units\" WIDTH 0.8 RIGHT FORMAT \"#,##0.0\" = {Fills.Units}\n"
    "COLUMN \"Cost\" WIDTH 1.0 RIGHT FORMAT \"$#,##0.00\" = {Fills.Cost}\n"
    "COLUMN \"Distance\" WIDTH 1.0 RIGHT FORMAT \"#,##0\" TOTALONLY = {Fills.Meter}\n"
    "COLUMN \"Per Unit\" WIDTH 1.0 RIGHT FORMAT \"#,##0.00\" TOTALONLY\n"
    "COLUMN \"Per Mile\" WIDTH 1.0 RIGHT FORMAT \"$#,##0.000\" TOTALONLY\n"
    "TOTAL SUM \"Units\"\n"
    "TOTAL SUM \"Cost\"\n"
    "TOTAL DISTANCE \"Distance\" BY {Fills.Date}, {Fills.Entered}\n"
    "TOTAL QUOTIENT \"Per Unit\" = \"Distance\" / \"Units\"\n"
    "TOTAL QUOTIENT \"Per Mile\" = \"Cost\" / \"Distance\"\n"
    "GRANDTOTAL \"Fleet\"\n";

const std::string kJanuary = "{Fills.Units} > 0 AND {Fills.Date} >= Date(2026,1,1) AND {Fills.Date} <= Date(2026,1,31)";

class DistanceTotals : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        ReportRules::InstallDistanceRule();
        auto s = fu::db::Session::open(database_);
        fu::db::TableDef fills;
        fills.name = "Fills";
        fills.columns = {col("Asset ID", JetType::Text, 10), col("Date", JetType::Date),
                         col("Entered", JetType::Date),      col("Meter", JetType::Single),
                         col("Units", JetType::Double),      col("Cost", JetType::Currency)};
        s->createTable(fills);
        fu::db::TableDef readings;
        readings.name = "Readings";
        readings.columns = {col("Asset ID", JetType::Text, 10), col("Date", JetType::Date),
                            col("Entered", JetType::Date), col("Meter", JetType::Single)};
        s->createTable(readings);
        // Entered at noon of the day unless said otherwise.
        auto fill = [&](const char* asset, Variant when, double meter, double units, std::int64_t cents,
                        Variant entered = Variant()) {
            s->insertRow("Fills", {{"Asset ID", Variant(asset)},
                                   {"Date", when},
                                   {"Entered", entered.isNull() ? when : entered},
                                   {"Meter", Variant(meter)},
                                   {"Units", Variant(units)},
                                   {"Cost", Variant::currencyFromScaled(cents * 100)}});
        };
        auto reading = [&](const char* asset, Variant when, double meter, Variant entered = Variant()) {
            s->insertRow("Readings", {{"Asset ID", Variant(asset)},
                                      {"Date", when},
                                      {"Entered", entered.isNull() ? when : entered},
                                      {"Meter", Variant(meter)}});
        };
        // its readings straddle the range's start; 850 on 30 December is the last
        // before it. A fill after the range and a meter at 0 do not count.
        reading("A-1", day(12, 20, 2025), 800);
        reading("A-1", day(12, 30, 2025), 850);
        fill("A-1", day(1, 5), 1000, 10, 3000);
        reading("A-1", day(1, 15), 0);
        fill("A-1", day(1, 20), 1300, 12, 3600);
        reading("A-1", day(1, 31), 1400);
        fill("A-1", day(2, 3), 2000, 9, 2800);
        // B-2: no reading at all; C-3: readings without a fill, not in the report.
        fill("B-2", day(1, 10), 0, 5, 1500);
        reading("C-3", day(1, 3), 100);
        reading("C-3", day(1, 30), 300);
        // D-4: its fill's meter and a reading of the same day, both 700, none before the
        // range: two readings that measure nothing covered.
        fill("D-4", day(1, 12), 700, 4, 1000);
        reading("D-4", day(1, 12), 700);
        // E-5: a mistyped reading (21,500 for 2,150) between two right ones.
        reading("E-5", day(12, 31, 2025), 2000);
        fill("E-5", day(1, 10), 2100, 5, 1500);
        reading("E-5", day(1, 15), 21500);
        fill("E-5", day(1, 25), 2200, 5, 1500);
        // F-6: the meter replaced in the middle of the month.
        reading("F-6", day(12, 28, 2025), 90000);
        fill("F-6", day(1, 5), 90500, 10, 3000);
        reading("F-6", day(1, 12), 120);
        fill("F-6", day(1, 26), 520, 10, 3000);
        // G-7: a reading and a fill of one day, the fill entered first, though its row
        // was added later and its meter is the lower: entry order, never size.
        reading("G-7", day(1, 8), 3010, day(1, 8, 2026, 18));
        fill("G-7", day(1, 8), 3000, 5, 1500, day(1, 8, 2026, 9));
        reading("G-7", day(1, 30), 3100);
        fill("X-1", day(1, 8), 50, 4, 400);  // always left out
    }
    void TearDown() override {
        fu::print::installDistanceRule(nullptr);
        PrintTest::TearDown();
    }
    std::string text(const std::string& selection) {
        const std::string definition = (dataDir() / "mileage.rpt").string();
        std::ofstream(definition) << kMileage;
        const auto job = openJob(definition);
        EXPECT_EQ(PESetSelectionFormula(job, selection), 1) << errorText(job);
        PEExportOptions o;
        o.formatDLLName = "crxf_rtf";
        o.destinationDLLName = "u2ddisk";
        o.destinationOptions = dataPath("mileage.rtf");
        EXPECT_EQ(PEExportTo(job, o), 1) << errorText(job);
        EXPECT_EQ(PEStartPrintJob(job, 1), 1) << errorText(job);
        PEClosePrintJob(job);
        return rtfText(readFile(o.destinationOptions));
    }
};

TEST_F(DistanceTotals, DistanceRunsFromTheLastReadingBeforeTheRangeAndQuotientsNeverDivideByZero) {
    const std::string t = text(kJanuary);
    // 850 (30 December) to 1,400 (31 January): 550 covered, 25.00 a unit, $0.120 a mile.
    EXPECT_NE(t.find("Total for A-1\n\t22.0\t$66.00\t550\t25.00\t$0.120\n"), std::string::npos) << t;
    // B-2: no reading: no distance, and both quotients empty (their cells blank) rather
    // than 0 or an error.
    EXPECT_NE(t.find("Total for B-2\n\t5.0\t$15.00\t\t\t\n"), std::string::npos) << t;
    // D-4: two readings of 700: 0 covered, 0 a unit; the cost of a mile would divide by 0.
    EXPECT_NE(t.find("Total for D-4\n\t4.0\t$10.00\t0\t0.00\t\n"), std::string::npos) << t;
    // G-7: 3,000 (entered first) to 3,100, unmarked: 100, 20.00 a unit, $0.150 a mile.
    EXPECT_NE(t.find("Total for G-7\n\t5.0\t$15.00\t100\t20.00\t$0.150\n"), std::string::npos) << t;
    // Detail lines leave the total-only columns empty; C-3 and X-1 are not in it.
    EXPECT_NE(t.find("1/5/2026\t10.0\t$30.00\n"), std::string::npos) << t;
    EXPECT_EQ(t.find("C-3"), std::string::npos) << t;
    EXPECT_EQ(t.find("X-1"), std::string::npos) << t;
}

TEST_F(DistanceTotals, AReadingLowerThanTheOneBeforeItMarksTheDistance) {
    const std::string t = text(kJanuary);
    // E-5: 2,000 to 2,200 with 21,500 between them: the last less the first, 200, not
    // 19,700 (the rises) nor -19,300 (21,500 to 2,200); marked.
    EXPECT_NE(t.find("Total for E-5\n\t10.0\t$30.00\t200*\t20.00\t$0.150\n"), std::string::npos) << t;
    // F-6: 90,000 to 90,500 on the old meter, 120 to 520 on the new one: the last is
    // below the first, so the rises, 900, never -89,480; marked.
    EXPECT_NE(t.find("Total for F-6\n\t20.0\t$60.00\t900*\t45.00\t$0.067\n"), std::string::npos) << t;
    // The fleet: the assets' distances added up (550 + 0 + 200 + 900 + 100), marked
    // since two of them are, and the mark explained under it.
    EXPECT_NE(t.find("Fleet\n\t66.0\t$196.00\t1,750*\t26.52\t$0.112\n* A reading is lower than the one before it"),
              std::string::npos)
        << t;
    // Assets whose readings never fall are not marked, nor is a report without a fall.
    EXPECT_EQ(t.find("550*"), std::string::npos) << t;
    const std::string plain = text("{Fills.Asset ID} = 'A-1' AND " + kJanuary);
    EXPECT_NE(plain.find("Fleet\n\t22.0\t$66.00\t550\t25.00\t$0.120\n"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("lower than the one before"), std::string::npos) << plain;
}

TEST_F(DistanceTotals, TheRangeStartIsTheSelectionsEarliestDateOfTheFirstReadingField) {
    const struct {
        std::string selection;
        const char* line;  // A-1's footer
    } cases[] = {
        // "After 31 December" starts where ">= 1 January" does.
        {"{Fills.Date} > Date(2025,12,31) AND {Fills.Date} <= Date(2026,1,31)",
         "Total for A-1\n\t22.0\t$66.00\t550\t25.00\t$0.120\n"},
        // The date first: the same range.
        {"Date(2026,1,1) <= {Fills.Date} AND Date(2026,1,31) >= {Fills.Date}",
         "Total for A-1\n\t22.0\t$66.00\t550\t25.00\t$0.120\n"},
        // No start: from the first reading (800) to the last of the range.
        {"{Fills.Date} <= Date(2026,1,31)", "Total for A-1\n\t22.0\t$66.00\t600\t27.27\t$0.110\n"},
        // One day: from the last reading before it (the 0 of 15 January not read) to it.
        {"{Fills.Date} = Date(2026,1,20)", "Total for A-1\n\t12.0\t$36.00\t300\t25.00\t$0.120\n"},
        // No selection: every reading, 800 to 2,000, and every fill.
        {"", "Total for A-1\n\t31.0\t$94.00\t1,200\t38.71\t$0.078\n"},
    };
    for (const auto& c : cases) {
        const std::string t = text(c.selection);
        EXPECT_NE(t.find(c.line), std::string::npos) << c.selection << "\n" << t;
        EXPECT_EQ(t.find("X-1"), std::string::npos) << c.selection;
    }
}

// The rule that measures a distance is the program's: without one installed the report
// does not run, and says why, rather than measuring by a rule of the engine's own.
TEST_F(DistanceTotals, WithoutAnInstalledRuleTheReportDoesNotRun) {
    fu::print::installDistanceRule(nullptr);
    const std::string definition = (dataDir() / "mileage.rpt").string();
    std::ofstream(definition) << kMileage;
    const auto job = openJob(definition);
    PEExportOptions o;
    o.formatDLLName = "crxf_rtf";
    o.destinationDLLName = "u2ddisk";
    o.destinationOptions = dataPath("mileage.rtf");
    ASSERT_EQ(PEExportTo(job, o), 1) << errorText(job);
    EXPECT_EQ(PEStartPrintJob(job, 1), 0);
    EXPECT_NE(errorText(job).find("no rule to measure a distance by is installed"), std::string::npos)
        << errorText(job);
    EXPECT_FALSE(std::filesystem::exists(o.destinationOptions));
    PEClosePrintJob(job);
}

}  // namespace
}  // namespace fu::print::test
