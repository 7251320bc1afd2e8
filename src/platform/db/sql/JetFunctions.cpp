// The Jet functions the translated SQL calls, registered on a SQLite connection under
// the names the translator writes (jet_...). Dates are the stored text
// "yyyy-mm-dd hh:mm:ss"; a date argument may also be m/d/yyyy text or a Jet serial
// number (days since 1899-12-30). Booleans come back as 1/0, Null in gives Null out
// where Jet does so.
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/db/Errors.h"
#include "platform/db/sql/JetFunctionTable.h"
#include "platform/db/sql/JetFunctionsImpl.h"
#include "platform/db/sql/JetSql.h"
#include "platform/db/sql/JetSqlErrors.h"
#include "platform/system/NumberRead.h"
#include "platform/system/TextTrim.h"
#include "platform/system/ValueFormat.h"

namespace fu::db::sql {

namespace {

using namespace fu::db::sql::impl;

constexpr int kFromTable = -2;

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
void overflow(sqlite3_context* ctx) { sqlite3_result_error(ctx, errorInfo(ErrorCode::Overflow).description, -1); }
void outOfStringSpace(sqlite3_context* ctx) {
    sqlite3_result_error(ctx, errorInfo(ErrorCode::OutOfStringSpace).description, -1);
}

// The statement's time-out, asked by functions whose work grows with their input.
const StopCheck& stopCheck(sqlite3_context* ctx) {
    static const StopCheck never;
    const auto* p = static_cast<const std::shared_ptr<StopCheck>*>(sqlite3_user_data(ctx));
    return p && *p ? **p : never;
}

// Texts are made and counted in pieces of this many bytes, the time-out asked between
// two pieces.
constexpr std::size_t kPiece = std::size_t{1} << 20;

// The longest text a function may make: the connection's own length limit.
std::size_t lengthLimit(sqlite3_context* ctx) {
    return static_cast<std::size_t>(sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1));
}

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

// An argument the VB runtime takes as a Long (a length, a position, a count): the
// number rounded to a whole one. Nothing when it is no number; Overflow (thrown as
// the runtime error) when it does not fit a Long.
std::optional<std::int64_t> longArg(sqlite3_value* v) {
    const auto n = number(v);
    if (!n) return std::nullopt;
    const double r = roundHalfEven(*n, 0);
    if (!(r >= static_cast<double>(fu::sys::kLongMin) && r <= static_cast<double>(fu::sys::kLongMax)))
        throw fu::sys::RuntimeError(errorInfo(ErrorCode::Overflow).daoNumber,
                                    errorInfo(ErrorCode::Overflow).description);
    return static_cast<std::int64_t>(r);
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
    sqlite3_result_int(ctx, jetLike(text(a[0]), text(a[1]), stopCheck(ctx)) ? 1 : 0);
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
    const std::string s = valueText(a[0]);
    // Counted a piece at a time, asking the time-out between pieces: a text may be as
    // long as the connection allows.
    const StopCheck& stop = stopCheck(ctx);
    std::size_t count = 0;
    for (std::size_t at = 0; at < s.size(); at += kPiece) {
        if (at > 0 && stop && stop()) throw Stopped{};
        count += utf8Length(std::string_view(s).substr(at, kPiece));
    }
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(count));
}
// Jet's Trim, LTrim and RTrim take off spaces only, not tabs or line ends.
template <std::string (*Trim)(std::string_view, std::string_view)>
void trimSpaces(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    resultText(ctx, Trim(valueText(a[0]), " "));
}

