#pragma once

// A report definition: the text file (kdr001.rpt ...) the report engine opens as a job.
//
// One statement a line; blank lines and lines starting with '#' are skipped; keywords
// are read without regard to case; names are written in double quotes ("" for a quote
// inside). The first statement names the format:
//
//   FLEET-REPORT 1
//   PAGE PORTRAIT | LANDSCAPE                  (portrait when not given; US Letter)
//   TABLE "Maintenance Transactions"           the first table is the primary table
//   TABLE "Vehicles" LEFT JOIN ON {Maintenance Transactions.Asset ID} = {Vehicles.Asset ID}
//   TABLE "Classes" FROM "Asset Classes" INNER JOIN ON {Vehicles.Class ID} = {Classes.Class ID}
//                                               an alias may name a table or a view;
//                                               several ON pairs are joined with AND
//   FORMULA Total = {Maintenance Transactions.Parts} + {Maintenance Transactions.Labour}
//                                               a formula field; use it as {@Total}
//   SELECTION {Vehicles.No_Longer_In_Service} = False
//                                               the record selection, which a selection
//                                               set by the caller replaces
//   EXCLUDE {Vehicles.ID} = {Reserved.Deleted Inventory ID}
//                                               rows for which the condition is True are
//                                               left out, whatever selection is set
//   SORT {Vehicles.Asset ID} ASCENDING|DESCENDING   the record sort (groups sort first)
//   GROUP {Vehicles.Class ID} [ASCENDING|DESCENDING]
//   GROUPHEADER "Class " & {Vehicles.Class ID}  the text of the last group's header
//   GROUPFOOTER "Total for " & {Vehicles.Class ID}
//   COLUMN "Heading" WIDTH 1.25 [LEFT|RIGHT|CENTER] [FORMAT "###0.00"] [TOTALONLY] [WRAP] = <formula>
//                                               a detail column; width in inches; a
//                                               TOTALONLY column prints its totals only
//                                               (its formula may then be left out); in a
//                                               WRAP column a value wider than the column
//                                               goes on over further lines of its row
//                                               (broken after a blank or '-' where it can
//                                               be) instead of being cut short
//   TOTAL SUM|COUNT|MIN|MAX "Heading"          a total of a column, in every group
//                                               footer and in the report's summary
//   TOTAL COUNT "Heading" [LABEL "Fills"]      the number of the column's values, grouped
//                                               in thousands ("90,900"); with a LABEL it
//                                               says what it counts ("Fills: 12") and
//                                               reads from the column's left edge on over
//                                               the next columns that have no total
//   TOTAL DISTANCE "Heading" BY {Maintenance Transactions.Transaction Date},
//         {Maintenance Transactions.Date Created}
//                                               the distance a meter covered in the
//                                               range, in each group of the innermost
//                                               level (the whole report without groups):
//                                               the column is one field, the reading; the
//                                               readings are the group's EXTRA rows',
//                                               in reading order: by the first BY field,
//                                               a date, on its day (a time of day it
//                                               holds orders nothing), then by the other
//                                               BY fields (say, when each was entered),
//                                               then as their table holds them, the
//                                               tables as the EXTRA lines list them;
//                                               never by size. The range is the earliest
//                                               and latest date the selection's parts
//                                               joined by AND give the first BY field.
//                                               The engine hands the distance rule the
//                                               program installs (DistanceRule.h) the
//                                               readings of the range, the last ones
//                                               before it and the first ones after it
//                                               that the rule asks for, only values the
//                                               rule takes for readings; the rule gives
//                                               the distance (empty when unknown) and
//                                               whether it is marked "*", which the
//                                               summary then explains in the rule's own
//                                               words. Added up at the outer levels and
//                                               in the summary (the known distances),
//                                               marked there when a group's is. At most
//                                               one in a definition; a report with one
//                                               does not run without an installed rule.
//   TOTAL QUOTIENT "Heading" = "Over" / "Under"
//                                               the total of the column "Over" divided
//                                               by that of "Under" at the same level,
//                                               empty when "Under" is 0 or empty
//   EXTRA "Odometer Entries" SET {Maintenance Transactions.Asset ID} = {Odometer Entries.Asset ID},
//         {Maintenance Transactions.Mileage} = {Odometer Entries.Mileage}
//                                               rows of a table of the database (the
//                                               report's own too) that count towards the
//                                               DISTANCE total only: each is a row of the
//                                               report with the fields SET and the others
//                                               empty, read for each group (every group
//                                               field, the reading and the BY fields are
//                                               SET) when the selection's parts (joined by
//                                               AND) that read only those fields hold,
//                                               counted in its group, never printed
//   GRANDTOTAL "Report Total"                  the summary's label
//   HEADERLINE <formula> / FOOTERLINE <formula>  extra page header and footer lines
//
// Every definition has the formula fields RptTitle1 to RptTitle4, RptGenedBy and
// RptAux1 to RptAux7 (empty unless the definition gives them a text), which the
// page header and footer print.
#include <stdexcept>
#include <string>
#include <vector>

