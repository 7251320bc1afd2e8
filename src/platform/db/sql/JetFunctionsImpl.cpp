/*
 * Implements the text, number and date helpers of a Jet-style SQL dialect. Text is decoded from
 * UTF-8 into code points; caseless comparisons run on copies folded to upper case over ASCII and
 * Latin-1 letters, while output is rebuilt from the unfolded code points. The same code points
 * drive LIKE matching, searching and replacing. Val-style number reading, shortest round-trip
 * number text and half-even rounding sit beside date parsing, construction, adding, differencing
 * and part extraction by interval code. Loops whose length the input decides poll a StopCheck
 * through StopPoll, which throws Stopped out of the caller when asked to stop.
 */
#include "platform/db/sql/JetFunctionsImpl.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/db/sql/JetTokens.h"
#include "platform/system/NumberRead.h"
#include "platform/system/TextCase.h"

namespace fu::db::sql::impl {

using fu::sys::DateTime;

namespace {

// Decodes without validating: the lead byte picks 0 to 3 continuation bytes, whose low 6 bits are
// shifted in; a sequence cut off at the end keeps its partial value; a stray byte 0x80–0xBF
// becomes a code point of that value. Example: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
std::vector<char32_t> decode(const std::string& s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = c;
        int extra = 0;
        if (c >= 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        }
        ++i;
        for (int k = 0; k < extra && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
        out.push_back(cp);
    }
    return out;
}

// The inverse of decode: the code point's size picks 1 to 4 bytes, so 0xE9 becomes C3 A9; values
// are not clamped.
void encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Asks `stop` once in so many steps of a loop whose length the input decides.
class StopPoll {
public:
    // stop_ is held by reference, so the StopCheck must outlive the poller; each user here builds
    // it from its own parameter.
    explicit StopPoll(const StopCheck& stop) : stop_(stop) {}
    void tick() {
        // The pre-increment makes the first check fall on the 65536th tick; an empty stop is never
        // called.
        if (++steps_ % 65536 == 0 && stop_ && stop_()) throw Stopped{};
    }

private:
    const StopCheck& stop_;
    std::uint64_t steps_ = 0;
};

// Folds a–z and Latin-1 0xE0–0xFE down by 32, skipping 0xF7, so 0xE9 becomes 0xC9; 0xFF and all
// other code points are unchanged.
char32_t foldUpper(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    return c;
}
// Mirror of foldUpper over A–Z and 0xC0–0xDE, skipping 0xD7.
char32_t foldLower(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    return c;
}

// Text passes through a decode and encode round trip, so malformed input comes back in the
// normalised form decode gives it.
std::string mapText(const std::string& s, char32_t (*f)(char32_t)) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : decode(s)) encode(f(c), out);
    return out;
}

// Used only for comparison; one code point in gives one out, so indices line up with decode of the
// same text.
std::vector<char32_t> folded(const std::string& s) {
    auto v = decode(s);
    for (auto& c : v) c = foldUpper(c);
    return v;
}

}  // namespace

std::string upperText(const std::string& s) { return mapText(s, foldUpper); }
std::string lowerText(const std::string& s) { return mapText(s, foldLower); }

// Counts every byte that is not a 10xxxxxx continuation byte, so "é" (2 bytes) counts as 1.
std::size_t utf8Length(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// start and count are zero-based character counts; a start past the end gives empty text. Example:
// "aéb" with start 1 and count 1 skips 'a', then takes the 2 bytes of "é".
std::string utf8Substr(const std::string& s, std::size_t start, std::size_t count) {
    std::size_t i = 0, ch = 0;
    while (i < s.size() && ch < start) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        ++ch;
    }
    const std::size_t b = i;
    std::size_t taken = 0;
    while (i < s.size() && taken < count) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        ++taken;
    }
    return s.substr(b, i - b);
}

