// The Jet functions the translated SQL calls, registered on a SQLite connection under
// the names the translator writes (jet_...). Dates are the stored text
// "yyyy-mm-dd hh:mm:ss"; a date argument may also be m/d/yyyy text or a Jet serial
// number (days since 1899-12-30). Booleans come back as 1/0, Null in gives Null out
// where Jet does so.
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/db/sql/JetFunctionsImpl.h"
#include "platform/db/sql/JetSql.h"
#include "platform/db/sql/JetSqlErrors.h"
#include "platform/system/NumberRead.h"
#include "platform/system/TextTrim.h"
#include "platform/system/ValueFormat.h"

namespace fu::db::sql {

namespace {

using namespace fu::db::sql::impl;

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

std::string text(sqlite3_value* v) {
    const unsigned char* t = sqlite3_value_text(v);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_value_bytes(v)))
             : std::string();
}

// A value as Jet turns it into text: numbers in their shortest form.
std::string valueText(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return std::to_string(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return numberText(sqlite3_value_double(v));
        default:
            return text(v);
    }
}

void resultText(sqlite3_context* ctx, const std::string& s) {
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

void mismatch(sqlite3_context* ctx) { sqlite3_result_error(ctx, err::kTypeMismatchInCriteria.description, -1); }
void invalidCall(sqlite3_context* ctx) { sqlite3_result_error(ctx, err::kInvalidProcedureCall.description, -1); }

// A number from a value: integers and reals as they are, text read as Val would
// only when it is wholly a number.
std::optional<double> number(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return static_cast<double>(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return sqlite3_value_double(v);
        case SQLITE_TEXT:
            return fu::sys::readNumber(text(v));
        default:
            return std::nullopt;
    }
}

std::optional<fu::sys::DateTime> date(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return fu::sys::DateTime::fromSerial(sqlite3_value_double(v));
        case SQLITE_TEXT:
            return dateFromText(text(v));
        default:
            return std::nullopt;
    }
}

void resultNumber(sqlite3_context* ctx, double d) {
    if (std::floor(d) == d && std::fabs(d) < 9.2e18)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    else
        sqlite3_result_double(ctx, d);
}

// --- text ---------------------------------------------------------------------------

void fnLike(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, jetLike(text(a[0]), text(a[1])) ? 1 : 0);
}

void fnConcat(sqlite3_context* ctx, int n, sqlite3_value** a) {
    std::string s;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        if (isNull(a[i])) continue;
        any = true;
        s += valueText(a[i]);
    }
    if (!any) return sqlite3_result_null(ctx);
    resultText(ctx, s);
}

void fnUcase(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    resultText(ctx, upperText(valueText(a[0])));
}
void fnLcase(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    resultText(ctx, lowerText(valueText(a[0])));
}
void fnLen(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(utf8Length(valueText(a[0]))));
}
// Jet's Trim, LTrim and RTrim take off spaces only, not tabs or line ends.
template <std::string (*Trim)(std::string_view, std::string_view)>
void trimSpaces(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    resultText(ctx, Trim(valueText(a[0]), " "));
}

