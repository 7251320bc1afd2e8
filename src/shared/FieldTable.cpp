/*
 * Links a window's controls to a record's columns through a table of FieldLines. The constructor
 * resolves each line to its control once and checks that the control can show the line's kind;
 * every other method walks that resolved list in table order. Show and Store each share one
 * template over a reader or writer lambda, so DAO and ADO records differ only in how a column is
 * read or written. The helpers in the anonymous namespace switch on the kind's rule to choose how
 * a value is shown, turned back into a stored Variant, or checked. Check reports the first refusal
 * through a message box.
 */
#include "shared/FieldTable.h"

#include <stdexcept>

#include "platform/db/ado/Recordset.h"
#include "platform/db/dao/Recordset.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/ImageBox.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/TextBox.h"
#include "platform/system/PasswordHash.h"
#include "shared/GenericTools.h"

using namespace fu::forms;
using fu::db::Variant;
using Rule = FieldKind::Rule;
using FieldValues::EmptyBox;

namespace {

// Whether a kind's values can be shown and read back through that control.
bool controlSuits(const FieldLine& field, QWidget* w) {
    // Bound lines go through the data control, so any control it can bind is accepted, including
    // an image box, which no other rule allows.
    if (field.kind.rule == Rule::Bound)
        return qobject_cast<TextBox*>(w) || qobject_cast<MaskedBox*>(w) || qobject_cast<Label*>(w) ||
               qobject_cast<CheckBox*>(w) || qobject_cast<DataCombo*>(w) || qobject_cast<ImageBox*>(w);
    if (field.kind.rule == Rule::Flag) return qobject_cast<CheckBox*>(w) != nullptr;
    if (field.kind.rule == Rule::Option) return qobject_cast<OptionButton*>(w) != nullptr;
    // A label only displays, so it suits only a Shown line; every other text rule needs a box the
    // user can type into.
    if (qobject_cast<Label*>(w)) return field.kind.rule == Rule::Shown;
    return qobject_cast<TextBox*>(w) || qobject_cast<MaskedBox*>(w) || qobject_cast<DataCombo*>(w) ||
           qobject_cast<ComboBox*>(w);
}

// The value a control holds, as the text its kind reads.
std::string textOf(const Control& c) {
    // The first matching control class decides; a widget of none of these classes yields the empty
    // text, which the kind's readers treat as an empty box.
    QWidget* w = c.widget();
    if (auto* t = qobject_cast<TextBox*>(w)) return t->Text();
    if (auto* m = qobject_cast<MaskedBox*>(w)) return m->Text();
    if (auto* d = qobject_cast<DataCombo*>(w)) return d->BoundText();
    if (auto* b = qobject_cast<ComboBox*>(w)) return b->Text();
    if (auto* l = qobject_cast<Label*>(w)) return l->Caption();
    return {};
}

// An option button counts by its own value; a check box counts only when its value equals Checked,
// so any other state reads as unchecked; any other widget reads false.
bool isChecked(const Control& c) {
    if (auto* o = qobject_cast<OptionButton*>(c.widget())) return o->Value();
    auto* k = qobject_cast<CheckBox*>(c.widget());
    return k && k->Value() == Checked;
}

// Writes only into the first matching control type; a widget of any other type, such as a check
// box, is left untouched.
void showText(const Control& c, const std::string& text) {
    QWidget* w = c.widget();
    if (auto* t = qobject_cast<TextBox*>(w))
        t->setText(text);
    else if (auto* m = qobject_cast<MaskedBox*>(w))
        m->setText(text);
    else if (auto* d = qobject_cast<DataCombo*>(w))
        d->setBoundText(text);
    else if (auto* b = qobject_cast<ComboBox*>(w))
        b->setText(text);
    else if (auto* l = qobject_cast<Label*>(w))
        l->setCaption(text);
}

// Bound, Password, Flag and Option return the empty text because show() handles those rules itself
// before calling this.
std::string shownText(const FieldKind& kind, const Variant& v) {
    switch (kind.rule) {
        case Rule::Bound:
        case Rule::Password:
        case Rule::Flag:
        case Rule::Option:
            return {};
        case Rule::Shown:
            return FieldValues::ShownText(v);
        case Rule::Text:
        case Rule::Whole:
            return FieldValues::Text(v);
        case Rule::Date:
            return FieldValues::DateText(v);
        case Rule::Number:
            return FieldValues::NumberText(v, kind.decimals);
        case Rule::Money:
        case Rule::Quantity:
            return FieldValues::ExactText(v);
    }
    return {};
}

// What the text stores, Null where the kind stores Null or keeps the field.
Variant storedText(const FieldKind& kind, const std::string& text) {
    // storedValue answers Bound, Shown, Flag and Option before calling this, so only the
    // text-based rules reach the conversions below.
    switch (kind.rule) {
        case Rule::Bound:
        case Rule::Shown:
        case Rule::Flag:
        case Rule::Option:
            return {};
        case Rule::Text:
            return FieldValues::StoredText(text, kind.empty);
        case Rule::Date:
            return FieldValues::StoredDate(text);
        case Rule::Number:
            // TypedAmount is tried first so that a text of blanks stores 0; e.g. "  " gives 0.0,
            // while "" and an unreadable text fall through to StoredNumber and its empty rule.
            if (kind.reads == FieldKind::Reads::Amount && !text.empty())
                if (const auto amount = FieldValues::TypedAmount(text)) return Variant(*amount);
            return FieldValues::StoredNumber(text, kind.empty);
        case Rule::Quantity:
            return FieldValues::StoredNumber(text, kind.empty);
        case Rule::Whole:
            // Digits only: anything else holds no number, whatever the whole-number reader takes.
            if (kind.reads == FieldKind::Reads::Digits && !FieldValues::IsDigits(text))
                return FieldValues::StoredWhole({}, kind.min, kind.max, kind.empty);
            return FieldValues::StoredWhole(text, kind.min, kind.max, kind.empty);
        case Rule::Money:
            return FieldValues::StoredMoney(text);
        case Rule::Password:
            // An empty password box gives Null, which storedValue turns into keeping the stored
            // entry because Password() uses EmptyBox::Keep.
            return text.empty() ? Variant() : Variant(fu::sys::PasswordHash::makeEntry(text));
    }
    return {};
}

// What the control stores; nothing when the field is left as it is.
std::optional<Variant> storedValue(const FieldKind& kind, const Control& c) {
    // Flag and Option are answered from the button state, not from text; an unset option yields
    // nothing, so the set button of the same column writes the field instead.
    switch (kind.rule) {
        case Rule::Bound:
        case Rule::Shown:
            return std::nullopt;
        case Rule::Flag:
            return Variant(isChecked(c));
        case Rule::Option:
            if (!isChecked(c)) return std::nullopt;
            return Variant(std::string(kind.value));
        default:
            break;
    }
    Variant v = storedText(kind, textOf(c));
    // Keep: a Null here is an empty box, or one that holds no value of the kind.
    if (kind.empty == EmptyBox::Keep && v.isNull()) return std::nullopt;
    return v;
}

// Whether a text that is not empty is a value of the kind.
bool holdsValue(const FieldKind& kind, const std::string& text) {
    // Bound shares Number's switch on reads; the text, date and button rules always pass here, and
    // check() tests dates separately.
    switch (kind.rule) {
        case Rule::Bound:
        case Rule::Number:
            switch (kind.reads) {
                case FieldKind::Reads::Number:
                    return FieldValues::TypedNumber(text).has_value();
                case FieldKind::Reads::Decimal:
                    return FieldValues::IsDecimalNumber(text);
                case FieldKind::Reads::Digits:
                    return FieldValues::IsDigits(text);
                case FieldKind::Reads::Amount:
                    return FieldValues::TypedAmount(text).has_value();
            }
            return false;
        case Rule::Whole:
            if (kind.reads == FieldKind::Reads::Digits && !FieldValues::IsDigits(text)) return false;
            // Refused when the reader finds no whole number within [min, max]; e.g. with min 1 and
            // max 12, "13" fails while " 7" passes under Reads::Number.
            return fu::sys::readWholeNumber(text, kind.min, kind.max).has_value();
        case Rule::Money:
            return FieldValues::TypedMoney(text).has_value();
        case Rule::Quantity:
            return FieldValues::IsQuantity(text);
        case Rule::Shown:
        case Rule::Text:
        case Rule::Date:
        case Rule::Password:
        case Rule::Flag:
        case Rule::Option:
            return true;
    }
    return true;
}

}  // namespace

