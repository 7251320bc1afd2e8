#pragma once

#include <string>

namespace fu::print {

// The type of a value a report reads or a formula gives. In a header of its own: the
// formulas' parsed nodes hold it below the formulas, and a value's printed text needs no
// more of them.
enum class ValueType { Boolean, Number, Currency, Date, Text, Other };

// The type as a formula's refusal names it ("a number", "a date" ...).
std::string describeType(ValueType type);

}  // namespace fu::print
