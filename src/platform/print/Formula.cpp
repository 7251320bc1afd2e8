/*
 * Turns formula text into a typed syntax tree and evaluates it against a row of column values.
 * parse checks the length, tokenizes, and runs a recursive-descent Parser (OR, AND, NOT,
 * comparison, +/-/&, * and /, unary, primary) that gives every node a ValueType and rejects
 * mismatched operands with a positioned FormulaError. Evaluation walks the tree with three-valued
 * logic: a Null operand makes arithmetic and comparisons Null, while AND and OR answer when one
 * side decides. The top-level AND parts are kept in parts_, so selects and selectsKnown can test
 * them one by one and skip parts already answered elsewhere.
 */
#include "platform/print/Formula.h"

#include <QString>

#include <cmath>
#include <cstdlib>

#include "platform/print/FormulaNode.h"
#include "platform/system/DateTime.h"
#include "platform/system/NumberRead.h"
#include "platform/system/TextCase.h"

namespace fu::print {

using formula::isBlank;
using formula::Node;
using formula::Tok;
using formula::Token;
using formula::tokenize;
using fu::db::Variant;

// Wraps text in double quotes and doubles each quote inside it, e.g. say "hi" becomes "say
// ""hi""".
std::string quoteFormulaText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

// ---------------------------------------------------------------------------------
// Syntax tree (FormulaNode.h)

namespace {

using Op = Node::Op;

bool isNumeric(ValueType t) { return t == ValueType::Number || t == ValueType::Currency; }

// Decides at parse time which operand types a comparison accepts: equal types except Other, any
// mix of Number and Currency, and Boolean with either numeric type.
bool comparable(ValueType a, ValueType b) {
    if (a == b) return a != ValueType::Other;
    if (isNumeric(a) && isNumeric(b)) return true;
    // True/False against numbers as the database keeps them (-1/0 and 0).
    if ((a == ValueType::Boolean && isNumeric(b)) || (b == ValueType::Boolean && isNumeric(a))) return true;
    return false;
}

// Describes a token for error messages, e.g. a field token with text Orders.Total reads
// {Orders.Total} and the end token reads as the end of the formula.
std::string tokenName(const Token& t) {
    switch (t.kind) {
        case Tok::End:
            return "the end of the formula";
        case Tok::Field:
            return "{" + t.text + "}";
        case Tok::FormulaRef:
            return "{@" + t.text + "}";
        case Tok::Text:
            return "the text '" + t.text + "'";
        default:
            return "'" + t.text + "'";
    }
}

// Recursive-descent parser with one method per precedence level, from lowest (orExpr) to highest
// (primary). Every node carries its result type, so type errors surface before any row is
// evaluated. i_ is the cursor into the tokens, depth_ counts the nesting checked against
// kMaxFormulaNesting, and usesRow_ records whether any field or formula reference was seen.
class Parser {
public:
    Parser(const std::vector<Token>& tokens, const FormulaScope& scope) : t_(tokens), scope_(scope) {}

    // After orExpr returns, any token but End is left over, e.g. in {A.x} = 1 {A.y} = 2 parsing
    // stops at the second field, which is reported as lacking an AND or OR before it.
    std::unique_ptr<Node> parseAll(bool& usesRow) {
        auto n = orExpr();
        if (peek().kind == Tok::RParen) throw FormulaError("this ')' has no '(' to close", peek().pos);
        if (peek().kind != Tok::End)
            throw FormulaError(tokenName(peek()) + " cannot follow here; an AND or OR is missing before it",
                               peek().pos);
        usesRow = usesRow_;
        return n;
    }

private:
    const Token& peek() const { return t_[i_]; }
    // Advances the cursor except at the last token, which stays current for any later peek.
    const Token& take() { return t_[i_ < t_.size() - 1 ? i_++ : i_]; }
    bool isWord(const char* w) const {
        return peek().kind == Tok::Word && fu::sys::equalsIgnoringAsciiCase(peek().text, w);
    }

