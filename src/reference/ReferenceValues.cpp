#include "reference/ReferenceValues.h"

#include "platform/system/NumberRead.h"
#include "platform/system/ValueFormat.h"

namespace ReferenceValues {

std::string ShortDate(const fu::sys::DateTime& d) { return d.toShortDate(); }

std::string MediumDate(const fu::sys::DateTime& d) { return fu::sys::formatDate(d, "d-mmm-yyyy"); }

std::string NumberText(const fu::db::Variant& v) { return v.isNull() ? "" : fu::sys::editNumberText(v.toDouble(), 4); }

std::optional<double> ParseNumber(const std::string& text) {
    return fu::sys::readNumber(text, fu::sys::NumberStyle::Display);
}

}  // namespace ReferenceValues
