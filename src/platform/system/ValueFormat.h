#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system/DateTime.h"
#include "platform/system/NumberRead.h"

// Format, as the VB runtime formats in the en_US locale: the one routine behind the
// display formats of boxes and grid columns, the SQL Format function and the reports.
//
// Number formats: named ("General Number", "Currency", "Fixed", "Standard", "Percent",
// "Scientific", "Yes/No", "True/False", "On/Off") or built of 0 # . , % E+ E- and
// literal text ("quoted", \c, or any other character), in up to three sections
// "positive;negative;zero". Numbers round half away from zero on their decimal value
// (a double taken at 15 significant digits, so 2.675 shows as 2.68). Which section
// applies, and whether a "-" shows, is decided on the value as the format rounds it:
// a value that shows as zero is zero, so it takes the zero section and never reads
// "-0" (-0.4 in "#,##0" is "0"). An empty section is shown with the first one.
// A decimal point in the format always shows ("#.##" gives "5." for 5).
//
// Date formats: named ("General Date", "Long Date", "Medium Date", "Short Date",
// "Long Time", "Medium Time", "Short Time") or built of d dd ddd dddd ddddd dddddd w ww
// m mm mmm mmmm q y yy yyyy h hh n nn s ss AM/PM am/pm A/P a/p AMPM, "quoted text"
// and \c; m or mm after an hour is the minute. A number in a date format is a serial
// date; a date in a number format is its serial number.
namespace fu::sys {

std::string formatNumber(double value, std::string_view format);
std::string formatDecimal(const Decimal& value, std::string_view format);
// An exact currency amount in ten-thousandths, as the engine holds currency.
std::string formatCurrency(std::int64_t tenThousandths, std::string_view format);
std::string formatWholeNumber(std::int64_t value, std::string_view format);
std::string formatDate(const DateTime& value, std::string_view format);

// A value that travels as text: a stored date "yyyy-mm-dd[ hh:mm:ss]" is a date
// (shown as a General Date without a format); with a format, a typed date is a date
// and a number (also in the program's display form, "$1,234.50") a number; any other
// text, and any text without a format, stays as it is.
std::string formatText(const std::string& value, std::string_view format);

// "M/d/yyyy", then " h:mm:ss AM/PM" when there is a time of day; a time alone on day
// zero shows as the time only.
std::string generalDate(const DateTime& value);

// Whether a format formats dates (named date formats, or date characters and no 0 or #
// placeholder outside quotes).
bool isDateFormat(std::string_view format);

}  // namespace fu::sys
