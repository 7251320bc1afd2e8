// Conditions put into a statement's WHERE, so that SQLite reads (through the tables'
// indexes) only the rows a report may print instead of handing every row of a table to
// the formula.
//
// Each node gets two translations: one true for every row on which the node is True,
// one true for every row on which it is False (NOT swaps them; AND and OR combine them
// as De Morgan has it). Either may be "any row", where the dialect cannot answer the
// node; a row on which the node is Null needs neither, as it never selects. A
// translation is exact where it holds on no other rows.
#include <algorithm>

#include "platform/print/Formula.h"
#include "platform/print/FormulaNode.h"
#include "platform/system/TextCase.h"

namespace fu::print {

using formula::Node;

namespace {

using formula::Tok;
using fu::db::Variant;
using Op = Node::Op;

// The most texts one comparison of text may name: a text that folds in more ways than
// this is left to the per-row test.
constexpr std::size_t kMaxTextVariants = 64;

// A condition in the dialect; an empty text is "any row", never exact.
struct Piece {
    std::string sql;
    std::vector<Variant> params;
    bool exact = false;
};

Piece allOf(Piece a, Piece b) {
    Piece out;
    out.exact = a.exact && b.exact;
    for (Piece* p : {&a, &b}) {
        if (p->sql.empty()) continue;
        out.sql += (out.sql.empty() ? "" : " AND ") + p->sql;
        out.params.insert(out.params.end(), p->params.begin(), p->params.end());
    }
    return out;
}

Piece anyOf(Piece a, Piece b) {
    if (a.sql.empty() || b.sql.empty()) return {};
    Piece out;
    out.sql = "(" + a.sql + " OR " + b.sql + ")";
    out.params = std::move(a.params);
    out.params.insert(out.params.end(), b.params.begin(), b.params.end());
    out.exact = a.exact && b.exact;
    return out;
}

// The comparison that holds where `op` does not (on values that compare).
Tok complement(Tok op) {
    switch (op) {
        case Tok::Eq:
            return Tok::Ne;
        case Tok::Ne:
            return Tok::Eq;
        case Tok::Lt:
            return Tok::Ge;
        case Tok::Le:
            return Tok::Gt;
        case Tok::Gt:
            return Tok::Le;
        default:
            return Tok::Lt;
    }
}

// `a op b` read as `b op' a`.
Tok mirrored(Tok op) {
    switch (op) {
        case Tok::Lt:
            return Tok::Gt;
        case Tok::Le:
            return Tok::Ge;
        case Tok::Gt:
            return Tok::Lt;
        case Tok::Ge:
            return Tok::Le;
        default:
            return op;
    }
}

const char* sign(Tok op) {
    switch (op) {
        case Tok::Eq:
            return " = ";
        case Tok::Ne:
            return " <> ";
        case Tok::Lt:
            return " < ";
        case Tok::Le:
            return " <= ";
        case Tok::Gt:
            return " > ";
        default:
            return " >= ";
    }
}

// A constant operand: a literal, or a number with a minus before it.
std::optional<Variant> constantOf(const Node& n) {
    if (n.op == Op::Constant) return n.constant;
    if (n.op == Op::Negate && n.left && n.left->op == Op::Constant && n.type == ValueType::Number)
        return Variant(-n.left->constant.toDouble());
    return std::nullopt;
}

// A comparison of a field with a constant, the field first.
struct FieldComparison {
    const Node* field = nullptr;
    Variant constant;
    ValueType constantType = ValueType::Other;
    Tok op = Tok::Eq;
};

std::optional<FieldComparison> fieldComparison(const Node& n) {
    if (n.op != Op::Compare) return std::nullopt;
    FieldComparison c;
    std::optional<Variant> value;
    if (n.left->op == Op::Field && (value = constantOf(*n.right))) {
        c.field = n.left.get();
        c.constantType = n.right->type;
        c.op = n.compare;
    } else if (n.right->op == Op::Field && (value = constantOf(*n.left))) {
        c.field = n.right.get();
        c.constantType = n.left->type;
        c.op = mirrored(n.compare);
    } else {
        return std::nullopt;
    }
    c.constant = *value;
    return c;
}

bool isNumeric(ValueType t) { return t == ValueType::Number || t == ValueType::Currency; }

class Translator {
public:
    explicit Translator(const SqlRequest& request) : request_(request) {}

    // Holds on every row where n is True.
    Piece holds(const Node& n) { return translate(n, true); }

private:
    Piece translate(const Node& n, bool wantTrue) {
        switch (n.op) {
            case Op::Not:
                return translate(*n.left, !wantTrue);
            case Op::And:
                return wantTrue ? allOf(translate(*n.left, true), translate(*n.right, true))
                                : anyOf(translate(*n.left, false), translate(*n.right, false));
            case Op::Or:
                return wantTrue ? anyOf(translate(*n.left, true), translate(*n.right, true))
                                : allOf(translate(*n.left, false), translate(*n.right, false));
            case Op::Field: {
                // A yes/no field as a condition: kept as 1 and 0.
                if (n.type != ValueType::Boolean) return {};
                const auto column = request_.column(n.index);
                if (!column) return {};
                return Piece{*column + " = ?", {Variant(wantTrue)}, true};
            }
            case Op::Compare: {
                const auto c = fieldComparison(n);
                if (!c) return {};
                auto column = request_.column(c->field->index);
                if (!column) return {};
                const auto at = static_cast<std::size_t>(c->field->index);
                if (c->field->type == ValueType::Date && at < request_.unsought.size() && request_.unsought[at])
                    column = "+" + *column;
                return comparison(*column, c->field->type, wantTrue ? c->op : complement(c->op), c->constant,
                                  c->constantType);
            }
            default:
                return {};
        }
    }

