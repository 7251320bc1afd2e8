/*
 * Wraps the SQLite C API for the engine. Stmt prepares or borrows a statement, binds Variants and
 * reads columns back into Variants guided by a declared JetType. throwSqlite maps SQLite result
 * codes, and the fu_ markers raised by the engine's triggers and checks, to ErrorCode values. Stmt
 * and execSql report their failures through it, while openConnection reports failure with nullptr.
 * The remaining helpers configure a connection, quote identifiers and text, and register
 * replacement sum and glob functions.
 */
#include "platform/db/Sqlite.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/db/StoredDate.h"
#include "platform/system/TextCase.h"

namespace fu::db {

// Only the first statement in sql is prepared; since the tail pointer is not requested, any text
// after it is ignored.
Stmt::Stmt(sqlite3* db, const std::string& sql) : db_(db) {
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st_, nullptr);
    if (rc != SQLITE_OK) throwSqlite(db, rc);
}

// A borrowed statement stays owned by whoever keeps it; this Stmt only uses it.
Stmt::Stmt(sqlite3* db, sqlite3_stmt* kept, Borrowed) : db_(db), st_(kept), borrowed_(true) {}

// A borrowed statement is reset and its bindings cleared so its owner can reuse it; an owned one
// is finalized.
Stmt::~Stmt() {
    if (borrowed_) {
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    } else {
        sqlite3_finalize(st_);
    }
}

// SQLITE_TRANSIENT makes SQLite copy text and blobs, so the Variant may change or go once bind
// returns.
void Stmt::bind(int index, const Variant& v) { bind(index, v, SQLITE_TRANSIENT); }

// SQLITE_STATIC makes SQLite read the Variant's own bytes, so the Variant must stay unchanged
// until the statement is reset or destroyed.
void Stmt::bindUncopied(int index, const Variant& v) { bind(index, v, SQLITE_STATIC); }

void Stmt::bind(int index, const Variant& v, sqlite3_destructor_type keep) {
    int rc = SQLITE_OK;
    switch (v.kind()) {
        case Variant::Kind::Null:
            rc = sqlite3_bind_null(st_, index);
            break;
        case Variant::Kind::Boolean:
            rc = sqlite3_bind_int(st_, index, v.toBool() ? 1 : 0);
            break;
        case Variant::Kind::Long:
            rc = sqlite3_bind_int64(st_, index, v.toLong());
            break;
        case Variant::Kind::Double:
            rc = sqlite3_bind_double(st_, index, v.toDouble());
            break;
        case Variant::Kind::Currency: {
            // Currency is held scaled by 10000. Whole amounts bind as integers and the rest as
            // doubles: 3.00 is 30000 and binds the integer 3, while 12.5 is 125000 and binds 12.5.
            const std::int64_t s = v.currencyScaled();
            if (s % 10000 == 0)
                rc = sqlite3_bind_int64(st_, index, s / 10000);
            else
                rc = sqlite3_bind_double(st_, index, static_cast<double>(s) / 10000.0);
            break;
        }
        case Variant::Kind::Text: {
            const std::string& t = *v.heldText();
            rc = sqlite3_bind_text(st_, index, t.c_str(), static_cast<int>(t.size()), keep);
            break;
        }
        case Variant::Kind::Date: {
            // The date's text is a local string, so it is always copied whatever keep asks for.
            const std::string t = v.toText();
            rc = sqlite3_bind_text(st_, index, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            break;
        }
        case Variant::Kind::Binary: {
            const auto& b = v.bytes();
            rc = sqlite3_bind_blob(st_, index, b.data(), static_cast<int>(b.size()), keep);
            break;
        }
    }
    if (rc != SQLITE_OK) throwSqlite(db_, rc);
}

void Stmt::bindAll(const std::vector<Variant>& values, std::size_t from, std::size_t count) {
    // Binds every parameter the statement has, from values[from] onward. Parameters beyond count
    // or beyond the vector get Null, e.g. three parameters with count 2 take values[from],
    // values[from + 1], then Null.
    const int n = sqlite3_bind_parameter_count(st_);
    for (int i = 0; i < n; ++i) {
        const std::size_t at = from + static_cast<std::size_t>(i);
        if (static_cast<std::size_t>(i) >= count || at >= values.size()) {
            sqlite3_bind_null(st_, i + 1);
        } else {
            bind(i + 1, values[at]);
        }
    }
}

bool Stmt::step() {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Any other code, including BUSY, becomes an engine error; throwSqlite does not return.
    throwSqlite(db_, rc);
}

void Stmt::reset() {
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
}

int Stmt::columnCount() const { return sqlite3_column_count(st_); }
std::int64_t Stmt::columnInt(int i) const { return sqlite3_column_int64(st_, i); }
bool Stmt::columnIsNull(int i) const { return sqlite3_column_type(st_, i) == SQLITE_NULL; }

std::string Stmt::columnText(int i) const {
    const unsigned char* t = sqlite3_column_text(st_, i);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(st_, i)))
             : std::string();
}

