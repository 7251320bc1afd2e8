// The date-range reports as the prompt windows ask for them: the statement carries the
// date range (SQLite reads the range through the tables' indexes), and the mileage of
// 009 and 013 runs from the last reading before the range, by value, on a fleet whose
// readings straddle the range's start, fall after a mistyped reading and start again
// on a new meter.

#include <sqlite3.h>

#include "ReportWindowTestSupport.h"
#include "platform/db/sql/JetSql.h"
#include "platform/print/ReportJob.h"
#include "platform/print/ReportRows.h"

namespace reports_test {
namespace {

using fu::db::Variant;
namespace RR = ReportRequest;

Variant day(int m, int d, int y = 2026) { return Variant(fu::sys::DateTime::fromParts(y, m, d)); }

// SQLite's plan for a statement of the dialect, its steps joined by "; ".
std::string queryPlan(const std::string& database, const std::string& sql, const std::vector<Variant>& params) {
    fu::db::OpenOptions readOnly;
    readOnly.readOnly = true;
    auto session = fu::db::Session::open(database, readOnly);
    const auto columns = [&session](const std::string& table) -> std::optional<std::vector<std::string>> {
        if (!session->tableExists(table)) return std::nullopt;
        std::vector<std::string> names;
        for (const auto& c : session->columns(table)) names.push_back(c.name);
        return names;
    };
    const std::string translated = fu::db::sql::translate(sql, columns).sql;
    session.reset();
    sqlite3* db = nullptr;
    sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    std::string plan;
    if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + translated).c_str(), -1, &st, nullptr) != SQLITE_OK) {
        plan = std::string("not prepared: ") + sqlite3_errmsg(db);
    } else {
        for (std::size_t i = 0; i < params.size(); ++i) {
            const std::string text = params[i].toText();
            sqlite3_bind_text(st, static_cast<int>(i + 1), text.c_str(), -1, SQLITE_TRANSIENT);
        }
        while (sqlite3_step(st) == SQLITE_ROW)
            plan += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) + "; ";
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return plan;
}

// The number of rows a run gives (its extra rows left out).
std::size_t rowsOf(const fu::print::ReportRun& run) {
    std::size_t n = 0;
    fu::print::ReportRows::Position pos = 0;
    fu::print::ReportRows::Record record;
    while (run.rows->read(pos, record)) n += record.extra ? 0 : 1;
    return n;
}

class DateRangeReports : public ReportWindowTest {
protected:
    // The job the report window runs for the request: the definition, every table at
    // the main database, the selection and the sort list set.
    std::shared_ptr<const fu::print::ReportRun> requestedRun() {
        fu::print::ReportJob job(fu::print::readDefinition(RR::ReportFile));
        for (int t = 0; t < job.tableCount(); ++t) job.setTableLocation(t, TollbrakenGlobals::MainDBPath, "");
        job.setSelection(RR::ReportSelection);
        std::stringstream sorts(RR::ReportSortFields);
        std::string item;
        for (int i = 0; std::getline(sorts, item, ','); ++i)
            job.setSortField(i, "{" + RR::PrimaryTable() + "." + item.substr(1, item.size() - 2) + "}", false);
        return job.run();
    }