    // Counts recursion that does not move down a precedence level (NOT, a unary sign,
    // parentheses). Entering increments depth_ and throws past kMaxFormulaNesting; leaving
    // decrements it, also while an error unwinds.
    struct Depth {
        explicit Depth(Parser& p, std::size_t pos) : p_(p) {
            if (++p_.depth_ > kMaxFormulaNesting)
                throw FormulaError(
                    "the formula is nested more than " + std::to_string(kMaxFormulaNesting) + " levels deep", pos);
        }
        ~Depth() { --p_.depth_; }
        Parser& p_;
    };

    // Builds a node with its operator, result type and up to two children, whose ownership is
    // moved in.
    static std::unique_ptr<Node> make(Op op, ValueType type, std::unique_ptr<Node> l = {},
                                      std::unique_ptr<Node> r = {}) {
        auto n = std::make_unique<Node>();
        n->op = op;
        n->type = type;
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }

    // Rejects a non-Boolean operand of AND, OR or NOT, naming the connector at its position.
    void needCondition(const Node& n, const std::string& what, std::size_t pos) {
        if (n.type != ValueType::Boolean)
            throw FormulaError(what + " needs a condition (true or false), not " + describeType(n.type), pos);
    }

    // An operand must follow a connector or an operator.
    void needOperand(const Token& after) {
        const Token& n = peek();
        if (n.kind == Tok::End)
            throw FormulaError("the formula ends after " + tokenName(after) + "; a value is missing", n.pos);
        // A ')', a comma, AND or OR where an operand should start means the operand was left out,
        // e.g. 1 + ).
        if (n.kind == Tok::RParen || n.kind == Tok::Comma ||
            (n.kind == Tok::Word &&
             (fu::sys::equalsIgnoringAsciiCase(n.text, "AND") || fu::sys::equalsIgnoringAsciiCase(n.text, "OR"))))
            throw FormulaError("a value is missing after " + tokenName(after), n.pos);
    }

    // Left-associative: a OR b OR c builds Or(Or(a,b),c). Both sides are type-checked only after
    // the right side is parsed, so an error inside the right operand is reported first.
    std::unique_ptr<Node> orExpr() {
        auto l = andExpr();
        while (isWord("OR")) {
            const Token op = take();
            needOperand(op);
            auto r = andExpr();
            needCondition(*l, "OR", op.pos);
            needCondition(*r, "OR", op.pos);
            l = make(Op::Or, ValueType::Boolean, std::move(l), std::move(r));
        }
        return l;
    }

    // Binds tighter than OR, so a OR b AND c parses as a OR (b AND c); chains build to the left as
    // in orExpr.
    std::unique_ptr<Node> andExpr() {
        auto l = notExpr();
        while (isWord("AND")) {
            const Token op = take();
            needOperand(op);
            auto r = notExpr();
            needCondition(*l, "AND", op.pos);
            needCondition(*r, "AND", op.pos);
            l = make(Op::And, ValueType::Boolean, std::move(l), std::move(r));
        }
        return l;
    }

    // NOT takes another NOT or a comparison, so NOT a = 1 negates the whole comparison; Depth
    // bounds chains such as NOT NOT NOT.
    std::unique_ptr<Node> notExpr() {
        if (isWord("NOT")) {
            const Token op = take();
            Depth d(*this, op.pos);
            needOperand(op);
            auto operand = notExpr();
            needCondition(*operand, "NOT", op.pos);
            return make(Op::Not, ValueType::Boolean, std::move(operand));
        }
        return compareExpr();
    }

    static bool isCompare(Tok k) {
        return k == Tok::Eq || k == Tok::Ne || k == Tok::Lt || k == Tok::Le || k == Tok::Gt || k == Tok::Ge;
    }

    // At most one comparison per level: a = b = c is rejected instead of being read as (a = b) =
    // c. The operator kind is stored in compare for eval to pick the test.
    std::unique_ptr<Node> compareExpr() {
        auto l = addExpr();
        if (!isCompare(peek().kind)) return l;
        const Token op = take();
        needOperand(op);
        auto r = addExpr();
        if (!comparable(l->type, r->type))
            throw FormulaError(describeType(l->type) + " cannot be compared with " + describeType(r->type), op.pos);
        if (isCompare(peek().kind))
            throw FormulaError("comparisons cannot be chained; join them with AND or OR", peek().pos);
        auto n = make(Op::Compare, ValueType::Boolean, std::move(l), std::move(r));
        n->compare = op.kind;
        return n;
    }

