/*
 * Gives each engine error its numbers and message template, fills a template's `|n` markers with
 * arguments, and throws the result as an `EngineError`. `errorInfo` looks up a code's row in one
 * fixed table, and `describe` and both `EngineError` constructors read that row, so the table is
 * the single source of every number and message. `raise` joins the lookup, the filling and the
 * throw. The `refuseFile` overloads turn a file the engine cannot use, given as a reason or as an
 * errno, into `LockFileUnavailable` or `DiskFull`.
 */
#include "platform/db/Errors.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace fu::db {

namespace {
// Hex constants are written unsigned and cast here, so values above 0x7FFFFFFF keep their bit
// pattern as negative `int32` values.
constexpr std::int32_t hr(std::uint32_t v) { return static_cast<std::int32_t>(v); }
// The provider's native code of an engine error that has no code of its own: the
// engine's number in a range of ours, so each refusal is told apart by its number.
constexpr std::int32_t own(long dao) { return hr(0x4A450000u + static_cast<std::uint32_t>(dao)); }

constexpr std::int32_t E_FAIL_ = hr(0x80004005u);
constexpr std::int32_t DB_E_CANTCONVERTVALUE = hr(0x80040E21u);
constexpr std::int32_t DB_E_INTEGRITYVIOLATION = hr(0x80040E2Fu);
constexpr std::int32_t DB_E_ABORTLIMITREACHED = hr(0x80040E31u);
constexpr std::int32_t DB_E_NOTABLE = hr(0x80040E37u);
constexpr std::int32_t DB_E_ROWCHANGED = hr(0x80040E38u);
constexpr std::int32_t DB_E_ERRORSINCOMMAND = hr(0x80040E14u);
constexpr std::int32_t MISSING_FILE_NATIVE = hr(0xE022F8EDu);

// Rows hold the code, its engine number, two native codes, then the template. `Internal` must stay
// the last row because `errorInfo` falls back to `kTable.back()`. `UnrecognizedFormat` and
// `RepairFailed` share 3343, `own(3343)` and the same text, so only their `ErrorCode` tells them
// apart. For example, `own(3045)` is 0x4A450000 + 0xBE5 = 0x4A450BE5.
const std::vector<ErrorInfo> kTable = {
    {ErrorCode::FileNotFound, 3024, E_FAIL_, MISSING_FILE_NATIVE, "Could not find file '|1'."},
    {ErrorCode::InvalidPath, 3044, E_FAIL_, MISSING_FILE_NATIVE,
     "'|1' is not a valid path. Make sure that the path name is spelled correctly and that you are "
     "connected to the server on which the file resides."},
    {ErrorCode::UnrecognizedFormat, 3343, E_FAIL_, own(3343), "Unrecognized database format '|1'."},
    {ErrorCode::FileInUse, 3045, E_FAIL_, own(3045), "Could not use '|1'; file already in use."},
    {ErrorCode::FileLocked, 3050, E_FAIL_, own(3050), "Could not lock file."},
    {ErrorCode::OpenedExclusively, 3356, E_FAIL_, own(3356),
     "You attempted to open a database that is already opened exclusively by user '|2' on machine '|1'. "
     "Try again when the database is available."},
    // |3: the hint on the folder's permission, given only where permission is the cause.
    {ErrorCode::LockFileUnavailable, 3051, E_FAIL_, own(3051), "The database engine cannot use the file '|1' (|2).|3"},
    {ErrorCode::DatabaseExists, 3204, E_FAIL_, own(3204), "Database '|1' already exists."},
    {ErrorCode::CompactInUse, 3196, E_FAIL_, own(3196),
     "The database '|1' is already in use by another person or process. When the database is available, "
     "try the operation again."},
    {ErrorCode::ReadOnlyDatabase, 3027, E_FAIL_, own(3027), "Cannot update. Database or object is read-only."},
    {ErrorCode::DiskFull, 3026, E_FAIL_, own(3026), "Not enough space on disk."},
    {ErrorCode::RowLocked, 3260, E_FAIL_, own(3260),
     "Could not update; currently locked by user '|2' on machine '|1'."},
    {ErrorCode::FileBusy, 3218, E_FAIL_, own(3218), "Could not update; currently locked."},
    {ErrorCode::TableInUse, 3262, E_FAIL_, own(3262),
     "Could not lock table '|1'; currently in use by user '|3' on machine '|2'."},
    // Final: no wait, no retry (neither interface's lock codes).
    {ErrorCode::LockLost, 3202, own(3202), own(3202),
     "Could not save; the lock on this record was lost while the record was open: its lock file '|1' was |2. "
     "Another workstation may have changed the record meanwhile. Nothing was saved. Cancel, then open the record "
     "again and make your changes again."},
    {ErrorCode::FieldTooSmall, 3163, DB_E_CANTCONVERTVALUE, own(3163),
     "The field is too small to accept the amount of data you attempted to add. Try inserting or pasting "
     "less data."},
    {ErrorCode::TypeConversion, 3421, DB_E_CANTCONVERTVALUE, own(3421), "Data type conversion error."},
    {ErrorCode::DuplicateKey, 3022, DB_E_INTEGRITYVIOLATION, own(3022),
     "The changes you requested to the table were not successful because they would create duplicate values "
     "in the index, primary key, or relationship. Change the data in the field or fields that contain "
     "duplicate data, remove the index, or redefine the index to permit duplicate entries and try again."},
    {ErrorCode::RuleRefused, 3317, DB_E_INTEGRITYVIOLATION, own(3317),
     "The change was refused by a rule of the database: |1."},
    {ErrorCode::NullInIndex, 3058, DB_E_INTEGRITYVIOLATION, own(3058),
     "Index or primary key cannot contain a Null value."},
    {ErrorCode::RequiredValue, 3314, DB_E_INTEGRITYVIOLATION, own(3314),
     "The field '|1' cannot contain a Null value because the Required property for this field is set to "
     "True. Enter a value in this field."},
    {ErrorCode::ZeroLengthString, 3315, DB_E_INTEGRITYVIOLATION, own(3315),
     "Field '|1' cannot be a zero-length string."},
    {ErrorCode::RelatedRecordsExist, 3200, DB_E_INTEGRITYVIOLATION, own(3200),
     "The record cannot be deleted or changed because table '|1' includes related records."},
    {ErrorCode::RelatedRecordRequired, 3201, DB_E_INTEGRITYVIOLATION, own(3201),
     "You cannot add or change a record because a related record is required in table '|1'."},
    {ErrorCode::Timeout, 3234, DB_E_ABORTLIMITREACHED, DB_E_ABORTLIMITREACHED, "Query timeout expired"},
    {ErrorCode::Syntax, 3075, DB_E_ERRORSINCOMMAND, own(3075), "Syntax error in query expression '|1'."},
    {ErrorCode::NoSuchTable, 3078, DB_E_NOTABLE, own(3078),
     "The database engine cannot find the input table or query '|1'. Make sure it exists and that its name "
     "is spelled correctly."},
    {ErrorCode::NoSuchField, 3265, hr(0x800A0CC1u), own(3265), "Item not found in this collection."},
    {ErrorCode::NoSuchIndex, 3015, E_FAIL_, own(3015), "'|1' is not an index in this table."},
    {ErrorCode::TableExists, 3010, E_FAIL_, own(3010), "Table '|1' already exists."},
    {ErrorCode::FieldExists, 3191, E_FAIL_, own(3191), "Cannot define field '|1' more than once."},
    {ErrorCode::IndexExists, 3284, E_FAIL_, own(3284), "Index already exists."},
    {ErrorCode::RelationExists, 3012, E_FAIL_, own(3012), "Object '|1' already exists."},
    {ErrorCode::CannotDropColumn, 3280, E_FAIL_, own(3280),
     "Cannot delete a field that is part of an index or is needed by the system."},
    {ErrorCode::NotInTransaction, 3034, E_FAIL_, own(3034),
     "You tried to commit or rollback a transaction without first beginning a transaction."},
    {ErrorCode::NoCurrentRecord, 3021, hr(0x800A0BCDu), own(3021), "No current record."},
    {ErrorCode::RecordDeleted, 3167, hr(0x80040E23u), own(3167), "Record is deleted."},
    // A conflict, not a lock: nothing waits on it (D2), the edit was made on old values.
    {ErrorCode::RowChanged, 3197, DB_E_ROWCHANGED, own(3197),
     "Row cannot be located for updating. Some values may have been changed since it was last read."},
    {ErrorCode::UpdateWithoutEdit, 3020, hr(0x800A0CB3u), own(3020), "Update or CancelUpdate without AddNew or Edit."},
    {ErrorCode::ObjectClosed, 3420, hr(0x800A0E78u), own(3420), "Object invalid or no longer set."},
    {ErrorCode::OperationNotSupported, 3251, hr(0x800A0CB3u), own(3251),
     "Operation is not supported for this type of object."},
    {ErrorCode::RepairFailed, 3343, E_FAIL_, own(3343), "Unrecognized database format '|1'."},
    {ErrorCode::CriteriaTypeMismatch, 3464, hr(0x80040E07u), own(3464), "Data type mismatch in criteria expression."},
    {ErrorCode::InvalidProcedureCall, 5, hr(0x800A0005u), own(5), "Invalid procedure call or argument."},
    {ErrorCode::Overflow, 6, hr(0x800A0006u), own(6), "Overflow"},
    {ErrorCode::OutOfStringSpace, 14, hr(0x800A000Eu), own(14), "Out of string space"},
    {ErrorCode::Internal, 3000, E_FAIL_, own(3000), "Reserved error (|1); there is no message for this error."},
};
}  // namespace