void fnLeft(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    const auto n = longArg(a[1]);
    if (!n || *n < 0) return mismatch(ctx);
    resultText(ctx, utf8Substr(valueText(a[0]), 0, static_cast<std::size_t>(*n)));
}
void fnRight(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    const auto n = longArg(a[1]);
    if (!n || *n < 0) return mismatch(ctx);
    const std::string s = valueText(a[0]);
    const std::size_t len = utf8Length(s), k = static_cast<std::size_t>(*n);
    resultText(ctx, k >= len ? s : utf8Substr(s, len - k, k));
}
void fnMid(sqlite3_context* ctx, int argc, sqlite3_value** a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    const auto start = longArg(a[1]);
    if (!start || *start < 1) return mismatch(ctx);
    std::size_t count = std::string::npos;
    if (argc > 2 && !isNull(a[2])) {
        const auto c = longArg(a[2]);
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
        const auto s = longArg(a[0]);
        if (!s || *s < 1) return mismatch(ctx);
        start = static_cast<std::size_t>(*s);
        i = 1;
    }
    if (isNull(a[i]) || isNull(a[i + 1])) return sqlite3_result_null(ctx);
    bool binary = false;
    if (argc > i + 2) binary = number(a[i + 2]).value_or(1) == 0;
    sqlite3_result_int64(
        ctx, static_cast<sqlite3_int64>(jetInstr(valueText(a[i]), valueText(a[i + 1]), start, binary, stopCheck(ctx))));
}
// Replace(text, find, with [, start [, count [, compare]]]): the text from `start` on,
// at most `count` replacements (-1: all). A start below 1 or a count below -1 is the
// runtime's invalid procedure call.
void fnReplace(sqlite3_context* ctx, int argc, sqlite3_value** a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    std::int64_t start = 1, count = -1;
    bool binary = false;
    if (argc > 3) {
        const auto s = longArg(a[3]);
        if (!s) return mismatch(ctx);
        start = *s;
    }
    if (argc > 4) {
        const auto c = longArg(a[4]);
        if (!c) return mismatch(ctx);
        count = *c;
    }
    if (start < 1 || count < -1) return invalidCall(ctx);
    if (argc > 5) binary = number(a[5]).value_or(1) == 0;
    const std::string out =
        jetReplace(valueText(a[0]), valueText(a[1]), valueText(a[2]), static_cast<std::size_t>(start),
                   static_cast<long>(count), binary, stopCheck(ctx));
    if (out.size() > lengthLimit(ctx)) return outOfStringSpace(ctx);
    resultText(ctx, out);
}
// `count` copies of `ch`, made a piece at a time with the time-out asked between pieces.
std::string repeated(sqlite3_context* ctx, const std::string& ch, std::size_t count) {
    const StopCheck& stop = stopCheck(ctx);
    std::string s;
    s.reserve(count * ch.size());
    if (ch.size() == 1) {
        for (std::size_t done = 0; done < count;) {
            if (done > 0 && stop && stop()) throw Stopped{};
            const std::size_t n = std::min(kPiece, count - done);
            s.append(n, ch[0]);
            done += n;
        }
        return s;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0 && i % kPiece == 0 && stop && stop()) throw Stopped{};
        s += ch;
    }
    return s;
}

// Space(n) and String(n, c): a negative length is an invalid call; a text longer than
// the connection's length limit is never made.
void fnSpace(sqlite3_context* ctx, int, sqlite3_value** a) {
    const auto n = longArg(a[0]);
    if (!n) return mismatch(ctx);
    if (*n < 0) return invalidCall(ctx);
    if (static_cast<std::uint64_t>(*n) > lengthLimit(ctx)) return outOfStringSpace(ctx);
    resultText(ctx, repeated(ctx, " ", static_cast<std::size_t>(*n)));
}
void fnString(sqlite3_context* ctx, int, sqlite3_value** a) {
    const auto n = longArg(a[0]);
    if (!n || isNull(a[1])) return mismatch(ctx);
    if (*n < 0) return invalidCall(ctx);
    std::string ch;
    if (sqlite3_value_type(a[1]) == SQLITE_TEXT) {
        ch = utf8Substr(text(a[1]), 0, 1);
    } else {
        ch = std::string(1, static_cast<char>(sqlite3_value_int(a[1]) & 0x7f));
    }
    if (ch.empty()) return invalidCall(ctx);
    const auto count = static_cast<std::size_t>(*n);
    if (count > lengthLimit(ctx) / ch.size()) return outOfStringSpace(ctx);
    resultText(ctx, repeated(ctx, ch, count));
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
    if (!n) return overflow(ctx);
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

// CLng and CInt: rounded half to even, Overflow beyond a Long's or an Integer's range.
template <std::int64_t Min, std::int64_t Max>
void wholeConversion(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (isNull(a[0])) return mismatch(ctx);
    const auto n =
        sqlite3_value_type(a[0]) == SQLITE_TEXT ? number(a[0]) : std::optional<double>(sqlite3_value_double(a[0]));
    if (!n) return mismatch(ctx);
    const double r = roundHalfEven(*n, 0);
    if (!(r >= static_cast<double>(Min) && r <= static_cast<double>(Max))) return overflow(ctx);
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(r));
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
    // The Currency range: ±922,337,203,685,477.5807.
    if (!(std::fabs(*n) < 922337203685477.5808)) return overflow(ctx);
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
    std::int64_t places = 0;
    if (argc > 1) {
        const auto p = longArg(a[1]);
        if (!p) return mismatch(ctx);
        places = *p;
    }
    if (places < 0) return invalidCall(ctx);
    // Beyond a double's digits rounding changes nothing.
    const double r = places > 22 ? *n : roundHalfEven(*n, static_cast<int>(places));
    if (places == 0 || sqlite3_value_type(a[0]) == SQLITE_INTEGER)
        resultNumber(ctx, r);
    else
        sqlite3_result_double(ctx, r);
}

