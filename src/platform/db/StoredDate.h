#pragma once

namespace fu::db {

// A date as a file keeps it: text of one fixed form. In a header of its own: a date
// column's check (ColumnTypes) and the GLOB every connection answers (Sqlite) both read it.

// A date column's check: the value is text matching this GLOB pattern, the stored form.
inline constexpr const char* kStoredDatePattern =
    "[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]";
// Whether text matches kStoredDatePattern, read once instead of walking the pattern's
// classes for every character: the engine's connections answer GLOB with it for that
// pattern (registerEngineFunctions), so every write of a date checks it quickly.
bool isStoredDateText(const char* text);

}  // namespace fu::db
