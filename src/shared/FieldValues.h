#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/Variant.h"
#include "platform/system/DateTime.h"
#include "platform/system/NumberRead.h"
#include "rules/Money.h"

// How the detail windows show a stored value in a box and what a box's text stores. A
// box's value is what was typed (or set), never its display text; numbers may also be
// typed as the program shows amounts ("$1,234.50", "($5.00)"). Where windows differ
// (how many decimals a number shows, what an empty box stores) the caller says which.
namespace FieldValues {

// What an empty box stores. A text that is no value of the field stores the same (the
// windows' checks refuse those before a save).
enum class EmptyBox {
    Null,       // Null
    Zero,       // 0 (amounts and quantities that are never Null, see docs/architecture.md, D4)
    EmptyText,  // the empty text (a code is never Null)
    Keep,       // nothing: a field table leaves the field as it is (the functions below answer Null)
};

// --- A stored value as a box shows it; "" for Null.

// The value's own text (dates as "yyyy-mm-dd hh:mm:ss", booleans "True"/"False").
std::string Text(const fu::db::Variant& v);
// As a label shows a value it only shows, the way a bound control shows it
// (fu::forms::FieldBinding::displayText): dates with their time when they have one
// (M/d/yyyy h:mm:ss AM/PM), "" also for a picture, anything else as its text.
std::string ShownText(const fu::db::Variant& v);
// In a display format (fu::sys's formats, as a grid column shows a value): a date by the
// date format, a number or a text that reads as one by the number format, any other text
// as it is; "" also for a picture.
std::string FormattedText(const fu::db::Variant& v, std::string_view format);
// M/d/yyyy.
std::string ShortDate(const fu::sys::DateTime& d);
std::string DateText(const fu::db::Variant& v);
// M/d/yyyy, with h:mm:ss AM/PM after it when the value has a time of day.
std::string DateTimeText(const fu::db::Variant& v);
// Day, abbreviated month name and year ("5-Mar-2024").
std::string MediumDate(const fu::sys::DateTime& d);
// A number without exponent and without trailing zeros after the point, rounded to at
// most `decimals` places (the reference windows show 4, the asset windows 6).
std::string NumberText(const fu::db::Variant& v, int decimals);
// An amount as a box's value: plain digits with up to four decimals ("12.345", "50").
std::string MoneyText(const fu::rules::Money& amount);
// A stored amount or quantity exactly: currency as MoneyText; the quantity columns hold
// single precision, so a number shows the shortest text that reads back as the same
// single ("12.3", not 12.300000190734863); anything else as its text.
std::string ExactText(const fu::db::Variant& v);

// --- What a typed text holds.

// Digits only, at least one.
bool IsDigits(const std::string& text);
// Digits with at most one decimal point, and at least one digit.
bool IsDecimal(const std::string& text);
// IsDecimal, and a number a double holds.
bool IsDecimalNumber(const std::string& text);
// A typed number, also as the program shows amounts: the checked reader's display
// style. Anything else (two points, letters, nothing at all, more than a double holds)
// is not one.
std::optional<double> TypedNumber(const std::string& text);
// TypedNumber, but a blank text is 0.
std::optional<double> TypedAmount(const std::string& text);
// The exact decimal of a box's value; nothing when it holds no number (an empty box
// holds none) or more digits than an amount can carry.
std::optional<fu::rules::Decimal> TypedDecimal(const std::string& text);
// The amount of a cost box's value, rounded half to even to four decimals; nothing when
// it is no number or lies outside the currency range.
std::optional<fu::rules::Money> TypedMoney(const std::string& text);
// Whether a quantity box holds a number.
bool IsQuantity(const std::string& text);

// --- What a box's text stores.

// The text; an empty box by `empty` (Null, or the empty text).
fu::db::Variant StoredText(const std::string& text, EmptyBox empty);
// A typed date (the program's date reader); Null when empty or no date.
fu::db::Variant StoredDate(const std::string& text);
// TypedNumber; an empty box, or one that holds no number, by `empty` (Null or 0).
fu::db::Variant StoredNumber(const std::string& text, EmptyBox empty);
// A whole number within [min, max] (as a Long); an empty box, or one that holds none, by
// `empty` (Null or 0).
fu::db::Variant StoredWhole(const std::string& text, std::int64_t min, std::int64_t max, EmptyBox empty);
// TypedMoney as currency; 0 for an empty box or one that holds no amount, never Null
// (D4).
fu::db::Variant StoredMoney(const std::string& text);

}  // namespace FieldValues