// Returns the static table itself, not a copy, so references stay valid for the whole program.
const std::vector<ErrorInfo>& errorTable() { return kTable; }

// A linear search where the first matching row wins. A code with no row gets the `Internal` row
// (3000) instead of failing, so callers always receive a valid reference.
const ErrorInfo& errorInfo(ErrorCode code) {
    for (const auto& e : kTable) {
        if (e.code == code) return e;
    }
    return kTable.back();
}

// Replaces each `|1`..`|9` with `args[n-1]`. A marker whose argument is missing becomes empty. A
// `|` not followed by 1-9, or at the very end, is copied literally. Only one digit is read, so
// `|10` becomes argument 1 followed by "0". For example, "Could not find file '|1'." with {"a.db"}
// gives "Could not find file 'a.db'.".
std::string describe(ErrorCode code, const std::vector<std::string>& args) {
    const std::string tmpl = errorInfo(code).description;
    std::string out;
    for (std::size_t i = 0; i < tmpl.size(); ++i) {
        if (tmpl[i] == '|' && i + 1 < tmpl.size() && tmpl[i + 1] >= '1' && tmpl[i + 1] <= '9') {
            const std::size_t n = static_cast<std::size_t>(tmpl[i + 1] - '1');
            // An absent argument drops the marker instead of indexing past `args`. This is why
            // `raise(DiskFull)` with no arguments and the empty `|3` hint both work.
            if (n < args.size()) out += args[n];
            // Skips the digit so it is not copied after the substituted text.
            ++i;
        } else {
            out += tmpl[i];
        }
    }
    return out;
}

