// The Jet-to-SQLite translator.
//
// What it reads (every form found in the program's own SQL texts, plus the general
// dialect around them):
//   Statements  SELECT [ALL|DISTINCT|DISTINCTROW] [TOP n] ... FROM ... [WHERE] [GROUP BY]
//               [HAVING] [ORDER BY] [UNION [ALL] SELECT ...];
//               INSERT INTO t [(cols)] VALUES (...) | SELECT ...;
//               UPDATE t SET ... [WHERE]  (and UPDATE with a JOIN in the table part);
//               DELETE [*|t.*] FROM t [WHERE]  (and DELETE t.* FROM a JOIN);
//               ALTER TABLE t DROP [COLUMN] c | ADD [COLUMN] c type;
//               CREATE TABLE, CREATE [UNIQUE] INDEX ... ON t (...), DROP TABLE, DROP INDEX i ON t.
//   Names       [bracketed names] and `back-quoted` names -> "double-quoted";
//               bare names are double-quoted too; T!F reads as T.F;
//               [Table.Field] (a bracketed name whose part before the dot is an input
//               table and that is no column) -> "Table"."Field".
//   Literals    'text' and "text" -> 'text' (never rewritten inside);
//               #m/d/yyyy [h:mm[:ss] [AM|PM]]# (month first), #yyyy-mm-dd ...# ->
//               'yyyy-mm-dd hh:mm:ss'; TRUE/FALSE -> 1/0 (kept as words after IS / IS NOT,
//               where SQLite reads them: x IS TRUE means x <> 0);
//               numbers as written; ? parameters kept in order.
//   Operators   = <> < > <= >= + - * / AND OR NOT IS [NOT] NULL BETWEEN IN EXISTS;
//               MOD -> %; \ -> integer division; & -> jet_concat(...) (Null counts as "");
//               [NOT] LIKE with * ? # [list] [!list] -> jet_like(x, pattern).
//   Functions   IIf -> CASE; Nz -> ifnull; Count Sum Avg Min Max (aggregates), First, Last;
//               Abs UCase LCase Len Trim LTrim RTrim Left Right Mid InStr Replace Space
//               String Val Str CStr CLng CInt CDbl CSng CCur CBool CDate DateValue IsNull
//               Int Fix Round Sgn Sqr Year Month Day Hour Minute Second Weekday Date Now
//               Time DateSerial DateAdd DateDiff DatePart Format, each with or without "$"
//               (see registerJetFunctions, JetFunctions.cpp).
//   Text compare: string literals in conditions (WHERE, ON, HAVING) carry COLLATE NOCASE,
//               and every ORDER BY term sorts COLLATE NOCASE, so literals and function
//               results compare and sort without regard to case, as Jet's do.
//   Result names: after * and T.* are expanded, a column whose name occurs more than
//               once among the result columns is named "Table.Field", every other keeps
//               its bare name; an unnamed expression is "Expr1000", "Expr1001", ...
//               Each result column is given its name with AS.
//   TOP n       -> LIMIT n (ties with the last row are not added; the program's TOP
//               statements order by a unique key or by nothing).
// Not read (RuntimeError 3251): TOP n PERCENT, SELECT ... INTO, FROM t IN 'other.mdb',
// XOR/EQV/IMP, ^.
#include "platform/db/sql/JetSql.h"

#include <cctype>
#include <map>
#include <unordered_map>

#include "platform/db/sql/JetSqlErrors.h"
#include "platform/db/sql/JetTokens.h"

