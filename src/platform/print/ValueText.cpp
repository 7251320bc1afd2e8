#include "platform/print/ValueText.h"

#include "platform/system/TypedDate.h"
#include "platform/system/ValueFormat.h"

namespace fu::print {

using fu::db::Variant;

std::string reportValueText(const Variant& value, ValueType type, const std::string& format) {
    if (value.isNull()) return "";
    try {
        switch (value.kind()) {
            case Variant::Kind::Boolean:
                // A column's format ("True/False", "On/Off") reads a truth value as the
                // number it stands for, True being -1; without one it reads as a fleet
                // manager says it.
                if (!format.empty()) return fu::sys::formatWholeNumber(value.toBool() ? -1 : 0, format);
                return value.toBool() ? "Yes" : "No";
            case Variant::Kind::Long:
                if (format.empty()) return value.toText();
                return fu::sys::formatWholeNumber(value.toLong(), format);
            case Variant::Kind::Currency:
                if (format.empty()) return value.toText();
                return fu::sys::formatCurrency(value.currencyScaled(), format);
            case Variant::Kind::Double:
                return fu::sys::formatNumber(value.toDouble(), format);
            case Variant::Kind::Date: {
                const auto date = value.toDate();
                if (!format.empty()) return fu::sys::formatDate(date, format);
                return date.toShortDate();
            }
            case Variant::Kind::Text:
                if (type == ValueType::Date) {
                    // A date kept as text, stored ("2024-03-05") or typed ("3/5/2024").
                    auto date = fu::sys::DateTime::fromIso(value.toText());
                    if (!date) date = fu::sys::readDateTime(value.toText());
                    if (date) return fu::sys::formatDate(*date, format.empty() ? "M/d/yyyy" : format);
                }
                return value.toText();
            default:
                return "";
        }
    } catch (...) {
        // A value the formatter cannot take prints as nothing rather than ending the run.
        return "";
    }
}

}  // namespace fu::print
