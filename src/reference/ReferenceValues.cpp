/*
 * Formats dates and numbers for the reference boxes and reads typed numbers through the platform's
 * display-style reader.
 */
#include "reference/ReferenceValues.h"

#include <cstdio>

#include "platform/system/NumberRead.h"
#include "platform/system/ValueFormat.h"

namespace ReferenceValues {

std::string ShortDate(const fu::sys::DateTime& d) { return d.toShortDate(); }

std::string MediumDate(const fu::sys::DateTime& d) { return fu::sys::formatDate(d, "d-mmm-yyyy"); }

std::string NumberText(const fu::db::Variant& v) {
    if (v.isNull()) return "";
    char buf[64];
    // Four decimals, then trailing zeros and a bare point are cut. For example, 2.5 becomes
    // 2.5000, then 2.5. A value of -0.00001 becomes -0.0000, then -0, which is shown as 0.
    std::snprintf(buf, sizeof buf, "%.4f", v.toDouble());
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

std::optional<double> ParseNumber(const std::string& text) {
    return fu::sys::readNumber(text, fu::sys::NumberStyle::Display);
}

}  // namespace ReferenceValues