    // Picks the operation from the operand types: & always joins texts, + joins when both sides
    // are Text, numbers add or subtract, a date plus or minus a number stays a date, and date
    // minus date gives a day count; every other pairing is an error.
    std::unique_ptr<Node> addExpr() {
        auto l = mulExpr();
        while (peek().kind == Tok::Plus || peek().kind == Tok::Minus || peek().kind == Tok::Amp) {
            const Token op = take();
            needOperand(op);
            auto r = mulExpr();
            ValueType type;
            Op kind;
            if (op.kind == Tok::Amp ||
                (op.kind == Tok::Plus && l->type == ValueType::Text && r->type == ValueType::Text)) {
                if (l->type == ValueType::Other || r->type == ValueType::Other)
                    throw FormulaError("a picture or binary value cannot be joined to a text", op.pos);
                kind = Op::Concat;
                type = ValueType::Text;
            } else if (isNumeric(l->type) && isNumeric(r->type)) {
                kind = op.kind == Tok::Plus ? Op::Add : Op::Subtract;
                // Currency only when both sides are Currency, e.g. Currency + Number gives Number.
                type = l->type == ValueType::Currency && r->type == ValueType::Currency ? ValueType::Currency
                                                                                        : ValueType::Number;
            } else if (l->type == ValueType::Date && isNumeric(r->type)) {
                kind = op.kind == Tok::Plus ? Op::Add : Op::Subtract;
                type = ValueType::Date;
            } else if (op.kind == Tok::Minus && l->type == ValueType::Date && r->type == ValueType::Date) {
                kind = Op::Subtract;
                type = ValueType::Number;
            } else {
                throw FormulaError(
                    "'" + op.text + "' cannot work on " + describeType(l->type) + " and " + describeType(r->type),
                    op.pos);
            }
            l = make(kind, type, std::move(l), std::move(r));
        }
        return l;
    }

    // * and / bind tighter than + and - and always give Number, even for two Currency operands.
    std::unique_ptr<Node> mulExpr() {
        auto l = unary();
        while (peek().kind == Tok::Star || peek().kind == Tok::Slash) {
            const Token op = take();
            needOperand(op);
            auto r = unary();
            if (!isNumeric(l->type) || !isNumeric(r->type))
                throw FormulaError(
                    "'" + op.text + "' needs numbers, not " + describeType(l->type) + " and " + describeType(r->type),
                    op.pos);
            l = make(op.kind == Tok::Star ? Op::Multiply : Op::Divide, ValueType::Number, std::move(l), std::move(r));
        }
        return l;
    }

    // Leading signs may repeat (- -1) within the Depth limit. + only checks that the operand is
    // numeric and returns it unchanged; - keeps the operand's type, so Currency stays Currency.
    std::unique_ptr<Node> unary() {
        if (peek().kind == Tok::Minus || peek().kind == Tok::Plus) {
            const Token op = take();
            Depth d(*this, op.pos);
            needOperand(op);
            auto operand = unary();
            if (!isNumeric(operand->type))
                throw FormulaError("'" + op.text + "' needs a number, not " + describeType(operand->type), op.pos);
            if (op.kind == Tok::Plus) return operand;
            const ValueType type = operand->type;
            return make(Op::Negate, type, std::move(operand));
        }
        return primary();
    }

    std::unique_ptr<Node> constant(Variant v, ValueType type) {
        auto n = make(Op::Constant, type);
        n->constant = std::move(v);
        return n;
    }

