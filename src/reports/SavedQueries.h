#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fu::ado {
class Connection;
}
namespace fu::sys {
class DateTime;
}

// The rules of saved report queries that no single window owns: how a line's value is
// written in the report engine's formula language, which values a line may store, how a
// query's lines become the report's selection formula and sort list, how that formula is
// checked against the report's tables, the next line number of a query and the deletion
// of a query's lines. The queries live in the queries database (QueriesConnect); the
// tables and fields their lines name live in the main database.
namespace SavedQueries {

// Column types as the schema catalogue numbers them.
inline constexpr int kTypeText = 202;
inline constexpr int kTypeMemo = 203;
inline constexpr int kTypeDate = 7;
inline constexpr int kTypeYesNo = 11;
bool IsTextType(int fieldType);
bool IsNumberType(int fieldType);

// The comparison operators and connectors a selection line offers, in list order.
const std::vector<std::string>& ComparisonOperators();
const std::vector<std::string>& Connectors();
bool IsComparisonOperator(const std::string& text);
// The connector as stored ("", "AND" or "OR", typed in any letter case); nothing for
// any other text.
std::optional<std::string> Connector(const std::string& text);
// Whether text holds nothing but the character c (or nothing at all).
bool OnlyCharacters(const std::string& text, char c);

// Whether text is exactly one text literal of the formula language: an apostrophe at
// each end and, between them, apostrophes only in pairs ('it''s').
bool IsQuotedLiteral(const std::string& text);
// A date in the formula language: Date(2026,3,7).
std::string DateLiteral(const fu::sys::DateTime& date);

// The value as the field's type writes it, while the user types: a text or memo field
// makes one quoted literal of it (apostrophes doubled) unless it already is one; a date
// field writes a typed date as Date(y,m,d); anything else stays as typed.
std::string FormatCriterionValue(const std::string& text, int fieldType);

// What a selection line may store as its value, or why not. Text and memo fields take
// any text, as one quoted literal (an empty one when nothing was typed); a date field a
// typed date or a Date(y,m,d) literal; a number field a number; a yes/no field Yes, No,
// True or False; other fields the text as typed. A value left empty is taken only when
// the line asks for it when the query is used (prompted).
struct CheckedValue {
    std::optional<std::string> value;
    std::string message;  // why the value was refused
};
CheckedValue CheckCriterionValue(const std::string& text, int fieldType, bool prompted);

// One selection line as the Use button reads it.
struct SelectionLine {
    long lineNumber = 0;
    std::string open, table, field, comparison, value, close, connector;
};
// One sort line: direction "D" sorts descending, anything else ascending.
struct SortLine {
    std::string table, field, direction;
};

// The line's table, or the report's primary table when the line names none.
std::string LineTable(const std::string& table, const std::string& primaryTable);

// The selection formula of the lines, in their order: each line gives its open
// parentheses, "{" table "." field "} ", the comparison, " ", the value, its close
// parentheses, " ", its connector and " ". starts holds where each line's text begins.
struct Selection {
    std::string formula;
    std::vector<std::size_t> starts;
};
Selection BuildSelection(const std::vector<SelectionLine>& lines, const std::string& primaryTable);
// "{Table.Field} ASCENDING, {Table.Field} DESCENDING".
std::string BuildSortList(const std::vector<SortLine>& lines, const std::string& primaryTable);

// Parses the selection formula with the report engine's formula language against the
// report's tables (tableList as the report request gives it) and their columns in the
// main database. Nothing when the engine accepts it; otherwise a message that names the
// line at fault and says why.
std::optional<std::string> CheckSelection(const Selection& selection, const std::vector<SelectionLine>& lines,
                                          const std::string& tableList);

// The line number a new line of the query gets: the largest of its lines in table
// ("Selection Criteria" or "Sort Criteria") plus 10, or 10 for the first one. Read from
// committed rows on a connection of its own.
long NextLineNumber(const std::string& table, long queryId);

// Deletes every selection and sort line of the query on conn; 0 or the number of the
// failure.
long DeleteQueryLines(fu::ado::Connection& conn, long queryId);

}  // namespace SavedQueries
