#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/Constants.h"
#include "platform/system/NumberRead.h"
#include "shared/FieldValues.h"

namespace fu::ado {
class Recordset;
}
namespace fu::dao {
class Recordset;
}
namespace fu::forms {
class Control;
class DataControl;
class Form;
}  // namespace fu::forms

// How a field's value is shown in its control and what the control stores.
struct FieldKind {
    enum class Rule {
        Bound,     // the window's data control shows it and writes each change into the pending edit
        Shown,     // FieldValues::ShownText, or in the line's format; never stored (the ID, a stamp)
        Text,      // its text; an empty box by `empty`
        Date,      // M/d/yyyy; a typed date, Null when empty
        Number,    // NumberText with at most `decimals` places; TypedNumber, an empty box by `empty`
        Whole,     // its text; a whole number within [min, max] by `reads`, an empty box by `empty`
        Money,     // ExactText; TypedMoney as currency, 0 when empty (never Null)
        Quantity,  // ExactText; TypedNumber, an empty box by `empty`
        Password,  // always shown empty; typed text stores a new hash entry, an empty box keeps the stored one
        Flag,      // a check box: checked for a true value; stores whether it is checked (never Null)
        Option,    // an option button standing for the text `value`: set when the field holds it (the
                   // group's `otherwise` button also when the field holds no other button's value);
                   // stores its value when set, nothing when not (another button of the group stores)
    };
    // What a typed number must look like to pass the field's check (see FieldLine::invalid).
    // A Whole reads Number (the whole-number reader: blanks around and a sign allowed) or
    // Digits, and stores only what it reads; a Number reading Amount stores a text of
    // blanks only as 0.
    enum class Reads {
        Number,   // FieldValues::TypedNumber (amounts as the program shows them included)
        Decimal,  // digits with at most one decimal point (FieldValues::IsDecimalNumber)
        Digits,   // digits only (FieldValues::IsDigits)
        Amount,   // FieldValues::TypedAmount: TypedNumber, or blanks only (0)
    };

    Rule rule = Rule::Bound;
    FieldValues::EmptyBox empty = FieldValues::EmptyBox::Null;
    int decimals = 0;
    std::int64_t min = 0;
    std::int64_t max = 0;
    Reads reads = Reads::Number;
    std::string_view value{};
    bool otherwise = false;

    static constexpr FieldKind Bound(Reads reads = Reads::Number) {
        return {Rule::Bound, FieldValues::EmptyBox::Null, 0, 0, 0, reads};
    }
    static constexpr FieldKind Shown() { return {Rule::Shown}; }
    static constexpr FieldKind Text(FieldValues::EmptyBox empty = FieldValues::EmptyBox::Null) {
        return {Rule::Text, empty};
    }
    static constexpr FieldKind Date() { return {Rule::Date}; }
    static constexpr FieldKind Number(int decimals, FieldValues::EmptyBox empty = FieldValues::EmptyBox::Null,
                                      Reads reads = Reads::Number) {
        return {Rule::Number, empty, decimals, 0, 0, reads};
    }
    static constexpr FieldKind Whole(std::int64_t min, std::int64_t max,
                                     FieldValues::EmptyBox empty = FieldValues::EmptyBox::Null,
                                     Reads reads = Reads::Number) {
        return {Rule::Whole, empty, 0, min, max, reads};
    }
    static constexpr FieldKind Money() { return {Rule::Money, FieldValues::EmptyBox::Zero}; }
    static constexpr FieldKind Quantity(FieldValues::EmptyBox empty) { return {Rule::Quantity, empty}; }
    static constexpr FieldKind Password() { return {Rule::Password, FieldValues::EmptyBox::Keep}; }
    static constexpr FieldKind Flag() { return {Rule::Flag}; }
    static constexpr FieldKind Option(std::string_view value, bool otherwise = false) {
        FieldKind kind{Rule::Option};
        kind.value = value;
        kind.otherwise = otherwise;
        return kind;
    }
};

