/*
 * Turns database values into the text the asset's child windows show, with Null as an empty
 * string, and checks or reads what the user types into their boxes.
 */
#include "assets/AssetFieldText.h"

#include <cctype>
#include <cstdio>

#include "platform/system/DateTime.h"
#include "platform/system/NumberRead.h"
#include "platform/system/TextTrim.h"
#include "platform/system/ValueFormat.h"

namespace AssetFieldText {

std::string DateText(const fu::db::Variant& v) { return v.isNull() ? "" : v.toDate().toShortDate(); }

std::string DateTimeText(const fu::db::Variant& v) { return v.isNull() ? "" : fu::sys::generalDate(v.toDate()); }

std::string NumberText(const fu::db::Variant& v) {
    if (v.isNull()) return "";
    char buf[64];
    // Prints six decimals, then cuts trailing zeros and a bare point. 12.5 prints as 12.500000 and
    // becomes 12.5, and 3.0 becomes 3. -0.0000001 rounds to -0.000000, which ends as -0 and is
    // mapped to 0.
    std::snprintf(buf, sizeof buf, "%.6f", v.toDouble());
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

bool IsDigits(const std::string& text) {
    if (text.empty()) return false;
    for (unsigned char c : text)
        if (!std::isdigit(c)) return false;
    return true;
}

bool IsDecimal(const std::string& text) {
    int digits = 0;
    int points = 0;
    // Any character other than a digit or a point fails at once. "." fails for lack of a digit,
    // "1.2.3" fails on its second point, and an empty text has no digits.
    for (unsigned char c : text) {
        if (std::isdigit(c))
            ++digits;
        else if (c == '.')
            ++points;
        else
            return false;
    }
    return digits > 0 && points <= 1;
}

std::optional<double> ParseAmount(const std::string& text) {
    // Blank or whitespace-only text counts as zero rather than as unreadable.
    if (fu::sys::trimmedView(text).empty()) return 0.0;
    return fu::sys::readNumber(text, fu::sys::NumberStyle::Display);
}

}  // namespace AssetFieldText
