/*
 * These functions translate column definitions written with Jet types into SQLite DDL, and back
 * again. columnDefinitionSql builds a column clause from three parts: the SQL type from
 * columnTypeSql, named CHECK constraints from columnChecks, and a DEFAULT from defaultSql.
 * columnFromDeclared reads a declared type and default back into a ColumnDef. The CHAR/VARCHAR and
 * LONGCHAR/LONGTEXT spellings carry the allow-zero-length setting, and the clock expressions turn
 * back into Now() and Date(). toStorage converts a Variant to the form its column stores, and
 * raises TypeConversion when that is not possible.
 */
#include "platform/db/ColumnTypes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/db/Errors.h"
#include "platform/db/Sqlite.h"
#include "platform/db/StoredDate.h"
#include "platform/system/NumberRead.h"
#include "platform/system/TextCase.h"
#include "platform/system/TextTrim.h"

namespace fu::db {

namespace {
using fu::sys::upperAscii;

// A value passes only if it is an integer or NULL and lies within the range. With a Byte range,
// 300 fails the BETWEEN and 3.5 fails the typeof test.
std::string integerCheck(const std::string& q, long long lo, long long hi) {
    return "typeof(" + q + ") IN ('integer','null') AND (" + q + " IS NULL OR " + q + " BETWEEN " + std::to_string(lo) +
           " AND " + std::to_string(hi) + ")";
}
}  // namespace

std::string defaultSql(const ColumnDef& c) {
    // Only spaces are trimmed from the default; an empty or NULL default produces no DEFAULT
    // clause.
    const std::string d = fu::sys::trim(c.defaultValue, " ");
    if (d.empty()) return {};
    const std::string u = upperAscii(d);
    if (u == "TRUE" || u == "YES" || u == "ON") return "1";
    if (u == "FALSE" || u == "NO" || u == "OFF") return "0";
    if (u == "NULL") return {};
    // NOW() becomes the local date and time, and DATE() becomes the local date at midnight. Both
    // are wrapped in parentheses, as SQLite requires for an expression default.
    if (u == "NOW()" || u == "DATE()") {
        return u == "NOW()" ? "(strftime('%Y-%m-%d %H:%M:%S','now','localtime'))"
                            : "(strftime('%Y-%m-%d 00:00:00','now','localtime'))";
    }
    // A value wrapped in matching quotes, such as 'abc' or "abc", has the quotes removed and is
    // re-quoted by quoteText. Anything that does not read as a number is quoted whole.
    if (d.size() >= 2 && (d.front() == '"' || d.front() == '\'') && d.back() == d.front()) {
        return quoteText(d.substr(1, d.size() - 2));
    }
    if (fu::sys::readNumber(d)) return d;
    return quoteText(d);
}

std::string columnTypeSql(const ColumnDef& c) {
    // Declared as INTEGER regardless of its Jet type, because SQLite allows AUTOINCREMENT only on
    // an INTEGER PRIMARY KEY.
    if (c.autoIncrement) return "INTEGER";
    switch (c.type) {
        case JetType::Boolean:
            return "BIT";
        case JetType::Byte:
            return "BYTE";
        case JetType::Integer:
            return "SHORT";
        case JetType::Long:
            return "LONG";
        case JetType::Currency:
            return "CURRENCY";
        case JetType::Single:
            return "SINGLE";
        case JetType::Double:
            return "DOUBLE";
        case JetType::Date:
            return "DATETIME";
        case JetType::Text: {
            // A size outside 1..255 becomes 255; for example, 0 or 300 gives CHAR(255). VARCHAR
            // versus CHAR records allowZeroLength, which columnFromDeclared reads back.
            const int width = c.size > 0 && c.size <= 255 ? c.size : 255;
            return std::string(c.allowZeroLength ? "VARCHAR(" : "CHAR(") + std::to_string(width) + ") COLLATE NOCASE";
        }
        case JetType::Memo:
            return std::string(c.allowZeroLength ? "LONGTEXT" : "LONGCHAR") + " COLLATE NOCASE";
        case JetType::LongBinary:
            return "LONGBLOB";
    }
    // Reached only for a type value outside the listed cases.
    return "LONGBLOB";
}

std::vector<ColumnCheck> columnChecks(const ColumnDef& c) {
    const std::string q = quoteIdent(c.name);
    std::vector<ColumnCheck> out;
    // An autoincrement key gets no checks, and columnDefinitionSql also gives it no default and no
    // NOT NULL.
    if (c.autoIncrement) return out;
    auto add = [&](const std::string& kind, const std::string& condition) {
        // Each constraint is named by its kind and the column; for example, a type check on Amount
        // is named "fu_type:Amount".
        out.push_back(ColumnCheck{"fu_" + kind + ":" + c.name, condition});
    };
    switch (c.type) {
        case JetType::Boolean:
            add("type", q + " IN (0,1) OR " + q + " IS NULL");
            break;
        case JetType::Byte:
            add("type", integerCheck(q, 0, 255));
            break;
        case JetType::Integer:
            add("type", integerCheck(q, -32768, 32767));
            break;
        case JetType::Long:
            add("type", integerCheck(q, -2147483648LL, 2147483647LL));
            break;
        case JetType::Currency:
        case JetType::Single:
        case JetType::Double:
            // Two names and IS NULL rather than a list of three, for which SQLite would
            // build a lookup table every time a statement checks the column.
            add("type", "typeof(" + q + ") IN ('integer','real') OR " + q + " IS NULL");
            break;
        case JetType::Date:
            add("type", q + " IS NULL OR (typeof(" + q + ") = 'text' AND " + q + " GLOB '" + kStoredDatePattern + "')");
            break;
        case JetType::Text: {
            const int width = c.size > 0 && c.size <= 255 ? c.size : 255;
            // A NULL passes both checks, since a CHECK whose condition is NULL does not fail.
            add("width", "length(" + q + ") <= " + std::to_string(width));
            if (!c.allowZeroLength) add("nz", q + " <> ''");
            break;
        }
        case JetType::Memo:
            if (!c.allowZeroLength) add("nz", q + " <> ''");
            break;
        case JetType::LongBinary:
            break;
    }
    return out;
}

std::string columnDefinitionSql(const ColumnDef& c, bool forAddColumn) {
    std::string sql = quoteIdent(c.name) + " " + columnTypeSql(c);
    if (c.autoIncrement) return sql + " PRIMARY KEY AUTOINCREMENT";
    for (const auto& check : columnChecks(c))
        sql += " CONSTRAINT " + quoteIdent(check.name) + " CHECK (" + check.condition + ")";
    std::string dflt = defaultSql(c);
    if (forAddColumn && dflt.size() > 1 && dflt.front() == '(') dflt.clear();  // SQLite takes no clock default here
    // SQLite refuses ADD COLUMN ... NOT NULL unless a default is given. So a required column added
    // with a clock default, which is cleared above, is added without NOT NULL.
    if (c.required && (!forAddColumn || !dflt.empty())) sql += " NOT NULL";
    if (!dflt.empty()) sql += " DEFAULT " + dflt;
    return sql;
}

ColumnDef columnFromDeclared(const std::string& name, const std::string& declType, bool notNull,
                             const std::string& dflt, bool primaryKeyAlias, int ordinal) {
    ColumnDef c;
    c.name = name;
    c.required = notNull;
    c.ordinal = ordinal;
    std::string t = upperAscii(declType);
    int size = 0;
    // The width is taken from inside the parentheses; for example, "VARCHAR(50)" gives size 50 and
    // type "VARCHAR". With no closing parenthesis the width reads as 0.
    if (auto p = t.find('('); p != std::string::npos) {
        const auto close = t.find(')', p);
        const auto width = close == std::string::npos ? std::string() : t.substr(p + 1, close - p - 1);
        size = static_cast<int>(fu::sys::readWholeNumber(width, 0, 2147483647).value_or(0));
        t = t.substr(0, p);
    }
    t = fu::sys::trimRight(t, " ");
    // Only an INTEGER column that is the primary-key alias becomes an autoincrement Long, and that
    // column is not marked required.
    if (t == "INTEGER" && primaryKeyAlias) {
        c.type = JetType::Long;
        c.autoIncrement = true;
        c.required = false;
    } else if (t == "BIT")
        c.type = JetType::Boolean;
    else if (t == "BYTE")
        c.type = JetType::Byte;
    else if (t == "SHORT")
        c.type = JetType::Integer;
    else if (t == "LONG" || t == "INTEGER" || t == "INT")
        c.type = JetType::Long;
    else if (t == "CURRENCY")
        c.type = JetType::Currency;
    else if (t == "SINGLE")
        c.type = JetType::Single;
    else if (t == "DOUBLE" || t == "REAL" || t == "FLOAT")
        c.type = JetType::Double;
    else if (t == "DATETIME")
        c.type = JetType::Date;
    else if (t == "VARCHAR" || t == "CHAR" || t == "TEXT") {
        c.type = JetType::Text;
        c.allowZeroLength = t != "CHAR";
        // A declared text type without a width gets 255, the same default columnTypeSql uses. An
        // unrecognised type falls to Text but keeps its parsed size, which may be 0.
        size = size > 0 ? size : 255;
    } else if (t == "LONGTEXT" || t == "LONGCHAR") {
        c.type = JetType::Memo;
        c.allowZeroLength = t == "LONGTEXT";
    } else if (t == "LONGBLOB" || t == "BLOB")
        c.type = JetType::LongBinary;
    else
        c.type = JetType::Text;
    c.size = c.type == JetType::Text ? size : defaultSize(c.type);
    if (!dflt.empty()) {
        // A single-quoted SQL literal has its doubled quotes undone and is wrapped in double
        // quotes. For example, 'it''s' becomes "it's", which defaultSql later strips and
        // re-quotes.
        if (dflt.size() >= 2 && dflt.front() == '\'' && dflt.back() == '\'') {
            std::string inner;
            for (std::size_t i = 1; i + 1 < dflt.size(); ++i) {
                inner += dflt[i];
                if (dflt[i] == '\'' && i + 2 < dflt.size() && dflt[i + 1] == '\'') ++i;
            }
            c.defaultValue = "\"" + inner + "\"";
        } else if (dflt.find("%H:%M:%S") != std::string::npos) {
            c.defaultValue = "Now()";
        } else if (dflt.find("00:00:00") != std::string::npos && dflt.find("strftime") != std::string::npos) {
            c.defaultValue = "Date()";
        } else if (c.type == JetType::Boolean) {
            // For a Boolean, only "0" reads as False; any other default reads as True.
            c.defaultValue = dflt == "0" ? "False" : "True";
        } else {
            c.defaultValue = dflt;
        }
    }
    return c;
}

// Text containing a NUL character, or a non-finite double, cannot be stored and raises
// TypeConversion.
void refuseUnstorable(const Variant& v) {
    switch (v.kind()) {
        case Variant::Kind::Text:
            if (v.toText().find('\0') != std::string::npos) raise(ErrorCode::TypeConversion);
            break;
        case Variant::Kind::Double:
            if (!std::isfinite(v.toDouble())) raise(ErrorCode::TypeConversion);
            break;
        default:
            break;
    }
}

Variant toStorage(const Variant& v, const ColumnDef& c) {
    // A NULL is returned unchanged for every column type.
    if (v.isNull()) return v;
    // Bytes may hold anything; a picture given as text is kept as its bytes.
    if (c.type != JetType::LongBinary) refuseUnstorable(v);
    switch (c.type) {
        case JetType::Boolean:
            return Variant(v.toBool());
        case JetType::Byte:
        case JetType::Integer:
        case JetType::Long: {
            if (v.kind() == Variant::Kind::Date || v.kind() == Variant::Kind::Binary) raise(ErrorCode::TypeConversion);
            // True is stored as -1 and False as 0.
            if (v.kind() == Variant::Kind::Boolean) return Variant(static_cast<long long>(v.toBool() ? -1 : 0));
            return Variant(static_cast<long long>(v.toLong()));
        }
        case JetType::Currency:
            if (v.kind() == Variant::Kind::Date || v.kind() == Variant::Kind::Binary) raise(ErrorCode::TypeConversion);
            return Variant::currencyFromScaled(v.currencyScaled());
        case JetType::Single: {
            if (v.kind() == Variant::Kind::Date || v.kind() == Variant::Kind::Binary) raise(ErrorCode::TypeConversion);
            // Kept to a single's seven significant digits, so 1.1 reads back as 1.1.
            const double d = v.toDouble();
            // Values beyond the single-precision range of about 3.4e38 are refused rather than
            // stored.
            if (!std::isfinite(d) || std::fabs(d) > 3.4028234e38) raise(ErrorCode::TypeConversion);
            // A whole number of up to seven digits is its own seven-digit form.
            if (d != 0 && std::fabs(d) < 1e7 && d == std::trunc(d)) return Variant(d);
            char buf[32];
            // Anything else is rounded to seven significant digits and read back; for example,
            // 3.14159265 becomes "3.141593", and 0 also takes this path.
            std::snprintf(buf, sizeof buf, "%.7g", d);
            return Variant(fu::sys::readNumber(buf).value_or(d));
        }
        case JetType::Double: {
            if (v.kind() == Variant::Kind::Date || v.kind() == Variant::Kind::Binary) raise(ErrorCode::TypeConversion);
            const double d = v.toDouble();
            if (!std::isfinite(d)) raise(ErrorCode::TypeConversion);
            return Variant(d);
        }
        case JetType::Date:
            // Only a Date, or text that fromIso accepts, is stored; anything else raises.
            if (v.kind() == Variant::Kind::Date) return v;
            if (v.kind() == Variant::Kind::Text) {
                const std::string t = v.toText();
                if (auto d = fu::sys::DateTime::fromIso(t)) return Variant(*d);
            }
            raise(ErrorCode::TypeConversion);
        case JetType::Text:
        case JetType::Memo:
            // Text and memo columns take any kind except bytes, converted through toText.
            if (v.kind() == Variant::Kind::Binary) raise(ErrorCode::TypeConversion);
            return Variant(v.toText());
        case JetType::LongBinary:
            if (v.kind() == Variant::Kind::Binary) return v;
            {
                const std::string t = v.toText();
                // Text given to a binary column is stored as its raw bytes.
                return Variant(Variant::Bytes(t.begin(), t.end()));
            }
    }
    return v;
}

}  // namespace fu::db