// Every line is validated before it is kept, so a faulty table throws while the window is built
// rather than later, when a value is shown or stored.
FieldTable::FieldTable(Form& form, std::span<const FieldLine> fields) {
    for (const FieldLine& field : fields) {
        const std::string where = form.Name() + "." + std::string(field.control);
        Control* c = findControl(&form, field.control);
        if (!c) throw std::logic_error("No control " + where + " for the field " + std::string(field.column));
        if (!controlSuits(field, c->widget())) throw std::logic_error(where + " cannot show its field's kind");
        // Compares the resolved control pointers, not the names, against the lines kept so far.
        for (const Line& l : lines_)
            if (l.control == c) throw std::logic_error(where + " shows two fields");
        // A Shown line on a plain control may carry a format, which show() applies as text; every
        // other rule needs a masked box to hold its format.
        if (!field.format.empty()) {
            auto* masked = qobject_cast<MaskedBox*>(c->widget());
            if (masked)
                masked->setFormat(std::string(field.format));
            else if (field.kind.rule != Rule::Shown)
                throw std::logic_error(where + " has a format but is no masked box");
        }
        // The FieldLine is copied, but its string_views still point into the caller's table.
        lines_.push_back({field, c});
    }
}

// Linear search by the name as written in the table; nullptr when no line names that control.
const FieldTable::Line* FieldTable::line(std::string_view control) const {
    for (const Line& l : lines_)
        if (l.field.control == control) return &l;
    return nullptr;
}

