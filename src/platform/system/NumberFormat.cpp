// Number formats: the sections, placeholders and rounding of Format (ValueFormat.h).
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "platform/system/TextCase.h"
#include "platform/system/ValueFormatEngines.h"

namespace fu::sys::format_engines {
namespace {

struct Token {
    enum Kind { Literal, IntegerDigit, Point, FractionDigit, Exponent } kind;
    std::string text;  // a literal's text; an exponent's "E+", "E-", "e+" or "e-"
};

// One section read apart.
struct Section {
    std::vector<Token> tokens;
    int integerDigits = 0;   // placeholders before the point
    int fractionDigits = 0;  // placeholders after it
    int minInteger = 0;      // digits always shown before the point: from the first 0 on
    int minFraction = 0;     // digits always shown after it: up to the last 0
    bool grouping = false;   // "," among the integer placeholders
    int thousands = 0;       // each "," after the integer placeholders divides by 1000
    int percent = 0;         // each "%" multiplies by 100
    bool exponent = false;
    int exponentDigits = 0;  // the 0 placeholders of the exponent
};

bool isPlaceholder(char c) { return c == '0' || c == '#'; }

Section parseSection(std::string_view f) {
    Section s;
    bool afterPoint = false, inExponent = false;
    int firstZero = -1;
    auto literal = [&s](std::string_view text) {
        if (!s.tokens.empty() && s.tokens.back().kind == Token::Literal)
            s.tokens.back().text += text;
        else
            s.tokens.push_back({Token::Literal, std::string(text)});
    };
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '"') {
            const std::size_t end = std::min(f.find('"', i + 1), f.size());
            literal(f.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '\\') {
            if (i + 1 < f.size()) literal(f.substr(++i, 1));
        } else if (isPlaceholder(c) && inExponent) {
            if (c == '0') ++s.exponentDigits;
        } else if (isPlaceholder(c) && afterPoint) {
            ++s.fractionDigits;
            if (c == '0') s.minFraction = s.fractionDigits;
            s.tokens.push_back({Token::FractionDigit, {}});
        } else if (isPlaceholder(c)) {
            if (c == '0' && firstZero < 0) firstZero = s.integerDigits;
            ++s.integerDigits;
            s.tokens.push_back({Token::IntegerDigit, {}});
        } else if (c == '.' && !afterPoint && !inExponent) {
            afterPoint = true;
            s.tokens.push_back({Token::Point, {}});
        } else if (c == ',' && !afterPoint && !inExponent) {
            std::size_t end = i;
            while (end < f.size() && f[end] == ',') ++end;
            if (end < f.size() && isPlaceholder(f[end]))
                s.grouping = true;
            else if (s.integerDigits > 0)
                s.thousands += static_cast<int>(end - i);
            else
                literal(f.substr(i, end - i));
            i = end - 1;
        } else if ((c == 'E' || c == 'e') && !inExponent && i + 1 < f.size() && (f[i + 1] == '+' || f[i + 1] == '-') &&
                   s.integerDigits + s.fractionDigits > 0) {
            inExponent = s.exponent = true;
            s.tokens.push_back({Token::Exponent, std::string(f.substr(i, 2))});
            ++i;
        } else {
            if (c == '%') ++s.percent;
            literal(f.substr(i, 1));
        }
    }
    s.minInteger = firstZero < 0 ? 0 : s.integerDigits - firstZero;
    if (s.exponent && s.exponentDigits == 0) s.exponentDigits = 1;
    return s;
}

// A magnitude rounded half away from zero to `places` decimals: its integer digits
// without leading zeros ("" for none) and exactly `places` decimal digits.
struct Rounded {
    std::string integer, fraction;
    bool isZero() const { return integer.empty() && fraction.find_first_not_of('0') == std::string::npos; }
};

Rounded roundTo(const Decimal& d, int places) {
    Rounded r;
    const auto wanted = static_cast<std::size_t>(places);
    if (d.isZero()) {
        r.fraction.assign(wanted, '0');
        return r;
    }
    const long size = static_cast<long>(d.digits.size());
    const long integerDigits = size - d.scale;
    std::string fraction;
    if (integerDigits <= 0) {
        fraction = std::string(static_cast<std::size_t>(-integerDigits), '0') + d.digits;
    } else if (integerDigits >= size) {
        r.integer = d.digits + std::string(static_cast<std::size_t>(integerDigits - size), '0');
    } else {
        r.integer = d.digits.substr(0, static_cast<std::size_t>(integerDigits));
        fraction = d.digits.substr(static_cast<std::size_t>(integerDigits));
    }
    const bool up = fraction.size() > wanted && fraction[wanted] >= '5';
    fraction.resize(wanted, '0');
    if (up) {
        std::string all = r.integer + fraction;
        std::size_t k = all.size();
        while (k > 0 && all[k - 1] == '9') all[--k] = '0';
        if (k == 0)
            all.insert(all.begin(), '1');
        else
            ++all[k - 1];
        r.integer = all.substr(0, all.size() - wanted);
        fraction = all.substr(all.size() - wanted);
    }
    r.integer.erase(0, std::min(r.integer.find_first_not_of('0'), r.integer.size()));
    r.fraction = fraction;
    return r;
}

// The magnitude as the section shows it: scaled by its % and thousands commas,
// rounded, and for an exponent format split into mantissa and exponent.
struct Shown {
    Rounded digits;
    long exponent = 0;
};

Shown shownValue(const Section& s, Decimal magnitude) {
    magnitude.negative = false;
    Shown out;
    if (!magnitude.isZero()) magnitude.scale += 3 * s.thousands - 2 * s.percent;
    if (s.exponent && !magnitude.isZero()) {
        const long integerDigits = static_cast<long>(magnitude.digits.size()) - magnitude.scale;
        out.exponent = integerDigits - s.integerDigits;
        magnitude.scale += static_cast<int>(out.exponent);
        out.digits = roundTo(magnitude, s.fractionDigits);
        if (static_cast<int>(out.digits.integer.size()) > s.integerDigits) {  // 9.995 became 10.00
            ++out.exponent;
            ++magnitude.scale;
            out.digits = roundTo(magnitude, s.fractionDigits);
        }
        return out;
    }
    out.digits = roundTo(magnitude, s.fractionDigits);
    return out;
}

// The magnitude shown in the section, from its shown value (shownValue of the section).
std::string render(const Section& s, const Shown& shown) {
    std::string integer = shown.digits.integer;
    if (static_cast<int>(integer.size()) < s.minInteger)
        integer.insert(0, static_cast<std::size_t>(s.minInteger) - integer.size(), '0');
    const std::size_t n = integer.size();
    // Integer digit k with the group comma after it.
    const auto putDigit = [&](std::string& to, std::size_t k) {
        to += integer[k];
        if (s.grouping && (n - 1 - k) % 3 == 0 && k + 1 < n) to += ',';
    };
    std::string fraction = shown.digits.fraction;
    while (static_cast<int>(fraction.size()) > s.minFraction && fraction.back() == '0') fraction.pop_back();

    std::string out;
    // Digits beyond the integer placeholders go to the first of them.
    const long overflow = static_cast<long>(n) - s.integerDigits;
    long integerSeen = 0;
    std::size_t fractionSeen = 0;
    for (const Token& t : s.tokens) {
        switch (t.kind) {
            case Token::Literal:
                out += t.text;
                break;
            case Token::IntegerDigit: {
                if (integerSeen == 0)
                    for (long k = 0; k < overflow; ++k) putDigit(out, static_cast<std::size_t>(k));
                const long k = overflow + integerSeen++;
                if (k >= 0) putDigit(out, static_cast<std::size_t>(k));
                break;
            }
            case Token::Point:
                if (s.integerDigits == 0)
                    for (std::size_t k = 0; k < n; ++k) putDigit(out, k);
                out += '.';
                break;
            case Token::FractionDigit:
                if (fractionSeen < fraction.size()) out += fraction[fractionSeen];
                ++fractionSeen;
                break;
            case Token::Exponent: {
                std::string digits = std::to_string(shown.exponent < 0 ? -shown.exponent : shown.exponent);
                if (static_cast<int>(digits.size()) < s.exponentDigits)
                    digits.insert(0, static_cast<std::size_t>(s.exponentDigits) - digits.size(), '0');
                out += t.text[0];
                out += shown.exponent < 0 ? "-" : (t.text[1] == '+' ? "+" : "");
                out += digits;
                break;
            }
        }
    }
    return out;
}

std::string render(const Section& s, const Decimal& magnitude) { return render(s, shownValue(s, magnitude)); }

// The named number formats that are custom formats under another name.
std::optional<std::string_view> namedCustom(std::string_view lower) {
    if (lower == "currency") return "$#,##0.00;($#,##0.00)";
    if (lower == "fixed") return "0.00";
    if (lower == "standard") return "#,##0.00";
    if (lower == "percent") return "0.00%";
    if (lower == "scientific") return "0.00E+00";
    return std::nullopt;
}

// The named formats of a truth value: the text for nonzero, then for zero.
std::optional<std::pair<const char*, const char*>> namedTruth(std::string_view lower) {
    if (lower == "yes/no") return std::make_pair("Yes", "No");
    if (lower == "true/false") return std::make_pair("True", "False");
    if (lower == "on/off") return std::make_pair("On", "Off");
    return std::nullopt;
}

}  // namespace