    // The demonstration's readings and transactions make way for the fleet below.
    void mileageFleet() {
        execMain("DELETE FROM [Maintenance_Performed]");
        execMain("DELETE FROM [Maintenance Transactions]");
        execMain("DELETE FROM [Odometer Entries]");
        // Entered on their day at 9:00 plus `order` minutes.
        auto reading = [&](const char* asset, const Variant& when, double mileage) {
            execMain(
                "INSERT INTO [Odometer Entries] ([Asset ID], [Date], [Mileage], [Date Created]) VALUES (?, ?, ?, ?)",
                {Variant(asset), when, Variant(mileage), Variant(when.toDate().addSeconds(9 * 3600))});
        };
        // A fill buys `units` for `dollars` outside; units 0 is a transaction of no fuel.
        auto transaction = [&](const char* asset, const Variant& when, double mileage, double units, int dollars) {
            execMain(
                "INSERT INTO [Maintenance Transactions] ([Asset ID], [Transaction Date], [Mileage], [Internal Fuel "
                "Units], [Internal Fuel Cost], [Outside Fuel Units], [Outside Fuel Cost], [Date Created]) VALUES (?, "
                "?, "
                "?, 0, 0, ?, ?, ?)",
                {Variant(asset), when, Variant(mileage), Variant(units),
                 Variant::currencyFromScaled(static_cast<std::int64_t>(dollars) * 10000),
                 Variant(when.toDate().addSeconds(16 * 3600))});
        };
        // PK-101 straddles the range's start: the fill of 28 October is its last
        // reading before November.
        reading("PK-101", day(10, 20), 48000);
        transaction("PK-101", day(10, 28), 48200, 40, 150);
        reading("PK-101", day(11, 2), 48500);
        transaction("PK-101", day(11, 10), 48900, 40, 160);
        transaction("PK-101", day(11, 20), 49100, 0, 0);
        reading("PK-101", day(11, 28), 49300);
        reading("PK-101", day(12, 5), 49600);
        // PW-201: 963,500 typed for 96,350 between two right readings.
        reading("PW-201", day(10, 30), 96000);
        transaction("PW-201", day(11, 5), 96300, 100, 420);
        reading("PW-201", day(11, 12), 963500);
        transaction("PW-201", day(11, 25), 96800, 100, 425);
        // PW-202: its meter replaced in the middle of the month.
        transaction("PW-202", day(10, 25), 72000, 80, 300);
        transaction("PW-202", day(11, 4), 72400, 80, 310);
        reading("PW-202", day(11, 15), 50);
        transaction("PW-202", day(11, 24), 450, 80, 322);
        // UT-101: no reading before the range, so from its first in the range.
        transaction("UT-101", day(11, 3), 10000, 50, 180);
        reading("UT-101", day(11, 20), 10400);
    }

    // The text of a report asked for with its prompt window, printed to a PDF file.
    std::string reportText(const char* prompt, int number, const char* start = "11/1/2026",
                           const char* end = "11/30/2026") {
        ReportForm* w = request(ReportCase{number, "", prompt, start, end});
        EXPECT_NE(w, nullptr);
        if (!w) return "";
        const auto text = normalisedPdfText(printToPdf(*w, std::string(prompt) + ".pdf"));
        EXPECT_TRUE(text.has_value()) << "pdftotext is needed";
        fu::forms::Forms::releaseAll();
        settle();
        return text.value_or("");
    }
};

// The line after `label`'s line.
std::string lineAfter(const std::string& text, const std::string& label) {
    const auto at = text.find(label + "\n");
    if (at == std::string::npos) return "(no " + label + ")";
    const auto from = at + label.size() + 1;
    return text.substr(from, text.find('\n', from) - from);
}

