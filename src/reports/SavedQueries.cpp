/*
 * Implements the saved-query rules with two formula scopes for the engine's parser. NoTables lets
 * a typed date literal be evaluated on its own. ReportScope resolves table and field names against
 * the main database's schema. BuildSelection records where each line's text starts, so
 * CheckSelection can map a parse error's position back to a line. Line numbering and deletion work
 * on the queries database through ADO.
 */
#include "reports/SavedQueries.h"

#include <algorithm>
#include <memory>

#include "platform/db/Variant.h"
#include "platform/db/ado/Ado.h"
#include "platform/print/Formula.h"
#include "platform/system/DateTime.h"
#include "platform/system/NumberRead.h"
#include "platform/system/TextCase.h"
#include "platform/system/TextTrim.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/ReportTables.h"
#include "shared/TollbrakenGlobals.h"

namespace SavedQueries {

namespace {

using fu::print::ValueType;

// A formula with no table at all: what a line's value may be on its own.
struct NoTables : fu::print::FormulaScope {
    bool hasTable(const std::string&) const override { return false; }
    std::optional<Field> field(const std::string&, const std::string&) const override { return std::nullopt; }
};

// The date a Date(y,m,d) literal (or any formula that is a constant date) stands for.
std::optional<fu::sys::DateTime> DateOfLiteral(const std::string& text) {
    try {
        // Parsed with no tables, so a formula naming a field cannot resolve; a FormulaError from
        // parsing or evaluation gives nothing.
        const fu::print::Formula f = fu::print::Formula::parse(text, NoTables{});
        // usesRow is checked so that evaluate, given an empty FormulaRow, only runs on formulas
        // that read no row.
        if (f.isEmpty() || f.type() != ValueType::Date || f.usesRow()) return std::nullopt;
        const fu::db::Variant v = f.evaluate(fu::print::FormulaRow{});
        if (v.kind() != fu::db::Variant::Kind::Date) return std::nullopt;
        return v.toDate();
    } catch (const fu::print::FormulaError&) {
        return std::nullopt;
    }
}

ValueType ValueTypeOf(int fieldType) {
    if (IsTextType(fieldType)) return ValueType::Text;
    if (fieldType == kTypeDate) return ValueType::Date;
    if (fieldType == kTypeYesNo) return ValueType::Boolean;
    // Type 6 is tested before IsNumberType, which also counts 6 and would otherwise map it to
    // Number rather than Currency.
    if (fieldType == 6) return ValueType::Currency;
    if (IsNumberType(fieldType)) return ValueType::Number;
    return ValueType::Other;
}

// The report's tables and the columns the main database gives them, for the engine's
// parser. Names are looked up as values through the schema catalogue.
struct ReportScope : fu::print::FormulaScope {
    std::vector<std::string> tables;
    mutable int next = 0;