namespace fu::print {

// A definition that cannot be read: the text names the file and, where known, the line.
class DefinitionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class JoinKind { None, Inner, Left, Right };
enum class Align { Left, Right, Center };
enum class TotalKind { Sum, Count, Min, Max, Distance, Quotient };

struct TableSpec {
    std::string alias;   // the name formulas use
    std::string source;  // the table or view read
    JoinKind join = JoinKind::None;
    std::vector<std::pair<std::string, std::string>> on;  // "Alias.Field" pairs
    int line = 0;
};

struct FormulaSpec {
    std::string name;
    std::string text;
    int line = 0;
};

struct SortSpec {
    std::string field;  // "Alias.Field"
    bool descending = false;
    int line = 0;
};

struct GroupSpec {
    std::string field;  // "Alias.Field"
    bool descending = false;
    std::string header;  // formula texts; empty: the group's value / no label
    std::string footer;
    int line = 0;
};

struct ColumnSpec {
    std::string heading;
    std::string formula;
    double width = 1.0;  // inches
    Align align = Align::Left;
    std::string format;
    bool totalOnly = false;  // the details leave the column empty
    bool wrap = false;       // a value wider than the column goes on over further lines
    int line = 0;
};

struct TotalSpec {
    TotalKind kind = TotalKind::Sum;
    int column = 0;
    int over = -1, under = -1;    // Quotient: the columns whose totals are divided
    std::string label;            // Count: what is counted ("Fills"), printed before the number
    std::vector<std::string> by;  // Distance: "Alias.Field" the readings are ordered by
    int line = 0;
};

// Rows of another table counted by DISTANCE totals (EXTRA).
struct ExtraSpec {
    std::string source;                                    // the table read
    std::vector<std::pair<std::string, std::string>> set;  // "Alias.Field" of the report = "Source.Field"
    int line = 0;
};

struct LineSpec {
    std::string formula;
    int line = 0;
};

struct ReportDefinition {
    std::string file;  // as opened
    bool landscape = false;
    std::vector<TableSpec> tables;
    std::vector<FormulaSpec> formulas;  // the twelve standard ones first
    std::string selection;
    int selectionLine = 0;
    std::vector<LineSpec> exclusions;
    std::vector<ExtraSpec> extras;
    std::vector<SortSpec> sorts;
    std::vector<GroupSpec> groups;
    std::vector<ColumnSpec> columns;
    std::vector<TotalSpec> totals;
    std::string grandTotalLabel = "Report Total";
    std::vector<LineSpec> headerLines;
    std::vector<LineSpec> footerLines;

    const FormulaSpec* formula(const std::string& name) const;
};

// The names every definition declares.
const std::vector<std::string>& standardFormulaNames();

// Limits on what a definition may hold, so a damaged file cannot cost without bound.
inline constexpr std::size_t kMaxDefinitionBytes = 1 << 20;
inline constexpr std::size_t kMaxDefinitionItems = 200;

// Reads a definition file; DefinitionError naming the file (and line) when it is
// missing or malformed.
ReportDefinition readDefinition(const std::string& path);
// Reads a definition from its text; `file` names it in error texts.
ReportDefinition parseDefinition(const std::string& text, const std::string& file);

// "Alias.Field" of a field written in braces, e.g. "{Vehicles.Asset ID}" (blanks around
// the braces allowed); nothing when the text is not one field in braces.
bool readBracedField(const std::string& text, std::string& inner);

}  // namespace fu::print
