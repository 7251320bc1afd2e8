// Expressions of the Jet dialect: their check (an operand or an operator missing),
// their translation token by token, "&" chains, LIKE and function calls; and the
// text helpers the whole translator shares.
#include <cctype>
#include <unordered_map>

#include "platform/db/sql/JetFunctionTable.h"
#include "platform/db/sql/JetFunctionsImpl.h"
#include "platform/db/sql/JetTranslator.h"
#include "platform/system/NumberRead.h"

namespace fu::db::sql::translator {

// Each embedded double quote is doubled, so the name a"b becomes "a""b".
std::string quoteName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    out += '"';
    return out;
}

// Same scheme for single quotes: O'Brien becomes 'O''Brien'.
std::string quoteString(const std::string& value) {
    std::string out = "'";
    for (char c : value) {
        out += c;
        if (c == '\'') out += '\'';
    }
    out += '\'';
    return out;
}

namespace {

// Characters that would merge with a neighbour into one token: letters, digits, underscore, both
// quotes, the parameter mark "?" and any byte of a non-ASCII UTF-8 sequence.
bool wordish(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '"' || c == '\'' || c == '?' ||
           static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

// Appends a piece of SQL, with a blank before it where the source had one or where
// the two would otherwise run together.
void append(std::string& out, const std::string& piece, bool space) {
    if (piece.empty()) return;
    // No blank is added after a blank or an opening parenthesis; otherwise one is added when the
    // source had one or when both sides are word characters, so "a" then "b" gives "a b" while "("
    // then "x" stays "(x" and "a" then "=" stays "a=".
    if (!out.empty() && out.back() != ' ' && out.back() != '(' &&
        (space || (wordish(out.back()) && wordish(piece.front()))))
        out += ' ';
    out += piece;
}

namespace {

// Words that are part of the dialect's grammar inside expressions and clauses;
// any other bare word is a name (or a function when "(" follows).
const std::unordered_map<std::string, int>& keywords() {
    // Built once on first use; only the presence of a key is read, by the count in isKeyword.
    static const std::unordered_map<std::string, int> k = [] {
        std::unordered_map<std::string, int> m;
        for (const char* w : {"AND",     "OR",      "NOT",    "XOR",    "EQV",    "IMP",      "IS",          "NULL",
                              "LIKE",    "BETWEEN", "IN",     "EXISTS", "ANY",    "ALL",      "SOME",        "MOD",
                              "TRUE",    "FALSE",   "SELECT", "FROM",   "WHERE",  "GROUP",    "BY",          "HAVING",
                              "ORDER",   "UNION",   "AS",     "ON",     "INNER",  "LEFT",     "RIGHT",       "OUTER",
                              "FULL",    "CROSS",   "JOIN",   "ASC",    "DESC",   "DISTINCT", "DISTINCTROW", "TOP",
                              "PERCENT", "INTO",    "VALUES", "SET",    "INSERT", "UPDATE",   "DELETE"})
            m.emplace(w, 1);
        return m;
    }();
    return k;
}

}  // namespace

// The text is compared upper-cased, so and, And and AND all match; only Word tokens can match, so
// a Name token spelled AND is never a keyword.
bool isKeyword(const Token& t) { return t.type == TT::Word && keywords().count(upper(t.text)) > 0; }

// Operand/operator alternation over one expression; throws 3075 quoting the whole
// expression [wb, we) when an operand or an operator is missing.
void Translator::validate(std::size_t b, std::size_t e, std::size_t wb, std::size_t we) const {
    // After each operand an operator must come, and after each binary operator an operand must
    // come. Example: "a = = b" fails at the second "=", "a b" fails at "b", and "a =" fails at the
    // end check.
    bool expectOperand = true;
    for (std::size_t i = b; i < e; ++i) {
        const Token& t = t_[i];
        const std::string w = t.type == TT::Word ? upper(t.text) : std::string();
        if (expectOperand) {
            if (isOp(i, "(")) {
                // A parenthesised group counts as one operand: its contents are checked as a comma
                // list unless it is a subquery, and the scan resumes at the matching close.
                const std::size_t close = match_[i];
                if (!isWord(i + 1, "SELECT")) validateList(i + 1, close, wb, we);
                i = close;
                expectOperand = false;
            } else if (isOp(i, "-") || isOp(i, "+") || w == "NOT") {
                // unary
            } else if (w == "EXISTS") {
                // expectOperand stays true, so the "(" that must follow EXISTS is taken on the
                // next step as the operand group.
                if (!isOp(i + 1, "(")) fail(err::kMissingOperator, wb, we);
            } else if (isCall(i)) {
                const std::size_t close = match_[i + 1];
                // An empty argument list and a lone "*" argument, as in COUNT(*), are not checked
                // as a list.
                if (close > i + 2 && !(isOp(i + 2, "*") && close == i + 3)) validateList(i + 2, close, wb, we);
                i = close;
                expectOperand = false;
            } else if (t.type == TT::Name || t.type == TT::String || t.type == TT::Number || t.type == TT::Date ||
                       t.type == TT::Param ||
                       (t.type == TT::Word && (!isKeyword(t) || w == "TRUE" || w == "FALSE" || w == "NULL"))) {
                // A bare word followed by "(" is read as a call here too; TRUE, FALSE and NULL are
                // excluded, so "NULL (" is not taken as one.
                if (t.type == TT::Word && isOp(i + 1, "(") && !(w == "TRUE" || w == "FALSE" || w == "NULL")) {
                    const std::size_t close = match_[i + 1];
                    if (close > i + 2 && !(isOp(i + 2, "*") && close == i + 3)) validateList(i + 2, close, wb, we);
                    i = close;
                } else if ((t.type == TT::Name || t.type == TT::Word) && (isOp(i + 1, ".") || isOp(i + 1, "!"))) {
                    // A qualified name such as T.col, T!col or T.* spans three tokens; anything
                    // else after the dot or bang is a missing operand.
                    if (!(isNameLike(i + 2) || isOp(i + 2, "*"))) fail(err::kMissingOperator, wb, we);
                    i += 2;
                }
                expectOperand = false;
            } else {
                fail(err::kMissingOperator, wb, we);
            }
        } else {
            if (t.type == TT::Op &&
                (t.text == "=" || t.text == "<>" || t.text == "<" || t.text == ">" || t.text == "<=" ||
                 t.text == ">=" || t.text == "!=" || t.text == "+" || t.text == "-" || t.text == "*" || t.text == "/" ||
                 t.text == "\\" || t.text == "&" || t.text == "^")) {
                expectOperand = true;
            } else if (w == "AND" || w == "OR" || w == "XOR" || w == "EQV" || w == "IMP" || w == "MOD" || w == "LIKE" ||
                       w == "BETWEEN") {
                expectOperand = true;
            } else if (w == "IS") {
                // IS must be followed by NULL, TRUE or FALSE, optionally after NOT; the scan jumps
                // past that word and still expects an operator, since "x IS NOT NULL" is a
                // complete operand.
                std::size_t k = i + 1;
                if (isWord(k, "NOT")) ++k;
                if (!(isWord(k, "NULL") || isWord(k, "TRUE") || isWord(k, "FALSE")))
                    fail(err::kMissingOperator, wb, we);
                i = k;
            } else if (w == "NOT" && (isWord(i + 1, "LIKE") || isWord(i + 1, "IN") || isWord(i + 1, "BETWEEN"))) {
                // NOT LIKE / NOT IN / NOT BETWEEN: the next word decides
            } else if (w == "IN") {
                // IN needs a parenthesised list or subquery; expectOperand stays false afterwards,
                // so "x IN (1, 2)" is complete and an operator must come next.
                if (!isOp(i + 1, "(")) fail(err::kMissingOperator, wb, we);
                const std::size_t close = match_[i + 1];
                if (!isWord(i + 2, "SELECT")) validateList(i + 2, close, wb, we);
                i = close;
            } else {
                fail(err::kMissingOperator, wb, we);
            }
        }
    }
    // A trailing operator, or an empty range, leaves an operand still expected and fails here.
    if (expectOperand) fail(err::kMissingOperator, wb, we);
}

// An expression at one depth: "&" chains and LIKE comparisons are rewritten as
// calls, the rest is translated token by token.
std::string Translator::expr(std::size_t b, std::size_t e, bool collate) {
    // Only an expression holding "&" or LIKE at this depth takes the segment route; the scan steps
    // with skip, as the segmentation below does, so both agree on which tokens count.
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
    // Comparisons, logical words, IS, IN, BETWEEN, LIKE and commas split segments, while
    // arithmetic and "&" stay inside one, so "&" binds tighter than "=". Example: "a & b = c"
    // gives the segments [a & b], "=", [c].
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
            // A NOT directly before LIKE has already been emitted as its own piece; it is taken
            // back and folded in, giving NOT jet_like(...).
            if (!out.empty() && k > 0 && items[k - 1].boundary && isWord(items[k - 1].b, "NOT")) {
                negate = true;
                out.pop_back();
            }
            // LIKE needs a translated left piece before it and a plain segment after it; "x LIKE"
            // or "LIKE = y" fail with the missing-operator error over the whole range.
            if (out.empty() || k + 1 >= items.size() || items[k + 1].boundary) fail(err::kMissingOperator, b, e);
            const std::string lhs = out.back().first;
            const bool sp = out.back().second;
            out.pop_back();
            // The pattern is translated with collate off, so a pattern literal never gets COLLATE
            // NOCASE. Example: "n LIKE 'a*'" becomes jet_like(<n>, 'a*'), keeping the blank-before
            // of n.
            const std::string rhs = concatSegment(items[k + 1].b, items[k + 1].e, false);
            out.emplace_back(std::string(negate ? "NOT " : "") + "jet_like(" + lhs + ", " + rhs + ")", sp);
            // Consumes the pattern segment, so the loop does not emit it a second time.
            ++k;
            continue;
        }
        // Any other boundary (=, AND, a comma, and so on) is a single token translated alone by
        // linear.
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
    // With no "&" the segment is translated as it is. With n ampersands it gives n+1 arguments,
    // and an empty part (a leading, trailing or doubled "&") fails. Example: "a & b & c" gives the
    // parts [a], [b], [c] and so jet_concat(a, b, c).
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

// Calls go to functionCall, keywords are mapped or passed on upper-cased, qualified names are
// quoted part by part, literals are quoted, and a parenthesised group recurses through expr for
// each comma part.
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
                        // TRUE and FALSE become 1 and 0 as values but stay words after IS or IS
                        // NOT, so "x = TRUE" gives "x = 1" while "x IS NOT TRUE" keeps TRUE.
                        const bool afterIs = (i > b && isWord(i - 1, "IS")) ||
                                             (i > b + 1 && isWord(i - 1, "NOT") && isWord(i - 2, "IS"));
                        append(out, afterIs ? w : (w == "TRUE" ? "1" : "0"), t.spaceBefore);
                    } else if (w == "MOD") {
                        // MOD becomes SQLite's "%" and always gets a blank before it.
                        append(out, "%", true);
                    } else if (w == "XOR" || w == "EQV" || w == "IMP") {
                        // XOR, EQV and IMP pass validate but are refused here as not supported.
                        throw makeError(err::kNotSupported);
                    } else if (w == "SELECT") {
                        fail(err::kMissingOperator, b, e);
                    } else {
                        append(out, w, t.spaceBefore);
                    }
                    break;
                }
                // Both separators give the same SQL: T!col and T.col become "T"."col", and T.*
                // becomes "T".*.
                if (isOp(i + 1, ".") || isOp(i + 1, "!")) {
                    if (isOp(i + 2, "*")) {
                        append(out, quoteName(t.text) + ".*", t.spaceBefore);
                    } else {
                        append(out, quoteName(t.text) + "." + quoteName(t_[i + 2].text), t.spaceBefore);
                    }
                    i += 2;
                    break;
                }
                // Ambiguity is checked for bare words and for names without a dot; a Name token
                // whose text contains a dot skips the check.
                if (t.type == TT::Word || t.text.find('.') == std::string::npos) checkAmbiguous(t.text);
                append(out, nameSql(t), t.spaceBefore);
                break;
            }
            case TT::String:
                // String literals get the COLLATE NOCASE suffix only when the caller asks for it;
                // date literals below never do.
                append(out, quoteString(t.text) + (collate ? " COLLATE NOCASE" : ""), t.spaceBefore);
                break;
            case TT::Date:
                append(out, quoteString(t.text), t.spaceBefore);
                break;
            case TT::Number:
                append(out, t.text, t.spaceBefore);
                break;
            case TT::Param:
                // Each parameter becomes a positional "?", in source order.
                append(out, "?", t.spaceBefore);
                break;
            case TT::Op:
                if (t.text == "(") {
                    const std::size_t close = match_[i];
                    // A subquery is translated by select. Any other group is split at commas and
                    // each part goes through expr, so "&" and LIKE inside parentheses are
                    // rewritten too.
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
                    // These operators have no translation at this point and raise the
                    // missing-operator error over the range.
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

// A literal given where a function takes another kind of value ('abc' for a number,
// 'x' for a date) can never run: it is refused here, as Jet refuses it, rather than
// when the statement meets its first row.
void Translator::checkLiteralKind(std::size_t b, std::size_t e, ArgKind kind) const {
    if (kind != ArgKind::Number && kind != ArgKind::Date) return;
    // Only an argument that is a single string literal is checked; columns, expressions and other
    // literal kinds wait for run time. Example: Left('abc', 'x') fails here, while Left('abc',
    // '2') passes.
    if (e != b + 1 || t_[b].type != TT::String) return;
    const std::string& value = t_[b].text;
    const bool fits = kind == ArgKind::Number
                          ? fu::sys::readNumber(value).has_value()
                          : (impl::dateFromText(value).has_value() || fu::sys::readNumber(value).has_value());
    if (!fits) throw makeError(err::kTypeMismatchInCriteria);
}

std::string Translator::functionCall(std::size_t i, bool collate) {
    std::string name = upper(t_[i].text);
    // A trailing "$" names the same function, so LEFT$ looks up LEFT; a lone "$" is kept as it is.
    if (name.size() > 1 && name.back() == '$') name.pop_back();
    const std::size_t open = i + 1, close = match_[open];
    std::vector<std::pair<std::size_t, std::size_t>> args;
    // Empty parentheses give no arguments rather than one empty argument, so NOW() has zero.
    if (close > open + 1) args = splitCommas(open + 1, close);
    auto arg = [&](std::size_t k) { return expr(args[k].first, args[k].second, collate); };
    auto wrongArgs = [&]() { throw makeError(err::kWrongArgumentCount, sourceText(i, close + 1)); };
    // IIf and Nz are handled before the table lookup because they become SQL forms, not calls:
    // IIf(a, b, c) becomes CASE WHEN a THEN b ELSE c END, and Nz(x) becomes ifnull(x, '').
    if (name == "IIF") {
        if (args.size() != 3) wrongArgs();
        return "CASE WHEN " + arg(0) + " THEN " + arg(1) + " ELSE " + arg(2) + " END";
    }
    if (name == "NZ") {
        if (args.empty() || args.size() > 2) wrongArgs();
        return "ifnull(" + arg(0) + ", " + (args.size() == 2 ? arg(1) : std::string("''")) + ")";
    }
    const JetFunctionShape* fn = findJetFunction(name);
    if (!fn) throw makeError(err::kUndefinedFunction, t_[i].text);
    auto isStar = [&](std::size_t k) { return args[k].second == args[k].first + 1 && isOp(args[k].first, "*"); };
    // COUNT(*) is returned before the star check below, which refuses "*" in every other position.
    if (name == "COUNT" && args.size() == 1 && isStar(0)) return "count(*)";
    // The argument count is checked against the table: Mid with one or four arguments fails, since
    // it takes two or three.
    if (static_cast<int>(args.size()) < fn->minArgs || static_cast<int>(args.size()) > fn->maxArgs) wrongArgs();
    for (std::size_t k = 0; k < args.size(); ++k) {
        // "*" stands for no value at all: Format(*) has no argument to format.
        if (isStar(k)) wrongArgs();
        // kindOf gives Any past the end of the kinds string, so positions beyond it are never
        // checked.
        checkLiteralKind(args[k].first, args[k].second, fn->kindOf(static_cast<int>(k)));
    }
    // Only the name changes to the SQLite one; the arguments are translated in order through expr
    // with the same collate flag.
    std::string s = std::string(fn->sqliteName) + "(";
    for (std::size_t k = 0; k < args.size(); ++k) {
        if (k) s += ", ";
        s += arg(k);
    }
    return s + ")";
}

}  // namespace fu::db::sql::translator
