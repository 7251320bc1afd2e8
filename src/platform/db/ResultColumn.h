#pragma once

#include <string>

#include "platform/db/JetType.h"

namespace fu::db {

// One result column of a cursor. In a header of its own: the schema cache keeps the result
// shapes of queries, below the cursors that read them.
struct ResultColumn {
    std::string name;  // as the program reads it ("Table.Field" when repeated)
    JetType type = JetType::Text;
    std::string table;   // base table of the column ("" for an expression)
    std::string column;  // column in that table ("" for an expression)
    bool autoIncrement = false;
};

}  // namespace fu::db