Control* FieldTable::control(std::string_view name) const {
    const Line* l = line(name);
    return l ? l->control : nullptr;
}

// Only Bound lines are bound here, and Show and Store skip them, so the data control alone moves
// their values.
void FieldTable::Bind(DataControl& data) const {
    for (const Line& l : lines_)
        if (l.field.kind.rule == Rule::Bound) data.bind(l.control->widget(), std::string(l.field.column));
}

// Example: with buttons "A" and "B" and an otherwise button, a field holding "C" sets only the
// otherwise button; Null reads as the empty text and also sets it, unless some button stands for
// the empty text.
bool FieldTable::optionSet(const Line& option, const Variant& v) const {
    const std::string text = FieldValues::Text(v);
    if (text == option.field.kind.value) return true;
    if (!option.field.kind.otherwise) return false;
    for (const Line& l : lines_)
        if (l.field.kind.rule == Rule::Option && l.field.column == option.field.column && l.field.kind.value == text)
            return false;
    return true;
}

template <class Read>
void FieldTable::show(const Read& read) const {
    for (const Line& l : lines_) {
        if (l.field.kind.rule == Rule::Bound) continue;
        // The password box is cleared rather than filled, so a box the user leaves untouched
        // stores nothing on Store.
        if (l.field.kind.rule == Rule::Password) {
            showText(*l.control, {});
            continue;
        }
        const Variant v = read(std::string(l.field.column));
        // Null and false both leave the check box Unchecked.
        if (l.field.kind.rule == Rule::Flag) {
            if (auto* k = qobject_cast<CheckBox*>(l.control->widget()))
                k->setValue(!v.isNull() && v.toBool() ? Checked : Unchecked);
            continue;
        }
        if (l.field.kind.rule == Rule::Option) {
            if (auto* o = qobject_cast<OptionButton*>(l.control->widget())) o->setValue(optionSet(l, v));
            continue;
        }
        // A masked box formats its value itself; another control shows a formatted text.
        if (l.field.kind.rule == Rule::Shown && !l.field.format.empty() &&
            !qobject_cast<MaskedBox*>(l.control->widget())) {
            showText(*l.control, FieldValues::FormattedText(v, l.field.format));
            continue;
        }
        showText(*l.control, shownText(l.field.kind, v));
    }
}

template <class Write>
void FieldTable::store(const Write& write) const {
    // When storedValue answers nothing for a line, nothing is written, so the record keeps its
    // current value for that column.
    for (const Line& l : lines_) {
        if (l.field.kind.rule == Rule::Bound) continue;
        if (auto v = storedValue(l.field.kind, *l.control)) write(std::string(l.field.column), *v);
    }
}

void FieldTable::Show(fu::dao::Recordset& rs) const {
    // Each lambda adapts one record library's column access to the shared show and store
    // templates.
    show([&rs](const std::string& column) { return rs.value(column); });
}

void FieldTable::Show(fu::ado::Recordset& rs) const {
    show([&rs](const std::string& column) { return rs.Fields(column).Value(); });
}

void FieldTable::Store(fu::dao::Recordset& rs) const {
    store([&rs](const std::string& column, const Variant& v) { rs.Fields(column).setValue(v); });
}

void FieldTable::Store(fu::ado::Recordset& rs) const {
    store([&rs](const std::string& column, const Variant& v) { rs.Fields(column).setValue(v); });
}

bool FieldTable::check(const Line& l) const {
    const FieldLine& f = l.field;
    const std::string text = textOf(*l.control);
    const auto refuse = [&l](const FieldMessage& message) {
        MsgBox(std::string(message.text), message.buttons);
        l.control->SetFocus();
        return false;
    };
    // An empty box fails only when the line has a required message; otherwise it passes with no
    // further checks, so the invalid message never applies to empty text.
    if (text.empty()) return f.required.text.empty() || refuse(f.required);
    // Dates ignore the invalid message: GenericTools::ValidateDate alone decides, and this method
    // only moves the focus when it refuses.
    if (f.kind.rule == Rule::Date) {
        if (GenericTools::ValidateDate(text, false)) return true;
        l.control->SetFocus();
        return false;
    }
    // A line with no invalid message skips the kind test, so any non-empty text passes.
    if (f.invalid.text.empty() || holdsValue(f.kind, text)) return true;
    return refuse(f.invalid);
}

bool FieldTable::Check() const {
    // Stops at the first failing line, so only one message is shown and later lines go unchecked.
    for (const Line& l : lines_)
        if (!check(l)) return false;
    return true;
}

bool FieldTable::Check(std::string_view control) const {
    const Line* l = line(control);
    // Naming a control that has no line is a fault of the window's code, reported the same way as
    // the constructor's faults.
    if (!l) throw std::logic_error("No field line for the control " + std::string(control));
    return check(*l);
}