// Compiles the pattern into elements, then matches the value against them; both are folded, so
// matching ignores case.
bool jetLike(const std::string& value, const std::string& pattern, const StopCheck& stop) {
    StopPoll poll(stop);
    struct Elem {
        enum Kind { Lit, One, Digit, Set, Star } kind;
        char32_t c = 0;
        std::vector<std::pair<char32_t, char32_t>> ranges{};
        bool negate = false;
        Elem(Kind k, char32_t ch = 0) : kind(k), c(ch) {}
    };
    const auto p = folded(pattern);
    std::vector<Elem> elems;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char32_t c = p[i];
        // Runs of stars collapse to one; they match the same text, and the matcher keeps only one
        // backtrack point per star.
        if (c == '*') {
            if (elems.empty() || elems.back().kind != Elem::Star) elems.emplace_back(Elem::Star);
        } else if (c == '?') {
            elems.emplace_back(Elem::One);
        } else if (c == '#') {
            elems.emplace_back(Elem::Digit);
        } else if (c == '[') {
            Elem e(Elem::Set);
            std::size_t k = i + 1;
            // A leading '!' negates the set. A range needs a character after '-' that is not ']',
            // so "[a-]" holds 'a' and '-' as single characters.
            if (k < p.size() && p[k] == '!') {
                e.negate = true;
                ++k;
            }
            bool closed = false;
            while (k < p.size()) {
                if (p[k] == ']') {
                    closed = true;
                    break;
                }
                if (k + 2 < p.size() && p[k + 1] == '-' && p[k + 2] != ']') {
                    e.ranges.emplace_back(p[k], p[k + 2]);
                    k += 3;
                } else {
                    e.ranges.emplace_back(p[k], p[k]);
                    ++k;
                }
            }
            // An unclosed bracket makes the whole match fail whatever the value.
            if (!closed) return false;
            // "[!]" is kept: negated with no ranges, it matches any one character.
            if (e.ranges.empty() && !e.negate) {
                // "[]" matches the empty string: nothing to add
            } else {
                elems.push_back(std::move(e));
            }
            // k points at ']', which the loop's ++i then steps past.
            i = k;
        } else {
            elems.emplace_back(Elem::Lit, c);
        }
    }
    const auto v = folded(value);
    // Set ranges compare folded code points, so "[a-z]" acts as "[A-Z]". Star never consumes a
    // character here; the loop handles it.
    auto matches = [&](const Elem& e, char32_t c) {
        switch (e.kind) {
            case Elem::Lit:
                return e.c == c;
            case Elem::One:
                return true;
            case Elem::Digit:
                return c >= '0' && c <= '9';
            case Elem::Set: {
                bool in = false;
                for (auto [lo, hi] : e.ranges)
                    if (c >= lo && c <= hi) in = true;
                return in != e.negate;
            }
            case Elem::Star:
                return false;
        }
        return false;
    };
    // Greedy matching with one backtrack point per star: linear for the usual patterns.
    std::size_t vi = 0, pi = 0;
    std::size_t starP = std::string::npos, starV = 0;
    // On a mismatch the matcher returns to just after the last star and lets the star absorb one
    // more character. Example: "A*B" against "AXCB": star at 'X', 'B' fails on 'X' and on 'C',
    // then matches the final 'B'.
    while (vi < v.size()) {
        poll.tick();
        if (pi < elems.size() && elems[pi].kind == Elem::Star) {
            starP = pi++;
            starV = vi;
        } else if (pi < elems.size() && matches(elems[pi], v[vi])) {
            ++pi;
            ++vi;
        } else if (starP != std::string::npos) {
            pi = starP + 1;
            vi = ++starV;
        } else {
            return false;
        }
    }
    while (pi < elems.size() && elems[pi].kind == Elem::Star) ++pi;
    return pi == elems.size();
}

