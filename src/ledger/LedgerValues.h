#pragma once

#include <optional>
#include <string>

#include "platform/db/Variant.h"
#include "rules/Money.h"

// How the ledger's windows read the values typed into their boxes and show stored
// values in them. A box's value is what was typed (or set), never its display text; it
// may also be written as the program shows amounts ("$1,234.50", "($5.00)").
namespace LedgerValues {

// The exact decimal of a box's value; nothing when it holds no number (an empty box
// holds none) or more digits than an amount can carry.
std::optional<fu::rules::Decimal> TypedDecimal(const std::string& text);
// The amount of a cost box's value, rounded half to even to four decimals; nothing when
// it is no number or lies outside the currency range.
std::optional<fu::rules::Money> TypedMoney(const std::string& text);
// Whether a quantity box holds a number.
bool IsQuantity(const std::string& text);

// What a cost or quantity box stores: its value, 0 for an empty box or a value that is
// no number (the checks refuse those before a save), never Null (see
// docs/architecture.md, D4).
fu::db::Variant StoredMoney(const std::string& text);
fu::db::Variant StoredQuantity(const std::string& text);
// A box that may stay empty (mileage, year, period): Null when empty.
fu::db::Variant StoredNumberOrNull(const std::string& text);

// An amount as a box's value: plain digits with up to four decimals ("12.345", "50").
std::string MoneyText(const fu::rules::Money& amount);
// A stored value as a box's value: "" for Null; currency as MoneyText; the quantity
// columns hold single precision, so a number shows the shortest text that reads back
// as the same single ("12.3", not 12.300000190734863).
std::string BoxText(const fu::db::Variant& value);

}  // namespace LedgerValues
