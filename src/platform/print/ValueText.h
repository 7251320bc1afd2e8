#pragma once

#include <string>

#include "platform/db/Variant.h"
#include "platform/print/ValueType.h"

namespace fu::print {

// A value as a report prints it, in a column's format ("$#,##0.00;($#,##0.00)",
// "###0.0", a date format ...) or, without one, in its general form (dates as the
// short date M/d/yyyy, truth values as Yes and No). Every text the engine prints from a
// value comes from here, so the program's one value formatter is called from this one
// place.
std::string reportValueText(const fu::db::Variant& value, ValueType type, const std::string& format);

}  // namespace fu::print