// start and the result are 1-based, with 0 for not found; binary compares exact code points,
// otherwise folded ones. Example: "abcabc", "C", start 4 scans from index 3 and returns 6.
std::size_t jetInstr(const std::string& s, const std::string& find, std::size_t start, bool binary,
                     const StopCheck& stop) {
    StopPoll poll(stop);
    const auto hs = binary ? decode(s) : folded(s);
    const auto nd = binary ? decode(find) : folded(find);
    if (start < 1) start = 1;
    // A start just past the end is allowed, so an empty find there returns that start.
    if (start > hs.size() + 1) return 0;
    if (nd.empty()) return start;
    for (std::size_t i = start - 1; i + nd.size() <= hs.size(); ++i) {
        bool ok = true;
        for (std::size_t k = 0; k < nd.size() && ok; ++k) {
            poll.tick();
            ok = hs[i + k] == nd[k];
        }
        if (ok) return i + 1;
    }
    return 0;
}

// Output begins at start: characters before it are dropped. A negative count replaces without
// limit, and each match is skipped whole, so matches never overlap. Example: "aXbx", find "x",
// with "-", start 2, count 1 gives "-bx".
std::string jetReplace(const std::string& s, const std::string& find, const std::string& with, std::size_t start,
                       long count, bool binary, const StopCheck& stop) {
    StopPoll poll(stop);
    if (start < 1) start = 1;
    const auto raw = decode(s);
    // Folding keeps one code point per code point, so hs and raw share indices.
    const auto hs = binary ? raw : folded(s);
    const auto nd = binary ? decode(find) : folded(find);
    std::string out;
    long done = 0;
    for (std::size_t i = start - 1; i < raw.size();) {
        if (!nd.empty() && (count < 0 || done < count) && i + nd.size() <= hs.size()) {
            bool ok = true;
            for (std::size_t k = 0; k < nd.size() && ok; ++k) {
                poll.tick();
                ok = hs[i + k] == nd[k];
            }
            if (ok) {
                out += with;
                i += nd.size();
                ++done;
                continue;
            }
        }
        encode(raw[i], out);
        ++i;
    }
    return out;
}

// All whitespace is removed first, wherever it is, so "1 2" reads as 12.
std::optional<double> jetVal(const std::string& s) {
    std::string t;
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') t += c;
    // "&H" or "&O" needs at least one more character; "&H" alone falls through to the decimal path
    // and reads 0.
    if (t.size() > 2 && t[0] == '&' && (t[1] == 'H' || t[1] == 'h' || t[1] == 'O' || t[1] == 'o')) {
        const unsigned base = (t[1] == 'H' || t[1] == 'h') ? 16 : 8;
        // Digits beyond what 64 bits hold are Val's overflow, not a number wrapped round.
        std::uint64_t v = 0;
        for (std::size_t i = 2; i < t.size(); ++i) {
            const char c = fu::sys::upperAscii(t[i]);
            unsigned d = base;
            if (c >= '0' && c <= '9')
                d = static_cast<unsigned>(c - '0');
            else if (base == 16 && c >= 'A' && c <= 'F')
                d = static_cast<unsigned>(c - 'A' + 10);
            // Reading stops at the first character that is not a digit of the base, so "&H1G"
            // gives 1.
            if (d >= base) break;
            // v * base + d fits exactly when v <= (max − d) / base in integer division, so
            // overflow is refused before it happens.
            if (v > (std::numeric_limits<std::uint64_t>::max() - d) / base) return std::nullopt;
            v = v * base + d;
        }
        return static_cast<double>(v);
    }
    // sign, digits, one point, digits, exponent
    std::size_t i = 0;
    std::string num;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) num += t[i++];
    bool digits = false;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
        num += t[i++];
        digits = true;
    }
    if (i < t.size() && t[i] == '.') {
        num += t[i++];
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
            num += t[i++];
            digits = true;
        }
    }
    // No digit before or after the point reads as 0, so "abc", "-" and "." all give 0; trailing
    // text such as "12abc" is ignored.
    if (!digits) return 0.0;
    // 'D' is taken as an exponent marker and written as 'e'; an exponent with no digits is
    // dropped, so "1e" reads 1.
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
        std::string exp = "e";
        std::size_t k = i + 1;
        if (k < t.size() && (t[k] == '-' || t[k] == '+')) exp += t[k++];
        bool expDigits = false;
        while (k < t.size() && std::isdigit(static_cast<unsigned char>(t[k]))) {
            exp += t[k++];
            expDigits = true;
        }
        if (expDigits) num += exp;
    }
    return fu::sys::readNumber(num);
}