    // Reads one Date() argument: an optional minus, then a whole number of at most six characters,
    // e.g. -3 gives -3. Fractions, longer numbers and other tokens are rejected; the date as a
    // whole is checked in primary.
    int dateArgument(const char* what) {
        const Token& t = peek();
        bool negative = false;
        std::size_t pos = t.pos;
        if (t.kind == Tok::Minus) {
            negative = true;
            take();
        }
        const Token& n = peek();
        if (n.kind != Tok::Number || n.text.find('.') != std::string::npos || n.text.size() > 6)
            throw FormulaError(std::string("Date() needs a whole number for the ") + what + ", not " + tokenName(n),
                               n.pos);
        take();
        const int v = static_cast<int>(fu::sys::readWholeNumber(n.text, 0, 999999).value_or(0));
        (void)pos;
        return negative ? -v : v;
    }

    // Consumes a token of the wanted kind or throws, telling an early end of the formula apart
    // from a wrong token.
    void expect(Tok kind, const std::string& what) {
        if (peek().kind != kind) {
            if (peek().kind == Tok::End)
                throw FormulaError("the formula ends where " + what + " is missing", peek().pos);
            throw FormulaError(what + " is missing before " + tokenName(peek()), peek().pos);
        }
        take();
    }

    // Handles literals, parentheses, field and formula references, and the words TRUE, FALSE and
    // Date(y,m,d); any other token here means a value is missing.
    std::unique_ptr<Node> primary() {
        const Token t = peek();
        switch (t.kind) {
            case Tok::End:
                throw FormulaError("the formula ends where a value is missing", t.pos);
            case Tok::Text:
                take();
                return constant(Variant(t.text), ValueType::Text);
            case Tok::Number:
                take();
                return constant(Variant(t.number), ValueType::Number);
            case Tok::LParen: {
                take();
                Depth d(*this, t.pos);
                // Empty parentheses are rejected; the inner expression restarts at orExpr, so any
                // precedence fits inside.
                if (peek().kind == Tok::RParen) throw FormulaError("the parentheses hold nothing", t.pos);
                auto inner = orExpr();
                if (peek().kind != Tok::RParen) {
                    if (peek().kind == Tok::End) throw FormulaError("this '(' is not closed", t.pos);
                    throw FormulaError(
                        tokenName(peek()) + " cannot follow here; an AND, OR or ')' is missing before it", peek().pos);
                }
                take();
                return inner;
            }
            case Tok::Field: {
                take();
                return fieldNode(t);
            }
            case Tok::FormulaRef: {
                take();
                // The scope gives the referenced formula's index and result type; the node takes
                // that type, so the parent's type checks apply to the reference.
                const auto f = scope_.formula(t.text);
                if (!f)
                    throw FormulaError("there is no formula field named '" + t.text + "' that can be used here", t.pos);
                usesRow_ = true;
                auto n = make(Op::FormulaRef, f->second);
                n->index = f->first;
                return n;
            }
            case Tok::Word: {
                if (fu::sys::equalsIgnoringAsciiCase(t.text, "TRUE") ||
                    fu::sys::equalsIgnoringAsciiCase(t.text, "FALSE")) {
                    take();
                    return constant(Variant(fu::sys::equalsIgnoringAsciiCase(t.text, "TRUE")), ValueType::Boolean);
                }
                // Date counts as the function only when '(' follows; both tokens are consumed,
                // then year, month and day are read, separated by commas.
                if (fu::sys::equalsIgnoringAsciiCase(t.text, "DATE") && t_[i_ + 1].kind == Tok::LParen) {
                    take();
                    take();
                    const int y = dateArgument("year");
                    expect(Tok::Comma, "a ',' after the year");
                    const int m = dateArgument("month");
                    expect(Tok::Comma, "a ',' after the month");
                    const int d = dateArgument("day");
                    // When ')' is missing, expect reports it; when it is there, take consumes it.
                    if (peek().kind != Tok::RParen) expect(Tok::RParen, "the ')' that closes Date(");
                    take();
                    // A year outside 100..9999 or a day the month does not have is refused,
                    // pointing at the word Date.
                    if (y < 100 || y > 9999 || !fu::sys::DateTime::isValidDate(y, m, d))
                        throw FormulaError("Date(" + std::to_string(y) + "," + std::to_string(m) + "," +
                                               std::to_string(d) + ") is not a valid date",
                                           t.pos);
                    return constant(Variant(fu::sys::DateTime::fromParts(y, m, d)), ValueType::Date);
                }
                if (fu::sys::equalsIgnoringAsciiCase(t.text, "AND") || fu::sys::equalsIgnoringAsciiCase(t.text, "OR"))
                    throw FormulaError("'" + t.text + "' has no condition before it", t.pos);
                if (t_[i_ + 1].kind == Tok::LParen)
                    throw FormulaError("'" + t.text + "' is not a function the formula offers (Date is the only one)",
                                       t.pos);
                throw FormulaError("'" + t.text + "' is not a value the formula understands (text needs quotes)",
                                   t.pos);
            }
            case Tok::RParen:
                throw FormulaError("a value is missing before this ')'", t.pos);
            default:
                throw FormulaError("a value is missing before " + tokenName(t), t.pos);
        }
    }