    static Piece comparison(const std::string& column, ValueType type, Tok op, const Variant& value,
                            ValueType valueType) {
        if (type == ValueType::Date && valueType == ValueType::Date) return dateComparison(column, op, value);
        if (isNumeric(type) && isNumeric(valueType))
            return Piece{column + sign(op) + "?", {Variant(numberOf(value))}, true};
        if (type == ValueType::Boolean && valueType == ValueType::Boolean && (op == Tok::Eq || op == Tok::Ne))
            return Piece{column + sign(op) + "?", {value}, true};
        if (type == ValueType::Text && valueType == ValueType::Text && (op == Tok::Eq || op == Tok::Ne))
            return textComparison(column, op, value.toText());
        return {};
    }

    static double numberOf(const Variant& v) {
        if (v.kind() == Variant::Kind::Currency) return static_cast<double>(v.currencyScaled()) / 10000.0;
        return v.toDouble();
    }

    // Dates are kept as "yyyy-mm-dd hh:mm:ss", so text order is date order, and the
    // formula compares their date part: a day's first moment sorts after "yyyy-mm-dd"
    // and its last before "yyyy-mm-dd 99:99:99".
    static Piece dateComparison(const std::string& column, Tok op, const Variant& value) {
        const std::string first = value.toDate().date().toIso().substr(0, 10);
        const std::string last = first + " 99:99:99";
        switch (op) {
            case Tok::Ge:
                return Piece{column + " >= ?", {Variant(first)}, true};
            case Tok::Gt:
                return Piece{column + " > ?", {Variant(last)}, true};
            case Tok::Le:
                return Piece{column + " <= ?", {Variant(last)}, true};
            case Tok::Lt:
                return Piece{column + " < ?", {Variant(first)}, true};
            case Tok::Eq:
                return Piece{column + " >= ? AND " + column + " <= ?", {Variant(first), Variant(last)}, true};
            default:
                return Piece{"(" + column + " < ? OR " + column + " > ?)", {Variant(first), Variant(last)}, true};
        }
    }

    // Text compares without regard to case by Unicode's rules; the column compares by
    // NOCASE, which folds ASCII letters only: the statement names every text equal to
    // the value (its rows are tested again all the same).
    static Piece textComparison(const std::string& column, Tok op, const std::string& value) {
        // No stored text holds a NUL, and the engine refuses one as a value: such a text
        // is left to the per-row test, which finds no row equal to it.
        if (value.find('\0') != std::string::npos) return {};
        const auto variants = fu::sys::foldedVariants(value, kMaxTextVariants);
        if (!variants) return {};
        Piece p;
        std::string list;
        for (const auto& v : *variants) {
            list += list.empty() ? "?" : ", ?";
            p.params.emplace_back(v);
        }
        p.sql = (op == Tok::Eq ? "" : "NOT ") + std::string("(") + column + " IN (" + list + "))";
        return p;
    }

    const SqlRequest& request_;
};

// Whether every field a part reads has a column (and it names no formula field).
bool hasEveryColumn(const Node& part, const SqlRequest& request) {
    std::vector<bool> used;
    bool formulas = false;
    formula::collectFields(part, used, formulas);
    if (formulas) return false;
    for (std::size_t i = 0; i < used.size(); ++i)
        if (used[i] && !request.column(static_cast<int>(i))) return false;
    return true;
}

}  // namespace

ConditionSql Formula::toSql(const SqlRequest& request) const {
    ConditionSql out;
    out.answered.assign(parts_.size(), false);
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        if (i < request.leaveOut.size() && request.leaveOut[i]) continue;
        if (request.wholeParts && !hasEveryColumn(*parts_[i], request)) continue;
        Piece p = Translator(request).holds(*parts_[i]);
        if (p.sql.empty()) continue;
        out.where += (out.where.empty() ? "(" : " AND (") + p.sql + ")";
        out.params.insert(out.params.end(), p.params.begin(), p.params.end());
        out.answered[i] = p.exact;
    }
    return out;
}

namespace {

// The tightest day on one side (lower: from, else to) that the top-level parts comparing the
// field at `position` with a date let it have, and which parts those are; the day itself
// counts (> and < move the bound past the constant's day).
std::optional<DateBound> dateBound(const std::vector<const Node*>& parts, int position, bool lower) {
    std::optional<DateBound> bound;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto c = fieldComparison(*parts[i]);
        if (!c || c->field->index != position || c->field->type != ValueType::Date ||
            c->constantType != ValueType::Date)
            continue;
        fu::sys::DateTime day = c->constant.toDate().date();
        if (c->op == (lower ? Tok::Gt : Tok::Lt))
            day = day.addDays(lower ? 1 : -1);
        else if (c->op != (lower ? Tok::Ge : Tok::Le) && c->op != Tok::Eq)
            continue;
        if (!bound) bound = DateBound{day, std::vector<bool>(parts.size(), false)};
        bound->date = lower ? std::max(bound->date, day) : std::min(bound->date, day);
        bound->parts[i] = true;
    }
    return bound;
}

}  // namespace

std::optional<DateBound> Formula::lowerDateBound(int position) const { return dateBound(parts_, position, true); }

std::optional<DateBound> Formula::upperDateBound(int position) const { return dateBound(parts_, position, false); }

}  // namespace fu::print