// Uses the declared type when the storage class fits it: Boolean from any nonzero number, Currency
// rescaled, Date parsed from ISO text. Otherwise, or with no type, the storage class decides, so a
// Date column holding text that is not ISO comes back as Text. Text and Memo always come back as
// text.
Variant Stmt::column(int i, const JetType* type) const {
    const int storage = sqlite3_column_type(st_, i);
    if (storage == SQLITE_NULL) return Variant();
    if (type) {
        switch (*type) {
            case JetType::Boolean:
                if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
                    return Variant(sqlite3_column_double(st_, i) != 0.0);
                break;
            case JetType::Byte:
            case JetType::Integer:
            case JetType::Long:
                if (storage == SQLITE_INTEGER) return Variant(static_cast<long long>(sqlite3_column_int64(st_, i)));
                break;
            case JetType::Currency:
                // An integer amount is multiplied by 10000 back to the scaled form, mirroring
                // bind's division.
                if (storage == SQLITE_INTEGER) return Variant::currencyFromScaled(sqlite3_column_int64(st_, i) * 10000);
                if (storage == SQLITE_FLOAT) return Variant::currencyFromDouble(sqlite3_column_double(st_, i));
                break;
            case JetType::Single:
            case JetType::Double:
                if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) return Variant(sqlite3_column_double(st_, i));
                break;
            case JetType::Date:
                if (storage == SQLITE_TEXT) {
                    if (auto d = fu::sys::DateTime::fromIso(columnText(i))) return Variant(*d);
                }
                break;
            case JetType::Text:
            case JetType::Memo:
                return Variant(columnText(i));
            case JetType::LongBinary:
                break;
        }
    }
    switch (storage) {
        case SQLITE_INTEGER:
            return Variant(static_cast<long long>(sqlite3_column_int64(st_, i)));
        case SQLITE_FLOAT:
            return Variant(sqlite3_column_double(st_, i));
        case SQLITE_TEXT:
            return Variant(columnText(i));
        // Only blobs reach this branch, since Null returned at the top.
        default: {
            const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(st_, i));
            const int n = sqlite3_column_bytes(st_, i);
            return Variant(Variant::Bytes(p, p + n));
        }
    }
}

// sqlite3_exec runs every statement in sql. The message it allocates is freed at once; throwSqlite
// reads the error again from db.
void execSql(sqlite3* db, const std::string& sql) {
    char* msg = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
    sqlite3_free(msg);
    if (rc != SQLITE_OK) throwSqlite(db, rc);
}

namespace {
// Returns the text after the first occurrence of marker, or empty when it is absent.
std::string after(const std::string& msg, const std::string& marker) {
    const auto p = msg.find(marker);
    if (p == std::string::npos) return {};
    return msg.substr(p + marker.size());
}
}  // namespace

