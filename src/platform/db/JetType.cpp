/*
 * Converts a column's JetType to and from its DAO number, its ADO number and the type names of the
 * SQL dialect, and gives each type's default size. The DAO numbers are the enum's own values, so
 * that direction is a cast guarded by a list of accepted values. The ADO direction goes through
 * adoType's switch, which fromAdoType searches in reverse before it takes a few further numbers.
 * parseJetTypeName accepts many names for each type, while jetTypeName writes each type back under
 * one name that parses to it again.
 */
#include "platform/db/JetType.h"

#include <algorithm>
#include <map>

#include "platform/system/TextCase.h"

namespace fu::db {

// The enum's values are the DAO numbers, so the cast is the whole mapping.
int daoType(JetType t) { return static_cast<int>(t); }

int adoType(JetType t) {
    switch (t) {
        case JetType::Boolean:
            return 11;
        case JetType::Byte:
            return 17;
        case JetType::Integer:
            return 2;
        case JetType::Long:
            return 3;
        case JetType::Currency:
            return 6;
        case JetType::Single:
            return 4;
        case JetType::Double:
            return 5;
        case JetType::Date:
            return 7;
        case JetType::Text:
            return 202;
        case JetType::LongBinary:
            return 205;
        case JetType::Memo:
            return 203;
    }
    // Reached only by a value outside the enumerators, such as an unchecked int cast to JetType;
    // it then reports the Text number.
    return 202;
}

std::optional<JetType> fromDaoType(int n) {
    switch (n) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        // Only the eleven enumerator values pass. The value 9, anything below 1 and anything above
        // 12 give nullopt, so the cast below never makes a value outside the enum.
        case 8:
        case 10:
        case 11:
        case 12:
            return static_cast<JetType>(n);
        default:
            return std::nullopt;
    }
}

std::optional<JetType> fromAdoType(int n) {
    // Tries each type's own number first, so 202, 205 and 203 map back exactly. For example, 3
    // finds Long on the fourth try.
    for (JetType t :
         {JetType::Boolean, JetType::Byte, JetType::Integer, JetType::Long, JetType::Currency, JetType::Single,
          JetType::Double, JetType::Date, JetType::Text, JetType::LongBinary, JetType::Memo}) {
        if (adoType(t) == n) return t;
    }
    if (n == 130 || n == 200) return JetType::Text;  // wide and narrow strings
    if (n == 201) return JetType::Memo;
    // Two more numbers also read as Date. Any number not matched so far gives nullopt.
    if (n == 135 || n == 133) return JetType::Date;
    return std::nullopt;
}

std::optional<JetTypeName> parseJetTypeName(const std::string& name) {
    // The map's keys are all upper case, so the lookup ignores ASCII case: "varchar" and "VarChar"
    // both find Text.
    const std::string n = fu::sys::upperAscii(name);
    // Built on the first call only, as a function-local static. Only COUNTER and AUTOINCREMENT set
    // autoIncrement; every other name leaves it false.
    static const std::map<std::string, JetTypeName> names = {
        {"BIT", {JetType::Boolean}},
        {"BOOLEAN", {JetType::Boolean}},
        {"YESNO", {JetType::Boolean}},
        {"LOGICAL", {JetType::Boolean}},
        {"LOGICAL1", {JetType::Boolean}},
        {"BYTE", {JetType::Byte}},
        {"TINYINT", {JetType::Byte}},
        {"INTEGER1", {JetType::Byte}},
        {"SHORT", {JetType::Integer}},
        {"SMALLINT", {JetType::Integer}},
        {"INTEGER16", {JetType::Integer}},
        {"INTEGER2", {JetType::Integer}},
        {"LONG", {JetType::Long}},
        {"INT", {JetType::Long}},
        {"INTEGER", {JetType::Long}},
        {"INTEGER4", {JetType::Long}},
        {"INTEGER32", {JetType::Long}},
        {"COUNTER", {JetType::Long, true}},
        {"AUTOINCREMENT", {JetType::Long, true}},
        {"CURRENCY", {JetType::Currency}},
        {"MONEY", {JetType::Currency}},
        {"SINGLE", {JetType::Single}},
        {"REAL", {JetType::Single}},
        {"FLOAT4", {JetType::Single}},
        {"IEEESINGLE", {JetType::Single}},
        {"DOUBLE", {JetType::Double}},
        {"FLOAT", {JetType::Double}},
        {"FLOAT8", {JetType::Double}},
        {"IEEEDOUBLE", {JetType::Double}},
        {"NUMBER", {JetType::Double}},
        {"NUMERIC", {JetType::Double}},
        {"DATETIME", {JetType::Date}},
        {"DATE", {JetType::Date}},
        {"TIME", {JetType::Date}},
        {"TIMESTAMP", {JetType::Date}},
        {"TEXT", {JetType::Text}},
        {"CHAR", {JetType::Text}},
        {"VARCHAR", {JetType::Text}},
        {"STRING", {JetType::Text}},
        {"ALPHANUMERIC", {JetType::Text}},
        {"CHARACTER", {JetType::Text}},
        {"NCHAR", {JetType::Text}},
        {"NVARCHAR", {JetType::Text}},
        {"MEMO", {JetType::Memo}},
        {"LONGTEXT", {JetType::Memo}},
        {"NOTE", {JetType::Memo}},
        {"LONGCHAR", {JetType::Memo}},
        {"NTEXT", {JetType::Memo}},
        {"LONGBINARY", {JetType::LongBinary}},
        {"OLEOBJECT", {JetType::LongBinary}},
        {"BINARY", {JetType::LongBinary}},
        {"IMAGE", {JetType::LongBinary}},
        {"GENERAL", {JetType::LongBinary}},
        {"VARBINARY", {JetType::LongBinary}},
    };
    auto it = names.find(n);
    if (it == names.end()) return std::nullopt;
    return it->second;
}

// Each name returned here is a key of parseJetTypeName's map that reads back to the same type. The
// flag matters only for Long, where it turns LONG into COUNTER, and it is ignored for every other
// type.
std::string jetTypeName(JetType t, bool autoIncrement) {
    switch (t) {
        case JetType::Boolean:
            return "BIT";
        case JetType::Byte:
            return "BYTE";
        case JetType::Integer:
            return "SHORT";
        case JetType::Long:
            return autoIncrement ? "COUNTER" : "LONG";
        case JetType::Currency:
            return "CURRENCY";
        case JetType::Single:
            return "SINGLE";
        case JetType::Double:
            return "DOUBLE";
        case JetType::Date:
            return "DATETIME";
        case JetType::Text:
            return "TEXT";
        case JetType::LongBinary:
            return "LONGBINARY";
        case JetType::Memo:
            return "MEMO";
    }
    // Reached only for a value outside the enumerators, which is then named as Text.
    return "TEXT";
}

int defaultSize(JetType t) {
    switch (t) {
        case JetType::Boolean:
            return 1;
        case JetType::Byte:
            return 1;
        case JetType::Integer:
            return 2;
        case JetType::Long:
            return 4;
        case JetType::Currency:
            return 8;
        case JetType::Single:
            return 4;
        case JetType::Double:
            return 8;
        case JetType::Date:
            return 8;
        case JetType::Text:
            return 50;
        case JetType::LongBinary:
            return 0;
        case JetType::Memo:
            return 0;
    }
    // Reached only for a value outside the enumerators, which then gets no size.
    return 0;
}

}  // namespace fu::db
