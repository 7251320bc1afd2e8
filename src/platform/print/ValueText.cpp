#include "platform/print/ValueText.h"

#include "platform/forms/ValueFormat.h"

namespace fu::print {

using fu::db::Variant;

std::string reportValueText(const Variant& value, ValueType type, const std::string& format) {
    if (value.isNull()) return "";
    try {
        switch (value.kind()) {
            case Variant::Kind::Boolean:
                return value.toBool() ? "True" : "False";
            case Variant::Kind::Long:
            case Variant::Kind::Double:
            case Variant::Kind::Currency:
                if (format.empty() && value.kind() != Variant::Kind::Double) return value.toText();
                return fu::forms::formatNumber(value.toDouble(), format);
            case Variant::Kind::Date: {
                const auto date = value.toDate();
                if (!format.empty()) {
                    if (auto shown = fu::forms::formatDate(date.toIso(), format)) return *shown;
                }
                return date.toShortDate();
            }
            case Variant::Kind::Text:
                if (type == ValueType::Date) {
                    if (auto shown = fu::forms::formatDate(value.toText(), format.empty() ? "M/d/yyyy" : format))
                        return *shown;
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