// The switch uses the primary code, the low byte of rc. Constraint failures are checked first for
// the fu_ markers raised by the engine's triggers and checks, and only then by extended code; e.g.
// a trigger's RAISE with fu_relreq:Orders becomes RelatedRecordRequired carrying Orders. Without a
// db, the message is SQLite's generic text for rc.
void throwSqlite(sqlite3* db, int rc, const std::string& table) {
    const std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int primary = rc & 0xff;
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    switch (primary) {
        case SQLITE_CONSTRAINT: {
            if (msg.find("fu_width:") != std::string::npos) raise(ErrorCode::FieldTooSmall);
            if (msg.find("fu_type:") != std::string::npos) raise(ErrorCode::TypeConversion);
            if (msg.find("fu_nz:") != std::string::npos) raise(ErrorCode::ZeroLengthString, {after(msg, "fu_nz:")});
            // A session's pending rows check required fields with a named check.
            if (msg.find("fu_req:") != std::string::npos) raise(ErrorCode::RequiredValue, {after(msg, "fu_req:")});
            if (msg.find("fu_relreq:") != std::string::npos)
                raise(ErrorCode::RelatedRecordRequired, {after(msg, "fu_relreq:")});
            if (msg.find("fu_relex:") != std::string::npos)
                raise(ErrorCode::RelatedRecordsExist, {after(msg, "fu_relex:")});
            if (msg.find("fu_nullidx") != std::string::npos) raise(ErrorCode::NullInIndex);
            if (ext == SQLITE_CONSTRAINT_NOTNULL) {
                // SQLite's NOT NULL message ends with the table.column after "failed: ", which
                // becomes the error's detail.
                raise(ErrorCode::RequiredValue, {after(msg, "failed: ")});
            }
            if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY) raise(ErrorCode::DuplicateKey);
            if (ext == SQLITE_CONSTRAINT_DATATYPE) raise(ErrorCode::TypeConversion);
            if (ext == SQLITE_CONSTRAINT_FOREIGNKEY) raise(ErrorCode::RelatedRecordsExist, {table});
            // A rule of the file's own, not the engine's: its words are the cause.
            if (ext == SQLITE_CONSTRAINT_TRIGGER || ext == SQLITE_CONSTRAINT_CHECK)
                raise(ErrorCode::RuleRefused, {msg});
            // Any other constraint failure is reported as a duplicate key.
            raise(ErrorCode::DuplicateKey);
        }
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            // Busy and locked carry an empty LockHolder.
            throw EngineError(ErrorCode::FileBusy, describe(ErrorCode::FileBusy), LockHolder{});
        case SQLITE_INTERRUPT:
            raise(ErrorCode::Timeout);
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            raise(ErrorCode::UnrecognizedFormat, {db ? sqlite3_db_filename(db, "main") : ""});
        case SQLITE_READONLY:
            raise(ErrorCode::ReadOnlyDatabase);
        case SQLITE_FULL:
            raise(ErrorCode::DiskFull);
        case SQLITE_MISMATCH:
            raise(ErrorCode::TypeConversion);
        case SQLITE_ERROR:
            // 15 is the length of "no such table: ", so the detail is the table name.
            if (msg.rfind("no such table: ", 0) == 0) raise(ErrorCode::NoSuchTable, {msg.substr(15)});
            if (msg.rfind("no such column: ", 0) == 0) raise(ErrorCode::NoSuchField);
            if (msg.find("syntax error") != std::string::npos) raise(ErrorCode::Syntax, {msg});
            // The dialect's functions report their errors in the engine's words.
            for (ErrorCode c : {ErrorCode::CriteriaTypeMismatch, ErrorCode::InvalidProcedureCall, ErrorCode::Overflow,
                                ErrorCode::OutOfStringSpace})
                if (msg == errorInfo(c).description) raise(c);
            raise(ErrorCode::Internal, {msg});
        default:
            raise(ErrorCode::Internal, {msg});
    }
}

