#pragma once

// The report engine's formula language: selection formulas and formula fields.
//
//   {Table.Field}            a field of a table (or view) of the report
//   {@Name}                  another formula field of the report
//   'text' "text"            text; '' inside '...' and "" inside "..." stand for one quote
//   12  3.5                  numbers
//   Date(2008,1,19)          a date (the only function)
//   True False               truth values
//   = <> < <= > >=           comparisons; AND, OR, NOT (AND binds tighter than OR)
//   + - * / &                arithmetic, and & (or + between texts) to join texts
//
// Keywords are read without regard to case, whitespace of any kind separates tokens.
// A formula is parsed and type-checked once, against the report's tables, and then
// evaluated per row. A Null field makes a comparison unknown (Null); AND and OR follow
// three-valued logic. Text compares without regard to case; dates compare on their
// date part.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Variant.h"
#include "platform/print/FormulaError.h"
#include "platform/print/ValueType.h"
#include "platform/system/DateTime.h"

namespace fu::print {

// Limits that keep a formula from costing without bound.
inline constexpr std::size_t kMaxFormulaLength = 65536;
inline constexpr int kMaxFormulaNesting = 64;

// What a formula may refer to, asked while it is parsed.
class FormulaScope {
public:
    struct Field {
        int column = -1;  // position in the rows the formula is evaluated on
        ValueType type = ValueType::Text;
    };
    virtual ~FormulaScope() = default;
    virtual bool hasTable(const std::string& table) const = 0;
    virtual std::optional<Field> field(const std::string& table, const std::string& field) const = 0;
    // A formula field by name: its index and result type; nothing when there is none
    // (or when using it would make formulas refer to themselves).
    virtual std::optional<std::pair<int, ValueType>> formula(const std::string& name) const {
        (void)name;
        return std::nullopt;
    }
};

// The row a formula is evaluated on, and the values of the other formula fields.
struct FormulaRow {
    const std::vector<fu::db::Variant>* values = nullptr;
    std::function<fu::db::Variant(int)> formula;
};

// What of a condition a statement's WHERE answers (Formula::toSql).
struct ConditionSql {
    std::string where;                    // in the SQL dialect; "" when no part can be put there
    std::vector<fu::db::Variant> params;  // for its "?", in order
    // By part (the parts joined by AND at the top, in order): the WHERE answers the part
    // exactly, so a row the statement gives need not be tested on it again.
    std::vector<bool> answered;
};

// How a condition is put into a statement.
struct SqlRequest {
    // The column of the field at a row position as the statement names it ("[Table].
    // [Field]"); nothing where the statement cannot compare it as the formula would (a
    // column of a view, whose values need not be kept as a table keeps them).
    std::function<std::optional<std::string>(int position)> column;
    // A part that reads a field without a column (or a formula field) is left out
    // whole, as selectsKnown passes over it, rather than put in as far as it goes.
    bool wholeParts = false;
    std::vector<bool> leaveOut;  // by part: parts not to put in
    // By position: date fields whose comparisons SQLite is not to answer through an
    // index of theirs (written "+column"), so that it reads the rows through the index
    // that serves the statement's order instead of seeking the range and sorting it.
    std::vector<bool> unsought;
};

// The earliest (or latest) date a condition lets a field have (Formula::lowerDateBound,
// upperDateBound).
struct DateBound {
    fu::sys::DateTime date;   // midnight
    std::vector<bool> parts;  // by part: the parts that set it
};

namespace formula {
struct Node;
}

class Formula {
public:
    // Parses and checks a formula; throws FormulaError. An empty or blank text gives
    // an empty formula (isEmpty()).
    static Formula parse(const std::string& text, const FormulaScope& scope);
    // A selection formula: as parse(), and the result must be a condition.
    static Formula parseCondition(const std::string& text, const FormulaScope& scope);

    Formula();
    ~Formula();
    Formula(Formula&&) noexcept;
    Formula& operator=(Formula&&) noexcept;
    Formula(const Formula&) = delete;
    Formula& operator=(const Formula&) = delete;

    bool isEmpty() const { return root_ == nullptr; }
    ValueType type() const { return type_; }
    // Whether any field of a row takes part (a formula without fields is a constant).
    bool usesRow() const { return usesRow_; }
    const std::string& text() const { return text_; }

    fu::db::Variant evaluate(const FormulaRow& row) const;
    // For conditions: true only when the result is True (Null and False do not select).
    // The parts marked in `answered` (by part, as ConditionSql has them) are taken as
    // True: the statement that gave the row answered them.
    bool selects(const FormulaRow& row, const std::vector<bool>& answered = {}) const;
    // For conditions, on a row that has only some of its fields (`known`, by position):
    // true when every part of the condition joined by AND at its top that reads known
    // fields alone (no formula field) is True; the other parts are passed over, and so
    // are those marked in `answered`.
    bool selectsKnown(const FormulaRow& row, const std::vector<bool>& known,
                      const std::vector<bool>& answered = {}) const;

    // Conditions in a statement. A part is put into the WHERE where the dialect can
    // answer it: comparisons of a field with a constant (a number, True or False, a
    // date, a text), joined by AND, OR and NOT; anything else counts as "may hold". A
    // row the formula selects is never left out by the WHERE (Nulls, dates kept as
    // "yyyy-mm-dd hh:mm:ss" and compared on their date part, and text compared without
    // regard to case by Unicode's rules, where SQLite's NOCASE knows ASCII only, are
    // translated so), and a part is marked answered only where the WHERE keeps exactly
    // the rows it selects (text never is: its rows are tested again). Values are bound.
    ConditionSql toSql(const SqlRequest& request) const;
    // The earliest date the parts joined by AND at the top let the field at `position`
    // have (its comparisons >=, > and = with a date); nothing when none sets one.
    std::optional<DateBound> lowerDateBound(int position) const;
    // The latest date the parts joined by AND at the top let the field have (its
    // comparisons <=, < and = with a date, on the date's day); nothing when none sets one.
    std::optional<DateBound> upperDateBound(int position) const;
    // Marks the positions of the row fields the formula reads itself (not through the
    // formula fields it names).
    void markFields(std::vector<bool>& used) const;

private:
    std::unique_ptr<formula::Node> root_;
    std::vector<const formula::Node*> parts_;  // the parts joined by AND at the top
    ValueType type_ = ValueType::Boolean;
    bool usesRow_ = false;
    std::string text_;
};

// A text as a formula string literal: in double quotes, each inner double quote doubled.
std::string quoteFormulaText(const std::string& text);

}  // namespace fu::print
