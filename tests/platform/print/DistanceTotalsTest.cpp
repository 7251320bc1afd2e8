// Totals of a group beyond sums: the distance covered (the highest meter reading less
// the lowest, with the readings of another table of the range counted too), quotients of
// two totals that are left empty rather than divided by zero, columns that print their
// totals only, and rows a definition always leaves out whatever selection is set.
#include <gtest/gtest.h>

#include <fstream>

#include "PrintTestSupport.h"
#include "platform/db/Engine.h"
#include "platform/print/PrintEngine.h"

namespace fu::print::test {
namespace {

using fu::db::ColumnDef;
using fu::db::JetType;
using fu::db::Variant;

Variant day(int m, int d, int y = 2026) { return Variant(fu::sys::DateTime::fromParts(y, m, d)); }

const char* kMileage =
    "FLEET-REPORT 1\n"
    "TABLE \"Fills\"\n"
    "EXTRA \"Readings\" SET {Fills.Asset ID} = {Readings.Asset ID}, {Fills.Date} = {Readings.Date}, "
    "{Fills.Meter} = {Readings.Meter}\n"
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
    "TOTAL DISTANCE \"Distance\"\n"
    "TOTAL QUOTIENT \"Per Unit\" = \"Distance\" / \"Units\"\n"
    "TOTAL QUOTIENT \"Per Mile\" = \"Cost\" / \"Distance\"\n"
    "GRANDTOTAL \"Fleet\"\n";

class DistanceTotals : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        auto s = fu::db::Session::open(database_);
        fu::db::TableDef fills;
        fills.name = "Fills";
        fills.columns = {col("Asset ID", JetType::Text, 10), col("Date", JetType::Date), col("Meter", JetType::Single),
                         col("Units", JetType::Double), col("Cost", JetType::Currency)};
        s->createTable(fills);
        fu::db::TableDef readings;
        readings.name = "Readings";
        readings.columns = {col("Asset ID", JetType::Text, 10), col("Date", JetType::Date),
                            col("Meter", JetType::Single)};
        s->createTable(readings);
        auto fill = [&](const char* asset, Variant when, double meter, double units, std::int64_t cents) {
            s->insertRow("Fills", {{"Asset ID", Variant(asset)},
                                   {"Date", when},
                                   {"Meter", Variant(meter)},
                                   {"Units", Variant(units)},
                                   {"Cost", Variant::currencyFromScaled(cents * 100)}});
        };
        auto reading = [&](const char* asset, Variant when, double meter) {
            s->insertRow("Readings", {{"Asset ID", Variant(asset)}, {"Date", when}, {"Meter", Variant(meter)}});
        };
        fill("A-1", day(1, 5), 1000, 10, 3000);
        fill("A-1", day(1, 20), 1300, 12, 3600);
        fill("A-1", day(2, 3), 2000, 9, 2700);   // after the range
        fill("A-1", day(1, 25), 5000, 0, 0);     // no fuel: not selected, its meter not counted
        reading("A-1", day(1, 2), 900);          // the lowest reading of the range
        reading("A-1", day(1, 31), 1400);        // the highest
        reading("A-1", day(12, 30, 2025), 800);  // before the range
        reading("A-1", day(1, 15), 0);           // a meter at 0 was not read
        fill("B-2", day(1, 10), 0, 5, 1500);     // no reading at all: no distance
        reading("C-3", day(1, 3), 100);          // readings without a fill: not in the report
        reading("C-3", day(1, 30), 300);
        fill("D-4", day(1, 12), 700, 4, 1000);  // one reading: no distance covered
        reading("D-4", day(1, 12), 700);
        fill("X-1", day(1, 8), 50, 4, 400);  // always left out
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

TEST_F(DistanceTotals, DistanceCountsTheReadingsOfTheRangeAndQuotientsNeverDivideByZero) {
    const std::string t =
        text("{Fills.Units} > 0 AND {Fills.Date} >= Date(2026,1,1) AND {Fills.Date} <= Date(2026,1,31)");
    // readings 900 to 1,400 in the range: 500 covered, 22.73 a unit, $0.132 a mile.
    EXPECT_NE(t.find("Total for A-1\n\t22.0\t$66.00\t500\t22.73\t$0.132\n"), std::string::npos) << t;
    // B-2: no reading: no distance, and both quotients empty (their cells blank) rather
    // than 0 or an error.
    EXPECT_NE(t.find("Total for B-2\n\t5.0\t$15.00\t\t\t\n"), std::string::npos) << t;
    // D-4: one reading: 0 covered, 0 a unit; the cost of a mile would divide by 0.
    EXPECT_NE(t.find("Total for D-4\n\t4.0\t$10.00\t0\t0.00\t\n"), std::string::npos) << t;
    // The fleet: the distances of its assets added up.
    EXPECT_NE(t.find("Fleet\n\t31.0\t$91.00\t500\t16.13\t$0.182\n"), std::string::npos) << t;
    // Detail lines leave the total-only columns empty; C-3 and X-1 are not in it.
    EXPECT_NE(t.find("1/5/2026\t10.0\t$30.00\n"), std::string::npos) << t;
    EXPECT_EQ(t.find("C-3"), std::string::npos) << t;
    EXPECT_EQ(t.find("X-1"), std::string::npos) << t;
}

TEST_F(DistanceTotals, TheExclusionHoldsWhateverSelectionIsSet) {
    const std::string t = text("");
    EXPECT_NE(t.find("Total for A-1"), std::string::npos) << t;
    EXPECT_EQ(t.find("X-1"), std::string::npos) << t;
    // Without a date range every reading counts: 800 to 5,000 (the fill of no fuel is
    // selected now), 4,200 covered.
    EXPECT_NE(t.find("Total for A-1\n\t31.0\t$93.00\t4,200\t135.48\t$0.022\n"), std::string::npos) << t;
}

}  // namespace
}  // namespace fu::print::test