std::vector<std::string> splitSections(std::string_view format) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '"') quoted = !quoted;
        if (c == '\\' && !quoted && i + 1 < format.size()) {
            out.back() += c;
            out.back() += format[++i];
        } else if (c == ';' && !quoted) {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

bool isNamedNumberFormat(std::string_view format) {
    const std::string lower = lowerAscii(format);
    return lower == "general number" || namedCustom(lower) || namedTruth(lower);
}

std::string generalNumber(const Decimal& d) {
    if (d.isZero()) return "0";
    // The power of ten of the first digit: beyond the 15 digits a double carries, or
    // below 0.0001, the number is written with an exponent, as the VB runtime does.
    const long first = static_cast<long>(d.digits.size()) - d.scale - 1;
    if (first >= -4 && first < 15) return d.toText();
    std::string out = d.negative ? "-" : "";
    out += d.digits.substr(0, 1);
    if (d.digits.size() > 1) out += "." + d.digits.substr(1);
    const long e = first < 0 ? -first : first;
    return out + "E" + (first < 0 ? "-" : "+") + (e < 10 ? "0" : "") + std::to_string(e);
}

namespace {

// A number format read apart: what it names, or its sections.
struct NumberFormatPlan {
    bool general = false;
    std::optional<std::pair<const char*, const char*>> truth;
    Section positive;
    std::optional<Section> negative, zero;
};

NumberFormatPlan planOf(std::string_view format) {
    NumberFormatPlan plan;
    const std::string lower = lowerAscii(format);
    plan.general = lower == "general number";
    if (plan.general) return plan;
    plan.truth = namedTruth(lower);
    if (plan.truth) return plan;
    if (const auto custom = namedCustom(lower)) format = *custom;
    const auto sections = splitSections(format);
    plan.positive = parseSection(sections[0]);
    if (sections.size() > 1 && !sections[1].empty()) plan.negative = parseSection(sections[1]);
    if (sections.size() > 2 && !sections[2].empty()) plan.zero = parseSection(sections[2]);
    return plan;
}

// A grid or a report formats column after column in a few formats: each is read apart
// once, not for every value. The plans of the formats met last are kept (a few dozen:
// a format typed anew each time does not grow the list without end).
std::shared_ptr<const NumberFormatPlan> keptPlanOf(std::string_view format) {
    static constexpr std::size_t kKept = 32;
    thread_local std::vector<std::pair<std::string, std::shared_ptr<const NumberFormatPlan>>> kept;
    for (const auto& [text, plan] : kept)
        if (text == format) return plan;
    if (kept.size() >= kKept) kept.erase(kept.begin());
    auto plan = std::make_shared<const NumberFormatPlan>(planOf(format));
    kept.emplace_back(std::string(format), plan);
    return plan;
}

}  // namespace

std::string numberWithFormat(const Decimal& value, std::string_view format) {
    const auto plan = keptPlanOf(format);
    if (plan->general) return generalNumber(value);
    if (plan->truth) return value.isZero() ? plan->truth->second : plan->truth->first;
    const Section& positive = plan->positive;
    const std::optional<Section>& negative = plan->negative;
    const std::optional<Section>& zero = plan->zero;

    const Section& applies = value.negative && negative ? *negative : positive;
    if (value.isZero()) return render(zero ? *zero : positive, Decimal{});
    // A value that shows as zero is zero: rounded once, for that question and the text.
    const Shown shown = shownValue(applies, value);
    if (!applies.exponent && shown.digits.isZero()) return render(zero ? *zero : positive, Decimal{});
    if (!value.negative || negative) return render(applies, shown);
    return "-" + render(positive, shown);
}

}  // namespace fu::sys::format_engines