// Whole numbers below 1e15 print without a point. Other values take the fewest significant digits,
// from 1 to 17, that read back equal: 0.1 stops at 1 digit, and 1e20 prints "1e+20". NaN never
// compares equal, so it ends at 17 digits.
std::string numberText(double d) {
    if (std::floor(d) == d && std::fabs(d) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", d);
        return buf;
    }
    char buf[64];
    for (int prec = 1; prec <= 17; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*g", prec, d);
        if (fu::sys::readNumber(buf) == d) break;
    }
    return buf;
}

// places may be negative; 10^-1 scales so that rounding falls on tens.
double roundHalfEven(double d, int places) {
    const double scale = std::pow(10.0, places);
    const double x = d * scale;
    // From 2^52 on every double is a whole number: nothing to round.
    if (!std::isfinite(x) || std::fabs(x) >= 4503599627370496.0) return d;
    const double lo = std::floor(x);
    // A value halfway within the doubles' noise (2.345 * 100 is 234.49999999999997) goes
    // to the even neighbour. The noise is that of the value's own last digits, so a
    // large whole number (2147483647) is never taken for a half.
    const double noise = std::max(1e-9, 16 * (std::nextafter(std::fabs(x), INFINITY) - std::fabs(x)));
    // Example: 2.345 at 2 places gives x = 234.49999999999997; lo = 234 lies within the noise of
    // the half and is even, so 2.34. 2.355 reaches 235, odd, so it gives 2.36. Values off the half
    // use std::round.
    if (std::fabs(x - lo - 0.5) < noise) return (std::fmod(lo, 2.0) == 0 ? lo : lo + 1) / scale;
    return std::round(x) / scale;
}

// --- dates --------------------------------------------------------------------------

std::optional<DateTime> dateFromText(const std::string& s) {
    // ISO text is tried first, then a Jet date literal turned into ISO text.
    if (auto d = DateTime::fromIso(s)) return d;
    if (auto iso = parseJetDateLiteral(s)) return DateTime::fromIso(*iso);
    return std::nullopt;
}

std::optional<DateTime> dateSerial(int year, int month, int day) {
    // Years 0–29 map to 2000–2029 and 30–99 to 1930–1999.
    if (year >= 0 && year < 30)
        year += 2000;
    else if (year >= 30 && year < 100)
        year += 1900;
    // Months and days roll over from January 1: (2024, 13, 0) adds 12 months to reach January 1
    // 2025, then −1 day to reach December 31 2024.
    const auto d = DateTime::fromParts(year, 1, 1).addMonths(month - 1).addDays(day - 1);
    if (d.year() < 100 || d.year() > 9999) return std::nullopt;
    return d;
}

int weekdayFrom(const DateTime& d, int firstDayOfWeek) {
    // The result is 1 to 7, with 1 standing for firstDayOfWeek; an out-of-range first day falls
    // back to 1.
    if (firstDayOfWeek < 1 || firstDayOfWeek > 7) firstDayOfWeek = 1;
    return (d.weekday() - firstDayOfWeek + 7) % 7 + 1;
}

namespace {

// Rounds toward negative infinity, unlike C++ division: floorDiv(−1, 3600) is −1, so the second
// before the epoch falls in its own hour. b must be nonzero.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

int quarter(const DateTime& d) { return (d.month() - 1) / 3 + 1; }

// The start of the week holding d.
DateTime weekStart(const DateTime& d, int firstDayOfWeek) {
    // date() drops the time of day, so the start falls at midnight.
    return d.date().addDays(-(weekdayFrom(d, firstDayOfWeek) - 1));
}

}  // namespace