void fnLeft(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    const auto n = number(a[1]);
    if (!n || *n < 0) return mismatch(ctx);
    resultText(ctx, utf8Substr(valueText(a[0]), 0, static_cast<std::size_t>(*n)));
}
void fnRight(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    const auto n = number(a[1]);
    if (!n || *n < 0) return mismatch(ctx);
    const std::string s = valueText(a[0]);
    const std::size_t len = utf8Length(s), k = static_cast<std::size_t>(*n);
    resultText(ctx, k >= len ? s : utf8Substr(s, len - k, k));
}
void fnMid(sqlite3_context* ctx, int argc, sqlite3_value** a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    const auto start = number(a[1]);
    if (!start || *start < 1) return mismatch(ctx);
    std::size_t count = std::string::npos;
    if (argc > 2 && !isNull(a[2])) {
        const auto c = number(a[2]);
        if (!c || *c < 0) return mismatch(ctx);
        count = static_cast<std::size_t>(*c);
    }
    resultText(ctx, utf8Substr(valueText(a[0]), static_cast<std::size_t>(*start) - 1, count));
}
// InStr([start,] text, find [, compare]): 1-based position, 0 when absent; text
// compare without regard to case (the database's compare mode).
void fnInstr(sqlite3_context* ctx, int argc, sqlite3_value** a) {
    int i = 0;
    std::size_t start = 1;
    if (argc >= 3 && (sqlite3_value_type(a[0]) == SQLITE_INTEGER || sqlite3_value_type(a[0]) == SQLITE_FLOAT)) {
        const auto s = number(a[0]);
        if (!s || *s < 1) return mismatch(ctx);
        start = static_cast<std::size_t>(*s);
        i = 1;
    }
    if (isNull(a[i]) || isNull(a[i + 1])) return sqlite3_result_null(ctx);
    bool binary = false;
    if (argc > i + 2) binary = number(a[i + 2]).value_or(1) == 0;
    sqlite3_result_int64(ctx,
                         static_cast<sqlite3_int64>(jetInstr(valueText(a[i]), valueText(a[i + 1]), start, binary)));
}
void fnReplace(sqlite3_context* ctx, int argc, sqlite3_value** a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    std::size_t start = 1;
    long count = -1;
    bool binary = false;
    if (argc > 3) start = static_cast<std::size_t>(number(a[3]).value_or(1));
    if (argc > 4) count = static_cast<long>(number(a[4]).value_or(-1));
    if (argc > 5) binary = number(a[5]).value_or(1) == 0;
    resultText(ctx, jetReplace(valueText(a[0]), valueText(a[1]), valueText(a[2]), start, count, binary));
}
void fnSpace(sqlite3_context* ctx, int, sqlite3_value** a) {
    const auto n = number(a[0]);
    if (!n || *n < 0) return mismatch(ctx);
    resultText(ctx, std::string(static_cast<std::size_t>(*n), ' '));
}
void fnString(sqlite3_context* ctx, int, sqlite3_value** a) {
    const auto n = number(a[0]);
    if (!n || *n < 0 || isNull(a[1])) return mismatch(ctx);
    std::string ch;
    if (sqlite3_value_type(a[1]) == SQLITE_TEXT) {
        ch = utf8Substr(text(a[1]), 0, 1);
    } else {
        ch = std::string(1, static_cast<char>(sqlite3_value_int(a[1]) & 0x7f));
    }
    std::string s;
    for (long i = 0; i < static_cast<long>(*n); ++i) s += ch;
    resultText(ctx, s);
}
void fnStr(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    const auto n = number(a[0]);
    if (!n) return mismatch(ctx);
    resultText(ctx, (*n >= 0 ? " " : "") + numberText(*n));
}
void fnVal(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (isNull(a[0])) return mismatch(ctx);
    if (sqlite3_value_type(a[0]) != SQLITE_TEXT) return sqlite3_result_value(ctx, a[0]);
    const auto n = jetVal(text(a[0]));
    if (!n) return mismatch(ctx);
    resultNumber(ctx, *n);
}
void fnCstr(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (isNull(a[0])) return mismatch(ctx);
    resultText(ctx, valueText(a[0]));
}
// Format: the program's one Format (platform/system/ValueFormat.h). Dates arrive as
// their stored text, currency as a number.
void fnFormat(sqlite3_context* ctx, int argc, sqlite3_value** a) {
    if (isNull(a[0])) return resultText(ctx, "");
    const std::string fmt = argc > 1 && !isNull(a[1]) ? text(a[1]) : std::string();
    switch (sqlite3_value_type(a[0])) {
        case SQLITE_INTEGER:
            return resultText(ctx, fu::sys::formatWholeNumber(sqlite3_value_int64(a[0]), fmt));
        case SQLITE_FLOAT:
            return resultText(ctx, fu::sys::formatNumber(sqlite3_value_double(a[0]), fmt));
        default:
            return resultText(ctx, fu::sys::formatText(text(a[0]), fmt));
    }
}

// --- conversions and numbers --------------------------------------------------------

