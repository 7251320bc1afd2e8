#include <cctype>
#include <vector>

#include "platform/forms/Constants.h"
#include "platform/forms/Dialogs.h"
#include "shared/GenericTools.h"

namespace GenericTools {
namespace {

bool allDigits(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!std::isdigit(c)) return false;
    return true;
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

std::optional<fu::sys::DateTime> make(int y, int m, int d) {
    if (!fu::sys::DateTime::isValidDate(y, m, d)) return std::nullopt;
    return fu::sys::DateTime::fromParts(y, m, d);
}

}  // namespace

std::optional<fu::sys::DateTime> ParseTypedDate(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    const auto last = text.find_last_not_of(" \t");
    const std::string t = text.substr(first, last - first + 1);

    if (t.find('/') != std::string::npos) {
        const auto p = split(t, '/');
        if (p.size() != 3) return std::nullopt;
        for (const auto& part : p)
            if (!allDigits(part)) return std::nullopt;
        if (p[0].size() > 2 || p[1].size() > 2) return std::nullopt;
        const int m = std::stoi(p[0]);
        const int d = std::stoi(p[1]);
        int y;
        if (p[2].size() == 4) {
            y = std::stoi(p[2]);
        } else if (p[2].size() == 2) {
            const int yy = std::stoi(p[2]);
            y = yy < 30 ? 2000 + yy : 1900 + yy;
        } else {
            return std::nullopt;
        }
        return make(y, m, d);
    }
    if (t.find('-') != std::string::npos) {
        const auto p = split(t, '-');
        if (p.size() != 3) return std::nullopt;
        for (const auto& part : p)
            if (!allDigits(part)) return std::nullopt;
        if (p[0].size() != 4 || p[1].size() > 2 || p[2].size() > 2) return std::nullopt;
        return make(std::stoi(p[0]), std::stoi(p[1]), std::stoi(p[2]));
    }
    return std::nullopt;
}

bool ValidateDate(const std::string& DateText, bool Required) {
    using namespace fu::forms;
    if (DateText.empty()) {
        if (!Required) return true;
        MsgBox("A date is required for this field.", MbCritical);
        return false;
    }
    const auto date = ParseTypedDate(DateText);
    if (!date) {
        MsgBox("That is not a valid date. Please try again.", MbExclamation);
        return false;
    }
    if (date->year() < 1800) {
        MsgBox("Year cannot be less than 1800. Please try again.", MbExclamation);
        return false;
    }
    return true;
}

}  // namespace GenericTools
