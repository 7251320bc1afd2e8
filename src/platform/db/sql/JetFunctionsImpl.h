#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/sql/JetSql.h"
#include "platform/system/Clock.h"
#include "platform/system/DateTime.h"

// The workings of the Jet functions, apart from SQLite so they can be tested alone.
namespace fu::db::sql::impl {

// Jet's Like: * any run, ? one character, # one digit, [abc] [a-z] one of, [!a-z]
// none of; without regard to case. A malformed pattern ("[" unclosed) matches nothing.
bool jetLike(const std::string& value, const std::string& pattern, const StopCheck& stop = {});

// Thrown by the functions below when their StopCheck says stop.
struct Stopped {};

std::string upperText(const std::string& s);  // ASCII and Latin-1 letters
std::string lowerText(const std::string& s);
std::size_t utf8Length(std::string_view s);
// count characters from character `start` (0-based); npos = to the end
std::string utf8Substr(const std::string& s, std::size_t start, std::size_t count);
// InStr: 1-based position of `find` at or after character `start`, 0 when absent
std::size_t jetInstr(const std::string& s, const std::string& find, std::size_t start, bool binary,
                     const StopCheck& stop = {});
std::string jetReplace(const std::string& s, const std::string& find, const std::string& with, std::size_t start,
                       long count, bool binary, const StopCheck& stop = {});
// Val: the number at the start of the text, blanks ignored, 0 when none; &H and &O.
// Nothing when the number is beyond a double (Val's overflow).
std::optional<double> jetVal(const std::string& s);
// A number as Jet writes it in text: no exponent for ordinary sizes, no trailing zeros
std::string numberText(double d);
double roundHalfEven(double d, int places);

// Dates; a number stands for its serial date (DateTime::fromSerial).
// A text: "yyyy-mm-dd[ hh:mm:ss]" or any form a Jet date literal takes, month first.
std::optional<fu::sys::DateTime> dateFromText(const std::string& s);
std::optional<fu::sys::DateTime> dateSerial(int year, int month, int day);
int weekdayFrom(const fu::sys::DateTime& d, int firstDayOfWeek);
// Intervals: yyyy q m y d w ww h n s
std::optional<fu::sys::DateTime> dateAdd(const std::string& interval, std::int64_t n, const fu::sys::DateTime& d);
std::optional<std::int64_t> dateDiff(const std::string& interval, const fu::sys::DateTime& a,
                                     const fu::sys::DateTime& b, int firstDayOfWeek);
std::optional<std::int64_t> datePart(const std::string& interval, const fu::sys::DateTime& d, int firstDayOfWeek);

}  // namespace fu::db::sql::impl