bool endsWith(const std::string& line, const std::string& tail) {
    return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(DateRangeReports, APromptedReportsStatementCarriesItsDateRangeThroughAnIndex) {
    // Years of one asset's readings and transactions, one a day from 2010: a range over
    // them holds more rows than a statement should sort before its first.
    {
        sqlite3* db = nullptr;
        sqlite3_open(TollbrakenGlobals::MainDBPath.c_str(), &db);
        for (const char* insert :
             {"INSERT INTO \"Odometer Entries\" (\"Asset ID\", \"Date\", \"Mileage\") SELECT 'PK-101', "
              "strftime('%Y-%m-%d 00:00:00', '2010-01-01', '+' || i || ' days'), 1000 + i FROM k",
              "INSERT INTO \"Maintenance Transactions\" (\"Asset ID\", \"Transaction Date\", \"Mileage\", "
              "\"Outside Fuel Units\", \"Outside Fuel Cost\", \"Internal Fuel Units\", \"Internal Fuel Cost\") "
              "SELECT 'PK-101', strftime('%Y-%m-%d 00:00:00', '2010-01-01', '+' || i || ' days'), 1000 + i, 10, 30, 0, "
              "0 FROM k"}) {
            const std::string sql =
                std::string("WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i < 4199) ") + insert;
            ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        }
        sqlite3_close(db);
    }
    const std::string oe = "[Odometer Entries].[Date]", mt = "[Maintenance Transactions].[Transaction Date]";
    const std::string fuel =
        "(([Maintenance Transactions].[Outside Fuel Cost] <> ? OR [Maintenance "
        "Transactions].[Internal Fuel Cost] <> ?)) AND ";
    const struct {
        const char* prompt;
        int number;
        const char* start;
        std::string where;  // the WHERE the statement has
        const char* index;  // the report's table is read through this index
        bool sorts;         // SQLite sorts the rows it finds (none of them otherwise)
    } cases[] = {
        // A month: SQLite finds it through the date's index and sorts its few rows.
        {"frmRptKDR009", 9, "11/1/2026", " WHERE (" + oe + " >= ?) AND (" + oe + " <= ?) ORDER BY", "Date", true},
        {"frmRptKDR013", 13, "11/1/2026", " WHERE " + fuel + "(" + mt + " >= ?) AND (" + mt + " <= ?) ORDER BY",
         "Transaction Date", true},
        // Years: through the index of the report's order, Asset ID and the date, the
        // dates answered in that index ("+": not sought through their own).
        {"frmRptKDR009", 9, "1/1/2000", " WHERE (+" + oe + " >= ?) AND (+" + oe + " <= ?) ORDER BY", "Asset ID", false},
        {"frmRptKDR013", 13, "1/1/2000", " WHERE " + fuel + "(+" + mt + " >= ?) AND (+" + mt + " <= ?) ORDER BY",
         "Asset ID", false},
        // A report grouped by the division sorts its rows whatever the range: it is
        // always sought through the date's index.
        {"frmRptKDR004", 4, "1/1/2000", " WHERE (" + mt + " >= ?) AND (" + mt + " <= ?) ORDER BY", "Transaction Date",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.prompt) + " from " + c.start);
        ASSERT_NE(request(ReportCase{c.number, "", c.prompt, c.start, "12/14/2026"}), nullptr);
        const auto run = requestedRun();
        EXPECT_NE(run->sql.find(c.where), std::string::npos) << run->sql;
        // The dates bound, as the dates are kept: the first day from its first moment,
        // the last to its last.
        ASSERT_GE(run->params.size(), 2u);
        EXPECT_EQ(run->params[run->params.size() - 2].toText(),
                  std::string(c.start) == "11/1/2026" ? "2026-11-01" : "2000-01-01");
        EXPECT_EQ(run->params.back().toText(), "2026-12-14 99:99:99");
        // Every part answered by the statement: no row is tested again.
        EXPECT_EQ(std::count(run->answered.begin(), run->answered.end(), true),
                  static_cast<long>(run->answered.size()));
        const std::string plan = queryPlan(TollbrakenGlobals::MainDBPath, run->sql, run->params);
        const std::string index = "USING INDEX fu_ix:" + RR::PrimaryTable() + ":" + c.index;
        const auto at = plan.find(index);
        EXPECT_TRUE(at != std::string::npos && (plan[at + index.size()] == ' ' || plan[at + index.size()] == ';'))
            << plan;
        EXPECT_EQ(plan.find("TEMP B-TREE") != std::string::npos, c.sorts) << plan;
        // The report gives the rows of the range, whichever index reads them.
        const std::string date = c.number == 9 ? "[Date]" : "[Transaction Date]";
        const std::string count = queryTexts(
            TollbrakenGlobals::MainDBPath, "SELECT COUNT(*) FROM [" + RR::PrimaryTable() + "] WHERE " + date + " >= #" +
                                               c.start + "# AND " + date + " < #12/15/2026#" +
                                               (c.number == 13 ? " AND ([Outside Fuel Cost] <> 0 OR [Internal "
                                                                 "Fuel Cost] <> 0)"
                                                               : ""))[0][0];
        EXPECT_EQ(std::to_string(rowsOf(*run)), count);
        fu::forms::Forms::releaseAll();
        settle();
    }
}

TEST_F(DateRangeReports, TheAssetsCostReportReadsTheAssetsRowsAlone) {
    // 006 asked for by the asset window: the asset's clause.
    ASSERT_NE(request(ReportCase{6, "", "frmRptKDR006", "11/1/2026", "11/30/2026"}), nullptr);
    RR::ReportSelection += " AND {Maintenance Transactions.Asset ID} = 'PW-201'";
    const auto run = requestedRun();
    EXPECT_NE(run->sql.find("([Maintenance Transactions].[Asset ID] IN (?))"), std::string::npos) << run->sql;
    const std::string plan = queryPlan(TollbrakenGlobals::MainDBPath, run->sql, run->params);
    EXPECT_NE(plan.find("SEARCH Maintenance Transactions USING INDEX"), std::string::npos) << plan;
    EXPECT_NE(plan.find("Asset ID=?"), std::string::npos) << plan;
}