std::optional<DateTime> dateAdd(const std::string& intervalIn, std::int64_t n, const DateTime& d) {
    const std::string interval = fu::sys::lowerAscii(intervalIn);
    // Steps that leave the calendar's years 100 to 9999 whatever the start are refused
    // before any arithmetic, so no count can overflow it.
    constexpr std::int64_t kMonths = 12 * 10000, kDays = 366 * 10000, kSeconds = kDays * 86400;
    // Bounding n first keeps 3600 * n and the other products well inside 64 bits.
    if (n > kSeconds || n < -kSeconds) return std::nullopt;
    std::int64_t months = 0, days = 0, seconds = 0;
    // "y", "d" and "w" all add days.
    if (interval == "yyyy")
        months = n * 12;
    else if (interval == "q")
        months = n * 3;
    else if (interval == "m")
        months = n;
    else if (interval == "y" || interval == "d" || interval == "w")
        days = n;
    else if (interval == "ww")
        days = 7 * n;
    else if (interval == "h")
        seconds = 3600 * n;
    else if (interval == "n")
        seconds = 60 * n;
    else if (interval == "s")
        seconds = n;
    else
        return std::nullopt;
    // Each unit has its own bound: 20000 "yyyy" steps make 240000 months and are refused, which
    // also keeps the int cast below exact.
    if (months > kMonths || months < -kMonths || days > kDays || days < -kDays || seconds > kSeconds ||
        seconds < -kSeconds)
        return std::nullopt;
    const DateTime r = d.addMonths(static_cast<int>(months)).addDays(days).addSeconds(seconds);
    // The result must stay within years 100 to 9999.
    if (r.year() < 100 || r.year() > 9999) return std::nullopt;
    return r;
}

// Calendar units count boundaries crossed, not elapsed time: "yyyy" compares years only, so
// December 31 to January 1 gives 1. "w" counts whole 7-day spans truncated toward zero. "ww"
// counts week starts crossed under firstDayOfWeek.
std::optional<std::int64_t> dateDiff(const std::string& intervalIn, const DateTime& a, const DateTime& b,
                                     int firstDayOfWeek) {
    const std::string interval = fu::sys::lowerAscii(intervalIn);
    if (interval == "yyyy") return b.year() - a.year();
    if (interval == "q") return (b.year() * 4 + quarter(b)) - (a.year() * 4 + quarter(a));
    if (interval == "m") return (b.year() * 12 + b.month()) - (a.year() * 12 + a.month());
    if (interval == "y" || interval == "d") return a.daysUntil(b);
    if (interval == "w") return a.daysUntil(b) / 7;
    if (interval == "ww") return weekStart(a, firstDayOfWeek).daysUntil(weekStart(b, firstDayOfWeek)) / 7;
    const std::int64_t sa = a.secondsSinceEpoch(), sb = b.secondsSinceEpoch();
    // floorDiv counts hour and minute boundaries the same way on both sides of the epoch.
    if (interval == "h") return floorDiv(sb, 3600) - floorDiv(sa, 3600);
    if (interval == "n") return floorDiv(sb, 60) - floorDiv(sa, 60);
    if (interval == "s") return sb - sa;
    return std::nullopt;
}

std::optional<std::int64_t> datePart(const std::string& intervalIn, const DateTime& d, int firstDayOfWeek) {
    const std::string interval = fu::sys::lowerAscii(intervalIn);
    if (interval == "yyyy") return d.year();
    if (interval == "q") return quarter(d);
    if (interval == "m") return d.month();
    if (interval == "y") return d.dayOfYear();
    if (interval == "d") return d.day();
    if (interval == "w") return weekdayFrom(d, firstDayOfWeek);
    // The first day of week is clamped as weekdayFrom does before it goes to weekOfYear.
    if (interval == "ww") return d.weekOfYear(firstDayOfWeek < 1 || firstDayOfWeek > 7 ? 1 : firstDayOfWeek);
    if (interval == "h") return d.hour();
    if (interval == "n") return d.minute();
    if (interval == "s") return d.second();
    return std::nullopt;
}

}  // namespace fu::db::sql::impl