void fnClng(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (isNull(a[0])) return mismatch(ctx);
    const auto n =
        sqlite3_value_type(a[0]) == SQLITE_TEXT ? number(a[0]) : std::optional<double>(sqlite3_value_double(a[0]));
    if (!n) return mismatch(ctx);
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(roundHalfEven(*n, 0)));
}
void fnCdbl(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (isNull(a[0])) return mismatch(ctx);
    const auto n = number(a[0]);
    if (!n) return mismatch(ctx);
    sqlite3_result_double(ctx, *n);
}
void fnCcur(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (isNull(a[0])) return mismatch(ctx);
    const auto n = number(a[0]);
    if (!n) return mismatch(ctx);
    resultNumber(ctx, roundHalfEven(*n, 4));
}
void fnCbool(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (isNull(a[0])) return mismatch(ctx);
    if (sqlite3_value_type(a[0]) == SQLITE_TEXT) {
        const std::string s = upperText(text(a[0]));
        if (s == "TRUE" || s == "YES" || s == "ON") return sqlite3_result_int(ctx, 1);
        if (s == "FALSE" || s == "NO" || s == "OFF") return sqlite3_result_int(ctx, 0);
    }
    const auto n = number(a[0]);
    if (!n) return mismatch(ctx);
    sqlite3_result_int(ctx, *n != 0 ? 1 : 0);
}
void fnCdate(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (isNull(a[0])) return mismatch(ctx);
    const auto d = date(a[0]);
    if (!d) return mismatch(ctx);
    resultText(ctx, d->toIso());
}
void fnDatevalue(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    const auto d = date(a[0]);
    if (!d) return mismatch(ctx);
    resultText(ctx, d->date().toIso());
}
void fnIsnull(sqlite3_context* ctx, int, sqlite3_value** a) { sqlite3_result_int(ctx, isNull(a[0]) ? 1 : 0); }
void numeric(sqlite3_context* ctx, sqlite3_value* v, double (*f)(double)) {
    if (isNull(v)) return sqlite3_result_null(ctx);
    const auto n = number(v);
    if (!n) return mismatch(ctx);
    resultNumber(ctx, f(*n));
}
void fnInt(sqlite3_context* ctx, int, sqlite3_value** a) {
    numeric(ctx, a[0], [](double d) { return std::floor(d); });
}
void fnFix(sqlite3_context* ctx, int, sqlite3_value** a) {
    numeric(ctx, a[0], [](double d) { return std::trunc(d); });
}
void fnSgn(sqlite3_context* ctx, int, sqlite3_value** a) {
    numeric(ctx, a[0], [](double d) { return d > 0 ? 1.0 : (d < 0 ? -1.0 : 0.0); });
}
void fnSqr(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    const auto n = number(a[0]);
    if (!n || *n < 0) return mismatch(ctx);
    sqlite3_result_double(ctx, std::sqrt(*n));
}
void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    const auto n = number(a[0]);
    if (!n) return mismatch(ctx);
    const int places = argc > 1 ? static_cast<int>(number(a[1]).value_or(0)) : 0;
    if (places < 0) return mismatch(ctx);
    const double r = roundHalfEven(*n, places);
    if (places == 0 || sqlite3_value_type(a[0]) == SQLITE_INTEGER)
        resultNumber(ctx, r);
    else
        sqlite3_result_double(ctx, r);
}

// --- dates --------------------------------------------------------------------------

template <int (fu::sys::DateTime::*Part)() const>
void datePartFn(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    const auto d = date(a[0]);
    if (!d) return mismatch(ctx);
    sqlite3_result_int(ctx, ((*d).*Part)());
}
void fnWeekday(sqlite3_context* ctx, int argc, sqlite3_value** a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    const auto d = date(a[0]);
    if (!d) return mismatch(ctx);
    const int first = argc > 1 ? static_cast<int>(number(a[1]).value_or(1)) : 1;
    sqlite3_result_int(ctx, weekdayFrom(*d, first));
}
void fnNow(sqlite3_context* ctx, int, sqlite3_value**) { resultText(ctx, fu::sys::clock().now().toIso()); }
void fnDate(sqlite3_context* ctx, int, sqlite3_value**) { resultText(ctx, fu::sys::clock().now().date().toIso()); }
void fnTime(sqlite3_context* ctx, int, sqlite3_value**) {
    const auto n = fu::sys::clock().now();
    resultText(ctx, fu::sys::DateTime::fromParts(1899, 12, 30, n.hour(), n.minute(), n.second()).toIso());
}
void fnDateserial(sqlite3_context* ctx, int, sqlite3_value** a) {
    const auto y = number(a[0]), m = number(a[1]), d = number(a[2]);
    if (!y || !m || !d) return mismatch(ctx);
    const auto r = dateSerial(static_cast<int>(*y), static_cast<int>(*m), static_cast<int>(*d));
    if (!r) return mismatch(ctx);
    resultText(ctx, r->toIso());
}
void fnDateadd(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (isNull(a[1]) || isNull(a[2])) return sqlite3_result_null(ctx);
    const auto n = number(a[1]);
    const auto d = date(a[2]);
    if (!n || !d) return mismatch(ctx);
    const auto r = dateAdd(text(a[0]), static_cast<long>(std::trunc(*n)), *d);
    if (!r) return invalidCall(ctx);
    resultText(ctx, r->toIso());
}
void fnDatediff(sqlite3_context* ctx, int argc, sqlite3_value** a) {
    if (isNull(a[1]) || isNull(a[2])) return sqlite3_result_null(ctx);
    const auto d1 = date(a[1]), d2 = date(a[2]);
    if (!d1 || !d2) return mismatch(ctx);
    const int first = argc > 3 ? static_cast<int>(number(a[3]).value_or(1)) : 1;
    const auto r = dateDiff(text(a[0]), *d1, *d2, first);
    if (!r) return invalidCall(ctx);
    sqlite3_result_int64(ctx, *r);
}
void fnDatepart(sqlite3_context* ctx, int argc, sqlite3_value** a) {
    if (isNull(a[1])) return sqlite3_result_null(ctx);
    const auto d = date(a[1]);
    if (!d) return mismatch(ctx);
    const int first = argc > 2 ? static_cast<int>(number(a[2]).value_or(1)) : 1;
    const auto r = datePart(text(a[0]), *d, first);
    if (!r) return invalidCall(ctx);
    sqlite3_result_int64(ctx, *r);
}

