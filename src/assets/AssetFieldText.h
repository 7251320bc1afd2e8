#pragma once

#include <optional>
#include <string>

#include "platform/db/Variant.h"

// How the asset's child windows show the values of their rows and read what is typed.
namespace AssetFieldText {

// M/d/yyyy; with h:mm:ss AM/PM after it when the value has a time of day.
std::string DateText(const fu::db::Variant& v);
std::string DateTimeText(const fu::db::Variant& v);
// A number without exponent and without trailing zeros after the point; "" for Null.
std::string NumberText(const fu::db::Variant& v);
// Digits only, at least one (the line and frequency boxes).
bool IsDigits(const std::string& text);
// Digits with at most one decimal point and at least one digit.
bool IsDecimal(const std::string& text);
// A typed amount, also as the box shows it ("$1,234.50", "($12.00)", "12"); 0 for a
// blank text; nothing when it is not one.
std::optional<double> ParseAmount(const std::string& text);

}  // namespace AssetFieldText