void configureConnection(sqlite3* db) {
    // Extended codes are needed for the SQLITE_CONSTRAINT_* checks in throwSqlite. Turning off
    // double-quoted string literals makes a double-quoted word always an identifier, as quoteIdent
    // writes, so an unknown one is an error rather than a string.
    sqlite3_extended_result_codes(db, 1);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

sqlite3* openConnection(const std::string& path, int flags) {
    sqlite3* db = nullptr;
    // On failure the handle is closed and nullptr returned; no error is raised.
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    configureConnection(db);
    return db;
}

// Wraps a name in double quotes and doubles any quote inside, e.g. a"b becomes "a""b".
std::string quoteIdent(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Wraps text in single quotes and doubles any quote inside, e.g. it's becomes 'it''s'.
std::string quoteText(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

std::string lower(std::string s) { return fu::sys::lowerAscii(s); }

bool iequals(const std::string& a, const std::string& b) {
    // Equal length is checked first, so the case-insensitive comparison only runs on strings that
    // can match.
    return a.size() == b.size() && fu::sys::equalsIgnoringAsciiCase(a, b);
}

namespace {
// Sums kept in ten-thousandths while every value has at most four decimals, so
// amounts add up exactly; any other value turns the sum into a plain double sum.
struct ExactSum {
    // any marks that a non-Null value arrived; allInteger decides the integer result, and exact
    // decides whether scaled is used.
    bool any = false;
    bool allInteger = true;
    bool exact = true;
    std::int64_t intSum = 0;
    std::int64_t scaled = 0;  // the aggregate's memory is only 8-byte aligned
    double dsum = 0;
};

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* s = static_cast<ExactSum*>(sqlite3_aggregate_context(ctx, sizeof(ExactSum)));
    if (!s) return;
    const int t = sqlite3_value_numeric_type(argv[0]);
    if (t == SQLITE_NULL) return;
    // SQLite zeroes the aggregate memory on first allocation, so any is false here; placement new
    // then sets allInteger and exact to true.
    if (!s->any) new (s) ExactSum();
    s->any = true;
    if (t == SQLITE_INTEGER) {
        const std::int64_t v = sqlite3_value_int64(argv[0]);
        s->intSum += v;
        s->scaled += v * 10000;
        s->dsum += static_cast<double>(v);
        return;
    }
    s->allInteger = false;
    const double d = sqlite3_value_double(argv[0]);
    s->dsum += d;
    const double sc = d * 10000.0;
    const double r = std::nearbyint(sc);
    if (std::fabs(sc) < 9e17 && std::fabs(sc - r) < 1e-6 * std::max(1.0, std::fabs(sc)) && std::fabs(sc - r) < 0.01) {
        s->scaled += static_cast<std::int64_t>(r);
    } else {
        s->exact = false;
    }
}

void sumFinal(sqlite3_context* ctx) {
    // Size 0 only looks up the context, which is null when no row reached sumStep.
    auto* s = static_cast<ExactSum*>(sqlite3_aggregate_context(ctx, 0));
    // With no non-Null input the result is Null, as with SQL's SUM.
    if (!s || !s->any) {
        sqlite3_result_null(ctx);
        return;
    }
    // E.g. 0.1 + 0.2 sums scaled 1000 + 2000, and 3000 / 10000 gives 0.3 instead of the double sum
    // 0.30000000000000004.
    if (s->allInteger)
        sqlite3_result_int64(ctx, s->intSum);
    else if (s->exact)
        sqlite3_result_double(ctx, static_cast<double>(s->scaled) / 10000.0);
    else
        sqlite3_result_double(ctx, s->dsum);
}

// GLOB as SQLite's own answers it (sqlite3_strglob is its matching), the date check's
// pattern answered at once. Arguments: the pattern, then the text.
void glob(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Built so, SQLite's GLOB matches no blob.
    static const bool blobsNeverMatch = sqlite3_compileoption_used("LIKE_DOESNT_MATCH_BLOBS") != 0;
    // Answers no match for a blob argument only when SQLite was built so its own GLOB behaves that
    // way.
    if (blobsNeverMatch && (sqlite3_value_type(argv[0]) == SQLITE_BLOB || sqlite3_value_type(argv[1]) == SQLITE_BLOB)) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    // Mirrors SQLite's own limit on pattern length and its error text.
    const int limit = sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
    if (sqlite3_value_bytes(argv[0]) > limit) {
        sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    const auto* pattern = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    // Returning without a result leaves the answer Null when either argument is Null.
    if (!pattern || !text) return;  // Null
    const bool match =
        std::strcmp(pattern, kStoredDatePattern) == 0 ? isStoredDateText(text) : sqlite3_strglob(pattern, text) == 0;
    sqlite3_result_int(ctx, match ? 1 : 0);
}
}  // namespace

void registerEngineFunctions(sqlite3* db) {
    // Registering sum and glob under the built-ins' names and argument counts replaces SQLite's
    // own versions on this connection.
    sqlite3_create_function(db, "sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, sumStep, sumFinal);
    sqlite3_create_function(db, "glob", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, glob,
                            nullptr, nullptr);
}

}  // namespace fu::db
