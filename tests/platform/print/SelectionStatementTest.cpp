// The selection in the report's statement: what the dialect can answer goes into its
// WHERE (values bound), so SQLite reads only the rows that may be selected; for every
// formula, answered there or not, the report gives exactly the rows the formula selects
// when tested on every row of the table.
#include <gtest/gtest.h>

#include <algorithm>

#include "PrintTestSupport.h"
#include "platform/print/ReportJob.h"

namespace fu::print::test {
namespace {

using fu::db::Variant;

struct Statement {
    const char* definition;
    std::string formula;
    // A piece the statement's WHERE holds; "" when the statement has no WHERE.
    std::string where;
    bool exact;  // the WHERE answers every part, so no row is tested again
};
void PrintTo(const Statement& s, std::ostream* os) { *os << s.formula; }

class SelectionStatementTest : public PrintTest, public ::testing::WithParamInterface<Statement> {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        // Texts equal without regard to case by Unicode's rules that SQLite's NOCASE
        // tells apart: a KELVIN SIGN for K, an accented capital, and no class at all.
        auto s = fu::db::Session::open(database_);
        const struct {
            const char* id;
            const char* description;
            Variant cls;
        } more[] = {{"K-900", "\u212Ailn", Variant("TRK")},
                    {"E-901", "\u00C9COLE BUS", Variant("BUS")},
                    {"S-902", "kiln", Variant()}};
        for (const auto& m : more)
            s->insertRow("Vehicles", {{"Asset ID", Variant(m.id)},
                                      {"Description", Variant(m.description)},
                                      {"Class ID", m.cls},
                                      {"Mileage", Variant(500.0)},
                                      {"No_Longer_In_Service", Variant(false)}});
    }
    std::shared_ptr<const ReportRun> run(const char* definition, const std::string& formula) {
        ReportJob job(readDefinition(dataFile(definition)));
        for (int t = 0; t < job.tableCount(); ++t) job.setTableLocation(t, database_, "");
        job.setSelection(formula);
        return job.run();
    }
    static std::vector<std::string> firstColumn(const ReportRun& run, const std::vector<fu::db::Row>& rows) {
        std::vector<std::string> out;
        for (const auto& row : rows) out.push_back(run.evaluate(run.columns[0], &row).toText());
        return out;
    }
};

TEST_P(SelectionStatementTest, GivesTheRowsThePerRowTestSelects) {
    const Statement& c = GetParam();
    const auto selected = run(c.definition, c.formula);
    // Every row of the table (OR True: no WHERE, and the formula's fields read), each
    // tested with the whole formula.
    const auto all = run(c.definition, "(" + c.formula + ") OR True");
    EXPECT_EQ(all->sql.find(" WHERE "), std::string::npos);
    std::vector<fu::db::Row> expected;
    for (auto& row : rowsOf(*all)) {
        FormulaRow fr;
        fr.values = &row;
        fr.formula = [&](int k) { return selected->evaluate(selected->formulas[static_cast<std::size_t>(k)], &row); };
        if (selected->selection.selects(fr)) expected.push_back(row);
    }
    EXPECT_EQ(firstColumn(*selected, rowsOf(*selected)), firstColumn(*selected, expected)) << c.formula;
    if (c.where.empty()) {
        EXPECT_EQ(selected->sql.find(" WHERE "), std::string::npos) << selected->sql;
    } else {
        EXPECT_NE(selected->sql.find(" WHERE "), std::string::npos) << selected->sql;
        EXPECT_NE(selected->sql.find(c.where), std::string::npos) << selected->sql;
    }
    const bool everyPart =
        !selected->answered.empty() &&
        std::find(selected->answered.begin(), selected->answered.end(), false) == selected->answered.end();
    EXPECT_EQ(everyPart, c.exact) << selected->sql;
}

const std::string kDateRange =
    "{Transactions.Transaction Date} >= Date(2008,1,5) AND {Transactions.Transaction Date} <= Date(2008,1,19)";

INSTANTIATE_TEST_SUITE_P(
    Formulas, SelectionStatementTest,
    ::testing::Values(
        // Dates: on their date part, a time of day on the end date in, Null never.
        Statement{"listing.rpt",
                  "{Vehicles.Purchase Date} >= Date(2004,3,15) AND {Vehicles.Purchase Date} <= Date(2008,1,19)",
                  "([Vehicles].[Purchase Date] >= ?) AND ([Vehicles].[Purchase Date] <= ?)", true},
        Statement{"listing.rpt", "{Vehicles.Purchase Date} = Date(2008,1,19)", "[Vehicles].[Purchase Date] >= ?", true},
        Statement{"listing.rpt", "{Vehicles.Purchase Date} <> Date(2008,1,19)", "[Vehicles].[Purchase Date] < ?", true},
        Statement{"listing.rpt", "{Vehicles.Purchase Date} > Date(2004,3,15)", "[Vehicles].[Purchase Date] > ?", true},
        Statement{"listing.rpt", "{Vehicles.Purchase Date} < Date(2004,3,15)", "[Vehicles].[Purchase Date] < ?", true},
        Statement{"listing.rpt", "NOT ({Vehicles.Purchase Date} < Date(2004,3,15))", "[Vehicles].[Purchase Date] >= ?",
                  true},
        Statement{"listing.rpt", "Date(2004,3,15) >= {Vehicles.Purchase Date}", "[Vehicles].[Purchase Date] <= ?",
                  true},
        // Numbers, currency, a minus, Null, yes/no fields alone and compared.
        Statement{"listing.rpt", "{Vehicles.Mileage} >= 41250.5", "[Vehicles].[Mileage] >= ?", true},
        Statement{"listing.rpt", "-1 < {Vehicles.Mileage}", "[Vehicles].[Mileage] > ?", true},
        Statement{"listing.rpt", "{Vehicles.Mileage} = 0", "[Vehicles].[Mileage] = ?", true},
        Statement{"listing.rpt", "{Vehicles.Purchase Price} = 18500.0001", "[Vehicles].[Purchase Price] = ?", true},
        Statement{"listing.rpt", "{Vehicles.Purchase Price} > 100000", "[Vehicles].[Purchase Price] > ?", true},
        Statement{"listing.rpt", "{Vehicles.No_Longer_In_Service}", "[Vehicles].[No_Longer_In_Service] = ?", true},
        Statement{"listing.rpt", "NOT {Vehicles.No_Longer_In_Service}", "[Vehicles].[No_Longer_In_Service] = ?", true},
        Statement{"listing.rpt", "{Vehicles.No_Longer_In_Service} <> True", "[Vehicles].[No_Longer_In_Service] <> ?",
                  true},
        Statement{"listing.rpt", "NOT ({Vehicles.Notes} = 'x' OR {Vehicles.Mileage} > 20000)",
                  "[Vehicles].[Mileage] <= ?", false},
        // Text: every spelling Unicode folds alike (a KELVIN SIGN, an accented capital),
        // apostrophes bound as they are; its rows are tested again.
        Statement{"listing.rpt", "{Vehicles.Description} = 'kiln'", "[Vehicles].[Description] IN (?, ?)", false},
        Statement{"listing.rpt", "{Vehicles.Description} = '\u00E9cole bus'", "[Vehicles].[Description] IN (?, ?",
                  false},
        Statement{"listing.rpt", "NOT ({Vehicles.Description} = 'KILN')", "NOT ([Vehicles].[Description] IN", false},
        Statement{"listing.rpt", "{Vehicles.Description} <> 'kiln'", "NOT ([Vehicles].[Description] IN", false},
        Statement{"listing.rpt", "{Vehicles.Notes} <> 'x'", "NOT ([Vehicles].[Notes] IN (?))", false},
        Statement{"listing.rpt", "{Vehicles.Description} = 'Driver''s side crane'", "[Vehicles].[Description] IN (",
                  false},
        // What the dialect is not asked: a yes/no field against a number, two fields,
        // arithmetic, text order; an OR with any of them.
        Statement{"listing.rpt", "{Vehicles.No_Longer_In_Service} = -1", "", false},
        Statement{"listing.rpt", "{Vehicles.Asset ID} <> {Vehicles.Description}", "", false},
        Statement{"listing.rpt", "{Vehicles.Mileage} + 1 > 15001", "", false},
        Statement{"listing.rpt", "{Vehicles.Class ID} > 'M'", "", false},
        Statement{"listing.rpt", "{Vehicles.Class ID} = 'TRK' OR {Vehicles.Mileage} * 2 > 100000", "", false},
        Statement{"listing.rpt", "NOT ({Vehicles.Mileage} > 20000 AND {Vehicles.Mileage} * 2 > 100000)", "", false},
        // Parts joined by AND: those the dialect answers go in, the rest are tested.
        Statement{"listing.rpt", "{Vehicles.Asset ID} <> {Vehicles.Description} AND {Vehicles.Mileage} > 20000",
                  "([Vehicles].[Mileage] > ?)", false},
        Statement{"listing.rpt", "{Vehicles.Mileage} * 2 > 20000 AND {Vehicles.Class ID} = 'TRK'",
                  "([Vehicles].[Class ID] IN (?, ?))", false},
        // A joined table's field; the prompt windows' shapes (013's prefix, 006's asset).
        Statement{"transactions.rpt", "{Vehicles.Class ID} = 'TRK'", "[Vehicles].[Class ID] IN (?, ?)", false},
        Statement{"transactions.rpt", "({Transactions.Total Cost} <> 0 OR {Vehicles.Mileage} <> 0) AND " + kDateRange,
                  "(([Transactions].[Total Cost] <> ? OR [Vehicles].[Mileage] <> ?)) AND ([Transactions].[Transaction "
                  "Date] >= ?) AND ([Transactions].[Transaction Date] <= ?)",
                  true},
        Statement{"transactions.rpt", kDateRange + " AND {Transactions.Total Cost} = 0",
                  "([Transactions].[Total Cost] = ?)", true},
        Statement{"transactions.rpt", kDateRange + " AND {Transactions.Asset ID} = 'T-100'",
                  "([Transactions].[Asset ID] IN (?))", false},
        Statement{"transactions.rpt", "{Transactions.Transaction Date} <> Date(2008,1,5)",
                  "([Transactions].[Transaction Date] < ? OR [Transactions].[Transaction Date] > ?)", true}));

TEST_F(PrintTest, TheDefinitionsOwnSelectionGoesIntoTheStatementAndItsDatesAreBound) {
    ReportJob job(readDefinition(dataFile("transactions.rpt")));
    job.setTableLocation(0, database_, "");
    job.setTableLocation(1, database_, "");
    auto run = job.run();
    EXPECT_NE(run->sql.find(" WHERE ([Transactions].[Total Cost] > ?)"), std::string::npos) << run->sql;
    ASSERT_EQ(run->params.size(), 1u);
    EXPECT_EQ(run->params[0].toDouble(), 1.0);
    // A date range: the day's first moment and its last, as the dates are kept; no
    // value is spliced into the text.
    job.setSelection(kDateRange);
    run = job.run();
    ASSERT_EQ(run->params.size(), 2u);
    EXPECT_EQ(run->params[0].toText(), "2008-01-05");
    EXPECT_EQ(run->params[1].toText(), "2008-01-19 99:99:99");
    EXPECT_EQ(run->sql.find("2008"), std::string::npos) << run->sql;
    EXPECT_EQ(rowsOf(*run).size(), 3u);
}

}  // namespace
}  // namespace fu::print::test