    const std::string* table(const std::string& name) const {
        for (const std::string& t : tables)
            if (fu::sys::equalsIgnoringAsciiCase(t, name)) return &t;
        return nullptr;
    }
    bool hasTable(const std::string& name) const override { return table(name) != nullptr; }
    std::optional<Field> field(const std::string& tableName, const std::string& fieldName) const override {
        const std::string* t = table(tableName);
        if (!t) return std::nullopt;
        int type = 0;
        int failed = 0;
        // The failure count is not consulted; a type still 0 after the lookup means the field is
        // unknown.
        GenericADO::AdoxGetFieldType(TollbrakenGlobals::MainConnect, *t, fieldName, type, failed);
        if (type == 0) return std::nullopt;
        return Field{next++, ValueTypeOf(type)};
    }
};

}  // namespace

bool IsTextType(int fieldType) { return fieldType == kTypeText || fieldType == kTypeMemo; }

bool IsNumberType(int fieldType) {
    switch (fieldType) {
        case 2:    // Integer
        case 3:    // Long
        case 4:    // Single
        case 5:    // Double
        case 6:    // Currency
        case 14:   // Decimal
        case 17:   // Byte
        case 20:   // BigInt
        case 131:  // Numeric
            return true;
        default:
            return false;
    }
}

const std::vector<std::string>& ComparisonOperators() {
    static const std::vector<std::string> operators = {"<", "<=", "=", "<>", ">=", ">"};
    return operators;
}

const std::vector<std::string>& Connectors() {
    static const std::vector<std::string> connectors = {"", "AND", "OR"};
    return connectors;
}

bool IsComparisonOperator(const std::string& text) {
    const auto& ops = ComparisonOperators();
    return std::find(ops.begin(), ops.end(), text) != ops.end();
}

std::optional<std::string> Connector(const std::string& text) {
    // Blanks are trimmed and letters upper-cased first, so " or " matches OR, and an all-blank
    // text matches the empty connector.
    const std::string word = fu::sys::upperAscii(fu::sys::trim(text));
    for (const std::string& c : Connectors())
        if (c == word) return c;
    return std::nullopt;
}

bool OnlyCharacters(const std::string& text, char c) {
    return std::all_of(text.begin(), text.end(), [c](char x) { return x == c; });
}

bool IsQuotedLiteral(const std::string& text) {
    if (text.size() < 2 || text.front() != '\'' || text.back() != '\'') return false;
    // Scans the inner characters; each apostrophe must be followed by a second one that is not the
    // closing one, and the pair is skipped. For 'it''s' the pair at 3 and 4 passes; for 'it's' the
    // apostrophe at 3 is followed by s and fails; ''' fails, because its middle apostrophe has
    // only the closing one after it.
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] != '\'') continue;
        if (i + 2 >= text.size() || text[i + 1] != '\'') return false;
        ++i;
    }
    return true;
}

std::string DateLiteral(const fu::sys::DateTime& date) {
    return "Date(" + std::to_string(date.year()) + "," + std::to_string(date.month()) + "," +
           std::to_string(date.day()) + ")";
}

std::string FormatCriterionValue(const std::string& text, int fieldType) {
    // Text that already is one literal is kept, so formatting again while typing does not quote it
    // twice; otherwise abc becomes 'abc'.
    if (IsTextType(fieldType)) return IsQuotedLiteral(text) ? text : "'" + GenericTools::SqlQuote(text) + "'";
    if (fieldType == kTypeDate) {
        if (const auto date = GenericTools::ParseTypedDate(text)) return DateLiteral(*date);
    }
    return text;
}

CheckedValue CheckCriterionValue(const std::string& text, int fieldType, bool prompted) {
    // Text and memo values skip trimming and the empty check, so an empty entry stores the empty
    // literal ''.
    if (IsTextType(fieldType)) return {FormatCriterionValue(text, fieldType), ""};
    const std::string typed = fu::sys::trim(text);
    if (typed.empty()) {
        if (prompted) return {std::string(), ""};
        return {std::nullopt, "You must enter a value, or check Prompt? to ask for it each time the query is used."};
    }
    if (fieldType == kTypeDate) {
        if (const auto date = GenericTools::ParseTypedDate(typed)) return {DateLiteral(*date), ""};
        // A typed date is tried before a Date(...) formula; either way the stored text is rebuilt
        // by DateLiteral from the date, not kept as typed.
        if (const auto date = DateOfLiteral(typed)) return {DateLiteral(*date), ""};
        return {std::nullopt, "That is not a valid date. Please try again."};
    }
    if (fieldType == kTypeYesNo) {
        for (const char* yes : {"Yes", "True"})
            if (fu::sys::equalsIgnoringAsciiCase(typed, yes)) return {std::string("True"), ""};
        for (const char* no : {"No", "False"})
            if (fu::sys::equalsIgnoringAsciiCase(typed, no)) return {std::string("False"), ""};
        return {std::nullopt, "The value must be Yes or No."};
    }
    if (IsNumberType(fieldType)) {
        if (const auto number = fu::sys::readDecimal(typed)) return {number->toText(), ""};
        return {std::nullopt, "The value must be a number."};
    }
    // Types outside text, date, yes/no and number keep the untrimmed text, whereas the checked
    // types above store or test the trimmed one.
    return {text, ""};
}

