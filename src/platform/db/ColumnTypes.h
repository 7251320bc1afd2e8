#pragma once

#include <string>
#include <vector>

#include "platform/db/Schema.h"
#include "platform/db/Variant.h"

namespace fu::db {

// How a declared column is kept in SQLite. The stored type name tells the Jet type
// back (and, for text, whether "" is accepted); named CHECK constraints enforce
// widths, types and non-empty text, so SQL statements meet the same refusals as
// row operations.
//
//   Boolean BIT, Byte BYTE, Integer SHORT, Long LONG, AutoNumber INTEGER PRIMARY KEY
//   AUTOINCREMENT, Currency CURRENCY, Single SINGLE, Double DOUBLE, Date DATETIME,
//   Text VARCHAR(n) ("" accepted) or CHAR(n), Memo LONGTEXT or LONGCHAR,
//   Long binary LONGBLOB.
std::string columnDefinitionSql(const ColumnDef& c, bool forAddColumn);
// Its parts: the declared type (with the collation of text), and the named checks a
// value must pass (the constraint name tells the refusal: fu_width, fu_type, fu_nz).
std::string columnTypeSql(const ColumnDef& c);
struct ColumnCheck {
    std::string name;
    std::string condition;
};
std::vector<ColumnCheck> columnChecks(const ColumnDef& c);

// Reads a column back from SQLite's declared type, NOT NULL flag and default.
ColumnDef columnFromDeclared(const std::string& name, const std::string& declType, bool notNull,
                             const std::string& defaultSql, bool primaryKeyAlias, int ordinal);

// A value as it is stored in a column of this type: type conversion errors for a
// value the column cannot take.
Variant toStorage(const Variant& v, const ColumnDef& c);

// Refuses (type conversion error) a value the file cannot keep as given, rather than
// letting it be changed on the way: a text holding NUL (SQLite's text functions, the
// declared-width checks among them, end a text there) and a number that is NaN (kept
// as Null) or an infinity. Every value a statement or a row write hands to the file
// passes here.
void refuseUnstorable(const Variant& v);

// The default of a column as SQL ("" = none).
std::string defaultSql(const ColumnDef& c);

}  // namespace fu::db
