/*
 * Turns the text of a report definition into a ReportDefinition, one statement a line.
 * parseDefinition rejects oversized or binary text, seeds the twelve standard formula names,
 * splits the lines, skips blank and '#' lines and hands each to readStatement. readStatement
 * demands the FLEET-REPORT 1 line first, then passes the line by its keyword to a reader per
 * statement. Each reader walks a LineReader cursor over the line and throws DefinitionError naming
 * the file and line. Statements may only name tables, columns and totals from earlier lines, and
 * checks across the whole definition run after the last line.
 */
#include "platform/print/ReportDefinition.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/system/FileNames.h"
#include "platform/system/NumberRead.h"
#include "platform/system/TextCase.h"
#include "platform/system/TextTrim.h"

namespace fu::print {

namespace {

using fu::sys::equalsIgnoringAsciiCase;

// A statement's blanks are what std::isspace takes for one (the reader's skipSpace too):
// the line ends, tab, vertical tab and form feed.
constexpr std::string_view kSpaces = " \t\n\v\f\r";

// Reads one statement's words, quoted names and braced fields from the left.
class LineReader {
public:
    // The reader keeps references to the line and the file name, so both must outlive it;
    // readStatement builds it from its own arguments and drops it before returning.
    LineReader(const std::string& text, const std::string& file, int line) : s_(text), file_(file), line_(line) {}

    // Always throws, so callers such as quoted and columnByHeading need no return value after
    // calling it.
    [[noreturn]] void fail(const std::string& message) const {
        throw DefinitionError("The report definition '" + file_ + "' cannot be read: line " + std::to_string(line_) +
                              ": " + message + ".");
    }

    void skipSpace() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    }
    // Blanks are skipped first, so trailing blanks count as the end of the statement.
    bool atEnd() {
        skipSpace();
        return i_ >= s_.size();
    }
    // Gives '\0' at the end; parseDefinition has already refused text holding a NUL, so '\0' never
    // stands for a real character.
    char peekChar() {
        skipSpace();
        return i_ < s_.size() ? s_[i_] : '\0';
    }