    // Tries the dots left to right, so for {a.b.c} it asks table a for field b.c, then table a.b
    // for field c, and takes the first split whose table exists and has the field. The node keeps
    // the field's column index and type.
    std::unique_ptr<Node> fieldNode(const Token& t) {
        const std::string& inner = t.text;
        // Table names may hold dots of their own: try each split, the table must exist.
        bool anyTable = false;
        for (std::size_t dot = inner.find('.'); dot != std::string::npos; dot = inner.find('.', dot + 1)) {
            const std::string table = inner.substr(0, dot), field = inner.substr(dot + 1);
            if (!scope_.hasTable(table)) continue;
            anyTable = true;
            if (auto f = scope_.field(table, field)) {
                usesRow_ = true;
                auto n = make(Op::Field, f->type);
                n->index = f->column;
                return n;
            }
        }
        // No split matched: the error tells apart a missing dot, no known table, and a known table
        // lacking the field.
        const auto dot = inner.find('.');
        if (dot == std::string::npos)
            throw FormulaError("{" + inner + "} does not name a table and a field as {Table.Field}", t.pos);
        if (!anyTable)
            throw FormulaError("there is no table named '" + inner.substr(0, dot) + "' in this report", t.pos);
        const auto last = inner.find('.');
        throw FormulaError(
            "the table '" + inner.substr(0, last) + "' has no field named '" + inner.substr(last + 1) + "'", t.pos);
    }

