// The definition reader: what a definition holds once read, and the texts of the ones
// it refuses (file and line named).
#include <gtest/gtest.h>

#include "PrintTestSupport.h"
#include "platform/print/ReportDefinition.h"

namespace fu::print::test {
namespace {

// Reads the shared data file grouped.rpt from disk and checks one field of each part: tables,
// join, groups, columns, totals, formulas and the grand total label. Each list is indexed from 0.
TEST(DefinitionReader, ReadsTheTestDefinitionWhole) {
    const ReportDefinition d = readDefinition(dataFile("grouped.rpt"));
    // Two tables: the first one, and a second that is joined to it.
    ASSERT_EQ(d.tables.size(), 2u);
    EXPECT_EQ(d.tables[1].alias, "Classes");
    EXPECT_EQ(d.tables[1].source, "Asset Classes");
    // The second table keeps its alias, the name the definition uses in braces, apart from its
    // source, the table it is read from.
    EXPECT_EQ(d.tables[1].join, JoinKind::Left);
    ASSERT_EQ(d.tables[1].on.size(), 1u);
    // Each join condition is kept as a pair of plain Table.Field texts, without the braces the
    // definition writes them in.
    EXPECT_EQ(d.tables[1].on[0], std::make_pair(std::string("Vehicles.Class ID"), std::string("Classes.Class ID")));
    ASSERT_EQ(d.groups.size(), 2u);
    EXPECT_EQ(d.groups[1].field, "Vehicles.Class ID");
    // A group footer is kept as its formula text, quotes and braces included, unlike the group
    // field above, which is stored without braces.
    EXPECT_EQ(d.groups[0].footer, "\"Total for division \" & {Vehicles.Division ID}");
    ASSERT_EQ(d.columns.size(), 5u);
    // The format text is stored as written, both of its ';'-separated parts, and is not checked or
    // split here.
    EXPECT_EQ(d.columns[4].format, "$#,##0.00;($#,##0.00)");
    EXPECT_EQ(d.columns[4].align, Align::Right);
    // The width is a double in inches, so it is compared with EXPECT_DOUBLE_EQ rather than
    // exactly.
    EXPECT_DOUBLE_EQ(d.columns[0].width, 2.6);
    ASSERT_EQ(d.totals.size(), 3u);
    EXPECT_EQ(d.totals[1].kind, TotalKind::Sum);
    // A total stores its column as an index into columns: 4 is the fifth column, the one whose
    // format is checked above, not its heading text.
    EXPECT_EQ(d.totals[1].column, 4);
    // The twelve standard formula fields first, in order, then the definition's own.
    ASSERT_EQ(d.formulas.size(), 14u);
    EXPECT_EQ(d.formulas[0].name, "RptTitle1");
    EXPECT_EQ(d.formulas[0].text, "\"Fleet by Division\"");
    // A standard formula that the definition does not set is still listed, with empty text.
    EXPECT_EQ(d.formulas[11].name, "RptAux7");
    EXPECT_EQ(d.formulas[11].text, "");
    // Index 12 is the first formula the definition declares itself, after the twelve standard
    // ones.
    EXPECT_EQ(d.formulas[12].name, "Label");
    EXPECT_EQ(d.grandTotalLabel, "Fleet total");
}

// A count says what it counts; a column may go on over further lines instead of being cut.
TEST(DefinitionReader, ReadsACountsLabelAndAWrappingColumn) {
    // parseDefinition reads definition text from memory. The second argument is only the file name
    // that its error messages cite.
    const ReportDefinition d = parseDefinition(
        "FLEET-REPORT 1\nTABLE \"Vehicles\"\n"
        "COLUMN \"Asset ID\" WIDTH 1.5 WRAP = {Vehicles.Asset ID}\n"
        "COLUMN \"Price\" WIDTH 1 RIGHT = {Vehicles.Purchase Price}\n"
        "TOTAL COUNT \"Asset ID\" label \"Assets \"\"in service\"\"\"\n"
        "TOTAL COUNT \"Price\"\n",
        "counts.rpt");
    ASSERT_EQ(d.columns.size(), 2u);
    // WRAP is a flag on the column. A column written without it has wrap false.
    EXPECT_TRUE(d.columns[0].wrap);
    EXPECT_FALSE(d.columns[1].wrap);
    ASSERT_EQ(d.totals.size(), 2u);
    // Inside a quoted text, a doubled quote stands for one quote. The keyword is accepted here in
    // lower case, as 'label'.
    EXPECT_EQ(d.totals[0].label, "Assets \"in service\"");
    // A COUNT without a LABEL keeps an empty label.
    EXPECT_EQ(d.totals[1].label, "");
}

// One refused definition: its full text, and the exact message that must follow the fixed prefix
// naming the file.
struct Malformed {
    std::string text;
    std::string error;  // after "The report definition 'bad.rpt' cannot be read: "
};

// A parameterised fixture, so each Malformed value below runs as its own test case.
class MalformedDefinition : public ::testing::TestWithParam<Malformed> {};

// The file name given to parseDefinition must reach the message. This is why every expected text
// starts with 'bad.rpt'.
TEST_P(MalformedDefinition, IsRefusedNamingTheFileAndLine) {
    try {
        parseDefinition(GetParam().text, "bad.rpt");
        // Reached only if the text was accepted. The failure message prints the text so the case
        // can be identified.
        ADD_FAILURE() << "read: " << GetParam().text;
    } catch (const DefinitionError& e) {
        // Compares the whole message, so a change in wording, in the line number or in the final
        // full stop fails the case.
        EXPECT_EQ(e.what(), "The report definition 'bad.rpt' cannot be read: " + GetParam().error);
    }
}

const std::string kHead = "FLEET-REPORT 1\nTABLE \"Vehicles\"\n";
const std::string kColumn = "COLUMN \"A\" WIDTH 1 = {Vehicles.Asset ID}\n";

INSTANTIATE_TEST_SUITE_P(
    Texts, MalformedDefinition,
    ::testing::Values(
        Malformed{"", "it is empty."}, Malformed{"# only a comment\n\n", "it is empty."},
        Malformed{"REPORT 1\n", "line 1: the file does not start with FLEET-REPORT 1."},
        Malformed{"FLEET-REPORT 2\n", "line 1: only version 1 of the definition format is known."},
        Malformed{"FLEET-REPORT 1\nSORT {Vehicles.Asset ID}\n",
                  "line 2: {Vehicles.Asset ID} names no table declared before it."},
        Malformed{"FLEET-REPORT 1\nTABLE Vehicles\n", "line 2: the table's name must be written in double quotes."},
        Malformed{"FLEET-REPORT 1\nTABLE \"Vehicles\n", "line 2: the table's name has no closing quote."},
        Malformed{kHead + "TABLE \"Vehicles\"\n", "line 3: the table 'Vehicles' is declared twice."},
        Malformed{kHead + "TABLE \"Classes\"\n", "line 3: a table after the first needs INNER, LEFT or RIGHT JOIN ON."},
        Malformed{kHead + "TABLE \"Classes\" LEFT JOIN ON {Vehicles.Class ID} {Classes.Class ID}\n",
                  "line 3: '=' is missing."},
        Malformed{kHead + "TABLE \"C\" LEFT JOIN ON {Vehicles.Class ID} = {Classes.Class ID}\n",
                  "line 3: {Classes.Class ID} names no table declared before it."},
        Malformed{kHead, "it has no COLUMN."}, Malformed{"FLEET-REPORT 1\n", "it names no TABLE."},
        Malformed{kHead + "COLUMN \"A\" WIDTH 0 = 1\n",
                  "line 3: the width '0' is not a number of inches between 0.05 and 20."},
        Malformed{kHead + "COLUMN \"A\" WIDTH 1\n", "line 3: '=' is missing."},
        Malformed{kHead + "COLUMN \"A\" WIDTH 1 =   \n", "line 3: the column 'A' has no formula after '='."},
        Malformed{kHead + kColumn + "TOTAL AVG \"A\"\n",
                  "line 4: a total is SUM, COUNT, MIN, MAX, DISTANCE or QUOTIENT."},
        Malformed{kHead + kColumn + "COLUMN \"Q\" WIDTH 1 TOTALONLY\nTOTAL QUOTIENT \"Q\" = \"A\" / \"A\"\n",
                  "line 5: the column 'A' has no SUM, COUNT, DISTANCE or QUOTIENT total before this line."},
        Malformed{
            kHead + kColumn + "TOTAL MAX \"A\"\nCOLUMN \"Q\" WIDTH 1 TOTALONLY\nTOTAL QUOTIENT \"Q\" = \"A\" / \"A\"\n",
            "line 6: the column 'A' has no SUM, COUNT, DISTANCE or QUOTIENT total before this line."},
        Malformed{kHead + "COLUMN \"Q\" WIDTH 1 TOTALONLY\nTOTAL SUM \"Q\"\n",
                  "line 4: the column 'Q' has no formula to total."},
        Malformed{kHead + kColumn + kColumn, "line 4: the heading 'A' is given to two columns."},
        Malformed{kHead + kColumn + "TOTAL SUM \"A\" LABEL \"Assets\"\n", "line 4: only a COUNT total takes a LABEL."},
        Malformed{kHead + kColumn + "TOTAL COUNT \"A\" LABEL \" \"\n", "line 4: the count's label is empty."},
        Malformed{kHead + kColumn + "TOTAL COUNT \"A\" LABEL Assets\n",
                  "line 4: the count's label must be written in double quotes."},
        Malformed{kHead + kColumn + "TOTAL COUNT \"A\" \"Assets\"\n", "line 4: '\"Assets\"' is not understood here."},
        Malformed{kHead + "EXTRA \"Odometer\" SET {Vehicles.Mileage} = {Readings.Mileage}\n",
                  "line 3: {Readings.Mileage} is not a field of the table 'Odometer'."},
        Malformed{kHead + "EXTRA \"Odometer\" {Vehicles.Mileage} = {Odometer.Mileage}\n", "line 3: 'SET' is missing."},
        Malformed{kHead +
                      "GROUP {Vehicles.Class ID}\nEXTRA \"Odometer\" SET {Vehicles.Mileage} = {Odometer.Mileage}\n" +
                      kColumn,
                  "line 4: the extra rows do not SET the group field {Vehicles.Class ID}."},
        // A DISTANCE total: the order of its readings, one field read, the EXTRA rows it
        // counts, each giving what the total orders and reads.
        Malformed{kHead + kColumn + "TOTAL DISTANCE \"A\"\n",
                  "line 4: a DISTANCE total names the order of its readings: BY {Table.Date}."},
        Malformed{kHead + kColumn + "TOTAL DISTANCE \"A\" BY Vehicles.Date\n",
                  "line 4: the order of the readings must be a field in braces, as {Table.Field}."},
        Malformed{kHead + kColumn +
                      "COLUMN \"B\" WIDTH 1 = {Vehicles.Mileage}\nTOTAL DISTANCE \"A\" BY {Vehicles.Date}\n" +
                      "TOTAL DISTANCE \"B\" BY {Vehicles.Date}\n",
                  "line 6: a definition has one DISTANCE total."},
        Malformed{kHead + "COLUMN \"A\" WIDTH 1 = {Vehicles.Mileage} + 1\nTOTAL DISTANCE \"A\" BY {Vehicles.Date}\n",
                  "line 4: a DISTANCE total needs a column that is one field, the reading."},
        Malformed{kHead + "COLUMN \"A\" WIDTH 1 = {Vehicles.Mileage}\nTOTAL DISTANCE \"A\" BY {Vehicles.Date}\n",
                  "line 4: a DISTANCE total counts the readings of EXTRA rows, and the definition has none."},
        Malformed{kHead + "EXTRA \"Odometer\" SET {Vehicles.Mileage} = {Odometer.Mileage}\n" +
                      "COLUMN \"A\" WIDTH 1 = {Vehicles.Mileage}\nTOTAL DISTANCE \"A\" BY {Vehicles.Date}\n",
                  "line 3: the extra rows do not SET the field the readings are ordered by {Vehicles.Date}."},
        Malformed{kHead + "EXTRA \"Odometer\" SET {Vehicles.Date} = {Odometer.Date}\n" +
                      "COLUMN \"A\" WIDTH 1 = {Vehicles.Mileage}\nTOTAL DISTANCE \"A\" BY {Vehicles.Date}\n",
                  "line 3: the extra rows do not SET the reading {Vehicles.Mileage}."},
        Malformed{kHead + kColumn + "TOTAL SUM \"B\"\n", "line 4: no column before this line has the heading 'B'."},
        Malformed{kHead + kColumn + "TOTAL SUM \"A\"\nTOTAL MAX \"A\"\n",
                  "line 5: the column 'A' has a total already."},
        Malformed{kHead + "GROUPHEADER \"x\"\n" + kColumn, "line 3: GROUPHEADER needs a GROUP before it."},
        Malformed{kHead + "GROUP Vehicles.Class ID\n",
                  "line 3: the group field must be a field in braces, as {Table.Field}."},
        Malformed{kHead + "SORT {Vehicles} ASCENDING\n",
                  "line 3: {Vehicles} does not name a table and a field as {Table.Field}."},
        Malformed{kHead + "SORT {Vehicles.Asset ID} UP\n", "line 3: 'UP' is not understood here."},
        Malformed{kHead + "FORMULA 1x = 2\n", "line 3: a formula needs a name of letters, digits and '_'."},
        Malformed{kHead + "FORMULA RptTitle1 = \"a\"\nFORMULA rpttitle1 = \"b\"\n",
                  "line 4: the formula rpttitle1 is declared twice."},
        Malformed{kHead + "SELECTION 1 = 1\nSELECTION 2 = 2\n", "line 4: the definition has a selection already."},
        Malformed{kHead + "PAGE SIDEWAYS\n", "line 3: PAGE is PORTRAIT or LANDSCAPE."},
        Malformed{kHead + "COLUM \"A\"\n", "line 3: 'COLUM' is not a statement of the definition format."},
        Malformed{kHead + "\"A\"\n", "line 3: a statement must start with a keyword."},
        Malformed{std::string("FLEET-REPORT 1\n\0\n", 17), "it is not a text file."}));

}  // namespace
}  // namespace fu::print::test