std::string LineTable(const std::string& table, const std::string& primaryTable) {
    return table.empty() ? primaryTable : table;
}

Selection BuildSelection(const std::vector<SelectionLine>& lines, const std::string& primaryTable) {
    Selection s;
    for (const SelectionLine& l : lines) {
        // The offset is taken before the line is appended, so starts[i] is where line i's open
        // parentheses begin.
        s.starts.push_back(s.formula.size());
        // Example: open "(", no table with primary Vehicles, field Asset ID, comparison =, value
        // 'A1', no close and connector AND give "({Vehicles.Asset ID} = 'A1' AND "; with an empty
        // connector the line ends in two blanks.
        s.formula += l.open + "{" + LineTable(l.table, primaryTable) + "." + l.field + "} " + l.comparison + " " +
                     l.value + l.close + " " + l.connector + " ";
    }
    return s;
}

std::string BuildSortList(const std::vector<SortLine>& lines, const std::string& primaryTable) {
    std::string list;
    for (const SortLine& l : lines) {
        if (!list.empty()) list += ", ";
        list += "{" + LineTable(l.table, primaryTable) + "." + l.field + "}";
        // Only an exact "D" sorts descending; "d" or "Desc" gives ASCENDING.
        list += l.direction == "D" ? " DESCENDING" : " ASCENDING";
    }
    return list;
}

std::optional<std::string> CheckSelection(const Selection& selection, const std::vector<SelectionLine>& lines,
                                          const std::string& tableList) {
    if (lines.empty()) return std::nullopt;
    ReportScope scope;
    // Only the listed tables resolve, compared without letter case; any other table name in a line
    // fails the parse.
    scope.tables = ReportTables::TableNames(tableList);
    try {
        fu::print::Formula::parseCondition(selection.formula, scope);
        return std::nullopt;
    } catch (const fu::print::FormulaError& e) {
        // The line whose text holds the fault; a formula that ends too soon is the last
        // line's.
        const std::size_t at = e.position() > 0 ? e.position() - 1 : 0;
        std::size_t line = 0;
        while (line + 1 < selection.starts.size() && selection.starts[line + 1] <= at) ++line;
        return "This query cannot be used: its selection line " + std::to_string(lines[line].lineNumber) +
               " does not make a formula the report can use (" + e.message() + ").";
    }
}

long NextLineNumber(const std::string& table, long queryId) {
    GenericTools::AdoObjects objects;
    objects.conn = std::make_shared<fu::ado::Connection>();
    if (!GenericADO::OpenConnection(objects.conn, TollbrakenGlobals::QueriesConnect, false)) return 10;
    objects.rs = std::make_shared<fu::ado::Recordset>();
    objects.rs->Open(
        "SELECT * FROM [" + table + "] WHERE [Query ID] = " + std::to_string(queryId) + " ORDER BY [Line Number] DESC",
        objects.conn, fu::ado::adOpenKeyset, fu::ado::adLockReadOnly);
    for (; !objects.rs->Eof(); objects.rs->MoveNext()) {
        const fu::db::Variant v = objects.rs->Fields("Line Number").Value();
        if (v.isNull()) continue;
        const long long largest = v.toLong();
        // Past the largest line number there is no room for ten more: the line shares it.
        return largest > fu::sys::kLongMax - 10 ? static_cast<long>(fu::sys::kLongMax)
                                                : static_cast<long>(largest + 10);
    }
    return 10;
}

long DeleteQueryLines(fu::ado::Connection& conn, long queryId) {
    const std::string id = std::to_string(queryId);
    // The sort lines are deleted only when the selection lines were; a non-zero failure from the
    // first statement is returned as is.
    if (const long failed = GenericADO::ExecuteSql(conn, "DELETE * FROM [Selection Criteria] WHERE [Query ID] =" + id))
        return failed;
    return GenericADO::ExecuteSql(conn, "DELETE * FROM [Sort Criteria] WHERE [Query ID] =" + id);
}

}  // namespace SavedQueries