// A message box a check shows: its text and its buttons and icon. An empty text: no check.
struct FieldMessage {
    std::string_view text;
    int buttons = fu::forms::MbCritical;
};

// One field of a detail window: a control, the column of the window's row it shows, its
// kind, a masked box's display format, and its checks.
struct FieldLine {
    // The control's given name; "Name(i)" for element i of a control array.
    std::string_view control;
    std::string_view column;
    FieldKind kind;
    // A masked box's display format (the box keeps its value apart from it); for a Shown
    // line on any other control, the format its value is shown in
    // (FieldValues::FormattedText: a time as "m/d/yy h:nn AM/PM").
    std::string_view format{};
    // An empty box is refused with this message; none: the box may stay empty.
    FieldMessage required{};
    // A text that is no value of the kind (a number by `reads`, a whole number in range,
    // an amount) is refused with this message; none: not checked. A date is always checked
    // by the program's date rule (GenericTools::ValidateDate), with its own messages.
    FieldMessage invalid{};
};

// A detail window's fields, declared once in a table of one line per field:
//
//   constexpr FieldLine kFields[] = {
//       // control      column       kind
//       {"Text1",       "ID",        FieldKind::Shown()},
//       {"MaskedEdit1", "Mileage",   FieldKind::Number(6, EmptyBox::Zero, FieldKind::Reads::Decimal), "#####0.0",
//        {"You forgot to fill in the mileage."}, {"The mileage is not numeric. Please check."}},
//       {"Text8",       "Date",      FieldKind::Date()},
//       {"Text3",       "Notes",     FieldKind::Text()},
//   };
//   SetFields(kFields);   // the detail window bases keep the table (DetailFormBase)
//
// The kit then shows the row in the controls (Show), stores the controls into the row
// (Store) and runs the fields' checks (Check), for DAO and ADO records alike; Bound rows
// it binds to the window's data control instead (Bind). A control shows a value as a text
// box's or masked box's text, a combo box's text, a label's caption or a data combo's bound
// value; a check box shows a Flag, an option button an Option; a picture only a Bound row.
// With EmptyBox::Keep, an empty box, or one whose text is no value of the kind, leaves the
// field as it is.
class FieldTable {
public:
    FieldTable() = default;
    // Finds each line's control on the window and gives a masked box its format. A name no
    // control has, a control the kind cannot show, a format on a control that is no masked
    // box outside a Shown line, or a control named twice is a fault of the window's code:
    // std::logic_error naming it. The lines' texts must outlive the
    // table (string literals).
    FieldTable(fu::forms::Form& form, std::span<const FieldLine> fields);

    // Binds the Bound lines' controls to the data control's columns, in table order.
    void Bind(fu::forms::DataControl& data) const;
    // Shows the row's fields in the other lines' controls, in table order.
    void Show(fu::dao::Recordset& rs) const;
    void Show(fu::ado::Recordset& rs) const;
    // Stores the other lines' controls into the row (Shown lines, and empty boxes whose
    // kind keeps the stored value, store nothing).
    void Store(fu::dao::Recordset& rs) const;
    void Store(fu::ado::Recordset& rs) const;
    // Each line's checks, in table order: the first refusal shows its message, puts the
    // focus into its control and answers false.
    bool Check() const;
    // The checks of the line of that control.
    bool Check(std::string_view control) const;

    bool empty() const { return lines_.empty(); }
    // The control of a line.
    fu::forms::Control* control(std::string_view name) const;

private:
    struct Line {
        FieldLine field;
        fu::forms::Control* control;
    };
    const Line* line(std::string_view control) const;
    bool check(const Line& line) const;
    // Whether an Option line's button is set for the field's value.
    bool optionSet(const Line& option, const fu::db::Variant& v) const;
    template <class Read>
    void show(const Read& read) const;
    template <class Write>
    void store(const Write& write) const;

    std::vector<Line> lines_;
};
