/*
 * Named numbers of the ADO-style interface: cursor and lock types, cursor locations, object
 * states, edit modes, command options, schema selectors, column types and attributes, and the
 * error numbers it raises. The error numbers are stored as signed 32-bit values, so callers
 * compare them with number() and nativeError() without any cast.
 */
#pragma once

#include <cstdint>

namespace fu::ado {

// Cursor types.
inline constexpr int adOpenUnspecified = -1;
// The -1 "unspecified" values sit outside each set's real numbers, so they can mark an argument
// the caller left out; Open and Execute default their options to adOptionUnspecified.
inline constexpr int adOpenForwardOnly = 0;
inline constexpr int adOpenKeyset = 1;
inline constexpr int adOpenDynamic = 2;
inline constexpr int adOpenStatic = 3;

// Lock types.
inline constexpr int adLockUnspecified = -1;
inline constexpr int adLockReadOnly = 1;
inline constexpr int adLockPessimistic = 2;
inline constexpr int adLockOptimistic = 3;
inline constexpr int adLockBatchOptimistic = 4;

// Cursor locations.
inline constexpr int adUseServer = 2;
// Connection starts with adUseServer and only stores and returns what setCursorLocation is given.
inline constexpr int adUseClient = 3;

// Object states.
inline constexpr int adStateClosed = 0;
// State() returns one of these two; a connection counts as open when either its engine session or
// its server link is open.
inline constexpr int adStateOpen = 1;

// Edit modes.
inline constexpr int adEditNone = 0;
inline constexpr int adEditInProgress = 1;
inline constexpr int adEditAdd = 2;
inline constexpr int adEditDelete = 4;

// Delete / Update scope.
inline constexpr int adAffectCurrent = 1;

// Command options.
inline constexpr long adOptionUnspecified = -1;
// Connection::Execute and Open take an options argument but do not read it.
inline constexpr long adCmdText = 1;
inline constexpr long adCmdTable = 2;
inline constexpr long adExecuteNoRecords = 128;

// OpenSchema.
inline constexpr int adSchemaProviderSpecific = -1;
inline constexpr const char* JET_SCHEMA_USERROSTER = "{947bb102-5d43-11d1-bdbf-00c04fb92675}";

// Column types (ADO / ADOX numbers).
inline constexpr int adSmallInt = 2;
inline constexpr int adInteger = 3;
inline constexpr int adSingle = 4;
inline constexpr int adDouble = 5;
inline constexpr int adCurrency = 6;
inline constexpr int adDate = 7;
inline constexpr int adBoolean = 11;
inline constexpr int adUnsignedTinyInt = 17;
// A new Column has adVarWChar as its type until setType changes it.
inline constexpr int adVarWChar = 202;
inline constexpr int adLongVarWChar = 203;
inline constexpr int adLongVarBinary = 205;

// ADOX column attributes.
inline constexpr long adColFixed = 1;
// These are bits combined in a column's Attributes; Column::toColumn reads only adColNullable, and
// fromColumn sets adColFixed for every type except Text, Memo and LongBinary.
inline constexpr long adColNullable = 2;

// Error numbers the interface raises (signed 32-bit HRESULTs).
inline constexpr std::int32_t adErrRowLockedOnWrite = static_cast<std::int32_t>(0x80040E20u);
// Each unsigned literal is cast to the signed 32-bit value it has as a bit pattern, so the
// high-bit HRESULTs become negative numbers.
inline constexpr std::int32_t adErrFail = static_cast<std::int32_t>(0x80004005u);
inline constexpr std::int32_t adErrCantConvertValue = static_cast<std::int32_t>(0x80040E21u);
inline constexpr std::int32_t adErrTimeout = static_cast<std::int32_t>(0x80040E31u);
inline constexpr std::int32_t adErrMissingFileNative = static_cast<std::int32_t>(0xE022F8EDu);
inline constexpr std::int32_t adErrProviderNotFound = static_cast<std::int32_t>(0x800A0E7Au);
inline constexpr std::int32_t adErrObjectClosed = static_cast<std::int32_t>(0x800A0E78u);
inline constexpr std::int32_t adErrObjectOpen = static_cast<std::int32_t>(0x800A0E79u);
inline constexpr std::int32_t adErrNoCurrentRecord = static_cast<std::int32_t>(0x800A0BCDu);
inline constexpr std::int32_t adErrFeatureNotAvailable = static_cast<std::int32_t>(0x800A0CB3u);
// Errors, Tables and the column properties pass this value as both Number and NativeError.
inline constexpr std::int32_t adErrItemNotFound = static_cast<std::int32_t>(0x800A0CC1u);
inline constexpr std::int32_t adErrInvalidArgument = static_cast<std::int32_t>(0x800A0BB9u);

}  // namespace fu::ado
