#pragma once

#include <string_view>

namespace fu::db::sql {

// What a Jet function takes at each argument position. A literal of the wrong kind is
// refused when the statement is translated; a column's value is checked when it runs.
enum class ArgKind : char {
    Any = 'a',     // any value
    Number = 'n',  // a number, or a text that is wholly one
    Text = 't',    // any value, read as its text
    Date = 'd',    // a date, a date's text, or a serial number
};

// One function of the dialect: its name in the program's SQL, the name the translator
// writes for SQLite, how many arguments it takes, and their kinds (one letter of
// ArgKind per position). The translator checks calls against it and the connection
// registers each function for exactly these argument counts, so no function body can
// be reached with fewer arguments than it reads.
struct JetFunctionShape {
    std::string_view jetName;
    std::string_view sqliteName;
    int minArgs;
    int maxArgs;
    std::string_view kinds;

    ArgKind kindOf(int position) const {
        return position < static_cast<int>(kinds.size()) ? static_cast<ArgKind>(kinds[position]) : ArgKind::Any;
    }
};

inline constexpr JetFunctionShape kJetFunctions[] = {
    // aggregates
    {"COUNT", "count", 1, 1, "a"},
    {"SUM", "sum", 1, 1, "n"},
    {"AVG", "avg", 1, 1, "n"},
    {"MIN", "min", 1, 1, "a"},
    {"MAX", "max", 1, 1, "a"},
    {"FIRST", "jet_first", 1, 1, "a"},
    {"LAST", "jet_last", 1, 1, "a"},
    // text
    {"UCASE", "jet_ucase", 1, 1, "t"},
    {"LCASE", "jet_lcase", 1, 1, "t"},
    {"LEN", "jet_len", 1, 1, "t"},
    {"TRIM", "jet_trim", 1, 1, "t"},
    {"LTRIM", "jet_ltrim", 1, 1, "t"},
    {"RTRIM", "jet_rtrim", 1, 1, "t"},
    {"LEFT", "jet_left", 2, 2, "tn"},
    {"RIGHT", "jet_right", 2, 2, "tn"},
    {"MID", "jet_mid", 2, 3, "tnn"},
    {"INSTR", "jet_instr", 2, 4, "aaaa"},
    {"REPLACE", "jet_replace", 3, 6, "tttnnn"},
    {"SPACE", "jet_space", 1, 1, "n"},
    {"STRING", "jet_string", 2, 2, "na"},
    {"STR", "jet_str", 1, 1, "n"},
    {"VAL", "jet_val", 1, 1, "t"},
    {"FORMAT", "jet_format", 1, 2, "at"},
    // conversions and tests
    {"CSTR", "jet_cstr", 1, 1, "a"},
    {"CLNG", "jet_clng", 1, 1, "n"},
    {"CINT", "jet_cint", 1, 1, "n"},
    {"CDBL", "jet_cdbl", 1, 1, "n"},
    {"CSNG", "jet_cdbl", 1, 1, "n"},
    {"CCUR", "jet_ccur", 1, 1, "n"},
    {"CBOOL", "jet_cbool", 1, 1, "a"},
    {"CDATE", "jet_cdate", 1, 1, "d"},
    {"DATEVALUE", "jet_datevalue", 1, 1, "d"},
    {"ISNULL", "jet_isnull", 1, 1, "a"},
    // numbers
    {"ABS", "abs", 1, 1, "n"},
    {"INT", "jet_int", 1, 1, "n"},
    {"FIX", "jet_fix", 1, 1, "n"},
    {"ROUND", "jet_round", 1, 2, "nn"},
    {"SGN", "jet_sgn", 1, 1, "n"},
    {"SQR", "jet_sqr", 1, 1, "n"},
    // dates
    {"YEAR", "jet_year", 1, 1, "d"},
    {"MONTH", "jet_month", 1, 1, "d"},
    {"DAY", "jet_day", 1, 1, "d"},
    {"HOUR", "jet_hour", 1, 1, "d"},
    {"MINUTE", "jet_minute", 1, 1, "d"},
    {"SECOND", "jet_second", 1, 1, "d"},
    {"WEEKDAY", "jet_weekday", 1, 2, "dn"},
    {"DATE", "jet_date", 0, 0, ""},
    {"NOW", "jet_now", 0, 0, ""},
    {"TIME", "jet_time", 0, 0, ""},
    {"DATESERIAL", "jet_dateserial", 3, 3, "nnn"},
    {"DATEADD", "jet_dateadd", 3, 3, "tnd"},
    {"DATEDIFF", "jet_datediff", 3, 5, "tddnn"},
    {"DATEPART", "jet_datepart", 2, 4, "tdnn"},
};

// The entry for a name as the program writes it (upper case, no "$"), or for a name
// the translator writes; nullptr when there is none.
inline const JetFunctionShape* findJetFunction(std::string_view jetName) {
    for (const auto& f : kJetFunctions)
        if (f.jetName == jetName) return &f;
    return nullptr;
}
inline const JetFunctionShape* findSqliteFunction(std::string_view sqliteName) {
    for (const auto& f : kJetFunctions)
        if (f.sqliteName == sqliteName) return &f;
    return nullptr;
}

}  // namespace fu::db::sql
