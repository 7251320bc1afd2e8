// Selection formulas as the program produces them, against the rows they select, and
// the formulas the engine refuses, with the texts it refuses them with.
#include <gtest/gtest.h>

#include "PrintTestSupport.h"
#include "platform/print/PrintEngine.h"
#include "platform/print/ReportJob.h"

namespace fu::print::test {
namespace {

// One selection case: the definition file to run, the formula to set on it, and the rows it must
// give.
struct Selects {
    const char* definition;
    // A std::string rather than a C string, so that a case can carry a NUL inside a quoted text.
    std::string formula;
    std::vector<std::string> rows;  // the first column of the rows selected, in print order
};

// Runs each Selects case through a ReportJob and compares first-column values, so both the rows
// chosen and their order count.
class SelectionFormulaTest : public PrintTest, public ::testing::WithParamInterface<Selects> {
protected:
    // The first column of every row a selection gives, through the engine's own run.
    std::vector<std::string> selected(const std::string& definition, const std::string& formula) {
        // The definition is read afresh on each call, so no selection is left over from an earlier
        // case.
        ReportJob job(readDefinition(dataFile(definition)));
        job.setTableLocation(0, database_, "");
        // Only definitions with a second table (transactions.rpt also reads Vehicles) get its
        // location set; every table reads the same test database.
        if (job.tableCount() > 1) job.setTableLocation(1, database_, "");
        // The case's formula replaces any selection the definition holds; an empty or blank
        // formula clears it, so every row comes back.
        job.setSelection(formula);
        const auto run = job.run();
        std::vector<std::string> out;
        // Column 0 is evaluated for each row and turned to text, so numeric and text first columns
        // compare alike, as the transaction numbers "1" to "6" do.
        for (const auto& row : rowsOf(*run)) out.push_back(run->evaluate(run->columns[0], &row).toText());
        return out;
    }
};

TEST_P(SelectionFormulaTest, SelectsItsRows) {
    const Selects& c = GetParam();
    // The formula is streamed on failure to show which case broke.
    EXPECT_EQ(selected(c.definition, c.formula), c.rows) << c.formula;
}

// The six asset IDs of listing.rpt in its print order; cases that must select every vehicle reuse
// it.
const std::vector<std::string> kAllVehicles{"C-200", "C-201", "M-300", "P-400", "T-100", "T-101"};

// Because AND binds tighter, the unbracketed class case reads CAR OR (TRK AND SOUT). It gives both
// cars and the southern truck P-400, while the bracketed form keeps only the southern C-201 and
// P-400. The NUL cases give explicit lengths because a C string would stop at the NUL. The first
// is 19 characters of field, 3 of " = ", then quote, T-100, NUL and quote, 30 in all.
INSTANTIATE_TEST_SUITE_P(
    Formulas, SelectionFormulaTest,
    ::testing::Values(
        // Empty: every row, also where the definition keeps a selection of its own.
        Selects{"listing.rpt", "", kAllVehicles}, Selects{"transactions.rpt", "", {"1", "2", "3", "4", "5", "6"}},
        Selects{"transactions.rpt", "  \t ", {"1", "2", "3", "4", "5", "6"}},
        // The odometer entry form's shape, an apostrophe doubled.
        Selects{"listing.rpt", "{Vehicles.Description} = 'Driver''s side crane'", {"T-101"}},
        // Doubled double quotes, and an apostrophe inside double quotes.
        Selects{"listing.rpt", "{Vehicles.Notes} = \"Say \"\"hi\"\"\"", {"T-101"}},
        Selects{"listing.rpt", "{Vehicles.Notes} = \"O'Brien's\"", {"M-300"}},
        // Text without regard to case; whitespace of any kind.
        Selects{"listing.rpt", "{Vehicles.Asset ID} = 't-100'", {"T-100"}},
        Selects{"listing.rpt", "\t{Vehicles.Asset ID}\r\n=\n'T-100'  ", {"T-100"}},
        Selects{"listing.rpt", "{Vehicles.Asset ID}\xC2\xA0=\xC2\xA0'T-100'", {"T-100"}},
        // Null makes a comparison unknown, and unknown does not select (NOT included).
        Selects{"listing.rpt", "{Vehicles.Notes} <> 'x'", {"C-201", "M-300", "T-100", "T-101"}},
        Selects{"listing.rpt", "NOT ({Vehicles.Notes} = 'x')", {"C-201", "M-300", "T-100", "T-101"}},
        Selects{"listing.rpt", "{Vehicles.Notes} = 'x' OR {Vehicles.Class ID} = 'CAR'", {"C-200", "C-201"}},
        Selects{"listing.rpt", "{Vehicles.Purchase Date} < Date(2005,1,1)", {"C-200", "T-100"}},
        // AND binds tighter than OR; parentheses; keywords in any case.
        Selects{"listing.rpt",
                "{Vehicles.Class ID} = 'CAR' OR {Vehicles.Class ID} = 'TRK' AND {Vehicles.Division ID} = 'SOUT'",
                {"C-200", "C-201", "P-400"}},
        Selects{"listing.rpt",
                "({Vehicles.Class ID} = 'CAR' OR {Vehicles.Class ID} = 'TRK') AND {Vehicles.Division ID} = 'SOUT'",
                {"C-201", "P-400"}},
        Selects{"listing.rpt", "{Vehicles.Class ID} = 'CAR' and not {Vehicles.No_Longer_In_Service} = true", {"C-201"}},
        // True/False, numbers, currency, a field against another field.
        Selects{"listing.rpt", "{Vehicles.No_Longer_In_Service} = True", {"C-200"}},
        Selects{"listing.rpt", "{Vehicles.Mileage} >= 41250.5", {"C-200", "P-400", "T-100"}},
        Selects{"listing.rpt", "{Vehicles.Purchase Price} = 18500.0001", {"C-200"}},
        Selects{"listing.rpt", "{Vehicles.Purchase Price} > 100000", {"T-101"}},
        Selects{"listing.rpt", "{Vehicles.Asset ID} <> {Vehicles.Description}", kAllVehicles},
        // The saved-query Use: parentheses and the two trailing blanks it leaves.
        Selects{
            "listing.rpt", "({Vehicles.Asset ID} = 'T-100' OR {Vehicles.Asset ID} = 'C-200')  ", {"C-200", "T-100"}},
        // The date-range prompts: a date-time on the end date is in; the day after is not.
        Selects{"listing.rpt",
                "{Vehicles.Purchase Date} >= Date(2004,3,15) AND {Vehicles.Purchase Date} <= Date(2008,1,19)",
                {"C-201", "P-400", "T-100", "T-101"}},
        Selects{"transactions.rpt",
                "{Transactions.Transaction Date} >= Date(2008,1,5) AND {Transactions.Transaction Date} <= "
                "Date(2008,1,19)",
                {"1", "2", "5"}},
        Selects{"transactions.rpt",
                "{Transactions.Transaction Date} >= Date(2008,1,5) AND {Transactions.Transaction Date} <= "
                "Date(2008,1,19) AND {Transactions.Asset ID} = 'T-100'",
                {"1", "2"}},
        Selects{"transactions.rpt",
                "({Transactions.Total Cost} <> 0 OR {Vehicles.Mileage} <> 0) AND {Transactions.Transaction Date} >= "
                "Date(2008,1,1) AND {Transactions.Transaction Date} <= Date(2008,1,31)",
                {"1", "2", "3", "4", "5"}},
        // A field of the joined table.
        Selects{"transactions.rpt", "{Vehicles.Class ID} = 'TRK'", {"1", "2", "3"}},
        // A NUL inside a quoted text: no stored text equals it, every one differs from it.
        Selects{"listing.rpt", std::string("{Vehicles.Asset ID} = 'T-100\0'", 30), {}},
        Selects{"listing.rpt", std::string("{Vehicles.Asset ID} <> 'T-\0A'", 29), kAllVehicles},
        Selects{
            "listing.rpt", std::string("{Vehicles.Asset ID} = 'C-200' OR {Vehicles.Asset ID} = '\0'", 58), {"C-200"}}));

// One refusal case: a formula the engine must not accept and the reason it must give.
struct Refused {
    // Built at instantiation, so the deeply nested and oversized formulas can be composed from
    // repeated characters.
    std::string formula;
    std::string error;  // the engine's text, after "The selection formula cannot be used. "
};

// Adds nothing to PrintTest but the Refused parameter; each case opens its own job.
class RefusedFormulaTest : public PrintTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedFormulaTest, IsRefusedWhenSetWithATextThatSaysWhere) {
    const Refused& c = GetParam();
    const auto job = openJob("listing.rpt");
    // A valid formula is accepted first (1 means success), so the read at the end can show that
    // the refusal left it in force.
    ASSERT_EQ(PESetSelectionFormula(job, "{Vehicles.Asset ID} = 'T-100'"), 1);
    // A refused formula returns 0, and the error text is the fixed lead-in followed by the case's
    // own text.
    EXPECT_EQ(PESetSelectionFormula(job, c.formula), 0) << c.formula;
    EXPECT_EQ(errorText(job), "The selection formula cannot be used. " + c.error);
    // The formula in force is still the last one accepted.
    std::int32_t handle = 0;
    std::int16_t length = 0;
    // The formula comes back as a handle and a length; its text is then copied out of the handle
    // into a buffer sized to that length.
    ASSERT_EQ(PEGetSelectionFormula(job, handle, length), 1);
    std::string text(static_cast<std::size_t>(length), ' ');
    ASSERT_EQ(PEGetHandleString(handle, text, length), 1);
    EXPECT_EQ(text, "{Vehicles.Asset ID} = 'T-100'");
}

// Positions count characters from 1. A type clash points at the comparison operator: in
// "{Vehicles.Asset ID} = 5" the "=" is character 21, after the 19-character field and a space. A
// formula cut short points one past its end: 34, after the 33 characters ending in "AND". A limit
// points at the first character beyond it, the 65th "(" or character 65537.
INSTANTIATE_TEST_SUITE_P(
    Formulas, RefusedFormulaTest,
    ::testing::Values(
        Refused{"{Vehicle.Asset ID} = 'T-100'",
                "The formula has an error at character 1: there is no table named 'Vehicle' in this report."},
        Refused{"{Vehicles.Asset} = 'T-100'",
                "The formula has an error at character 1: the table 'Vehicles' has no field named 'Asset'."},
        Refused{"{Vehicles.Asset ID} = 5",
                "The formula has an error at character 21: a text cannot be compared with a number."},
        Refused{"{Vehicles.Purchase Date} >= '1/5/2008'",
                "The formula has an error at character 26: a date cannot be compared with a text."},
        Refused{"{Vehicles.Purchase Date} = 1/5/2008",
                "The formula has an error at character 26: a date cannot be compared with a number."},
        Refused{"{Vehicles.Asset ID} = 'T-100' AND",
                "The formula has an error at character 34: the formula ends after 'AND'; a value is missing."},
        Refused{"{Vehicles.Asset ID} = 'T-100' OR ",
                "The formula has an error at character 34: the formula ends after 'OR'; a value is missing."},
        Refused{"{Vehicles.Asset ID} = 'T-100' AND OR {Vehicles.Asset ID} = 'C-200'",
                "The formula has an error at character 35: a value is missing after 'AND'."},
        Refused{"({Vehicles.Asset ID} = 'T-100'", "The formula has an error at character 1: this '(' is not closed."},
        Refused{"{Vehicles.Asset ID} = 'T-100')",
                "The formula has an error at character 30: this ')' has no '(' to close."},
        Refused{"{Vehicles.Mileage} = ",
                "The formula has an error at character 22: the formula ends after '='; a value is missing."},
        Refused{"{Vehicles.Mileage} =  AND {Vehicles.Mileage} > 0",
                "The formula has an error at character 23: a value is missing after '='."},
        Refused{"{Vehicles.Purchase Date} = Date(2008,2,30)",
                "The formula has an error at character 28: Date(2008,2,30) is not a valid date."},
        Refused{"{Vehicles.Purchase Date} = Date(2008,13,1)",
                "The formula has an error at character 28: Date(2008,13,1) is not a valid date."},
        Refused{"{Vehicles.Asset ID} = 'T-100",
                "The formula has an error at character 23: a text value that starts here is not closed."},
        Refused{"{Vehicles.Asset ID} = Left('T-100', 1)",
                "The formula has an error at character 23: 'Left' is not a function the formula offers (Date is the "
                "only one)."},
        Refused{"{Vehicles.Asset ID}",
                "The formula has an error at character 1: a selection formula must be a condition (true or false), "
                "not a text."},
        Refused{"{Vehicles.Asset ID} = 'T-100' {Vehicles.Asset ID} = 'C-200'",
                "The formula has an error at character 31: {Vehicles.Asset ID} cannot follow here; an AND or OR is "
                "missing before it."},
        Refused{"{Vehicles.No_Longer_In_Service} = Yes",
                "The formula has an error at character 35: 'Yes' is not a value the formula understands (text needs "
                "quotes)."},
        Refused{"{Vehicles.Asset ID} == 'T-100'",
                "The formula has an error at character 22: a value is missing before '='."},
        Refused{"{Vehicles.Mileage} > 1 < 2",
                "The formula has an error at character 24: comparisons cannot be chained; join them with AND or OR."},
        Refused{"{Vehicles.Asset ID} = 'a' ; DROP TABLE",
                "The formula has an error at character 27: the character ';' has no meaning in a formula."},
        Refused{std::string(100, '(') + "{Vehicles.Mileage} > 1" + std::string(100, ')'),
                "The formula has an error at character 65: the formula is nested more than 64 levels deep."},
        Refused{"{Vehicles.Asset ID} = '" + std::string(70000, 'x') + "'",
                "The formula has an error at character 65537: the formula is longer than 65536 characters."}));

// Without setSelection the run uses the formula saved in transactions.rpt; only an explicit call
// replaces it.
TEST_F(PrintTest, TheDefinitionsOwnSelectionHoldsUntilTheCallerSetsOne) {
    ReportJob job(readDefinition(dataFile("transactions.rpt")));
    job.setTableLocation(0, database_, "");
    job.setTableLocation(1, database_, "");
    // Total Cost > 1: only the transactions of 100.0001 and of 5.0000.
    EXPECT_EQ(rowsOf(*job.run()).size(), 2u);
    // selection() reports the definition's own formula until the caller sets one.
    EXPECT_EQ(job.selection(), "{Transactions.Total Cost} > 1");
    // Setting an empty selection clears the saved one instead of falling back to it, so all six
    // transactions come back.
    job.setSelection("");
    EXPECT_EQ(job.selection(), "");
    EXPECT_EQ(rowsOf(*job.run()).size(), 6u);
}

}  // namespace
}  // namespace fu::print::test