namespace fu::db::sql {

namespace {

using TT = TokenType;

std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool ieq(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string quoteName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    out += '"';
    return out;
}

std::string quoteString(const std::string& value) {
    std::string out = "'";
    for (char c : value) {
        out += c;
        if (c == '\'') out += '\'';
    }
    out += '\'';
    return out;
}

bool wordish(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '"' || c == '\'' || c == '?' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Appends a piece of SQL, with a blank before it where the source had one or where
// the two would otherwise run together.
void append(std::string& out, const std::string& piece, bool space) {
    if (piece.empty()) return;
    if (!out.empty() && out.back() != ' ' && out.back() != '(' &&
        (space || (wordish(out.back()) && wordish(piece.front()))))
        out += ' ';
    out += piece;
}

// Words that are part of the dialect's grammar inside expressions and clauses;
// any other bare word is a name (or a function when "(" follows).
const std::unordered_map<std::string, int>& keywords() {
    static const std::unordered_map<std::string, int> k = [] {
        std::unordered_map<std::string, int> m;
        for (const char* w : {"AND",   "OR",     "NOT",   "XOR",    "EQV",   "IMP",   "IS",       "NULL",   "LIKE",
                              "BETWEEN", "IN",   "EXISTS", "ANY",   "ALL",   "SOME",  "MOD",      "TRUE",   "FALSE",
                              "SELECT", "FROM",  "WHERE", "GROUP",  "BY",    "HAVING", "ORDER",   "UNION",  "AS",
                              "ON",    "INNER",  "LEFT",  "RIGHT",  "OUTER", "FULL",  "CROSS",    "JOIN",   "ASC",
                              "DESC",  "DISTINCT", "DISTINCTROW", "TOP", "PERCENT", "INTO", "VALUES", "SET",
                              "INSERT", "UPDATE", "DELETE"})
            m.emplace(w, 1);
        return m;
    }();
    return k;
}

bool isKeyword(const Token& t) { return t.type == TT::Word && keywords().count(upper(t.text)) > 0; }

struct TableRef {
    std::string name;       // as written, brackets removed ("" for a subquery)
    std::string qualifier;  // alias, or the name
    std::optional<std::vector<std::string>> derivedColumns;  // a subquery's result names
};

struct SelectOut {
    std::string sql;
    std::vector<std::string> names;
};

// A function of the dialect: how it is written for SQLite, and how many arguments.
struct FunctionDef {
    const char* sqlite;  // name on SQLite
    int minArgs;
    int maxArgs;
};

const std::unordered_map<std::string, FunctionDef>& functions() {
    static const std::unordered_map<std::string, FunctionDef> f = {
        // aggregates
        {"COUNT", {"count", 1, 1}},
        {"SUM", {"sum", 1, 1}},
        {"AVG", {"avg", 1, 1}},
        {"MIN", {"min", 1, 1}},
        {"MAX", {"max", 1, 1}},
        {"FIRST", {"jet_first", 1, 1}},
        {"LAST", {"jet_last", 1, 1}},
        // text
        {"UCASE", {"jet_ucase", 1, 1}},
        {"LCASE", {"jet_lcase", 1, 1}},
        {"LEN", {"jet_len", 1, 1}},
        {"TRIM", {"jet_trim", 1, 1}},
        {"LTRIM", {"jet_ltrim", 1, 1}},
        {"RTRIM", {"jet_rtrim", 1, 1}},
        {"LEFT", {"jet_left", 2, 2}},
        {"RIGHT", {"jet_right", 2, 2}},
        {"MID", {"jet_mid", 2, 3}},
        {"INSTR", {"jet_instr", 2, 4}},
        {"REPLACE", {"jet_replace", 3, 6}},
        {"SPACE", {"jet_space", 1, 1}},
        {"STRING", {"jet_string", 2, 2}},
        {"STR", {"jet_str", 1, 1}},
        {"VAL", {"jet_val", 1, 1}},
        {"FORMAT", {"jet_format", 1, 2}},
        // conversions and tests
        {"CSTR", {"jet_cstr", 1, 1}},
        {"CLNG", {"jet_clng", 1, 1}},
        {"CINT", {"jet_clng", 1, 1}},
        {"CDBL", {"jet_cdbl", 1, 1}},
        {"CSNG", {"jet_cdbl", 1, 1}},
        {"CCUR", {"jet_ccur", 1, 1}},
        {"CBOOL", {"jet_cbool", 1, 1}},
        {"CDATE", {"jet_cdate", 1, 1}},
        {"DATEVALUE", {"jet_datevalue", 1, 1}},
        {"ISNULL", {"jet_isnull", 1, 1}},
        // numbers
        {"ABS", {"abs", 1, 1}},
        {"INT", {"jet_int", 1, 1}},
        {"FIX", {"jet_fix", 1, 1}},
        {"ROUND", {"jet_round", 1, 2}},
        {"SGN", {"jet_sgn", 1, 1}},
        {"SQR", {"jet_sqr", 1, 1}},
        // dates
        {"YEAR", {"jet_year", 1, 1}},
        {"MONTH", {"jet_month", 1, 1}},
        {"DAY", {"jet_day", 1, 1}},
        {"HOUR", {"jet_hour", 1, 1}},
        {"MINUTE", {"jet_minute", 1, 1}},
        {"SECOND", {"jet_second", 1, 1}},
        {"WEEKDAY", {"jet_weekday", 1, 2}},
        {"DATE", {"jet_date", 0, 0}},
        {"NOW", {"jet_now", 0, 0}},
        {"TIME", {"jet_time", 0, 0}},
        {"DATESERIAL", {"jet_dateserial", 3, 3}},
        {"DATEADD", {"jet_dateadd", 3, 3}},
        {"DATEDIFF", {"jet_datediff", 3, 5}},
        {"DATEPART", {"jet_datepart", 2, 4}},
    };
    return f;
}

class Translator {
public:
    Translator(const std::string& text, const ColumnLookup& lookup) : src_(text), lookup_(lookup) {}

    Translation run();

private:
    // --- tokens -------------------------------------------------------------------
    bool isWord(std::size_t i, const char* w) const {
        return i < t_.size() && t_[i].type == TT::Word && ieq(t_[i].text, w);
    }
    bool isOp(std::size_t i, const char* op) const { return i < t_.size() && t_[i].type == TT::Op && t_[i].text == op; }
    bool isNameLike(std::size_t i) const {
        return i < t_.size() && (t_[i].type == TT::Name || (t_[i].type == TT::Word && !isKeyword(t_[i])));
    }
    // A function call: a word that is no keyword (or one of the functions that share a
    // keyword's name) followed by "(".
    bool isCall(std::size_t i) const {
        if (i >= t_.size() || t_[i].type != TT::Word || !isOp(i + 1, "(")) return false;
        return !isKeyword(t_[i]) || ieq(t_[i].text, "LEFT") || ieq(t_[i].text, "RIGHT");
    }
    // A word that starts or makes a join (Left( and Right( are functions).
    bool isJoinWord(std::size_t i) const {
        if (isWord(i, "INNER") || isWord(i, "JOIN") || isWord(i, "FULL") || isWord(i, "CROSS")) return true;
        return (isWord(i, "LEFT") || isWord(i, "RIGHT")) && !isOp(i + 1, "(");
    }
    // The index just past the token at i, skipping a whole parenthesised group.
    std::size_t skip(std::size_t i) const { return isOp(i, "(") ? match_[i] + 1 : i + 1; }
    // The first token at or after b (before e), at the depth of b, that is the word w.
    std::size_t findWord(std::size_t b, std::size_t e, const char* w) const {
        for (std::size_t i = b; i < e; i = skip(i))
            if (isWord(i, w)) return i;
        return e;
    }
    std::string sourceText(std::size_t b, std::size_t e) const {
        if (b >= e) return {};
        return src_.substr(t_[b].begin, t_[e - 1].end - t_[b].begin);
    }
    [[noreturn]] void fail(const JetSqlError& e, std::size_t b, std::size_t end) const {
        throw makeError(e, sourceText(b, end));
    }
    // Splits [b, e) at the commas of its own depth.
    std::vector<std::pair<std::size_t, std::size_t>> splitCommas(std::size_t b, std::size_t e) const {
        std::vector<std::pair<std::size_t, std::size_t>> parts;
        std::size_t start = b;
        for (std::size_t i = b; i < e; i = skip(i)) {
            if (isOp(i, ",")) {
                parts.emplace_back(start, i);
                start = i + 1;
            }
        }
        parts.emplace_back(start, e);
        return parts;
    }
    int countParams(std::size_t b, std::size_t e) const {
        int n = 0;
        for (std::size_t i = b; i < e; ++i)
            if (t_[i].type == TT::Param) ++n;
        return n;
    }

    // --- names --------------------------------------------------------------------
    const std::optional<std::vector<std::string>>& columnsOf(const TableRef& t) {
        if (t.derivedColumns) return t.derivedColumns;
        const std::string key = upper(t.name);
        auto it = cache_.find(key);
        if (it == cache_.end()) it = cache_.emplace(key, lookup_ ? lookup_(t.name) : std::nullopt).first;
        return it->second;
    }
    // The stored spelling of column `name` of table t, or nullopt.
    std::optional<std::string> findColumn(const TableRef& t, const std::string& name) {
        const auto& cols = columnsOf(t);
        if (!cols) return std::nullopt;
        for (const auto& c : *cols)
            if (ieq(c, name)) return c;
        return std::nullopt;
    }
    const TableRef* findTable(const std::string& qualifier) const {
        for (auto s = scopes_.rbegin(); s != scopes_.rend(); ++s)
            for (const auto& t : **s)
                if (ieq(t.qualifier, qualifier)) return &t;
        return nullptr;
    }
    // A bracketed name as SQLite reads it: [Table.Field] -> "Table"."Field" when the
    // part before the dot is an input table and the whole is no column of one.
    std::string nameSql(const Token& tok) {
        if (tok.type == TT::Name) {
            const auto dot = tok.text.find('.');
            if (dot != std::string::npos && dot > 0 && dot + 1 < tok.text.size()) {
                if (const TableRef* t = findTable(tok.text.substr(0, dot))) {
                    bool isColumn = false;
                    for (auto s = scopes_.rbegin(); s != scopes_.rend() && !isColumn; ++s)
                        for (const auto& other : **s)
                            if (findColumn(other, tok.text)) isColumn = true;
                    if (!isColumn) return quoteName(t->qualifier) + "." + quoteName(tok.text.substr(dot + 1));
                }
            }
        }
        return quoteName(tok.text);
    }

    // Whether [b, e) is a plain reference to a column of an input table: F, [F],
    // [T.F], T.F.
    bool isColumnRef(std::size_t b, std::size_t e) {
        std::string qualifier, field;
        if (e == b + 1 && isNameLike(b) && !isCall(b)) {
            field = t_[b].text;
            const std::string sql = nameSql(t_[b]);
            if (t_[b].type == TT::Name && sql.find("\".\"") != std::string::npos) {
                const auto dot = field.find('.');
                qualifier = field.substr(0, dot);
                field = field.substr(dot + 1);
            }
        } else if (e == b + 3 && isNameLike(b) && (isOp(b + 1, ".") || isOp(b + 1, "!")) && isNameLike(b + 2)) {
            qualifier = t_[b].text;
            field = t_[b + 2].text;
        } else {
            return false;
        }
        for (auto s = scopes_.rbegin(); s != scopes_.rend(); ++s)
            for (const auto& t : **s)
                if ((qualifier.empty() || ieq(t.qualifier, qualifier)) && findColumn(t, field)) return true;
        return false;
    }

    // An unqualified name that more than one table of the innermost FROM clause has
    // (ORDER BY may also name a result column).
    void checkAmbiguous(const std::string& name) {
        if (scopes_.empty() || scopes_.back()->size() < 2) return;
        if (orderByNames_)
            for (const auto& n : *orderByNames_)
                if (ieq(n, name)) return;
        int owners = 0;
        for (const auto& t : *scopes_.back())
            if (findColumn(t, name)) ++owners;
        if (owners > 1) throw makeError(err::kAmbiguousField, name);
    }

    // --- expressions --------------------------------------------------------------
    void validate(std::size_t b, std::size_t e, std::size_t whole_b, std::size_t whole_e) const;
    void validateList(std::size_t b, std::size_t e, std::size_t wb, std::size_t we) const {
        for (auto [pb, pe] : splitCommas(b, e)) {
            if (pb == pe) fail(err::kMissingOperator, wb, we);
            validate(pb, pe, wb, we);
        }
    }
    // Checks and translates one expression.
    std::string expression(std::size_t b, std::size_t e, bool collate) {
        if (b >= e) fail(err::kMissingOperator, b, e);
        validate(b, e, b, e);
        return expr(b, e, collate);
    }
    std::string expr(std::size_t b, std::size_t e, bool collate);
    std::string linear(std::size_t b, std::size_t e, bool collate);
    std::string concatSegment(std::size_t b, std::size_t e, bool collate);
    std::string functionCall(std::size_t i, bool collate);

    // --- statements ---------------------------------------------------------------
    SelectOut select(std::size_t b, std::size_t e);
    SelectOut selectCore(std::size_t b, std::size_t e);
    std::string fromClause(std::size_t b, std::size_t e, std::vector<TableRef>& tables, bool emit);
    std::string orderBy(std::size_t b, std::size_t e);
    Translation insertStatement(std::size_t e);
    Translation updateStatement(std::size_t e);
    Translation deleteStatement(std::size_t e);
    Translation alterStatement(std::size_t e);
    Translation dropStatement(std::size_t e);
    Translation createStatement(std::size_t e);
    std::string ddlTokens(std::size_t b, std::size_t e);

    const std::string& src_;
    const ColumnLookup& lookup_;
    std::vector<Token> t_;
    std::vector<std::size_t> match_;  // for "(" and ")": the index of the other one
    std::map<std::string, std::optional<std::vector<std::string>>> cache_;
    std::vector<const std::vector<TableRef>*> scopes_;
    std::map<std::size_t, SelectOut> derived_;  // subqueries in FROM, by the index of their "("
    const std::vector<std::string>* orderByNames_ = nullptr;  // result names while ORDER BY is read
};

// Operand/operator alternation over one expression; throws 3075 quoting the whole
// expression [wb, we) when an operand or an operator is missing.
void Translator::validate(std::size_t b, std::size_t e, std::size_t wb, std::size_t we) const {
    bool expectOperand = true;
    for (std::size_t i = b; i < e; ++i) {
        const Token& t = t_[i];
        const std::string w = t.type == TT::Word ? upper(t.text) : std::string();
        if (expectOperand) {
            if (isOp(i, "(")) {
                const std::size_t close = match_[i];
                if (!isWord(i + 1, "SELECT")) validateList(i + 1, close, wb, we);
                i = close;
                expectOperand = false;
            } else if (isOp(i, "-") || isOp(i, "+") || w == "NOT") {
                // unary
            } else if (w == "EXISTS") {
                if (!isOp(i + 1, "(")) fail(err::kMissingOperator, wb, we);
            } else if (isCall(i)) {
                const std::size_t close = match_[i + 1];
                if (close > i + 2 && !(isOp(i + 2, "*") && close == i + 3)) validateList(i + 2, close, wb, we);
                i = close;
                expectOperand = false;
            } else if (t.type == TT::Name || t.type == TT::String || t.type == TT::Number || t.type == TT::Date ||
                       t.type == TT::Param || (t.type == TT::Word && (!isKeyword(t) || w == "TRUE" || w == "FALSE" ||
                                                                       w == "NULL"))) {
                if (t.type == TT::Word && isOp(i + 1, "(") && !(w == "TRUE" || w == "FALSE" || w == "NULL")) {
                    const std::size_t close = match_[i + 1];
                    if (close > i + 2 && !(isOp(i + 2, "*") && close == i + 3)) validateList(i + 2, close, wb, we);
                    i = close;
                } else if ((t.type == TT::Name || t.type == TT::Word) && (isOp(i + 1, ".") || isOp(i + 1, "!"))) {
                    if (!(isNameLike(i + 2) || isOp(i + 2, "*"))) fail(err::kMissingOperator, wb, we);
                    i += 2;
                }
                expectOperand = false;
            } else {
                fail(err::kMissingOperator, wb, we);
            }
        } else {
            if (t.type == TT::Op && (t.text == "=" || t.text == "<>" || t.text == "<" || t.text == ">" ||
                                     t.text == "<=" || t.text == ">=" || t.text == "!=" || t.text == "+" ||
                                     t.text == "-" || t.text == "*" || t.text == "/" || t.text == "\\" ||
                                     t.text == "&" || t.text == "^")) {
                expectOperand = true;
            } else if (w == "AND" || w == "OR" || w == "XOR" || w == "EQV" || w == "IMP" || w == "MOD" ||
                       w == "LIKE" || w == "BETWEEN") {
                expectOperand = true;
            } else if (w == "IS") {
                std::size_t k = i + 1;
                if (isWord(k, "NOT")) ++k;
                if (!(isWord(k, "NULL") || isWord(k, "TRUE") || isWord(k, "FALSE"))) fail(err::kMissingOperator, wb, we);
                i = k;
            } else if (w == "NOT" && (isWord(i + 1, "LIKE") || isWord(i + 1, "IN") || isWord(i + 1, "BETWEEN"))) {
                // NOT LIKE / NOT IN / NOT BETWEEN: the next word decides
            } else if (w == "IN") {
                if (!isOp(i + 1, "(")) fail(err::kMissingOperator, wb, we);
                const std::size_t close = match_[i + 1];
                if (!isWord(i + 2, "SELECT")) validateList(i + 2, close, wb, we);
                i = close;
            } else {
                fail(err::kMissingOperator, wb, we);
            }
        }
    }
    if (expectOperand) fail(err::kMissingOperator, wb, we);
}

// An expression at one depth: "&" chains and LIKE comparisons are rewritten as
// calls, the rest is translated token by token.
std::string Translator::expr(std::size_t b, std::size_t e, bool collate) {
    bool special = false;
    for (std::size_t i = b; i < e; i = skip(i))
        if (isOp(i, "&") || isWord(i, "LIKE")) special = true;
    if (!special) return linear(b, e, collate);

    // Segments: runs of operands and arithmetic/concatenation between comparison
    // and logical operators.
    struct Item {
        bool boundary;
        std::size_t b, e;
    };
    std::vector<Item> items;
    std::size_t start = b;
    auto isBoundary = [&](std::size_t i) {
        const Token& t = t_[i];
        if (t.type == TT::Op)
            return t.text == "=" || t.text == "<>" || t.text == "<" || t.text == ">" || t.text == "<=" ||
                   t.text == ">=" || t.text == "!=" || t.text == ",";
        if (t.type != TT::Word) return false;
        const std::string w = upper(t.text);
        return w == "AND" || w == "OR" || w == "NOT" || w == "XOR" || w == "EQV" || w == "IMP" || w == "IS" ||
               w == "BETWEEN" || w == "IN" || w == "LIKE";
    };
    for (std::size_t i = b; i < e; i = skip(i)) {
        if (isBoundary(i)) {
            if (start < i) items.push_back({false, start, i});
            items.push_back({true, i, i + 1});
            start = i + 1;
        }
    }
    if (start < e) items.push_back({false, start, e});

    std::vector<std::pair<std::string, bool>> out;  // pieces and their blank-before
    for (std::size_t k = 0; k < items.size(); ++k) {
        const Item& it = items[k];
        if (!it.boundary) {
            out.emplace_back(concatSegment(it.b, it.e, collate), t_[it.b].spaceBefore);
            continue;
        }
        if (isWord(it.b, "LIKE")) {
            bool negate = false;
            if (!out.empty() && k > 0 && items[k - 1].boundary && isWord(items[k - 1].b, "NOT")) {
                negate = true;
                out.pop_back();
            }
            if (out.empty() || k + 1 >= items.size() || items[k + 1].boundary) fail(err::kMissingOperator, b, e);
            const std::string lhs = out.back().first;
            const bool sp = out.back().second;
            out.pop_back();
            const std::string rhs = concatSegment(items[k + 1].b, items[k + 1].e, false);
            out.emplace_back(std::string(negate ? "NOT " : "") + "jet_like(" + lhs + ", " + rhs + ")", sp);
            ++k;
            continue;
        }
        out.emplace_back(linear(it.b, it.e, collate), t_[it.b].spaceBefore);
    }
    std::string s;
    for (const auto& [piece, sp] : out) append(s, piece, sp);
    return s;
}

// One run of operands joined by arithmetic and "&": "a & b & c" -> jet_concat(a, b, c).
std::string Translator::concatSegment(std::size_t b, std::size_t e, bool collate) {
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    std::size_t start = b;
    for (std::size_t i = b; i < e; i = skip(i)) {
        if (isOp(i, "&")) {
            parts.emplace_back(start, i);
            start = i + 1;
        }
    }
    if (parts.empty()) return linear(b, e, collate);
    parts.emplace_back(start, e);
    std::string s = "jet_concat(";
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (parts[k].first >= parts[k].second) fail(err::kMissingOperator, b, e);
        if (k) s += ", ";
        s += linear(parts[k].first, parts[k].second, collate);
    }
    return s + ")";
}

std::string Translator::linear(std::size_t b, std::size_t e, bool collate) {
    std::string out;
    for (std::size_t i = b; i < e; ++i) {
        const Token& t = t_[i];
        switch (t.type) {
        case TT::Name:
        case TT::Word: {
            const std::string w = t.type == TT::Word ? upper(t.text) : std::string();
            if (isCall(i)) {
                append(out, functionCall(i, collate), t.spaceBefore);
                i = match_[i + 1];
                break;
            }
            if (t.type == TT::Word && isKeyword(t)) {
                if (w == "TRUE" || w == "FALSE") {
                    const bool afterIs = (i > b && isWord(i - 1, "IS")) ||
                                         (i > b + 1 && isWord(i - 1, "NOT") && isWord(i - 2, "IS"));
                    append(out, afterIs ? w : (w == "TRUE" ? "1" : "0"), t.spaceBefore);
                } else if (w == "MOD") {
                    append(out, "%", true);
                } else if (w == "XOR" || w == "EQV" || w == "IMP") {
                    throw makeError(err::kNotSupported);
                } else if (w == "SELECT") {
                    fail(err::kMissingOperator, b, e);
                } else {
                    append(out, w, t.spaceBefore);
                }
                break;
            }
            if (isOp(i + 1, ".") || isOp(i + 1, "!")) {
                if (isOp(i + 2, "*")) {
                    append(out, quoteName(t.text) + ".*", t.spaceBefore);
                } else {
                    append(out, quoteName(t.text) + "." + quoteName(t_[i + 2].text), t.spaceBefore);
                }
                i += 2;
                break;
            }
            if (t.type == TT::Word || t.text.find('.') == std::string::npos) checkAmbiguous(t.text);
            append(out, nameSql(t), t.spaceBefore);
            break;
        }
        case TT::String:
            append(out, quoteString(t.text) + (collate ? " COLLATE NOCASE" : ""), t.spaceBefore);
            break;
        case TT::Date:
            append(out, quoteString(t.text), t.spaceBefore);
            break;
        case TT::Number:
            append(out, t.text, t.spaceBefore);
            break;
        case TT::Param:
            append(out, "?", t.spaceBefore);
            break;
        case TT::Op:
            if (t.text == "(") {
                const std::size_t close = match_[i];
                if (isWord(i + 1, "SELECT")) {
                    const SelectOut sub = select(i + 1, close);
                    append(out, "(" + sub.sql + ")", t.spaceBefore);
                } else {
                    std::string inner;
                    const auto parts = splitCommas(i + 1, close);
                    for (std::size_t k = 0; k < parts.size(); ++k) {
                        if (k) inner += ", ";
                        inner += expr(parts[k].first, parts[k].second, collate);
                    }
                    append(out, "(" + inner + ")", t.spaceBefore);
                }
                i = close;
            } else if (t.text == "\\") {
                // integer division: both sides are rounded to whole numbers first in
                // Jet; the common case (whole numbers) is a SQLite integer division
                append(out, "/", t.spaceBefore);
            } else if (t.text == "^" || t.text == ";" || t.text == "!" || t.text == ")") {
                fail(err::kMissingOperator, b, e);
            } else if (t.text == "&") {
                fail(err::kMissingOperator, b, e);
            } else {
                append(out, t.text, t.spaceBefore);
            }
            break;
        }
    }
    return out;
}

std::string Translator::functionCall(std::size_t i, bool collate) {
    std::string name = upper(t_[i].text);
    if (name.size() > 1 && name.back() == '$') name.pop_back();
    const std::size_t open = i + 1, close = match_[open];
    std::vector<std::pair<std::size_t, std::size_t>> args;
    if (close > open + 1) args = splitCommas(open + 1, close);
    auto arg = [&](std::size_t k) { return expr(args[k].first, args[k].second, collate); };
    auto wrongArgs = [&]() {
        throw makeError(err::kWrongArgumentCount, sourceText(i, close + 1));
    };
    if (name == "IIF") {
        if (args.size() != 3) wrongArgs();
        return "CASE WHEN " + arg(0) + " THEN " + arg(1) + " ELSE " + arg(2) + " END";
    }
    if (name == "NZ") {
        if (args.empty() || args.size() > 2) wrongArgs();
        return "ifnull(" + arg(0) + ", " + (args.size() == 2 ? arg(1) : std::string("''")) + ")";
    }
    const auto& fns = functions();
    const auto it = fns.find(name);
    if (it == fns.end()) throw makeError(err::kUndefinedFunction, t_[i].text);
    if (name == "COUNT" && args.size() == 1 && isOp(args[0].first, "*") && args[0].second == args[0].first + 1)
        return "count(*)";
    if (static_cast<int>(args.size()) < it->second.minArgs || static_cast<int>(args.size()) > it->second.maxArgs)
        wrongArgs();
    std::string s = std::string(it->second.sqlite) + "(";
    for (std::size_t k = 0; k < args.size(); ++k) {
        if (k) s += ", ";
        s += arg(k);
    }
    return s + ")";
}

// --- SELECT ------------------------------------------------------------------------

SelectOut Translator::select(std::size_t b, std::size_t e) {
    // UNION [ALL] at this depth joins whole selects.
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    std::vector<std::string> joins;
    std::size_t start = b;
    for (std::size_t i = b; i < e; i = skip(i)) {
        if (isWord(i, "UNION")) {
            parts.emplace_back(start, i);
            std::size_t next = i + 1;
            std::string how = "UNION";
            if (isWord(next, "ALL")) {
                how = "UNION ALL";
                ++next;
            }
            joins.push_back(how);
            start = next;
            i = next - 1;
        }
    }
    parts.emplace_back(start, e);
    SelectOut out;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        auto [pb, pe] = parts[k];
        // a part may stand in parentheses
        if (pb < pe && isOp(pb, "(") && match_[pb] == pe - 1) {
            ++pb;
            --pe;
        }
        if (pb >= pe || !isWord(pb, "SELECT")) fail(err::kSelectSyntax, b, e);
        SelectOut part = selectCore(pb, pe);
        if (k == 0) {
            out = std::move(part);
        } else {
            out.sql += " " + joins[k - 1] + " " + part.sql;
        }
    }
    return out;
}

SelectOut Translator::selectCore(std::size_t b, std::size_t e) {
    std::size_t i = b + 1;
    bool distinct = false;
    std::optional<std::string> top;
    for (;;) {
        if (isWord(i, "ALL") || isWord(i, "DISTINCTROW")) {
            ++i;
        } else if (isWord(i, "DISTINCT")) {
            distinct = true;
            ++i;
        } else if (isWord(i, "TOP")) {
            if (i + 1 >= e || t_[i + 1].type != TT::Number || t_[i + 1].text.find_first_not_of("0123456789") != std::string::npos)
                fail(err::kSelectSyntax, b, e);
            top = t_[i + 1].text;
            i += 2;
            if (isWord(i, "PERCENT")) throw makeError(err::kNotSupported);
        } else {
            break;
        }
    }

    // Clause positions at this depth.
    std::size_t pFrom = e, pWhere = e, pGroup = e, pHaving = e, pOrder = e;
    for (std::size_t k = i; k < e; k = skip(k)) {
        if (t_[k].type != TT::Word) continue;
        const std::string w = upper(t_[k].text);
        if (w == "FROM" && pFrom == e && pWhere == e) pFrom = k;
        else if (w == "WHERE" && pWhere == e) pWhere = k;
        else if (w == "GROUP" && isWord(k + 1, "BY") && pGroup == e) pGroup = k;
        else if (w == "HAVING" && pHaving == e) pHaving = k;
        else if (w == "ORDER" && isWord(k + 1, "BY") && pOrder == e) pOrder = k;
        else if (w == "INTO" && pFrom == e) throw makeError(err::kNotSupported);
    }
    auto next = [&](std::size_t from) {
        std::size_t n = e;
        for (std::size_t p : {pFrom, pWhere, pGroup, pHaving, pOrder})
            if (p > from && p < n) n = p;
        return n;
    };
    const std::size_t listEnd = next(i - 1 < b ? b : i - 1);
    if (listEnd <= i) fail(err::kSelectSyntax, b, e);
    if (pFrom == e && pWhere != e) fail(err::kSelectSyntax, b, e);

    std::vector<TableRef> tables;
    std::string fromSql;
    if (pFrom != e) {
        const std::size_t fe = next(pFrom);
        fromClause(pFrom + 1, fe, tables, false);
        scopes_.push_back(&tables);
        fromSql = fromClause(pFrom + 1, fe, tables, true);
    } else {
        scopes_.push_back(&tables);
    }
    struct ScopeGuard {
        std::vector<const std::vector<TableRef>*>& s;
        ~ScopeGuard() { s.pop_back(); }
    } guard{scopes_};

    // Result columns.
    struct Col {
        std::string sql;
        std::string name;
        std::string qualifier;  // for the "Table.Field" rule; "" when aliased or no column
    };
    std::vector<Col> cols;
    int exprNumber = 1000;
    auto expand = [&](const TableRef& t, std::size_t ib, std::size_t ie) {
        const auto& c = columnsOf(t);
        if (!c) throw makeError(err::kInputTableNotFound, t.name.empty() ? t.qualifier : t.name);
        (void)ib;
        (void)ie;
        for (const auto& name : *c) cols.push_back({quoteName(t.qualifier) + "." + quoteName(name), name, t.qualifier});
    };
    for (auto [ib, ie] : splitCommas(i, listEnd)) {
        if (ib >= ie) fail(err::kSelectSyntax, b, e);
        // * and T.*
        if (ie == ib + 1 && isOp(ib, "*")) {
            if (tables.empty()) fail(err::kSelectSyntax, b, e);
            for (const auto& t : tables) expand(t, ib, ie);
            continue;
        }
        if (ie == ib + 3 && (t_[ib].type == TT::Name || t_[ib].type == TT::Word) &&
            (isOp(ib + 1, ".") || isOp(ib + 1, "!")) && isOp(ib + 2, "*")) {
            const TableRef* t = nullptr;
            for (const auto& x : tables)
                if (ieq(x.qualifier, t_[ib].text)) t = &x;
            if (!t) throw makeError(err::kInputTableNotFound, t_[ib].text);
            expand(*t, ib, ie);
            continue;
        }
        std::optional<std::string> alias;
        std::size_t xe = ie;
        if (ie >= ib + 3 && isWord(ie - 2, "AS") &&
            (t_[ie - 1].type == TT::Name || t_[ie - 1].type == TT::Word || t_[ie - 1].type == TT::String)) {
            alias = t_[ie - 1].text;
            xe = ie - 2;
        }
        Col col;
        col.sql = expression(ib, xe, false);
        // A column reference keeps its column's name.
        std::optional<std::string> field, qualifier;
        if (xe == ib + 1 && isNameLike(ib)) {
            const std::string sql = nameSql(t_[ib]);
            const auto dot = t_[ib].type == TT::Name ? t_[ib].text.find('.') : std::string::npos;
            if (dot != std::string::npos && sql.find("\".\"") != std::string::npos) {
                qualifier = t_[ib].text.substr(0, dot);
                field = t_[ib].text.substr(dot + 1);
            } else {
                field = t_[ib].text;
            }
        } else if (xe == ib + 3 && isNameLike(ib) && (isOp(ib + 1, ".") || isOp(ib + 1, "!")) && isNameLike(ib + 2)) {
            qualifier = t_[ib].text;
            field = t_[ib + 2].text;
        }
        if (field) {
            const TableRef* owner = nullptr;
            std::optional<std::string> stored;
            if (qualifier) {
                for (const auto& x : tables)
                    if (ieq(x.qualifier, *qualifier)) owner = &x;
                if (owner) stored = findColumn(*owner, *field);
            } else {
                for (const auto& x : tables) {
                    if (auto s = findColumn(x, *field)) {
                        owner = &x;
                        stored = s;
                        break;
                    }
                }
            }
            col.name = stored ? *stored : *field;
            if (owner) col.qualifier = owner->qualifier;
            else if (qualifier) col.qualifier = *qualifier;
        } else if (!alias) {
            col.name = "Expr" + std::to_string(exprNumber++);
        }
        if (alias) {
            col.name = *alias;
            col.qualifier.clear();
        }
        cols.push_back(std::move(col));
    }

    // The naming rule: a name that occurs more than once is "Table.Field".
    std::unordered_map<std::string, int> counts;
    for (const auto& c : cols) ++counts[upper(c.name)];
    SelectOut out;
    std::string sql = distinct ? "SELECT DISTINCT " : "SELECT ";
    for (std::size_t k = 0; k < cols.size(); ++k) {
        std::string name = cols[k].name;
        if (counts[upper(name)] > 1 && !cols[k].qualifier.empty()) name = cols[k].qualifier + "." + name;
        if (k) sql += ", ";
        sql += cols[k].sql + " AS " + quoteName(name);
        out.names.push_back(std::move(name));
    }
    if (pFrom != e) sql += " FROM " + fromSql;
    if (pWhere != e) sql += " WHERE " + expression(pWhere + 1, next(pWhere), true);
    if (pGroup != e) {
        const std::size_t ge = next(pGroup);
        std::string g;
        for (auto [gb, gEnd] : splitCommas(pGroup + 2, ge)) {
            if (!g.empty()) g += ", ";
            g += expression(gb, gEnd, false);
        }
        sql += " GROUP BY " + g;
    }
    if (pHaving != e) sql += " HAVING " + expression(pHaving + 1, next(pHaving), true);
    if (pOrder != e) {
        orderByNames_ = &out.names;
        std::string o;
        try {
            o = orderBy(pOrder + 2, next(pOrder));
        } catch (...) {
            orderByNames_ = nullptr;
            throw;
        }
        orderByNames_ = nullptr;
        sql += " ORDER BY " + o;
    }
    if (top) sql += " LIMIT " + *top;
    out.sql = std::move(sql);
    return out;
}

std::string Translator::orderBy(std::size_t b, std::size_t e) {
    std::string s;
    for (auto [ib, ie] : splitCommas(b, e)) {
        if (ib >= ie) throw makeError(err::kOrderBySyntax);
        std::string dir;
        if (isWord(ie - 1, "ASC") || isWord(ie - 1, "DESC")) {
            dir = " " + upper(t_[ie - 1].text);
            --ie;
        }
        if (ib >= ie) throw makeError(err::kOrderBySyntax);
        std::string term = expression(ib, ie, false);
        // A column sorts by its declared collation (so an index can serve the order);
        // anything else (an expression, a function result, an alias of one) sorts
        // without regard to case. A number is a column position and stays bare.
        if (!(ie == ib + 1 && t_[ib].type == TT::Number) && !isColumnRef(ib, ie)) term += " COLLATE NOCASE";
        if (!s.empty()) s += ", ";
        s += term + dir;
    }
    return s;
}

// The FROM clause: tables, aliases, joins (parenthesised as Jet writes them) and
// subqueries. The first pass (emit = false) only collects the tables, so that the
// ON conditions of the second pass can name any of them.
std::string Translator::fromClause(std::size_t b, std::size_t e, std::vector<TableRef>& tables, bool emit) {
    std::string out;
    bool expectTable = true;
    int open = 0;
    std::string joinWords;
    bool needOn = false;  // a join other than CROSS JOIN waits for its ON
    if (b >= e) throw makeError(err::kFromClause);
    auto aliasAt = [&](std::size_t k, std::size_t& consumed) -> std::optional<std::string> {
        consumed = 0;
        if (isWord(k, "AS")) {
            if (!isNameLike(k + 1) || k + 1 >= e) throw makeError(err::kFromClause);
            consumed = 2;
            return t_[k + 1].text;
        }
        if (k < e && isNameLike(k)) {
            consumed = 1;
            return t_[k].text;
        }
        return std::nullopt;
    };
    for (std::size_t k = b; k < e;) {
        if (expectTable) {
            if (isOp(k, "(") && isWord(k + 1, "SELECT")) {
                const std::size_t close = match_[k];
                if (!emit) {
                    // a subquery sees no sibling tables
                    std::vector<const std::vector<TableRef>*> saved;
                    saved.swap(scopes_);
                    derived_[k] = select(k + 1, close);
                    saved.swap(scopes_);
                }
                std::size_t used = 0;
                auto alias = aliasAt(close + 1, used);
                if (!alias) throw makeError(err::kFromClause);
                if (!emit) tables.push_back({"", *alias, derived_[k].names});
                if (emit) append(out, "(" + derived_[k].sql + ") AS " + quoteName(*alias), true);
                k = close + 1 + used;
                expectTable = false;
            } else if (isOp(k, "(")) {
                if (emit) append(out, "(", true);
                ++open;
                ++k;
            } else if (isNameLike(k)) {
                const std::string name = t_[k].text;
                if (isWord(k + 1, "IN") && k + 2 < e && t_[k + 2].type == TT::String) throw makeError(err::kNotSupported);
                std::size_t used = 0;
                auto alias = aliasAt(k + 1, used);
                if (!emit) tables.push_back({name, alias ? *alias : name, std::nullopt});
                if (emit) append(out, quoteName(name) + (alias ? " AS " + quoteName(*alias) : std::string()), true);
                k = k + 1 + used;
                expectTable = false;
            } else {
                throw makeError(err::kFromClause);
            }
            continue;
        }
        if (needOn && !isWord(k, "ON")) throw makeError(err::kFromClause);
        if (isOp(k, ",")) {
            if (emit) out += ",";
            expectTable = true;
            ++k;
        } else if (isOp(k, ")")) {
            if (open == 0) throw makeError(err::kFromClause);
            --open;
            if (emit) out += ")";
            ++k;
        } else if (isWord(k, "INNER") || isWord(k, "LEFT") || isWord(k, "RIGHT") || isWord(k, "OUTER") ||
                   isWord(k, "FULL") || isWord(k, "CROSS")) {
            joinWords += (joinWords.empty() ? "" : " ") + upper(t_[k].text);
            ++k;
        } else if (isWord(k, "JOIN")) {
            if (emit) append(out, (joinWords.empty() ? "" : joinWords + " ") + "JOIN", true);
            needOn = joinWords != "CROSS";
            joinWords.clear();
            expectTable = true;
            ++k;
        } else if (isWord(k, "ON")) {
            // The condition runs to the next join word, comma or closing parenthesis
            // of this depth.
            std::size_t ce = k + 1;
            while (ce < e && !isOp(ce, ")") && !isOp(ce, ",") && !isJoinWord(ce)) ce = skip(ce);
            if (ce == k + 1) throw makeError(err::kFromClause);
            if (!needOn) throw makeError(err::kFromClause);
            needOn = false;
            if (emit) append(out, "ON " + expression(k + 1, ce, true), true);
            k = ce;
        } else {
            throw makeError(err::kFromClause);
        }
    }
    if (expectTable || needOn || open != 0 || !joinWords.empty()) throw makeError(err::kFromClause);
    return out;
}

// --- INSERT, UPDATE, DELETE -------------------------------------------------------

// A target column: [F], F, T.F, [T].[F] -> "F".
std::string columnTarget(const std::vector<Token>& t, std::size_t b, std::size_t e, bool& ok) {
    ok = true;
    auto nameLike = [&](std::size_t i) { return t[i].type == TokenType::Name || t[i].type == TokenType::Word; };
    if (e == b + 1 && nameLike(b)) {
        const std::string& n = t[b].text;
        return quoteName(n);
    }
    if (e == b + 3 && nameLike(b) && t[b + 1].type == TokenType::Op && (t[b + 1].text == "." || t[b + 1].text == "!") &&
        nameLike(b + 2))
        return quoteName(t[b + 2].text);
    ok = false;
    return {};
}

Translation Translator::insertStatement(std::size_t e) {
    Translation tr;
    tr.kind = StatementKind::Insert;
    std::size_t i = 1;
    if (!isWord(i, "INTO")) throw makeError(err::kInsertSyntax);
    ++i;
    if (!isNameLike(i)) throw makeError(err::kInsertSyntax);
    tr.table = t_[i].text;
    ++i;
    if (isWord(i, "IN")) throw makeError(err::kNotSupported);
    std::vector<TableRef> self{{tr.table, tr.table, std::nullopt}};
    scopes_.push_back(&self);
    std::string sql = "INSERT INTO " + quoteName(tr.table);
    if (isOp(i, "(") && !isWord(i + 1, "SELECT")) {
        const std::size_t close = match_[i];
        std::string cols;
        for (auto [cb, ce] : splitCommas(i + 1, close)) {
            bool ok = false;
            std::string c = columnTarget(t_, cb, ce, ok);
            if (!ok) throw makeError(err::kInsertSyntax);
            if (!cols.empty()) cols += ", ";
            cols += c;
        }
        sql += " (" + cols + ")";
        i = close + 1;
    }
    scopes_.pop_back();
    if (isWord(i, "VALUES")) {
        if (!isOp(i + 1, "(") || match_[i + 1] + 1 != e) throw makeError(err::kInsertSyntax);
        const std::size_t close = match_[i + 1];
        std::string vals;
        for (auto [vb, ve] : splitCommas(i + 2, close)) {
            if (vb >= ve) throw makeError(err::kInsertSyntax);
            if (!vals.empty()) vals += ", ";
            vals += expression(vb, ve, false);
        }
        sql += " VALUES (" + vals + ")";
    } else if (isWord(i, "SELECT") || (isOp(i, "(") && isWord(i + 1, "SELECT"))) {
        sql += " " + select(i, e).sql;
    } else {
        throw makeError(err::kInsertSyntax);
    }
    tr.sql = std::move(sql);
    return tr;
}

Translation Translator::updateStatement(std::size_t e) {
    Translation tr;
    tr.kind = StatementKind::Update;
    const std::size_t pSet = findWord(1, e, "SET");
    if (pSet == e || pSet == 1) throw makeError(err::kUpdateSyntax);
    const std::size_t pWhere = findWord(pSet + 1, e, "WHERE");

    std::vector<TableRef> tables;
    fromClause(1, pSet, tables, false);
    if (tables.empty() || tables[0].name.empty()) throw makeError(err::kUpdateSyntax);
    const bool joined = tables.size() > 1;
    scopes_.push_back(&tables);
    struct ScopeGuard {
        std::vector<const std::vector<TableRef>*>& s;
        ~ScopeGuard() { s.pop_back(); }
    } guard{scopes_};

    // SET list; with a join the target is the table the assigned columns are qualified
    // with (else the first table).
    std::string target = tables[0].name, targetQualifier = tables[0].qualifier;
    std::vector<std::pair<std::string, std::string>> sets;
    for (auto [sb, se] : splitCommas(pSet + 1, pWhere)) {
        std::size_t eq = sb;
        while (eq < se && !isOp(eq, "=")) eq = skip(eq);
        if (eq == sb || eq >= se) throw makeError(err::kUpdateSyntax);
        bool ok = false;
        std::string col = columnTarget(t_, sb, eq, ok);
        if (!ok) {
            // [Table.Field]
            if (eq == sb + 1 && t_[sb].type == TT::Name) {
                const std::string sql = nameSql(t_[sb]);
                const auto dot = sql.find("\".\"");
                if (dot == std::string::npos) throw makeError(err::kUpdateSyntax);
                col = sql.substr(dot + 2);
            } else {
                throw makeError(err::kUpdateSyntax);
            }
        }
        if (joined && eq == sb + 3) {
            for (const auto& t : tables)
                if (ieq(t.qualifier, t_[sb].text) && !t.name.empty()) {
                    target = t.name;
                    targetQualifier = t.qualifier;
                }
        }
        sets.emplace_back(col, expression(eq + 1, se, false));
    }
    tr.table = target;
    std::string setSql;
    for (const auto& [c, v] : sets) setSql += (setSql.empty() ? "" : ", ") + c + " = " + v;
    const std::string cond = pWhere != e ? expression(pWhere + 1, e, true) : std::string();
    if (pWhere != e && pWhere + 1 >= e) fail(err::kMissingOperator, pWhere + 1, e);

    if (!joined) {
        tr.whereSql = cond;
        tr.whereParamOffset = countParams(0, pWhere);
        tr.sql = "UPDATE " + quoteName(target) + " SET " + setSql + (cond.empty() ? "" : " WHERE " + cond);
        return tr;
    }
    // UPDATE a INNER JOIN b ON c SET ... WHERE w: SQLite's UPDATE a SET ... FROM b
    // WHERE c AND w. Only inner joins read this way; the ON conditions may hold no
    // parameter (Jet binds them before the SET list, SQLite after it).
    if (countParams(1, pSet) > 0) throw makeError(err::kNotSupported);
    std::vector<std::string> onConds;
    for (std::size_t k = 1; k < pSet; ++k) {
        if ((isJoinWord(k) && !isWord(k, "INNER") && !isWord(k, "JOIN")) || isWord(k, "OUTER"))
            throw makeError(err::kNotSupported);
        if (isWord(k, "ON")) {
            std::size_t ce = k + 1;
            while (ce < pSet && !isOp(ce, ")") && !isOp(ce, ",") && !isJoinWord(ce)) ce = skip(ce);
            onConds.push_back(expression(k + 1, ce, true));
            k = ce - 1;
        }
    }
    const std::string joinSql = fromClause(1, pSet, tables, true);
    tr.whereSql = "rowid IN (SELECT " + quoteName(targetQualifier) + ".rowid FROM " + joinSql +
                  (cond.empty() ? "" : " WHERE " + cond) + ")";
    tr.whereParamOffset = countParams(pSet, pWhere);
    std::string others, allConds;
    for (const auto& t : tables) {
        if (ieq(t.qualifier, targetQualifier)) continue;
        if (!others.empty()) others += ", ";
        others += t.name.empty() ? throw makeError(err::kNotSupported)
                                 : quoteName(t.name) + (ieq(t.name, t.qualifier) ? "" : " AS " + quoteName(t.qualifier));
    }
    for (const auto& c : onConds) allConds += (allConds.empty() ? "(" : " AND (") + c + ")";
    if (!cond.empty()) allConds += (allConds.empty() ? "(" : " AND (") + cond + ")";
    tr.sql = "UPDATE " + quoteName(target) + (ieq(target, targetQualifier) ? "" : " AS " + quoteName(targetQualifier)) +
             " SET " + setSql + " FROM " + others + (allConds.empty() ? "" : " WHERE " + allConds);
    return tr;
}

Translation Translator::deleteStatement(std::size_t e) {
    Translation tr;
    tr.kind = StatementKind::Delete;
    const std::size_t pFrom = findWord(1, e, "FROM");
    if (pFrom == e) throw makeError(err::kFromClause);
    const std::size_t pWhere = findWord(pFrom + 1, e, "WHERE");
    // What stands between DELETE and FROM: nothing, *, T.*, or field names.
    std::optional<std::string> targetQualifier;
    if (pFrom == 4 && (t_[1].type == TT::Name || t_[1].type == TT::Word) && (isOp(2, ".") || isOp(2, "!")) && isOp(3, "*"))
        targetQualifier = t_[1].text;
    else if (!(pFrom == 1 || (pFrom == 2 && isOp(1, "*")))) {
        for (std::size_t k = 1; k < pFrom; ++k)
            if (!(isNameLike(k) || isOp(k, ",") || isOp(k, ".") || isOp(k, "!") || isOp(k, "*")))
                fail(err::kMissingOperator, 1, pFrom);
    }
    std::vector<TableRef> tables;
    fromClause(pFrom + 1, pWhere, tables, false);
    if (tables.empty() || tables[0].name.empty()) throw makeError(err::kFromClause);
    scopes_.push_back(&tables);
    struct ScopeGuard {
        std::vector<const std::vector<TableRef>*>& s;
        ~ScopeGuard() { s.pop_back(); }
    } guard{scopes_};
    const TableRef* target = &tables[0];
    if (targetQualifier) {
        target = nullptr;
        for (const auto& t : tables)
            if (ieq(t.qualifier, *targetQualifier) && !t.name.empty()) target = &t;
        if (!target) throw makeError(err::kInputTableNotFound, *targetQualifier);
    }
    tr.table = target->name;
    if (pWhere != e && pWhere + 1 >= e) fail(err::kMissingOperator, pWhere, e);
    const std::string cond = pWhere != e ? expression(pWhere + 1, e, true) : std::string();
    if (tables.size() == 1) {
        if (!ieq(target->qualifier, target->name)) {
            // DELETE FROM T AS x WHERE x.F ...: the condition through the alias
            tr.whereSql = "rowid IN (SELECT " + quoteName(target->qualifier) + ".rowid FROM " +
                          fromClause(pFrom + 1, pWhere, tables, true) + (cond.empty() ? "" : " WHERE " + cond) + ")";
        } else {
            tr.whereSql = cond;
        }
    } else {
        tr.whereSql = "rowid IN (SELECT " + quoteName(target->qualifier) + ".rowid FROM " +
                      fromClause(pFrom + 1, pWhere, tables, true) + (cond.empty() ? "" : " WHERE " + cond) + ")";
    }
    tr.whereParamOffset = 0;
    tr.sql = "DELETE FROM " + quoteName(tr.table) + (tr.whereSql.empty() ? "" : " WHERE " + tr.whereSql);
    return tr;
}

// --- DDL ---------------------------------------------------------------------------

// Column definitions and index lists: names quoted, Jet type names kept (the engine
// reads them back), text types made case-insensitive.
std::string Translator::ddlTokens(std::size_t b, std::size_t e) {
    std::string out;
    for (std::size_t i = b; i < e; ++i) {
        const Token& t = t_[i];
        if (t.type == TT::Name) {
            append(out, quoteName(t.text), t.spaceBefore);
        } else if (t.type == TT::Word) {
            const std::string w = upper(t.text);
            static const char* const kTextTypes[] = {"TEXT", "VARCHAR", "CHAR", "CHARACTER", "STRING",
                                                      "ALPHANUMERIC", "MEMO", "LONGTEXT", "NOTE", "NVARCHAR"};
            bool isText = false;
            for (const char* tt : kTextTypes)
                if (w == tt) isText = true;
            if (isText) {
                std::string piece = w;
                if (isOp(i + 1, "(") && match_[i + 1] == i + 3) {
                    piece += "(" + t_[i + 2].text + ")";
                    i += 3;
                }
                append(out, piece + " COLLATE NOCASE", t.spaceBefore);
            } else {
                append(out, t.text, t.spaceBefore);
            }
        } else if (t.type == TT::String) {
            append(out, quoteString(t.text), t.spaceBefore);
        } else if (t.type == TT::Date) {
            append(out, quoteString(t.text), t.spaceBefore);
        } else if (t.type == TT::Param) {
            throw makeError(err::kCreateTableSyntax);
        } else {
            append(out, t.text, t.spaceBefore);
        }
    }
    return out;
}

Translation Translator::alterStatement(std::size_t e) {
    Translation tr;
    tr.kind = StatementKind::AlterTable;
    if (!isWord(1, "TABLE") || !isNameLike(2)) throw makeError(err::kAlterTableSyntax);
    tr.table = t_[2].text;
    std::size_t i = 3;
    if (isWord(i, "DROP")) {
        ++i;
        if (isWord(i, "COLUMN")) ++i;
        if (!isNameLike(i) || i + 1 != e) throw makeError(err::kAlterTableSyntax);
        tr.alterColumn = t_[i].text;
        tr.sql = "ALTER TABLE " + quoteName(tr.table) + " DROP COLUMN " + quoteName(tr.alterColumn);
    } else if (isWord(i, "ADD")) {
        ++i;
        if (isWord(i, "COLUMN")) ++i;
        if (!isNameLike(i) || i + 1 >= e) throw makeError(err::kAlterTableSyntax);
        tr.alterColumn = t_[i].text;
        tr.sql = "ALTER TABLE " + quoteName(tr.table) + " ADD COLUMN " + quoteName(tr.alterColumn) + " " +
                 ddlTokens(i + 1, e);
    } else {
        throw makeError(err::kAlterTableSyntax);
    }
    return tr;
}

Translation Translator::dropStatement(std::size_t e) {
    Translation tr;
    if (isWord(1, "TABLE")) {
        if (!isNameLike(2) || e != 3) throw makeError(err::kDropSyntax);
        tr.kind = StatementKind::DropTable;
        tr.table = t_[2].text;
        tr.sql = "DROP TABLE " + quoteName(tr.table);
    } else if (isWord(1, "INDEX")) {
        if (!isNameLike(2) || !isWord(3, "ON") || !isNameLike(4) || e != 5) throw makeError(err::kDropSyntax);
        tr.kind = StatementKind::DropIndex;
        tr.table = t_[4].text;
        tr.sql = "DROP INDEX " + quoteName(t_[2].text);
    } else {
        throw makeError(err::kDropSyntax);
    }
    return tr;
}

Translation Translator::createStatement(std::size_t e) {
    Translation tr;
    std::size_t i = 1;
    if (isWord(i, "TABLE")) {
        if (!isNameLike(i + 1) || !isOp(i + 2, "(") || match_[i + 2] + 1 != e) throw makeError(err::kCreateTableSyntax);
        tr.kind = StatementKind::CreateTable;
        tr.table = t_[i + 1].text;
        tr.sql = "CREATE TABLE " + quoteName(tr.table) + " (" + ddlTokens(i + 3, e - 1) + ")";
        return tr;
    }
    bool unique = false;
    if (isWord(i, "UNIQUE")) {
        unique = true;
        ++i;
    }
    if (!isWord(i, "INDEX") || !isNameLike(i + 1) || !isWord(i + 2, "ON") || !isNameLike(i + 3) || !isOp(i + 4, "("))
        throw makeError(err::kCreateIndexSyntax);
    tr.kind = StatementKind::CreateIndex;
    tr.table = t_[i + 3].text;
    const std::size_t close = match_[i + 4];
    // WITH PRIMARY / DISALLOW NULL / IGNORE NULL are Jet's; PRIMARY makes it unique.
    for (std::size_t k = close + 1; k < e; ++k)
        if (isWord(k, "PRIMARY")) unique = true;
    if (close + 1 < e && !isWord(close + 1, "WITH")) throw makeError(err::kCreateIndexSyntax);
    tr.sql = std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + quoteName(t_[i + 1].text) + " ON " +
             quoteName(tr.table) + " (" + ddlTokens(i + 5, close) + ")";
    return tr;
}

Translation Translator::run() {
    t_ = tokenize(src_);
    while (!t_.empty() && t_.back().type == TT::Op && t_.back().text == ";") t_.pop_back();
    if (t_.empty()) throw makeError(err::kInvalidStatement);
    for (const auto& t : t_)
        if (t.type == TT::Op && t.text == ";") throw makeError(err::kCharactersAfterEnd);

    // Parentheses.
    match_.assign(t_.size(), 0);
    std::vector<std::size_t> stack;
    for (std::size_t i = 0; i < t_.size(); ++i) {
        if (isOp(i, "(")) {
            stack.push_back(i);
            if (stack.size() > 256) throw makeError(err::kTooComplex);
        } else if (isOp(i, ")")) {
            if (stack.empty()) throw makeError(err::kMissingOperator, src_);
            match_[i] = stack.back();
            match_[stack.back()] = i;
            stack.pop_back();
        }
    }
    if (!stack.empty()) throw makeError(err::kMissingOperator, src_);

    const std::size_t e = t_.size();
    const std::string first = t_[0].type == TT::Word ? upper(t_[0].text) : std::string();
    if (first == "SELECT" || (isOp(0, "(") && isWord(1, "SELECT"))) {
        Translation tr;
        tr.kind = StatementKind::Select;
        SelectOut s = select(0, e);
        tr.sql = std::move(s.sql);
        tr.resultNames = std::move(s.names);
        return tr;
    }
    if (first == "INSERT") return insertStatement(e);
    if (first == "UPDATE") return updateStatement(e);
    if (first == "DELETE") return deleteStatement(e);
    if (first == "ALTER") return alterStatement(e);
    if (first == "DROP") return dropStatement(e);
    if (first == "CREATE") return createStatement(e);
    throw makeError(err::kInvalidStatement);
}

}  // namespace

Translation translate(const std::string& jetSql, const ColumnLookup& columns) {
    Translator t(jetSql, columns);
    return t.run();
}

}  // namespace fu::db::sql
