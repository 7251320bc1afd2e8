#pragma once

#include <optional>
#include <string>

namespace fu::forms {

// Display formats of the boxes and grid columns, written as the window code writes
// them: numbers such as "#####0.0", "$#,##0.00;($#,##0.00);#" or "\"$\"#,##0.00"
// (sections for positive; negative; zero), and dates such as "MM/dd/yyyy" or
// "m/d/yy h:nn AM/PM".
std::string formatNumber(double value, const std::string& format);
// A date-time in the stored form "yyyy-mm-dd[ hh:mm:ss]" shown in a date format;
// nothing when the text is not one.
std::optional<std::string> formatDate(const std::string& stored, const std::string& format);
// Whether a format is a date format (it holds y, d, h, n or s outside quotes).
bool isDateFormat(const std::string& format);
// A value as text in a format: numbers in a number format, stored dates in a date
// format; anything else (and an empty format) as it is.
std::string formatValue(const std::string& value, const std::string& format);
// A stored date-time as a box or grid shows it without a format: "M/d/yyyy", with
// " h:mm:ss AM/PM" after it when the time is not midnight; other text as it is.
std::string generalDate(const std::string& stored);
// The date a user typed: "M/d/yyyy" or "M/d/yy" (years 30-99 are 19xx, 00-29 20xx),
// optionally followed by "h:mm[:ss] [AM|PM]", or the stored form; nothing otherwise.
std::optional<std::string> parseTypedDate(const std::string& text);

}  // namespace fu::forms