// --- dates --------------------------------------------------------------------------

// The first day of the week an argument names: 0 (the system's) to 7; -1 when it is
// none of them. A Null counts as Sunday, the default.
int firstDayOfWeek(sqlite3_value* v) {
    if (isNull(v)) return 1;
    const auto n = longArg(v);
    if (!n || *n < 0 || *n > 7) return -1;
    return *n == 0 ? 1 : static_cast<int>(*n);
}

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
    const int first = argc > 1 ? firstDayOfWeek(a[1]) : 1;
    if (first < 0) return invalidCall(ctx);
    sqlite3_result_int(ctx, weekdayFrom(*d, first));
}
void fnNow(sqlite3_context* ctx, int, sqlite3_value**) { resultText(ctx, fu::sys::clock().now().toIso()); }
void fnDate(sqlite3_context* ctx, int, sqlite3_value**) { resultText(ctx, fu::sys::clock().now().date().toIso()); }
void fnTime(sqlite3_context* ctx, int, sqlite3_value**) {
    const auto n = fu::sys::clock().now();
    resultText(ctx, fu::sys::DateTime::fromParts(1899, 12, 30, n.hour(), n.minute(), n.second()).toIso());
}
void fnDateserial(sqlite3_context* ctx, int, sqlite3_value** a) {
    const auto y = longArg(a[0]), m = longArg(a[1]), d = longArg(a[2]);
    if (!y || !m || !d) return mismatch(ctx);
    // The runtime takes each part as an Integer.
    for (auto part : {*y, *m, *d})
        if (part < fu::sys::kIntegerMin || part > fu::sys::kIntegerMax) return overflow(ctx);
    const auto r = dateSerial(static_cast<int>(*y), static_cast<int>(*m), static_cast<int>(*d));
    if (!r) return mismatch(ctx);
    resultText(ctx, r->toIso());
}
void fnDateadd(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (isNull(a[1]) || isNull(a[2])) return sqlite3_result_null(ctx);
    const auto n = number(a[1]);
    const auto d = date(a[2]);
    if (!n || !d) return mismatch(ctx);
    // No interval of the calendar's ten thousand years takes more than some 3.2e11 steps.
    if (!(std::fabs(*n) < 1e12)) return invalidCall(ctx);
    const auto r = dateAdd(text(a[0]), static_cast<std::int64_t>(std::trunc(*n)), *d);
    if (!r) return invalidCall(ctx);
    resultText(ctx, r->toIso());
}
void fnDatediff(sqlite3_context* ctx, int argc, sqlite3_value** a) {
    if (isNull(a[1]) || isNull(a[2])) return sqlite3_result_null(ctx);
    const auto d1 = date(a[1]), d2 = date(a[2]);
    if (!d1 || !d2) return mismatch(ctx);
    const int first = argc > 3 ? firstDayOfWeek(a[3]) : 1;
    if (first < 0) return invalidCall(ctx);
    const auto r = dateDiff(text(a[0]), *d1, *d2, first);
    if (!r) return invalidCall(ctx);
    sqlite3_result_int64(ctx, *r);
}
void fnDatepart(sqlite3_context* ctx, int argc, sqlite3_value** a) {
    if (isNull(a[1])) return sqlite3_result_null(ctx);
    const auto d = date(a[1]);
    if (!d) return mismatch(ctx);
    const int first = argc > 2 ? firstDayOfWeek(a[2]) : 1;
    if (first < 0) return invalidCall(ctx);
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

namespace {

using Body = void (*)(sqlite3_context*, int, sqlite3_value**);

// Every function body runs behind this: no exception crosses SQLite's C frames. A
// runtime error becomes the statement's error in the engine's words, a time-out ends
// the statement as SQLite's own interrupt does.
template <Body F>
void guarded(sqlite3_context* ctx, int argc, sqlite3_value** a) {
    try {
        F(ctx, argc, a);
    } catch (const impl::Stopped&) {
        sqlite3_result_error_code(ctx, SQLITE_INTERRUPT);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    } catch (const fu::sys::RuntimeError& e) {
        sqlite3_result_error(ctx, e.description().c_str(), -1);
    } catch (...) {
        sqlite3_result_error(ctx, "unexpected error in a function", -1);
    }
}

void dropStopCheck(void* p) { delete static_cast<std::shared_ptr<StopCheck>*>(p); }

}  // namespace

void registerJetFunctions(sqlite3* db, StopCheck stop) {
    struct Scalar {
        const char* name;
        Body fn;
        bool deterministic;
        int args = kFromTable;  // the operators' helpers, which no program text names
    };
    static const Scalar scalars[] = {
        {"jet_like", guarded<fnLike>, true, 2},
        {"jet_concat", guarded<fnConcat>, true, -1},
        {"jet_ucase", guarded<fnUcase>, true},
        {"jet_lcase", guarded<fnLcase>, true},
        {"jet_len", guarded<fnLen>, true},
        {"jet_trim", guarded<trimSpaces<fu::sys::trim>>, true},
        {"jet_ltrim", guarded<trimSpaces<fu::sys::trimLeft>>, true},
        {"jet_rtrim", guarded<trimSpaces<fu::sys::trimRight>>, true},
        {"jet_left", guarded<fnLeft>, true},
        {"jet_right", guarded<fnRight>, true},
        {"jet_mid", guarded<fnMid>, true},
        {"jet_instr", guarded<fnInstr>, true},
        {"jet_replace", guarded<fnReplace>, true},
        {"jet_space", guarded<fnSpace>, true},
        {"jet_string", guarded<fnString>, true},
        {"jet_str", guarded<fnStr>, true},
        {"jet_val", guarded<fnVal>, true},
        {"jet_format", guarded<fnFormat>, true},
        {"jet_cstr", guarded<fnCstr>, true},
        {"jet_clng", guarded<wholeConversion<fu::sys::kLongMin, fu::sys::kLongMax>>, true},
        {"jet_cint", guarded<wholeConversion<fu::sys::kIntegerMin, fu::sys::kIntegerMax>>, true},
        {"jet_cdbl", guarded<fnCdbl>, true},
        {"jet_ccur", guarded<fnCcur>, true},
        {"jet_cbool", guarded<fnCbool>, true},
        {"jet_cdate", guarded<fnCdate>, true},
        {"jet_datevalue", guarded<fnDatevalue>, true},
        {"jet_isnull", guarded<fnIsnull>, true},
        {"jet_int", guarded<fnInt>, true},
        {"jet_fix", guarded<fnFix>, true},
        {"jet_round", guarded<fnRound>, true},
        {"jet_sgn", guarded<fnSgn>, true},
        {"jet_sqr", guarded<fnSqr>, true},
        {"jet_year", guarded<datePartFn<&fu::sys::DateTime::year>>, true},
        {"jet_month", guarded<datePartFn<&fu::sys::DateTime::month>>, true},
        {"jet_day", guarded<datePartFn<&fu::sys::DateTime::day>>, true},
        {"jet_hour", guarded<datePartFn<&fu::sys::DateTime::hour>>, true},
        {"jet_minute", guarded<datePartFn<&fu::sys::DateTime::minute>>, true},
        {"jet_second", guarded<datePartFn<&fu::sys::DateTime::second>>, true},
        {"jet_weekday", guarded<fnWeekday>, true},
        {"jet_date", guarded<fnDate>, false},
        {"jet_now", guarded<fnNow>, false},
        {"jet_time", guarded<fnTime>, false},
        {"jet_dateserial", guarded<fnDateserial>, true},
        {"jet_dateadd", guarded<fnDateadd>, true},
        {"jet_datediff", guarded<fnDatediff>, true},
        {"jet_datepart", guarded<fnDatepart>, true},
    };
    const auto shared = std::make_shared<StopCheck>(std::move(stop));
    auto add = [&](const char* name, int args, int flags, Body fn, Body step, void (*final)(sqlite3_context*)) {
        sqlite3_create_function_v2(db, name, args, flags, new std::shared_ptr<StopCheck>(shared), fn, step, final,
                                   dropStopCheck);
    };
    for (const auto& s : scalars) {
        const int flags = SQLITE_UTF8 | (s.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (s.args != kFromTable) {
            add(s.name, s.args, flags, s.fn, nullptr, nullptr);
            continue;
        }
        // Registered for each argument count the dialect allows and no other, so a body
        // never reads an argument that was not given.
        const JetFunctionShape* shape = findSqliteFunction(s.name);
        if (!shape) continue;
        for (int n = shape->minArgs; n <= shape->maxArgs; ++n) add(s.name, n, flags, s.fn, nullptr, nullptr);
    }
    add("jet_first", 1, SQLITE_UTF8, nullptr, guarded<keepStep<false>>, keepFinal);
    add("jet_last", 1, SQLITE_UTF8, nullptr, guarded<keepStep<true>>, keepFinal);
}

}  // namespace fu::db::sql