    // A keyword or number: letters, digits, '_', '-', '.'.
    std::string word() {
        skipSpace();
        const std::size_t b = i_;
        while (i_ < s_.size() &&
               (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_' || s_[i_] == '-' || s_[i_] == '.'))
            ++i_;
        // Empty when the next character cannot start a word, such as '"' or '{'; callers test for
        // that rather than failing here.
        return s_.substr(b, i_ - b);
    }
    // Compares the whole next word, not a prefix: on "LEFTX" the word read is "LEFTX", so
    // takeWord("LEFT") fails and the cursor goes back to before the skipped blanks.
    bool takeWord(const char* w) {
        const std::size_t save = i_;
        if (equalsIgnoringAsciiCase(word(), w)) return true;
        i_ = save;
        return false;
    }
    void expectWord(const char* w) {
        if (!takeWord(w)) fail(std::string("'") + w + "' is missing");
    }

    // A doubled quote inside stands for one quote: "A ""B""" reads as A "B"; the cursor ends just
    // past the closing quote.
    std::string quoted(const char* what) {
        skipSpace();
        if (i_ >= s_.size() || s_[i_] != '"') fail(std::string(what) + " must be written in double quotes");
        std::string out;
        ++i_;
        while (i_ < s_.size()) {
            if (s_[i_] == '"') {
                if (i_ + 1 < s_.size() && s_[i_ + 1] == '"') {
                    out += '"';
                    i_ += 2;
                    continue;
                }
                ++i_;
                return out;
            }
            out += s_[i_++];
        }
        fail(std::string(what) + " has no closing quote");
    }

    // Takes the text up to the first '}', with no nesting. For "{}" the inner text is empty, and
    // the dot test fails before front() or back() is read. {Vehicles.Asset ID} gives
    // "Vehicles.Asset ID"; {Vehicles} fails.
    std::string field(const char* what) {
        skipSpace();
        if (i_ >= s_.size() || s_[i_] != '{') fail(std::string(what) + " must be a field in braces, as {Table.Field}");
        const auto end = s_.find('}', i_);
        if (end == std::string::npos) fail(std::string(what) + " has no closing '}'");
        std::string inner = s_.substr(i_ + 1, end - i_ - 1);
        i_ = end + 1;
        if (inner.find('.') == std::string::npos || inner.front() == '.' || inner.back() == '.')
            fail("{" + inner + "} does not name a table and a field as {Table.Field}");
        return inner;
    }

    // At the end peekChar gives '\0', which never equals c, so a missing character always fails.
    void expectChar(char c) {
        if (peekChar() != c) fail(std::string("'") + c + "' is missing");
        ++i_;
    }

    // Formulas are not parsed here: the rest of the line is kept as trimmed text and the cursor
    // jumps to the end.
    std::string rest() {
        skipSpace();
        std::string r = fu::sys::trim(std::string_view(s_).substr(i_), kSpaces);
        i_ = s_.size();
        return r;
    }

    void expectEnd() {
        if (!atEnd()) fail("'" + fu::sys::trim(std::string_view(s_).substr(i_), kSpaces) + "' is not understood here");
    }

private:
    const std::string& s_;
    const std::string& file_;
    int line_;
    std::size_t i_ = 0;
};

// Aliases match without regard to ASCII case, so "vehicles" and "Vehicles" are one table.
bool tableKnown(const ReportDefinition& d, const std::string& alias) {
    for (const auto& t : d.tables)
        if (equalsIgnoringAsciiCase(t.alias, alias)) return true;
    return false;
}

// The table part of "Alias.Field" must be one of the tables declared so far.
void checkFieldTable(const ReportDefinition& d, const std::string& field, LineReader& r) {
    // Tries every dot as the split, since an alias may itself hold dots: for "A.B.C" it tries "A",
    // then "A.B".
    for (std::size_t dot = field.find('.'); dot != std::string::npos; dot = field.find('.', dot + 1))
        if (tableKnown(d, field.substr(0, dot))) return;
    r.fail("{" + field + "} names no table declared before it");
}

// Called before an item is added, so n reaching 200 rejects the 201st. For formulas n includes the
// twelve standard entries.
void checkCount(std::size_t n, const char* what, LineReader& r) {
    if (n >= kMaxDefinitionItems)
        r.fail(std::string("too many ") + what + " (at most " + std::to_string(kMaxDefinitionItems) + ")");
}

void readTable(ReportDefinition& d, LineReader& r, int line) {
    TableSpec t;
    t.line = line;
    // The alias is also the table read, unless FROM names another.
    t.alias = r.quoted("the table's name");
    t.source = t.alias;
    if (t.alias.empty()) r.fail("the table's name is empty");
    if (tableKnown(d, t.alias)) r.fail("the table '" + t.alias + "' is declared twice");
    if (r.takeWord("FROM")) {
        t.source = r.quoted("the table or view read");
        if (t.source.empty()) r.fail("the table or view read is empty");
    }
    // The first table is the primary one and takes no join, so anything after its name or FROM
    // part fails.
    if (d.tables.empty()) {
        r.expectEnd();
    } else {
        if (r.takeWord("INNER"))
            t.join = JoinKind::Inner;
        else if (r.takeWord("LEFT"))
            t.join = JoinKind::Left;
        else if (r.takeWord("RIGHT"))
            t.join = JoinKind::Right;
        else
            r.fail("a table after the first needs INNER, LEFT or RIGHT JOIN ON");
        // OUTER is optional: "LEFT JOIN" and "LEFT OUTER JOIN" read the same.
        r.takeWord("OUTER");
        r.expectWord("JOIN");
        r.expectWord("ON");
        d.tables.push_back(t);  // so the ON fields may name this table
        // Each ON pair's fields must name a table declared so far, this one included. AND repeats
        // the pair, and all pairs go to the table just pushed.
        do {
            std::string a = r.field("a joined field");
            checkFieldTable(d, a, r);
            r.expectChar('=');
            std::string b = r.field("a joined field");
            checkFieldTable(d, b, r);
            d.tables.back().on.emplace_back(std::move(a), std::move(b));
        } while (r.takeWord("AND"));
        r.expectEnd();
        return;
    }
    d.tables.push_back(t);
}

void readColumn(ReportDefinition& d, LineReader& r, int line) {
    ColumnSpec c;
    c.line = line;
    c.heading = r.quoted("the column's heading");
    // The options may come in any order and may repeat; a later one overrides an earlier one.
    for (;;) {
        if (r.takeWord("WIDTH")) {
            const std::string w = r.word();
            // A word that is not a number becomes 0, which the range test then rejects.
            c.width = fu::sys::readNumber(w).value_or(0.0);
            if (c.width <= 0.05 || c.width > 20)
                r.fail("the width '" + w + "' is not a number of inches between 0.05 and 20");
        } else if (r.takeWord("LEFT")) {
            c.align = Align::Left;
        } else if (r.takeWord("RIGHT")) {
            c.align = Align::Right;
        } else if (r.takeWord("CENTER")) {
            c.align = Align::Center;
        } else if (r.takeWord("FORMAT")) {
            c.format = r.quoted("the format");
        } else if (r.takeWord("TOTALONLY")) {
            c.totalOnly = true;
        } else if (r.takeWord("WRAP")) {
            c.wrap = true;
        } else {
            break;
        }
    }
    // Headings are compared with case, unlike keywords. They must be unique because TOTAL lines
    // find their column by heading.
    for (const auto& other : d.columns)
        if (other.heading == c.heading) r.fail("the heading '" + c.heading + "' is given to two columns");
    // A TOTALONLY column may end right after its options. Any other column, or a TOTALONLY one
    // with more text, needs '=' and a formula that is not empty.
    if (!c.totalOnly || !r.atEnd()) {
        r.expectChar('=');
        c.formula = r.rest();
        if (c.formula.empty()) r.fail("the column '" + c.heading + "' has no formula after '='");
    }
    d.columns.push_back(std::move(c));
}

// Only columns declared before the TOTAL line can be found, and the result is an index into
// d.columns.
int columnByHeading(const ReportDefinition& d, const std::string& heading, LineReader& r) {
    for (std::size_t i = 0; i < d.columns.size(); ++i)
        if (d.columns[i].heading == heading) return static_cast<int>(i);
    r.fail("no column before this line has the heading '" + heading + "'");
}

// readTotal allows one total a column, so the first match is the only one.
const TotalSpec* totalOf(const ReportDefinition& d, int column) {
    for (const auto& t : d.totals)
        if (t.column == column) return &t;
    return nullptr;
}

void readExtra(ReportDefinition& d, LineReader& r, int line) {
    ExtraSpec e;
    e.line = line;
    e.source = r.quoted("the table the extra rows come from");
    if (e.source.empty()) r.fail("the table the extra rows come from is empty");
    r.expectWord("SET");
    for (;;) {
        std::string target = r.field("a field of the report");
        checkFieldTable(d, target, r);
        r.expectChar('=');
        std::string source = r.field("a field of the extra rows' table");
        // The source field must start with the EXTRA table's name and a dot, without regard to
        // case, and have a field after it. With source "Odometer Entries", {Odometer
        // Entries.Mileage} is stored as "Mileage".
        const std::string prefix = e.source + ".";
        if (!fu::sys::startsWithIgnoringAsciiCase(source, prefix) || source.size() == prefix.size())
            r.fail("{" + source + "} is not a field of the table '" + e.source + "'");
        e.set.emplace_back(std::move(target), source.substr(prefix.size()));
        // A comma means another target = source pair follows; anything else ends the SET list.
        if (r.peekChar() != ',') break;
        r.expectChar(',');
    }
    r.expectEnd();
    d.extras.push_back(std::move(e));
}

void readTotal(ReportDefinition& d, LineReader& r, int line) {
    TotalSpec t;
    t.line = line;
    if (r.takeWord("SUM"))
        t.kind = TotalKind::Sum;
    else if (r.takeWord("COUNT"))
        t.kind = TotalKind::Count;
    else if (r.takeWord("MIN"))
        t.kind = TotalKind::Min;
    else if (r.takeWord("MAX"))
        t.kind = TotalKind::Max;
    else if (r.takeWord("DISTANCE"))
        t.kind = TotalKind::Distance;
    else if (r.takeWord("QUOTIENT"))
        t.kind = TotalKind::Quotient;
    else
        r.fail("a total is SUM, COUNT, MIN, MAX, DISTANCE or QUOTIENT");
    // The column must come from an earlier COLUMN line and must not carry a total yet.
    const std::string heading = r.quoted("the total's column heading");
    t.column = columnByHeading(d, heading, r);
    if (totalOf(d, t.column)) r.fail("the column '" + heading + "' has a total already");
    // Both columns of a QUOTIENT must already carry a SUM, COUNT, DISTANCE or QUOTIENT total, so
    // their TOTAL lines come first. The quotient's own column needs no formula, so a TOTALONLY
    // column without one can carry only a QUOTIENT.
    if (t.kind == TotalKind::Quotient) {
        r.expectChar('=');
        const std::string over = r.quoted("the heading of the column divided");
        r.expectChar('/');
        const std::string under = r.quoted("the heading of the column divided by");
        t.over = columnByHeading(d, over, r);
        t.under = columnByHeading(d, under, r);
        // Pairs each heading with its column index so that the error names the column as written.
        for (const auto& [name, column] : {std::pair{over, t.over}, std::pair{under, t.under}}) {
            const TotalSpec* other = totalOf(d, column);
            if (!other || other->kind == TotalKind::Min || other->kind == TotalKind::Max)
                r.fail("the column '" + name + "' has no SUM, COUNT, DISTANCE or QUOTIENT total before this line");
        }
    } else if (d.columns[static_cast<std::size_t>(t.column)].formula.empty()) {
        r.fail("the column '" + heading + "' has no formula to total");
    }
    if (r.takeWord("LABEL")) {
        if (t.kind != TotalKind::Count) r.fail("only a COUNT total takes a LABEL");
        t.label = r.quoted("the count's label");
        // A label of blanks only is refused as well as an empty one.
        if (fu::sys::trim(t.label, kSpaces).empty()) r.fail("the count's label is empty");
    }
    // At most one DISTANCE total per definition. BY takes one or more comma-separated fields, each
    // naming a declared table.
    if (t.kind == TotalKind::Distance) {
        for (const auto& other : d.totals)
            if (other.kind == TotalKind::Distance) r.fail("a definition has one DISTANCE total");
        if (!r.takeWord("BY")) r.fail("a DISTANCE total names the order of its readings: BY {Table.Date}");
        for (;;) {
            t.by.push_back(r.field("the order of the readings"));
            checkFieldTable(d, t.by.back(), r);
            if (r.peekChar() != ',') break;
            r.expectChar(',');
        }
    }
    r.expectEnd();
    d.totals.push_back(t);
}

// headerSeen belongs to parseDefinition and is set once. The version word is compared exactly, so
// "1.0" fails, since a word takes in dots.
void readStatement(ReportDefinition& d, const std::string& text, int line, bool& headerSeen) {
    LineReader r(text, d.file, line);
    const std::string key = r.word();
    if (!headerSeen) {
        if (!equalsIgnoringAsciiCase(key, "FLEET-REPORT")) r.fail("the file does not start with FLEET-REPORT 1");
        if (r.word() != "1") r.fail("only version 1 of the definition format is known");
        r.expectEnd();
        headerSeen = true;
        return;
    }
    if (equalsIgnoringAsciiCase(key, "PAGE")) {
        if (r.takeWord("LANDSCAPE"))
            d.landscape = true;
        else if (r.takeWord("PORTRAIT"))
            d.landscape = false;
        else
            r.fail("PAGE is PORTRAIT or LANDSCAPE");
        r.expectEnd();
    } else if (equalsIgnoringAsciiCase(key, "TABLE")) {
        checkCount(d.tables.size(), "tables", r);
        readTable(d, r, line);
    } else if (equalsIgnoringAsciiCase(key, "FORMULA")) {
        checkCount(d.formulas.size(), "formulas", r);
        // word() lets in '.' and '-', so they are refused here along with a first character that
        // is not a letter; the body after '=' may be empty.
        const std::string name = r.word();
        if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0])) || name.find('.') != std::string::npos ||
            name.find('-') != std::string::npos)
            r.fail("a formula needs a name of letters, digits and '_'");
        r.expectChar('=');
        const std::string body = r.rest();
        for (auto& f : d.formulas) {
            if (!equalsIgnoringAsciiCase(f.name, name)) continue;
            if (f.line != 0) r.fail("the formula " + name + " is declared twice");
            f.text = body;  // one of the standard names: its stored text
            f.line = line;
            return;
        }
        d.formulas.push_back(FormulaSpec{name, body, line});
    } else if (equalsIgnoringAsciiCase(key, "SELECTION")) {
        // Lines count from 1, so a nonzero selectionLine marks that a SELECTION was given, even an
        // empty one.
        if (d.selectionLine != 0) r.fail("the definition has a selection already");
        d.selection = r.rest();
        d.selectionLine = line;
    } else if (equalsIgnoringAsciiCase(key, "EXCLUDE")) {
        checkCount(d.exclusions.size(), "exclusions", r);
        d.exclusions.push_back(LineSpec{r.rest(), line});
        if (d.exclusions.back().formula.empty()) r.fail("EXCLUDE needs a condition");
    } else if (equalsIgnoringAsciiCase(key, "EXTRA")) {
        checkCount(d.extras.size(), "extra row sources", r);
        readExtra(d, r, line);
    } else if (equalsIgnoringAsciiCase(key, "SORT")) {
        checkCount(d.sorts.size(), "sort fields", r);
        SortSpec s;
        s.line = line;
        s.field = r.field("the sort field");
        checkFieldTable(d, s.field, r);
        // ASCENDING may be written but changes nothing; ascending is the default.
        if (r.takeWord("DESCENDING"))
            s.descending = true;
        else
            r.takeWord("ASCENDING");
        r.expectEnd();
        d.sorts.push_back(std::move(s));
    } else if (equalsIgnoringAsciiCase(key, "GROUP")) {
        checkCount(d.groups.size(), "groups", r);
        GroupSpec g;
        g.line = line;
        g.field = r.field("the group field");
        checkFieldTable(d, g.field, r);
        if (r.takeWord("DESCENDING"))
            g.descending = true;
        else
            r.takeWord("ASCENDING");
        r.expectEnd();
        d.groups.push_back(std::move(g));
    } else if (equalsIgnoringAsciiCase(key, "GROUPHEADER") || equalsIgnoringAsciiCase(key, "GROUPFOOTER")) {
        // The text belongs to the last GROUP so far; a repeat overwrites it, and the text may be
        // empty.
        if (d.groups.empty()) r.fail(key + " needs a GROUP before it");
        (equalsIgnoringAsciiCase(key, "GROUPHEADER") ? d.groups.back().header : d.groups.back().footer) = r.rest();
    } else if (equalsIgnoringAsciiCase(key, "COLUMN")) {
        checkCount(d.columns.size(), "columns", r);
        readColumn(d, r, line);
    } else if (equalsIgnoringAsciiCase(key, "TOTAL")) {
        // TOTAL has no count check: each column holds at most one total, so the columns' limit
        // bounds it.
        readTotal(d, r, line);
    } else if (equalsIgnoringAsciiCase(key, "GRANDTOTAL")) {
        // Replaces the default label; a later GRANDTOTAL overrides an earlier one.
        d.grandTotalLabel = r.quoted("the summary's label");
        r.expectEnd();
    } else if (equalsIgnoringAsciiCase(key, "HEADERLINE") || equalsIgnoringAsciiCase(key, "FOOTERLINE")) {
        auto& lines = equalsIgnoringAsciiCase(key, "HEADERLINE") ? d.headerLines : d.footerLines;
        checkCount(lines.size(), "page lines", r);
        lines.push_back(LineSpec{r.rest(), line});
        if (lines.back().formula.empty()) r.fail(key + " needs a formula");
    } else if (key.empty()) {
        r.fail("a statement must start with a keyword");
    } else {
        r.fail("'" + key + "' is not a statement of the definition format");
    }
}

}  // namespace