TEST_F(DateRangeReports, GasMileageCountsFromTheLastReadingBeforeTheRange) {
    mileageFleet();
    const std::string t = reportText("frmRptKDR013", 13);
    // Fuel cost, cost per unit, distance, distance per unit, cost per distance unit.
    // PK-101: 48,200 (28 October) to 49,300 (28 November): 1,100 for 40 units.
    EXPECT_TRUE(endsWith(lineAfter(t, "Total for asset PK-101"), "$160.00 $4.000 1,100 27.5 $0.145")) << t;
    // UT-101: from its first reading of the range, 10,000, to 10,400.
    EXPECT_TRUE(endsWith(lineAfter(t, "Total for asset UT-101"), "$180.00 $3.600 400 8.0 $0.450")) << t;
    // PW-201: 96,000 to 96,800, the mistyped 963,500 between them not counted; marked.
    EXPECT_TRUE(endsWith(lineAfter(t, "Total for asset PW-201"), "$845.00 $4.225 800* 4.0 $1.056")) << t;
    // PW-202: 72,000 to 72,400 on the old meter, 50 to 450 on the new: 800; marked.
    EXPECT_TRUE(endsWith(lineAfter(t, "Total for asset PW-202"), "$632.00 $3.950 800* 5.0 $0.790")) << t;
    // The fleet: 3,100 for 450 units and $1,817.00, marked, and the mark explained.
    EXPECT_TRUE(endsWith(lineAfter(t, "Report total"), "$1,817.00 $4.038 3,100* 6.9 $0.586")) << t;
    EXPECT_NE(t.find("* A reading is lower than the one before it (a replaced meter, a typing error): check the "
                     "readings."),
              std::string::npos)
        << t;
}

TEST_F(DateRangeReports, OdometerListingCountsTheSameReadings) {
    mileageFleet();
    const std::string t = reportText("frmRptKDR009", 9);
    // The readings it lists are November's odometer readings; the distances are 013's.
    EXPECT_NE(t.find("11/2/2026 48,500\n11/28/2026 49,300\nReadings of PK-101\n"), std::string::npos) << t;
    EXPECT_TRUE(endsWith(lineAfter(t, "Readings of PK-101"), " 1,100")) << t;
    EXPECT_TRUE(endsWith(lineAfter(t, "Readings of PW-201"), " 800*")) << t;
    EXPECT_TRUE(endsWith(lineAfter(t, "Readings of PW-202"), " 800*")) << t;
    EXPECT_TRUE(endsWith(lineAfter(t, "Readings of UT-101"), " 400")) << t;
    EXPECT_TRUE(endsWith(lineAfter(t, "All readings"), " 3,100*")) << t;
    EXPECT_NE(t.find("* A reading is lower than the one before it"), std::string::npos) << t;
}

