/*
 * Maps each report value type to the short phrase used to name it in text, such as "a number" or
 * "a date".
 */
#include "platform/print/ValueType.h"

namespace fu::print {

std::string describeType(ValueType type) {
    switch (type) {
        case ValueType::Boolean:
            return "a true/false value";
        case ValueType::Number:
            return "a number";
        case ValueType::Currency:
            return "a currency amount";
        case ValueType::Date:
            return "a date";
        case ValueType::Text:
            return "a text";
        case ValueType::Other:
            return "a picture or binary value";
    }
    // Reached only for a value outside the six named types, such as an integer cast to the enum.
    return "a value";
}

}  // namespace fu::print