const std::vector<std::string>& standardFormulaNames() {
    // Built once; this order is the order seeded into every definition.
    static const std::vector<std::string> names{"RptTitle1",  "RptTitle2", "RptTitle3", "RptTitle4",
                                                "RptGenedBy", "RptAux1",   "RptAux2",   "RptAux3",
                                                "RptAux4",    "RptAux5",   "RptAux6",   "RptAux7"};
    return names;
}

// Names are unique without regard to case (readStatement refuses a second declaration), so the
// first match is the only one.
const FormulaSpec* ReportDefinition::formula(const std::string& name) const {
    for (const auto& f : formulas)
        if (equalsIgnoringAsciiCase(f.name, name)) return &f;
    return nullptr;
}

bool readBracedField(const std::string& text, std::string& inner) {
    const std::string t = fu::sys::trim(text, kSpaces);
    // "{a.b}" is the shortest form that can pass. inner is written before the later tests, so it
    // may be set even when false is returned.
    if (t.size() < 4 || t.front() != '{' || t.back() != '}') return false;
    inner = t.substr(1, t.size() - 2);
    if (inner.find('}') != std::string::npos || inner.find('{') != std::string::npos) return false;
    const auto dot = inner.find('.');
    // A leading '@' marks a formula field such as {@Total}, not a table field. "
    // {Vehicles.Mileage} " gives "Vehicles.Mileage" and true.
    return dot != std::string::npos && dot > 0 && dot + 1 < inner.size() && inner[0] != '@';
}