// The demonstration data with one reading mistyped, a meter replaced or the readings
// of one day entered out of their meters' order, and 013 and 009 over a range around
// it: each asset's distance, marked or not, and 013's distance per unit and cost per
// distance unit, as the meter rule gives them by hand.
TEST_F(DateRangeReports, MistypedAndReplacedMetersAroundTheRangeGiveMarkedDistancesThatCountNoSlip) {
    using Statement = std::pair<std::string, std::vector<Variant>>;
    auto when = [](const char* iso) { return Variant(*fu::sys::DateTime::fromIso(iso)); };
    const std::string addReading =
        "INSERT INTO [Odometer Entries] ([Asset ID], [Date], [Mileage], [Date Created]) VALUES (?, ?, ?, ?)";
    const struct {
        const char* what;
        std::vector<Statement> change;
        const char* start;
        const char* end;
        const char* asset;
        const char* gasMileage;  // the tail of 013's asset total: fuel cost ... cost per distance unit
        const char* odometer;    // the tail of 009's asset total: the distance
    } cases[] = {
        {"3,800 typed for 38,000 on 11/28, after 37,583 and before 38,646 and 38,683: from 37,583",
         {{addReading, {Variant("PW-102"), when("2026-11-28"), Variant(3800.0), when("2026-11-28 15:00:00")}}},
         "12/1/2026",
         "12/16/2026",
         "PW-102",
         "$159.38 $3.750 1,100* 25.9 $0.145",
         " 1,100*"},
        {"499,330 typed for 49,933 as November's last reading: to 49,033, the reading before it",
         {{"UPDATE [Odometer Entries] SET [Date] = ?, [Mileage] = ?, [Date Created] = ? WHERE [Asset ID] = ? AND "
           "[Date] = ?",
           {when("2026-11-28"), Variant(499330.0), when("2026-11-28 15:00:00"), Variant("PK-101"),
            when("2026-12-02")}}},
         "11/1/2026",
         "11/30/2026",
         "PK-101",
         "$163.13 $3.750 1,000* 23.0 $0.163",
         " 1,000*"},
        {"the meter replaced on 11/10 (25, then 318 on 11/18): the rises from 71,460, 693 + 107 + 293",
         {{addReading, {Variant("PW-202"), when("2026-11-10"), Variant(25.0), when("2026-11-10 15:00:00")}},
          {"UPDATE [Maintenance Transactions] SET [Mileage] = ? WHERE [Asset ID] = ? AND [Transaction Date] = ?",
           {Variant(318.0), Variant("PW-202"), when("2026-11-18")}},
          {"UPDATE [Maintenance Transactions] SET [Mileage] = ? WHERE [Asset ID] = ? AND [Transaction Date] = ?",
           {Variant(718.0), Variant("PW-202"), when("2026-12-03")}},
          {"UPDATE [Odometer Entries] SET [Mileage] = ? WHERE [Asset ID] = ? AND [Date] = ?",
           {Variant(825.0), Variant("PW-202"), when("2026-12-07")}}},
         "11/1/2026",
         "11/30/2026",
         "PW-202",
         "$324.70 $3.820 1,093* 12.9 $0.297",
         " 1,093*"},
        {"a reading of 11/3 entered before that day's fill, its date holding 8 PM: the fill's meter follows it",
         {{addReading,
           {Variant("UT-101"), when("2026-11-03 20:00:00"), Variant(84580.0), when("2026-11-03 09:00:00")}}},
         "11/1/2026",
         "11/30/2026",
         "UT-101",
         "$187.50 $3.750 910 18.2 $0.206",
         " 910"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case on the demonstration data as delivered.
        std::filesystem::remove_all(dataDir() / "data");
        std::filesystem::create_directories(dataDir() / "data");
        fu::test::logOnToProductDatabases(dataDir() / "data");
        for (const auto& [sql, params] : c.change) execMain(sql, params);
        const std::string footer = std::string("Total for asset ") + c.asset;
        const std::string gas = reportText("frmRptKDR013", 13, c.start, c.end);
        EXPECT_TRUE(endsWith(lineAfter(gas, footer), c.gasMileage)) << lineAfter(gas, footer) << "\n" << gas;
        const bool marked = std::string(c.odometer).back() == '*';
        EXPECT_EQ(gas.find("* A reading is lower than the one before it") != std::string::npos, marked) << gas;
        EXPECT_EQ(lineAfter(gas, "Report total").find('*') != std::string::npos, marked)
            << lineAfter(gas, "Report total");
        const std::string odometer = reportText("frmRptKDR009", 9, c.start, c.end);
        const std::string readings = std::string("Readings of ") + c.asset;
        EXPECT_TRUE(endsWith(lineAfter(odometer, readings), c.odometer)) << lineAfter(odometer, readings);
    }
}

// A single reading in reach leaves the distance unknown: empty, and the quotients that
// divide by it empty too, never a measured 0.
TEST_F(DateRangeReports, ASingleReadingInReachLeavesTheDistanceEmpty) {
    // A fill of 12/10 whose meter was not read: the count would start at 38,683 (12/6)
    // and end there.
    execMain(
        "INSERT INTO [Maintenance Transactions] ([Asset ID], [Transaction Date], [Mileage], [Internal Fuel Units], "
        "[Internal Fuel Cost], [Outside Fuel Units], [Outside Fuel Cost], [Date Created]) VALUES (?, ?, 0, 0, 0, 20, "
        "75, ?)",
        {Variant("PW-102"), day(12, 10), Variant(*fu::sys::DateTime::fromIso("2026-12-10 16:30:00"))});
    const std::string gas = reportText("frmRptKDR013", 13, "12/8/2026", "12/14/2026");
    EXPECT_EQ(lineAfter(gas, "Total for asset PW-102"), "Fills: 1 20.0 $75.00 $3.750") << gas;
    EXPECT_EQ(lineAfter(gas, "Report total"), "Fills: 1 20.0 $75.00 $3.750") << gas;
    // 009 over 1/1 to 1/2: PK-101's first reading, none before it.
    const std::string odometer = reportText("frmRptKDR009", 9, "1/1/2026", "1/2/2026");
    EXPECT_NE(odometer.find("1/2/2026 38,933 Start of year reading\nReadings of PK-101\nReadings: 1\n"),
              std::string::npos)
        << odometer;
    EXPECT_EQ(lineAfter(odometer, "All readings"), "Readings: 1") << odometer;
}

}  // namespace
}  // namespace reports_test
