/*
 * Converts between stored Variants and the texts that detail-window boxes show or hold. The
 * display functions map Null to the empty text and format by the value's kind. The readers parse
 * typed text into optional numbers, decimals or amounts. The Stored functions pair a reader with
 * an EmptyBox rule, so an empty or unreadable text becomes Null, 0 or the empty text, as the
 * caller chooses. TypedMoney builds on TypedDecimal, so amounts are read exactly rather than
 * through a double.
 */
#include "shared/FieldValues.h"

#include <cctype>
#include <charconv>

#include "platform/forms/FieldBinding.h"
#include "platform/system/RuntimeError.h"
#include "platform/system/TextTrim.h"
#include "platform/system/TypedDate.h"
#include "platform/system/ValueFormat.h"

namespace FieldValues {

using fu::db::Variant;

std::string Text(const Variant& v) { return v.isNull() ? std::string() : v.toText(); }

std::string ShownText(const Variant& v) { return fu::forms::FieldBinding::displayText(v); }

// Null and binary values have no text; a date goes to the date formatter, and everything else goes
// to the text formatter, which handles numbers and plain text.
std::string FormattedText(const Variant& v, std::string_view format) {
    switch (v.kind()) {
        case Variant::Kind::Null:
        case Variant::Kind::Binary:
            return {};
        case Variant::Kind::Date:
            return fu::sys::formatDate(v.toDate(), format);
        default:
            return fu::sys::formatText(v.toText(), format);
    }
}

std::string ShortDate(const fu::sys::DateTime& d) { return d.toShortDate(); }

std::string DateText(const Variant& v) { return v.isNull() ? std::string() : v.toDate().toShortDate(); }

std::string DateTimeText(const Variant& v) { return v.isNull() ? std::string() : fu::sys::generalDate(v.toDate()); }

std::string MediumDate(const fu::sys::DateTime& d) { return fu::sys::formatDate(d, "d-mmm-yyyy"); }

std::string NumberText(const Variant& v, int decimals) {
    return v.isNull() ? std::string() : fu::sys::editNumberText(v.toDouble(), decimals);
}

std::string MoneyText(const fu::rules::Money& amount) {
    return fu::sys::decimalFromScaled(amount.scaled(), 4).toText();
}

std::string ExactText(const Variant& v) {
    switch (v.kind()) {
        case Variant::Kind::Null:
            return "";
        case Variant::Kind::Currency:
            return MoneyText(fu::rules::Money::fromScaled(v.currencyScaled()));
        // The double is narrowed to float and printed in fixed form with no precision, which gives
        // the shortest text that reads back as that float; when the buffer is too small, the
        // value's ordinary text is used instead.
        case Variant::Kind::Double: {
            char buffer[64];
            const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(v.toDouble()),
                                                 std::chars_format::fixed);
            if (ec != std::errc()) return v.toText();
            return std::string(buffer, end);
        }
        default:
            return v.toText();
    }
}

bool IsDigits(const std::string& text) {
    if (text.empty()) return false;
    for (unsigned char c : text)
        if (!std::isdigit(c)) return false;
    return true;
}

// Counts digits and points in one pass and rejects any other character; e.g. "1.2.3" and "." fail,
// while ".5" and "5." pass.
bool IsDecimal(const std::string& text) {
    int digits = 0;
    int points = 0;
    for (unsigned char c : text) {
        if (std::isdigit(c))
            ++digits;
        else if (c == '.')
            ++points;
        else
            return false;
    }
    return digits > 0 && points <= 1;
}

// IsDecimal limits the characters, and readNumber confirms that a double holds the value.
bool IsDecimalNumber(const std::string& text) { return IsDecimal(text) && fu::sys::readNumber(text).has_value(); }

std::optional<double> TypedNumber(const std::string& text) {
    return fu::sys::readNumber(text, fu::sys::NumberStyle::Display);
}

std::optional<double> TypedAmount(const std::string& text) {
    // A text of blanks counts as 0 before the reader runs, because TypedNumber refuses it.
    if (fu::sys::trimmedView(text).empty()) return 0.0;
    return TypedNumber(text);
}

// Returns nothing when the text does not read, or when unscaled() answers nothing because the
// digits do not fit.
std::optional<fu::rules::Decimal> TypedDecimal(const std::string& text) {
    const auto read = fu::sys::readDecimal(text, fu::sys::NumberStyle::Display);
    if (!read) return std::nullopt;
    const auto digits = read->unscaled();
    if (!digits) return std::nullopt;
    return fu::rules::Decimal{*digits, read->scale};
}

std::optional<fu::rules::Money> TypedMoney(const std::string& text) {
    const auto decimal = TypedDecimal(text);
    if (!decimal) return std::nullopt;
    // ccur throws RuntimeError for an amount it cannot convert; catching it here means callers
    // only ever see an empty optional.
    try {
        return fu::rules::ccur(*decimal);
    } catch (const fu::sys::RuntimeError&) {
        return std::nullopt;  // beyond the currency range
    }
}

bool IsQuantity(const std::string& text) { return TypedNumber(text).has_value(); }

namespace {

// Keep falls through to Null: the Stored functions answer Null for it, and the field table then
// leaves the field as it is.
Variant emptyValue(EmptyBox empty) {
    switch (empty) {
        case EmptyBox::Zero:
            return Variant(0.0);
        case EmptyBox::EmptyText:
            return Variant(std::string());
        case EmptyBox::Null:
        case EmptyBox::Keep:
            break;
    }
    return Variant();
}

}  // namespace

Variant StoredText(const std::string& text, EmptyBox empty) { return text.empty() ? emptyValue(empty) : Variant(text); }

Variant StoredDate(const std::string& text) {
    const auto date = fu::sys::readTypedDate(text);
    return date ? Variant(*date) : Variant();
}

Variant StoredNumber(const std::string& text, EmptyBox empty) {
    const auto number = TypedNumber(text);
    return number ? Variant(*number) : emptyValue(empty);
}

Variant StoredWhole(const std::string& text, std::int64_t min, std::int64_t max, EmptyBox empty) {
    const auto number = fu::sys::readWholeNumber(text, min, max);
    if (number) return Variant(*number);
    // Zero gives a whole 0 here rather than emptyValue's double 0.0, so the stored value stays a
    // whole number.
    return empty == EmptyBox::Zero ? Variant(std::int64_t{0}) : emptyValue(empty);
}

// An empty or unreadable text stores a default-constructed Money instead of Null.
Variant StoredMoney(const std::string& text) { return TypedMoney(text).value_or(fu::rules::Money()).toVariant(); }

}  // namespace FieldValues