// The base `RuntimeError` carries the engine number from the table. `code_` keeps the exact
// `ErrorCode`, which matters where two codes share one number.
EngineError::EngineError(ErrorCode code, std::string description)
    : fu::sys::RuntimeError(errorInfo(code).daoNumber, std::move(description)), code_(code) {}

// Only this constructor sets `hasHolder_`, so a holder is present only for errors raised with one.
EngineError::EngineError(ErrorCode code, std::string description, LockHolder holder)
    : fu::sys::RuntimeError(errorInfo(code).daoNumber, std::move(description)),
      code_(code),
      hasHolder_(true),
      holder_(std::move(holder)) {}

// Never returns; the message is fully built before the throw.
void raise(ErrorCode code, const std::vector<std::string>& args) { throw EngineError(code, describe(code, args)); }

// The reason fills `|2`, and `|3` stays empty because no third argument is given.
void refuseFile(const std::string& file, const std::string& reason) {
    raise(ErrorCode::LockFileUnavailable, {file, reason});
}

// For example, `refuseFile("/x/a.db", EACCES, "open")` on an existing plain file gives "The
// database engine cannot use the file '/x/a.db' (open: <strerror text>). Make sure that you have
// permission to read and write this file.".
void refuseFile(const std::string& file, int err, const std::string& what) {
    // A full disk or exhausted quota reports `DiskFull` rather than naming the file. `raise`
    // throws, so nothing below runs in that case.
    if (err == ENOSPC || err == EDQUOT) raise(ErrorCode::DiskFull);
    std::string hint;
    // Only permission errors get a hint; any other errno leaves `|3` empty.
    if (err == EACCES || err == EPERM) {
        // The file there and refused: its own permission is the cause, not the folder's.
        struct stat st {};
        // A file that `stat` cannot reach, or that turns out to be a folder, points to the
        // folder's permission instead. The leading space separates the hint from the sentence
        // before it.
        hint = ::stat(file.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)
                   ? " Make sure that you have permission to read and write this file."
                   : " Make sure that you have permission to write in the folder of the database.";
    }
    // When `what` is empty no "what: " prefix is added, so the parentheses hold only the errno
    // text.
    raise(ErrorCode::LockFileUnavailable, {file, (what.empty() ? "" : what + ": ") + std::strerror(err), hint});
}

}  // namespace fu::db
