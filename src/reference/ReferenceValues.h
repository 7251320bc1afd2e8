#pragma once

#include <optional>
#include <string>

#include "platform/db/Variant.h"
#include "platform/system/DateTime.h"

// How the reference windows show and read the values of their boxes.
namespace ReferenceValues {

// M/d/yyyy.
std::string ShortDate(const fu::sys::DateTime& d);
// Day, abbreviated month name and year ("5-Mar-2024").
std::string MediumDate(const fu::sys::DateTime& d);
// A number as a box shows it: no exponent, no trailing zeros after the point.
std::string NumberText(const fu::db::Variant& v);
// A number typed into a box, also as the program shows amounts ("$1,234.50",
// "($5.00)"): the checked reader's display style. Anything else (two points, letters,
// nothing at all, more than a double holds) is not one.
std::optional<double> ParseNumber(const std::string& text);

}  // namespace ReferenceValues
