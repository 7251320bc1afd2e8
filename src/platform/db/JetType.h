#pragma once

#include <optional>
#include <string>

namespace fu::db {

// Column types as the program declares and reads them. The values are the DAO field
// type numbers; adoType() gives the ADO/ADOX numbers.
enum class JetType {
    Boolean = 1,
    Byte = 2,
    Integer = 3,
    Long = 4,
    Currency = 5,
    Single = 6,
    Double = 7,
    Date = 8,
    Text = 10,
    LongBinary = 11,
    Memo = 12,
};

int daoType(JetType t);
int adoType(JetType t);  // 11, 17, 2, 3, 6, 4, 5, 7, 202, 205, 203
std::optional<JetType> fromDaoType(int daoNumber);
std::optional<JetType> fromAdoType(int adoNumber);

// A type name of the SQL dialect (COUNTER counts as Long with auto-increment):
// BIT, BOOLEAN, YESNO, LOGICAL, BYTE, TINYINT, SHORT, SMALLINT, INTEGER16, INTEGER2,
// LONG, INT, INTEGER, INTEGER4, COUNTER, AUTOINCREMENT, CURRENCY, MONEY, SINGLE, REAL,
// FLOAT4, DOUBLE, FLOAT, FLOAT8, NUMBER, DATETIME, DATE, TIME, TEXT, CHAR, VARCHAR,
// STRING, MEMO, LONGTEXT, NOTE, LONGBINARY, OLEOBJECT, BINARY, IMAGE, GENERAL.
struct JetTypeName {
    JetType type;
    bool autoIncrement = false;
};
std::optional<JetTypeName> parseJetTypeName(const std::string& name);

// The Jet name the engine reports for a type ("TEXT", "LONG", "COUNTER" ...).
std::string jetTypeName(JetType t, bool autoIncrement = false);

// Default size of a column of this type (Text 50, Memo and LongBinary 0, numbers
// their byte width).
int defaultSize(JetType t);

}  // namespace fu::db
