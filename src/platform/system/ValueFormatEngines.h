#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/system/DateTime.h"
#include "platform/system/NumberRead.h"

// The insides of Format (ValueFormat.h): callers use ValueFormat.h.
namespace fu::sys::format_engines {

// The sections of a format at its ";" (not inside quotes or after "\").
std::vector<std::string> splitSections(std::string_view format);

bool isNamedNumberFormat(std::string_view format);
bool isNamedDateFormat(std::string_view format);

// A number in a number format (named or custom, not empty).
std::string numberWithFormat(const Decimal& value, std::string_view format);
// A number as "General Number" shows it.
std::string generalNumber(const Decimal& value);
// A date in a date format (named or custom); "" is the General Date.
std::string dateWithFormat(const DateTime& value, std::string_view format);

}  // namespace fu::sys::format_engines
