#include "assets/AssetFieldText.h"

#include <cctype>
#include <cstdio>

#include "platform/system/DateTime.h"

namespace AssetFieldText {

std::string DateText(const fu::db::Variant& v) {
    if (v.isNull()) return "";
    const auto d = v.toDate();
    return std::to_string(d.month()) + "/" + std::to_string(d.day()) + "/" + std::to_string(d.year());
}

std::string DateTimeText(const fu::db::Variant& v) {
    if (v.isNull()) return "";
    const auto d = v.toDate();
    std::string out = DateText(v);
    if (d.hour() || d.minute() || d.second()) {
        const int h12 = d.hour() % 12 == 0 ? 12 : d.hour() % 12;
        char buf[32];
        std::snprintf(buf, sizeof buf, " %d:%02d:%02d %s", h12, d.minute(), d.second(), d.hour() < 12 ? "AM" : "PM");
        out += buf;
    }
    return out;
}

std::string NumberText(const fu::db::Variant& v) {
    if (v.isNull()) return "";
    char buf[64];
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
    std::string s;
    bool negative = false;
    for (char c : text) {
        if (c == '$' || c == ',' || c == ' ') continue;
        if (c == '(' || c == ')' || c == '-') {
            negative = true;
            continue;
        }
        s += c;
    }
    if (s.empty()) return 0.0;
    if (!IsDecimal(s)) return std::nullopt;
    const double value = std::stod(s);
    return negative ? -value : value;
}

}  // namespace AssetFieldText
