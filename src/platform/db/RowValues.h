#pragma once

#include <string>
#include <vector>

#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Variant.h"

// Row values by column name, as the row operations take them (Session::insertRow,
// updateRow) and as code that reads a row by name wants them.
namespace fu::db {

// The value of a column among the values (no regard to case); nullptr when they do
// not name it.
const Variant* findValue(const Values& values, const std::string& column);

// The value of a column; Null when the values do not name it.
Variant valueOf(const Values& values, const std::string& column);

// Sets a column's value: replaces the one the values name, else adds it at the end.
void setValue(Values& values, const std::string& column, Variant value);

// A row as Session::readRow gives it, named by its table's columns (Session::columns).
Values namedValues(const std::vector<ColumnDef>& columns, const Row& row);

}  // namespace fu::db