    // References only: the token list and scope must outlive the parser.
    const std::vector<Token>& t_;
    const FormulaScope& scope_;
    std::size_t i_ = 0;
    int depth_ = 0;
    bool usesRow_ = false;
};

// ---------------------------------------------------------------------------------
// Evaluation

ValueType kindType(const Variant& v) {
    switch (v.kind()) {
        case Variant::Kind::Boolean:
            return ValueType::Boolean;
        case Variant::Kind::Long:
        case Variant::Kind::Double:
            return ValueType::Number;
        case Variant::Kind::Currency:
            return ValueType::Currency;
        case Variant::Kind::Date:
            return ValueType::Date;
        case Variant::Kind::Text:
            return ValueType::Text;
        default:
            return ValueType::Other;
    }
}

// Booleans read as -1 and 0, as the database keeps them, and currency from its ten-thousandths,
// e.g. scaled 12345 gives 1.2345; text and other kinds read as 0.
double asNumber(const Variant& v) {
    switch (v.kind()) {
        case Variant::Kind::Boolean:
            return v.toBool() ? -1.0 : 0.0;
        case Variant::Kind::Long:
            return static_cast<double>(v.toLong());
        case Variant::Kind::Currency:
            return static_cast<double>(v.currencyScaled()) / 10000.0;
        case Variant::Kind::Double:
            return v.toDouble();
        default:
            return 0.0;
    }
}

// A stored value read as a date: the engine hands dates as dates, or as their text.
std::optional<fu::sys::DateTime> asDate(const Variant& v) {
    if (v.kind() == Variant::Kind::Date) return v.toDate();
    if (v.kind() == Variant::Kind::Text) return fu::sys::DateTime::fromIso(v.toText());
    return std::nullopt;
}

// -1, 0, 1; nullopt when the values cannot be compared (Null, or an unreadable value).
std::optional<int> compareValues(const Variant& a, const Variant& b, ValueType ta, ValueType tb) {
    if (a.isNull() || b.isNull()) return std::nullopt;
    // Dates are compared by their date() parts; if either side cannot be read as a date, the
    // answer is unknown.
    if (ta == ValueType::Date && tb == ValueType::Date) {
        const auto da = asDate(a), db = asDate(b);
        if (!da || !db) return std::nullopt;
        const auto x = da->date(), y = db->date();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // Texts compare ignoring case, e.g. 'abc' = 'ABC' holds.
    if (ta == ValueType::Text && tb == ValueType::Text) {
        const int c =
            QString::fromStdString(a.toText()).compare(QString::fromStdString(b.toText()), Qt::CaseInsensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Currency compares exactly on its scaled integers, not as doubles.
    if (ta == ValueType::Currency && tb == ValueType::Currency) {
        const auto x = a.currencyScaled(), y = b.currencyScaled();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (ta == ValueType::Boolean && tb == ValueType::Boolean) {
        const int x = a.toBool() ? -1 : 0, y = b.toBool() ? -1 : 0;
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // Mixed types (Number with Currency, or Boolean with a number) fall back to doubles; Boolean
    // true is -1, so TRUE < 0 holds.
    const double x = asNumber(a), y = asNumber(b);
    if (std::isnan(x) || std::isnan(y)) return std::nullopt;
    return x < y ? -1 : (y < x ? 1 : 0);
}

// Null joins as an empty text, so 'a' & Null gives 'a' rather than Null; Date-typed values print
// as short dates when they can be read as dates.
std::string asText(const Variant& v, ValueType t) {
    if (v.isNull()) return "";
    if (t == ValueType::Date) {
        if (auto d = asDate(v)) return d->toShortDate();
    }
    return v.toText();
}

Variant eval(const Node& n, const FormulaRow& row);

// Reads a condition as yes, no or unknown (nullopt for Null).
std::optional<bool> truth(const Node& n, const FormulaRow& row) {
    const Variant v = eval(n, row);
    if (v.isNull()) return std::nullopt;
    return v.toBool();
}

Variant arithmetic(const Node& n, const FormulaRow& row) {
    const Variant a = eval(*n.left, row), b = eval(*n.right, row);
    // Any Null operand makes the result Null. Currency sums and differences overflowing int64 also
    // give Null.
    if (a.isNull() || b.isNull()) return Variant();
    if (n.type == ValueType::Currency) {
        // Exact: currency amounts add and subtract in ten-thousandths.
        const std::int64_t x = a.currencyScaled(), y = b.currencyScaled();
        std::int64_t r = 0;
        if (n.op == Op::Add ? __builtin_add_overflow(x, y, &r) : __builtin_sub_overflow(x, y, &r)) return Variant();
        return Variant::currencyFromScaled(r);
    }
    // Date minus date: the count daysUntil gives from the right date to the left one.
    if (n.left->type == ValueType::Date && n.right->type == ValueType::Date) {
        const auto x = asDate(a), y = asDate(b);
        if (!x || !y) return Variant();
        return Variant(static_cast<double>(y->date().daysUntil(x->date())));
    }
    // The day count is cut toward zero, e.g. date + 2.7 adds 2 days and date - 2.7 subtracts 2;
    // counts that are not finite or exceed 3,000,000 days give Null.
    if (n.type == ValueType::Date) {
        const auto d = asDate(a);
        const double days = asNumber(b);
        if (!d || !std::isfinite(days) || std::fabs(days) > 3.0e6) return Variant();
        const auto whole = static_cast<std::int64_t>(std::trunc(days));
        return Variant(d->addDays(n.op == Op::Add ? whole : -whole));
    }
    const double x = asNumber(a), y = asNumber(b);
    double r = 0;
    switch (n.op) {
        case Op::Add:
            r = x + y;
            break;
        case Op::Subtract:
            r = x - y;
            break;
        case Op::Multiply:
            r = x * y;
            break;
        default:
            // Division by zero gives Null, as does any non-finite result such as an overflow to
            // infinity.
            if (y == 0.0) return Variant();
            r = x / y;
    }
    if (!std::isfinite(r)) return Variant();
    return Variant(r);
}

// Evaluates one node for one row. Null means unknown and spreads upward, except where AND or OR is
// decided by the other side, and in text joining.
Variant eval(const Node& n, const FormulaRow& row) {
    switch (n.op) {
        case Op::Constant:
            return n.constant;
        case Op::Field: {
            // No values, or an index outside them, reads as Null.
            if (!row.values || n.index < 0 || static_cast<std::size_t>(n.index) >= row.values->size()) return Variant();
            const Variant& v = (*row.values)[static_cast<std::size_t>(n.index)];
            // A value of another kind than the column promised counts as unknown.
            if (v.isNull()) return v;
            const ValueType k = kindType(v);
            // Numeric kinds stand in for each other, and a text that reads as a date counts as a
            // date.
            if (k == n.type || (isNumeric(k) && isNumeric(n.type)) || (n.type == ValueType::Date && asDate(v)))
                return v;
            // Otherwise a Text column takes the value's text, a Boolean column takes a number as
            // true when it is non-zero, and every other mismatch is Null.
            if (n.type == ValueType::Text) return Variant(v.toText());
            if (n.type == ValueType::Boolean && isNumeric(k)) return Variant(asNumber(v) != 0.0);
            return Variant();
        }
        case Op::FormulaRef:
            // Formula references are answered by the row's callback with the formula's index;
            // without a callback they are Null.
            return row.formula ? row.formula(n.index) : Variant();
        case Op::Not: {
            const auto v = truth(*n.left, row);
            return v ? Variant(!*v) : Variant();
        }
        // Three-valued AND: a known false on either side gives false even when the other side is
        // Null; otherwise any Null gives Null. The right side is evaluated only when the left is
        // not false.
        case Op::And: {
            const auto a = truth(*n.left, row);
            if (a && !*a) return Variant(false);
            const auto b = truth(*n.right, row);
            if (b && !*b) return Variant(false);
            if (!a || !b) return Variant();
            return Variant(true);
        }
        // Three-valued OR: a known true on either side gives true; otherwise any Null gives Null,
        // and only two falses give false.
        case Op::Or: {
            const auto a = truth(*n.left, row);
            if (a && *a) return Variant(true);
            const auto b = truth(*n.right, row);
            if (b && *b) return Variant(true);
            if (!a || !b) return Variant();
            return Variant(false);
        }
        case Op::Compare: {
            const auto c = compareValues(eval(*n.left, row), eval(*n.right, row), n.left->type, n.right->type);
            if (!c) return Variant();
            switch (n.compare) {
                case Tok::Eq:
                    return Variant(*c == 0);
                case Tok::Ne:
                    return Variant(*c != 0);
                case Tok::Lt:
                    return Variant(*c < 0);
                case Tok::Le:
                    return Variant(*c <= 0);
                case Tok::Gt:
                    return Variant(*c > 0);
                default:
                    return Variant(*c >= 0);
            }
        }
        // Currency negates exactly, and INT64_MIN, which has no positive counterpart, gives Null;
        // other numbers negate as doubles.
        case Op::Negate: {
            const Variant v = eval(*n.left, row);
            if (v.isNull()) return v;
            if (n.type == ValueType::Currency) {
                const std::int64_t s = v.currencyScaled();
                if (s == INT64_MIN) return Variant();
                return Variant::currencyFromScaled(-s);
            }
            return Variant(-asNumber(v));
        }
        case Op::Concat:
            return Variant(asText(eval(*n.left, row), n.left->type) + asText(eval(*n.right, row), n.right->type));
        default:
            return arithmetic(n, row);
    }
}

}  // namespace

Formula::Formula() = default;
Formula::~Formula() = default;
Formula::Formula(Formula&&) noexcept = default;
Formula& Formula::operator=(Formula&&) noexcept = default;

// Text longer than kMaxFormulaLength is refused with a position just past the limit. Blank text
// gives a formula with no root, which evaluates to Null and selects every row. After parsing, the
// result type and the top-level AND parts are recorded.
Formula Formula::parse(const std::string& text, const FormulaScope& scope) {
    Formula f;
    f.text_ = text;
    if (text.size() > kMaxFormulaLength)
        throw FormulaError("the formula is longer than " + std::to_string(kMaxFormulaLength) + " characters",
                           kMaxFormulaLength + 1);
    if (isBlank(text)) return f;
    const auto tokens = tokenize(text);
    Parser p(tokens, scope);
    f.root_ = p.parseAll(f.usesRow_);
    f.type_ = f.root_->type;
    formula::conjuncts(*f.root_, f.parts_);
    return f;
}

// Same as parse, but the result must be Boolean; an empty formula passes as a condition that
// selects every row.
Formula Formula::parseCondition(const std::string& text, const FormulaScope& scope) {
    Formula f = parse(text, scope);
    if (!f.isEmpty() && f.type_ != ValueType::Boolean)
        throw FormulaError("a selection formula must be a condition (true or false), not " + describeType(f.type_), 1);
    return f;
}

Variant Formula::evaluate(const FormulaRow& row) const {
    if (!root_) return Variant();
    return eval(*root_, row);
}

// With no answered list, the whole tree is evaluated and Null counts as not selected. Otherwise
// each top-level AND part not marked answered must be true, e.g. for A AND B AND C with answered
// {true}, only B and C are tested; a Null or false part rejects the row.
bool Formula::selects(const FormulaRow& row, const std::vector<bool>& answered) const {
    if (!root_) return true;
    if (answered.empty()) {
        const Variant v = eval(*root_, row);
        return !v.isNull() && v.toBool();
    }
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        if (i < answered.size() && answered[i]) continue;
        const auto v = truth(*parts_[i], row);
        if (!v || !*v) return false;
    }
    return true;
}

namespace formula {

// Marks every column index the subtree reads, growing used as needed, and sets formulas on meeting
// a formula reference; entries are only ever set, never cleared.
void collectFields(const Node& n, std::vector<bool>& used, bool& formulas) {
    if (n.op == Op::Field && n.index >= 0) {
        if (static_cast<std::size_t>(n.index) >= used.size()) used.resize(static_cast<std::size_t>(n.index) + 1);
        used[static_cast<std::size_t>(n.index)] = true;
    }
    if (n.op == Op::FormulaRef) formulas = true;
    if (n.left) collectFields(*n.left, used, formulas);
    if (n.right) collectFields(*n.right, used, formulas);
}

// Flattens nested ANDs into their operands from left to right, e.g. (A AND B) AND C gives A, B, C;
// any other node, OR included, is a single part.
void conjuncts(const Node& n, std::vector<const Node*>& out) {
    if (n.op == Op::And) {
        conjuncts(*n.left, out);
        conjuncts(*n.right, out);
    } else {
        out.push_back(&n);
    }
}

}  // namespace formula

using formula::collectFields;
using formula::conjuncts;

// Tests only the parts that use no formula reference and whose every column is marked in known;
// other parts are passed over, so a row is rejected only when an answerable part is false or Null.
// E.g. with known {true,false}, a part on column 0 is tested and a part on column 1 is skipped.
// Parts already answered are skipped as in selects.
bool Formula::selectsKnown(const FormulaRow& row, const std::vector<bool>& known,
                           const std::vector<bool>& answered) const {
    for (std::size_t p = 0; p < parts_.size(); ++p) {
        if (p < answered.size() && answered[p]) continue;
        const Node* part = parts_[p];
        std::vector<bool> used;
        bool formulas = false;
        collectFields(*part, used, formulas);
        bool answerable = !formulas;
        for (std::size_t i = 0; answerable && i < used.size(); ++i)
            answerable = !used[i] || (i < known.size() && known[i]);
        if (!answerable) continue;
        const auto v = truth(*part, row);
        if (!v || !*v) return false;
    }
    return true;
}

// Adds this formula's columns to used; whether the formula reads formula references is not
// reported.
void Formula::markFields(std::vector<bool>& used) const {
    bool formulas = false;
    if (root_) collectFields(*root_, used, formulas);
}

}  // namespace fu::print
