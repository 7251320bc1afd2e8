// The rules of saved queries that no window owns: values in the formula's form, the
// selection formula and sort list of a query's lines, the engine's check of the
// formula, and the next line number.

#include "ReportsTestSupport.h"
#include "platform/system/DateTime.h"
#include "reports/ReportRequest.h"
#include "reports/SavedQueries.h"

namespace reports_test {
namespace {

using namespace SavedQueries;

// The cases show the rules: text and memo values are wrapped in apostrophes with each inner
// apostrophe doubled, unless they already form one literal ("'it''s'" stays as it is). Dates typed
// as month/day/year or as year-month-day become Date(y,m,d) with any time of day dropped. A date
// that cannot be read, and any type other than the text, memo and date ones, pass through
// unchanged. Feeding each result back in must give the same string, so nothing is quoted twice.
TEST(SavedQueryValues, FormatCriterionValueQuotesTextAndWritesDatesForTheFormula) {
    struct Case {
        const char* typed;
        int type;
        const char* expected;
    };
    const Case cases[] = {
        {"abc", kTypeText, "'abc'"},
        {"'abc'", kTypeText, "'abc'"},
        {"it's", kTypeText, "'it''s'"},
        {"'it''s'", kTypeText, "'it''s'"},
        {"", kTypeText, "''"},
        // Not one literal: a lone apostrophe, and quotes at the ends with one between.
        {"'", kTypeText, "''''"},
        {"'a'b'", kTypeText, "'''a''b'''"},
        {"Driver's side", kTypeMemo, "'Driver''s side'"},
        {"3/7/2026", kTypeDate, "Date(2026,3,7)"},
        {"3/1/2026 10:15 AM", kTypeDate, "Date(2026,3,1)"},
        {"2026-12-25", kTypeDate, "Date(2026,12,25)"},
        {"Date(2026,3,7)", kTypeDate, "Date(2026,3,7)"},
        {"soon", kTypeDate, "soon"},
        {"12abc", 3, "12abc"},
        {"abc", 0, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(FormatCriterionValue(c.typed, c.type), c.expected);
        // Formatting again changes nothing.
        EXPECT_EQ(FormatCriterionValue(FormatCriterionValue(c.typed, c.type), c.type), c.expected);
    }
}

// The value is stored only when the formula can read it. Numbers are trimmed and rewritten ("
// 1234.50 " to "1234.5", "1e3" to "1000"), while hex and trailing letters are refused. Yes/no
// words map to True or False in any case. A date must be a real day, so 30 February is refused. An
// empty answer is stored as "" only on a prompted line, except for text, which always becomes ''.
TEST(SavedQueryValues, OnlyValuesTheFormulaCanReadAreStored) {
    struct Case {
        const char* typed;
        int type;
        bool prompted;
        std::optional<std::string> stored;
    };
    // An empty optional, written as the expected stored value wherever the check must refuse.
    const std::optional<std::string> refused;
    const Case cases[] = {
        {"it's", kTypeText, false, "'it''s'"},
        {"", kTypeText, false, "''"},
        {"1/19/26", kTypeDate, false, "Date(2026,1,19)"},
        {" Date(2026, 1, 19) ", kTypeDate, false, "Date(2026,1,19)"},
        {"Date(2026,2,30)", kTypeDate, false, refused},
        {"tomorrow", kTypeDate, false, refused},
        {"", kTypeDate, false, refused},
        {"", kTypeDate, true, ""},
        {" 1234.50 ", 6, false, "1234.5"},
        {"-12", 3, false, "-12"},
        {"1e3", 5, false, "1000"},
        {"12abc", 3, false, refused},
        {"0x1A", 3, false, refused},
        {"", 3, true, ""},
        {"yes", kTypeYesNo, false, "True"},
        {"FALSE", kTypeYesNo, false, "False"},
        {"maybe", kTypeYesNo, false, refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " type " + std::to_string(c.type));
        const CheckedValue checked = CheckCriterionValue(c.typed, c.type, c.prompted);
        EXPECT_EQ(checked.value, c.stored);
        // Exactly one of the two is set: a stored value with no message, or a message with no
        // value.
        EXPECT_EQ(checked.message.empty(), c.stored.has_value());
    }
}

// Operators must match one of the six spellings exactly, with no trimming (" =" is refused).
// Connectors are trimmed and upper-cased; an empty connector is allowed and comes back empty, and
// an unknown word gives no value. OnlyCharacters holds for an empty string.
TEST(SavedQueryValues, OperatorsConnectorsAndParentheses) {
    for (const char* op : {"<", "<=", "=", "<>", ">=", ">"}) EXPECT_TRUE(IsComparisonOperator(op)) << op;
    for (const char* op : {"=>", "==", "", "LIKE", " ="}) EXPECT_FALSE(IsComparisonOperator(op)) << op;
    EXPECT_EQ(Connector("and"), std::optional<std::string>("AND"));
    EXPECT_EQ(Connector(" Or "), std::optional<std::string>("OR"));
    EXPECT_EQ(Connector(""), std::optional<std::string>(""));
    EXPECT_EQ(Connector("XOR"), std::nullopt);
    EXPECT_TRUE(OnlyCharacters("(((", '('));
    EXPECT_TRUE(OnlyCharacters("", ')'));
    EXPECT_FALSE(OnlyCharacters("()", '('));
}

// Each line is written as opening parens, {table.field}, a space, the operator, a space, the
// value, closing parens, then " connector ". A line with no connector therefore ends in two
// spaces. The second line starts at 31, just after "({Vehicles.Asset ID} = 'A1' OR ". In the sort
// list only "D" gives DESCENDING; anything else, lowercase "d" included, gives ASCENDING.
TEST(SavedQueryFormula, LinesAreJoinedInOrderAndEmptyTablesAreThePrimaryTable) {
    const std::vector<SelectionLine> lines = {
        {10, "(", "Vehicles", "Asset ID", "=", "'A1'", "", "OR"},
        {20, "", "", "Asset ID", "=", "'A2'", ")", ""},
    };
    const Selection s = BuildSelection(lines, "Vehicles");
    EXPECT_EQ(s.formula, "({Vehicles.Asset ID} = 'A1' OR {Vehicles.Asset ID} = 'A2')  ");
    EXPECT_EQ(s.starts, (std::vector<std::size_t>{0, 31}));
    EXPECT_EQ(BuildSelection({}, "Vehicles").formula, "");
    EXPECT_EQ(
        BuildSortList({{"", "Class ID", "A"}, {"", "Asset ID", "D"}, {"Divisions", "Description", "d"}}, "Vehicles"),
        "{Vehicles.Class ID} ASCENDING, {Vehicles.Asset ID} DESCENDING, {Divisions.Description} ASCENDING");
    EXPECT_EQ(BuildSortList({}, "Vehicles"), "");
}

// Uses the full report fixture because CheckSelection checks the formula against the tables of the
// logged-on databases.
class SavedQueryCheck : public ReportsTest {};

// A line may name a table other than the primary one only when the tables string lists it, as
// "[Vehicles],[Divisions]" does.
TEST_F(SavedQueryCheck, TheEngineRefusesAFormulaNamingTheLineAtFault) {
    struct Case {
        std::vector<SelectionLine> lines;
        std::string tables;
        std::optional<long> faultyLine;
    };
    const Case cases[] = {
        {{{10, "", "", "Division ID", "=", "'PW'", "", ""}}, "Vehicles", std::nullopt},
        {{{10, "(", "Vehicles", "Division ID", "=", "'PW'", "", "AND"},
          {20, "", "", "Purchase Date", ">=", "Date(2020,1,1)", ")", ""}},
         "Vehicles",
         std::nullopt},
        {{{10, "", "", "No_Longer_In_Service", "=", "False", "", ""}}, "Vehicles", std::nullopt},
        // A connector on the last line: the formula ends too soon.
        {{{10, "", "", "Division ID", "=", "'PW'", "", ""}, {20, "", "", "Class ID", "=", "'PU'", "", "AND"}},
         "Vehicles",
         20},
        {{{10, "(", "", "Division ID", "=", "'PW'", "", ""}}, "Vehicles", 10},
        // An empty runtime answer for a date field.
        {{{10, "", "", "Division ID", "=", "'PW'", "", "AND"}, {20, "", "", "Purchase Date", ">", "", "", ""}},
         "Vehicles",
         20},
        // A field the table does not have, and a table the report does not read.
        {{{10, "", "", "Division ID", "=", "'PW'", "", "OR"}, {30, "", "", "No Such Field", "=", "1", "", ""}},
         "Vehicles",
         30},
        {{{10, "", "Divisions", "Description", "=", "'x'", "", ""}}, "Vehicles", 10},
        {{{10, "", "Divisions", "Description", "=", "'x'", "", ""}}, "[Vehicles],[Divisions]", std::nullopt},
        // A text compared with a number.
        {{{40, "", "", "Purchase Price", "=", "'cheap'", "", ""}}, "Vehicles", 40},
    };
    for (const Case& c : cases) {
        const Selection s = BuildSelection(c.lines, ReportRequest::PrimaryTable(c.tables));
        SCOPED_TRACE(s.formula);
        const std::optional<std::string> refused = CheckSelection(s, c.lines, c.tables);
        // An assertion, so the faulty line number is dereferenced below only when a refusal was
        // both expected and given.
        ASSERT_EQ(refused.has_value(), c.faultyLine.has_value()) << refused.value_or("");
        if (refused) {
            EXPECT_NE(refused->find("selection line " + std::to_string(*c.faultyLine) + " "), std::string::npos)
                << *refused;
        }
    }
}

// QueriesConnect points at the same delivered file that s writes to, so NextLineNumber sees the
// rows inserted here.
TEST_F(SavedQueryCheck, NextLineNumberIsTheLargestPlusTenInThirtyTwoBits) {
    TollbrakenGlobals::QueriesConnect =
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + TollbrakenGlobals::DataPath + "KD_SANDS.MDB";
    auto s = fu::db::Session::open(TollbrakenGlobals::DataPath + "KD_SANDS.MDB", fu::db::OpenOptions{});
    // The delivered query 1 has selection lines 10 and 20 and sort line 10.
    EXPECT_EQ(NextLineNumber("Selection Criteria", 1), 30);
    EXPECT_EQ(NextLineNumber("Sort Criteria", 1), 20);
    // A query with no lines starts at 10.
    EXPECT_EQ(NextLineNumber("Selection Criteria", 99), 10);
    s->execute("INSERT INTO [Selection Criteria] ([Query ID], [Line Number]) VALUES (1, 40000)");
    s->execute("INSERT INTO [Selection Criteria] ([Query ID]) VALUES (1)");
    EXPECT_EQ(NextLineNumber("Selection Criteria", 1), 40010) << "past the 16-bit range, no line without a number";
    s->execute("INSERT INTO [Sort Criteria] ([Query ID], [Line Number]) VALUES (1, 2147483645)");
    // 2147483645 plus 10 would pass the 32-bit maximum, so the next number stops at 2147483647.
    EXPECT_EQ(NextLineNumber("Sort Criteria", 1), 2147483647);
}

}  // namespace
}  // namespace reports_test