// --- First and Last -----------------------------------------------------------------

struct Kept {
    sqlite3_value* value;
    bool set;
};
template <bool Last>
void keepStep(sqlite3_context* ctx, int, sqlite3_value** a) {
    auto* k = static_cast<Kept*>(sqlite3_aggregate_context(ctx, sizeof(Kept)));
    if (!k) return sqlite3_result_error_nomem(ctx);
    if (k->set && !Last) return;
    if (k->set) sqlite3_value_free(k->value);
    k->value = sqlite3_value_dup(a[0]);
    k->set = true;
}
void keepFinal(sqlite3_context* ctx) {
    auto* k = static_cast<Kept*>(sqlite3_aggregate_context(ctx, 0));
    if (!k || !k->set) return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, k->value);
    sqlite3_value_free(k->value);
    k->set = false;
}

}  // namespace

void registerJetFunctions(sqlite3* db) {
    struct Scalar {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
        bool deterministic;
    };
    static const Scalar scalars[] = {
        {"jet_like", 2, fnLike, true},
        {"jet_concat", -1, fnConcat, true},
        {"jet_ucase", 1, fnUcase, true},
        {"jet_lcase", 1, fnLcase, true},
        {"jet_len", 1, fnLen, true},
        {"jet_trim", 1, trimSpaces<fu::sys::trim>, true},
        {"jet_ltrim", 1, trimSpaces<fu::sys::trimLeft>, true},
        {"jet_rtrim", 1, trimSpaces<fu::sys::trimRight>, true},
        {"jet_left", 2, fnLeft, true},
        {"jet_right", 2, fnRight, true},
        {"jet_mid", -1, fnMid, true},
        {"jet_instr", -1, fnInstr, true},
        {"jet_replace", -1, fnReplace, true},
        {"jet_space", 1, fnSpace, true},
        {"jet_string", 2, fnString, true},
        {"jet_str", 1, fnStr, true},
        {"jet_val", 1, fnVal, true},
        {"jet_format", -1, fnFormat, true},
        {"jet_cstr", 1, fnCstr, true},
        {"jet_clng", 1, fnClng, true},
        {"jet_cdbl", 1, fnCdbl, true},
        {"jet_ccur", 1, fnCcur, true},
        {"jet_cbool", 1, fnCbool, true},
        {"jet_cdate", 1, fnCdate, true},
        {"jet_datevalue", 1, fnDatevalue, true},
        {"jet_isnull", 1, fnIsnull, true},
        {"jet_int", 1, fnInt, true},
        {"jet_fix", 1, fnFix, true},
        {"jet_round", -1, fnRound, true},
        {"jet_sgn", 1, fnSgn, true},
        {"jet_sqr", 1, fnSqr, true},
        {"jet_year", 1, datePartFn<&fu::sys::DateTime::year>, true},
        {"jet_month", 1, datePartFn<&fu::sys::DateTime::month>, true},
        {"jet_day", 1, datePartFn<&fu::sys::DateTime::day>, true},
        {"jet_hour", 1, datePartFn<&fu::sys::DateTime::hour>, true},
        {"jet_minute", 1, datePartFn<&fu::sys::DateTime::minute>, true},
        {"jet_second", 1, datePartFn<&fu::sys::DateTime::second>, true},
        {"jet_weekday", -1, fnWeekday, true},
        {"jet_date", 0, fnDate, false},
        {"jet_now", 0, fnNow, false},
        {"jet_time", 0, fnTime, false},
        {"jet_dateserial", 3, fnDateserial, true},
        {"jet_dateadd", 3, fnDateadd, true},
        {"jet_datediff", -1, fnDatediff, true},
        {"jet_datepart", -1, fnDatepart, true},
    };
    for (const auto& s : scalars) {
        const int flags = SQLITE_UTF8 | (s.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, s.name, s.args, flags, nullptr, s.fn, nullptr, nullptr, nullptr);
    }
    sqlite3_create_function_v2(db, "jet_first", 1, SQLITE_UTF8, nullptr, nullptr, keepStep<false>, keepFinal, nullptr);
    sqlite3_create_function_v2(db, "jet_last", 1, SQLITE_UTF8, nullptr, nullptr, keepStep<true>, keepFinal, nullptr);
}

}  // namespace fu::db::sql
