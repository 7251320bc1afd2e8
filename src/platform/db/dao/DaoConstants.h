#pragma once

#include <string>

namespace fu::dao {

// Recordset types of OpenRecordset.
inline constexpr int dbOpenTable = 1;
inline constexpr int dbOpenDynaset = 2;
inline constexpr int dbOpenSnapshot = 4;
inline constexpr int dbOpenForwardOnly = 8;

// Recordset and Execute options.
inline constexpr int dbDenyWrite = 1;
inline constexpr int dbDenyRead = 2;
inline constexpr int dbReadOnly = 4;
inline constexpr int dbAppendOnly = 8;
inline constexpr int dbFailOnError = 128;
inline constexpr int dbSeeChanges = 512;

// Idle.
inline constexpr int dbFreeLocks = 1;

// Workspace type.
inline constexpr int dbUseJet = 2;

// Field types (the engine's type numbers).
inline constexpr int dbBoolean = 1;
inline constexpr int dbByte = 2;
inline constexpr int dbInteger = 3;
inline constexpr int dbLong = 4;
inline constexpr int dbCurrency = 5;
inline constexpr int dbSingle = 6;
inline constexpr int dbDouble = 7;
inline constexpr int dbDate = 8;
inline constexpr int dbText = 10;
inline constexpr int dbLongBinary = 11;
inline constexpr int dbMemo = 12;

// Field attributes; dbDescending on an index's field.
inline constexpr long dbFixedField = 1;
inline constexpr long dbVariableField = 2;
inline constexpr long dbAutoIncrField = 16;
inline constexpr long dbDescending = 1;

// Relation attributes.
inline constexpr long dbRelationUnique = 1;
inline constexpr long dbRelationDontEnforce = 2;
inline constexpr long dbRelationUpdateCascade = 256;
inline constexpr long dbRelationDeleteCascade = 4096;

// File format options of CreateDatabase and CompactDatabase.
inline constexpr int dbVersion10 = 1;
inline constexpr int dbVersion11 = 8;
inline constexpr int dbVersion20 = 16;
inline constexpr int dbVersion30 = 32;
inline constexpr int dbVersion40 = 64;

// The format version text the options ask for (dbVersion30 -> "3.0" ...); `fallback`
// when they name none.
inline std::string formatForOptions(int options, const std::string& fallback) {
    if (options & dbVersion40) return "4.0";
    if (options & dbVersion30) return "3.0";
    if (options & dbVersion20) return "2.0";
    if (options & dbVersion11) return "1.1";
    if (options & dbVersion10) return "1.0";
    return fallback;
}

// EditMode.
inline constexpr int dbEditNone = 0;
inline constexpr int dbEditInProgress = 1;
inline constexpr int dbEditAdd = 2;

// The general sort order's locale string (one collation is all the engine has).
inline constexpr const char* dbLangGeneral = ";LANGID=0x0409;CP=1252;COUNTRY=0";

}  // namespace fu::dao
