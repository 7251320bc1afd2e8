#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/RuntimeError.h"

namespace fu::db {

// The name errors of our engine go by where an interface names their source.
inline constexpr const char* kEngineName = "Fleet Upkeep Database Engine";

// Every error the two database interfaces raise, in one table. The enum names the
// case; errorInfo() gives the DAO number, the ADO error number (an HRESULT, as a
// signed 32-bit value), the provider's native code and the description template, in
// which "|1", "|2", ... are replaced by the arguments.
enum class ErrorCode {
    // Opening files
    FileNotFound,         // 3024  missing file
    InvalidPath,          // 3044  missing folder, or not a path
    UnrecognizedFormat,   // 3343  damaged or foreign file
    FileInUse,            // 3045  an exclusive open met another session
    FileLocked,           // 3050  the lock file is held by a compaction or exclusive open
    OpenedExclusively,    // 3356  a shared open met an exclusive holder
    LockFileUnavailable,  // 3051  a file the engine needs (its lock file, a journal) cannot be used
    DatabaseExists,       // 3204  a new or compacted database would overwrite a file
    CompactInUse,         // 3196  compaction or repair while the file is open anywhere
    ReadOnlyDatabase,     // 3027  a write through a read-only session
    DiskFull,             // 3026
    // Row locks (every one carries a LockHolder)
    RowLocked,   // 3260  a row held by another session
    FileBusy,    // 3218  the file stayed locked by another session's commit
    TableInUse,  // 3262  schema change on a table another session uses
    // A row's lock lost under its holder (the lock file written over while it held the
    // row): no holder to wait for, and waiting would never get the lock back.
    LockLost,  // 3202
    // Values the columns refuse
    FieldTooSmall,   // 3163
    TypeConversion,  // 3421
    // Constraint refusals: never lock codes
    DuplicateKey,           // 3022
    RuleRefused,            // 3317  a rule of the file's own (a trigger's abort, a check) refused the change
    NullInIndex,            // 3058
    RequiredValue,          // 3314
    ZeroLengthString,       // 3315
    RelatedRecordsExist,    // 3200
    RelatedRecordRequired,  // 3201
    // Statements and schema
    Timeout,                // 3234  command time-out
    Syntax,                 // 3075  SQL the dialect cannot read
    NoSuchTable,            // 3078
    NoSuchField,            // 3265  item not found
    NoSuchIndex,            // 3015
    TableExists,            // 3010
    FieldExists,            // 3191
    IndexExists,            // 3284
    RelationExists,         // 3012
    CannotDropColumn,       // 3280  a field that is part of an index or relation
    NotInTransaction,       // 3034
    NoCurrentRecord,        // 3021
    RecordDeleted,          // 3167  the current row was deleted meanwhile
    RowChanged,             // 3197  an optimistic update of a row another session changed since it was read
    UpdateWithoutEdit,      // 3020
    ObjectClosed,           // 3420
    OperationNotSupported,  // 3251
    RepairFailed,           // 3343  nothing could be read (same number as the format error)
    CriteriaTypeMismatch,   // 3464  a Jet function given a value of the wrong type while a statement runs
    InvalidProcedureCall,   // 5     a Jet function given a bad argument while a statement runs
    Overflow,               // 6     a value beyond its type's range (CLng(1E300), 10^15 as Currency)
    OutOfStringSpace,       // 14    a text longer than the engine's length limit (Space, String)
    Internal,               // 3000  anything the engine did not foresee
};

struct ErrorInfo {
    ErrorCode code;
    long daoNumber;
    std::int32_t adoNumber;   // the HRESULT the ADO interface raises
    std::int32_t adoNative;   // the provider's native code (ADO Errors collection)
    const char* description;  // template with |1, |2 ...
};

const ErrorInfo& errorInfo(ErrorCode code);
const std::vector<ErrorInfo>& errorTable();
std::string describe(ErrorCode code, const std::vector<std::string>& args = {});

// Who holds a row or a file: what a conflicting session reads from the lock file.
struct LockHolder {
    std::string computerName;
    std::string userName;
    // Decision D1: the holder is a session of this same program (process), so a
    // wait on it could never end.
    bool sameProgram = false;
};

// What the engine core throws. number() is the DAO number, so a procedure that only
// knows RuntimeError still reports the engine's own number.
class EngineError : public fu::sys::RuntimeError {
public:
    EngineError(ErrorCode code, std::string description);
    EngineError(ErrorCode code, std::string description, LockHolder holder);
    ErrorCode code() const { return code_; }
    std::int32_t adoNumber() const { return errorInfo(code_).adoNumber; }
    std::int32_t adoNative() const { return errorInfo(code_).adoNative; }
    bool isLockConflict() const { return hasHolder_; }
    const LockHolder& holder() const { return holder_; }

private:
    ErrorCode code_;
    bool hasHolder_ = false;
    LockHolder holder_;
};

[[noreturn]] void raise(ErrorCode code, const std::vector<std::string>& args = {});

// Error 3051: the engine cannot use a file it needs (the lock file, a journal, a work
// file), naming why: the file damaged, a link planted at its name, another layout's
// session in it. No hint on permissions: they are not the cause.
[[noreturn]] void refuseFile(const std::string& file, const std::string& reason);
// The same for a system call's error (errno, after `what` failed where given), with the
// hint on permission where permission is the cause (EACCES, EPERM): on the file itself
// where it is there, else on the folder; a full disk (ENOSPC, EDQUOT) is the disk-full
// error 3026 instead.
[[noreturn]] void refuseFile(const std::string& file, int err, const std::string& what = {});

}  // namespace fu::db