ReportDefinition parseDefinition(const std::string& text, const std::string& file) {
    ReportDefinition d;
    d.file = file;
    for (const auto& name : standardFormulaNames()) d.formulas.push_back(FormulaSpec{name, "", 0});
    if (text.size() > kMaxDefinitionBytes)
        throw DefinitionError("The report definition '" + file + "' cannot be read: it is larger than " +
                              std::to_string(kMaxDefinitionBytes) + " bytes.");
    if (text.find('\0') != std::string::npos)
        throw DefinitionError("The report definition '" + file + "' cannot be read: it is not a text file.");
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    bool headerSeen = false;
    // line counts every physical line, skipped ones too, so error texts point at the file's own
    // lines.
    while (std::getline(in, raw)) {
        ++line;
        // Drops the CR of CRLF files; readDefinition opens in binary mode, so it is kept in the
        // text.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string t = fu::sys::trim(raw, kSpaces);
        if (t.empty() || t[0] == '#') continue;
        readStatement(d, t, line, headerSeen);
    }
    // Any statement line either sets headerSeen or throws, so this only happens when every line is
    // blank or a comment.
    if (!headerSeen) throw DefinitionError("The report definition '" + file + "' cannot be read: it is empty.");
    if (d.tables.empty())
        throw DefinitionError("The report definition '" + file + "' cannot be read: it names no TABLE.");
    if (d.columns.empty())
        throw DefinitionError("The report definition '" + file + "' cannot be read: it has no COLUMN.");
    // Extra rows are counted in their group, so each must give every group field, and
    // the DISTANCE total's reading and the fields its readings are ordered by.
    const TotalSpec* distance = nullptr;
    for (const auto& t : d.totals)
        if (t.kind == TotalKind::Distance) distance = &t;
    std::string reading;
    if (distance) {
        // The DISTANCE column's formula must be exactly one braced table field; its "Alias.Field"
        // is the reading the EXTRA rows must supply.
        if (!readBracedField(d.columns[static_cast<std::size_t>(distance->column)].formula, reading))
            throw DefinitionError("The report definition '" + file + "' cannot be read: line " +
                                  std::to_string(distance->line) +
                                  ": a DISTANCE total needs a column that is one field, the reading.");
        if (d.extras.empty())
            throw DefinitionError("The report definition '" + file + "' cannot be read: line " +
                                  std::to_string(distance->line) +
                                  ": a DISTANCE total counts the readings of EXTRA rows, and the definition has none.");
    }
    // Each EXTRA must SET every group field, every BY field and the reading. Targets are matched
    // as whole "Alias.Field" texts without regard to case; with no groups and no DISTANCE nothing
    // is needed.
    for (const auto& e : d.extras) {
        std::vector<std::pair<std::string, std::string>> needed;
        for (const auto& g : d.groups) needed.emplace_back(g.field, "group field");
        if (distance) {
            for (const auto& f : distance->by) needed.emplace_back(f, "field the readings are ordered by");
            needed.emplace_back(reading, "reading");
        }
        for (const auto& [field, what] : needed) {
            bool given = false;
            for (const auto& [target, source] : e.set) given = given || equalsIgnoringAsciiCase(target, field);
            if (!given)
                throw DefinitionError("The report definition '" + file + "' cannot be read: line " +
                                      std::to_string(e.line) + ": the extra rows do not SET the " + what + " {" +
                                      field + "}.");
        }
    }
    // The standard names keep their place; a definition that gives no text leaves "".
    for (auto& f : d.formulas)
        if (f.line == 0) f.line = line;
    return d;
}

ReportDefinition readDefinition(const std::string& path) {
    // Error texts name the path as the caller gave it, not the resolved one.
    const std::string real = fu::sys::resolveFileName(fu::sys::nativePath(path));
    std::ifstream in(real, std::ios::binary);
    if (!in) throw DefinitionError("The report definition '" + path + "' does not exist or cannot be opened.");
    std::string text;
    char buf[65536];
    // The gcount test keeps the last, partial block, whose read sets failbit at end of file.
    // Reading stops once past the limit, so a huge file is never read whole and parseDefinition
    // then rejects it by size.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxDefinitionBytes) break;
    }
    return parseDefinition(text, path);
}

}  // namespace fu::print
