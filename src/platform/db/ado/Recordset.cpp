/*
 * Implements ADO-style Recordset and Field over a database session reached through a Connection.
 * Open decides whether the source is a table or SQL, and reload runs it as a keyset query. A
 * server recordset keeps that cursor and reads rows by key on demand; a client recordset copies
 * every row and key into rows_ and keys_. Field reads and writes go through fieldValue and
 * setFieldValue, which fill an edit buffer that Update, AddNew, Delete and CancelUpdate settle by
 * table_ and key. Pessimistic edits hold a row lock, while optimistic saves lock only for a check.
 * Each move saves a pending edit first and skips deleted rows through liveFrom, and session calls
 * run inside conn_->guard.
 */
#include "platform/db/ado/Recordset.h"

#include <algorithm>

#include "platform/db/Engine.h"
#include "platform/db/Errors.h"
#include "platform/db/JetType.h"
#include "platform/db/Session.h"
#include "platform/db/ado/AdoError.h"
#include "platform/db/ado/Connection.h"
#include "platform/system/TextCase.h"
#include "platform/system/TextTrim.h"

namespace fu::ado {

namespace {
// A bare table name (optionally bracketed) rather than an SQL text.
std::optional<std::string> bareName(const std::string& source) {
    // Leading blanks are trimmed, and trailing blanks and ';' are trimmed. Example: "[Order
    // Details];" gives "Order Details". Text starting with "select", or holding any of ( ) , = * '
    // ", is taken as SQL and gives nullopt.
    const std::string s = fu::sys::trimRight(fu::sys::trimLeft(source, " "), " ;");
    if (s.size() >= 2 && s.front() == '[' && s.back() == ']') return s.substr(1, s.size() - 2);
    if (fu::sys::startsWithIgnoringAsciiCase(s, "select") || s.find_first_of("(),=*'\"") != std::string::npos)
        return std::nullopt;
    return s;
}
}  // namespace

// --- Field

fu::db::Variant Field::Value() const { return rs_->fieldValue(index_); }
void Field::setValue(const fu::db::Variant& v) { rs_->setFieldValue(index_, v); }
// Returns a reference into columns_, which reload replaces.
const std::string& Field::Name() const { return rs_->column(index_).name; }
int Field::Type() const { return fu::db::adoType(rs_->column(index_).type); }

// --- Recordset

Recordset::~Recordset() {
    try {
        Close();
    } catch (...) {
        // the connection may be closed already; its locks went with it
    }
}

// Builds a client-side, static, read-only recordset. fixedRows_ makes server() false and turns
// Requery into a no-op. Because table_ stays empty, every write is refused.
std::shared_ptr<Recordset> Recordset::fromRows(std::shared_ptr<Connection> conn,
                                               std::vector<fu::db::ResultColumn> columns,
                                               std::vector<fu::db::Row> rows) {
    auto rs = std::make_shared<Recordset>();
    rs->conn_ = std::move(conn);
    rs->cursorLocation_ = adUseClient;
    rs->cursorType_ = adOpenStatic;
    rs->lockType_ = adLockReadOnly;
    rs->fixedRows_ = true;
    rs->columns_ = std::move(columns);
    for (auto& r : rows) {
        rs->rows_.emplace_back(std::move(r));
        // A key of -1 means the row has no key, so refreshCurrent leaves it as given.
        rs->keys_.push_back(-1);
    }
    rs->open_ = true;
    // Position 0 on an empty set leaves within(0) false, so Eof and Bof are both true.
    rs->pos_ = 0;
    return rs;
}

std::shared_ptr<Recordset> OpenSchema(Connection& connection, int schema,
                                      const std::vector<fu::db::Variant>& /*criteria*/, const std::string& schemaId) {
    auto& s = connection.session();
    // Only the provider-specific user roster is served. Any other schema or id goes to
    // connection.fail with the feature-not-available error.
    if (schema != adSchemaProviderSpecific || fu::sys::lowerAscii(schemaId) != JET_SCHEMA_USERROSTER) {
        connection.fail(AdoError(adErrFeatureNotAvailable, adErrFeatureNotAvailable,
                                 "Object or provider is not capable of performing requested operation."));
    }
    const auto roster = connection.guard([&] { return fu::db::userRoster(s.path()); });
    // Only CONNECTED gets an explicit type; the other three keep ResultColumn's default type.
    std::vector<fu::db::ResultColumn> cols(4);
    cols[0].name = "COMPUTER_NAME";
    cols[1].name = "LOGIN_NAME";
    cols[2].name = "CONNECTED";
    cols[2].type = fu::db::JetType::Boolean;
    cols[3].name = "SUSPECT_STATE";
    std::vector<fu::db::Row> rows;
    for (const auto& e : roster) {
        // The name then one NUL, as the program's roster trims it off again.
        rows.push_back({fu::db::Variant(e.computerName + std::string(1, '\0')),
                        fu::db::Variant(e.loginName + std::string(1, '\0')), fu::db::Variant(e.connected),
                        e.suspect ? fu::db::Variant(std::string("1")) : fu::db::Variant()});
    }
    // shared_from_this requires that the connection is owned by a shared_ptr.
    return Recordset::fromRows(connection.shared_from_this(), std::move(cols), std::move(rows));
}

void Recordset::fail(std::int32_t number, const std::string& description) {
    AdoError e(number, number, description);
    // The error is recorded with the connection when there is one, and is thrown either way.
    if (conn_) conn_->fail(e);
    throw e;
}

void Recordset::rowDeleted() {
    // Goes through the engine's RecordDeleted code, so the number and text match what the engine
    // itself reports.
    const fu::db::EngineError deleted(fu::db::ErrorCode::RecordDeleted,
                                      fu::db::describe(fu::db::ErrorCode::RecordDeleted));
    const AdoError e = AdoError::fromEngine(deleted);
    if (conn_) conn_->fail(e);
    throw e;
}

void Recordset::checkOpen() const {
    if (!open_) {
        throw AdoError(adErrObjectClosed, adErrObjectClosed, "Operation is not allowed when the object is closed.");
    }
}

void Recordset::Open(const std::string& source, const std::shared_ptr<Connection>& connection, int cursorType,
                     int lockType, long options, const std::vector<fu::db::Variant>& params) {
    // Reopening needs Close first.
    if (open_) fail(adErrObjectOpen, "Operation is not allowed when the object is open.");
    // A null connection keeps the one from an earlier Open, so a closed recordset can be reopened
    // without naming it again.
    if (connection) conn_ = connection;
    if (!conn_ || conn_->State() != adStateOpen) {
        throw AdoError(adErrObjectClosed, adErrObjectClosed, "Operation is not allowed when the object is closed.");
    }
    // Unspecified arguments keep the values set through the properties before Open.
    if (cursorType != adOpenUnspecified) cursorType_ = cursorType;
    // A recordset whose location was never set takes its connection's.
    if (!locationSet_) cursorLocation_ = conn_->CursorLocation();
    if (lockType != adLockUnspecified) lockType_ = lockType;
    source_ = source;
    params_ = params;
    auto& s = conn_->session();
    const auto name = bareName(source);
    // A source is opened as a table only when it is a bare name of an existing table and either
    // options says adCmdTable or no params are given. Example: "Customers" with no params becomes
    // SELECT * FROM [Customers]; a name that is not a table is sent as SQL unchanged.
    const bool asTable = (options == adCmdTable || (name && params.empty())) && name &&
                         conn_->guard([&] { return s.tableExists(*name); });
    sql_ = asTable ? "SELECT * FROM [" + *name + "]" : source;
    fixedRows_ = false;
    // reload runs before open_ is set, so if the query throws, the recordset stays closed.
    reload();
    open_ = true;
}

void Recordset::reload() {
    auto& s = conn_->session();
    conn_->guard([&] {
        // A keyset cursor is always requested. table_ is kept only when the cursor actually comes
        // back keyed, because only then do keys name table rows.
        fu::db::Cursor c = s.query(sql_, params_, fu::db::CursorKind::Keyset);
        columns_ = c.columns();
        table_ = c.kind() == fu::db::CursorKind::Keyset ? c.baseTable() : std::string();
        // A read-only lock type empties table_, which makes keyed() false and every write refused.
        if (lockType_ == adLockReadOnly) table_.clear();
        rows_.clear();
        keys_.clear();
        tableIndex_.clear();
        if (server()) {
            cursor_ = std::move(c);
        } else {
            // Client cursor: the rows as of now, read by key a page at a time.
            cursor_ = fu::db::Cursor();
            for (std::size_t i = 0; i < c.size(); ++i) {
                auto r = c.row(i);
                // Rows the cursor reports as gone are left out of the copy.
                if (!r) continue;
                rows_.emplace_back(std::move(r));
                keys_.push_back(c.kind() == fu::db::CursorKind::Keyset ? c.key(i) : -1);
            }
            // Maps each result column to its position in the table's columns by base column name.
            // When several names match, the last one wins; -1 means a computed or unmatched
            // column. refreshCurrent uses this map to pick values out of readRow.
            if (!table_.empty()) {
                const auto tableCols = s.columns(table_);
                for (const auto& rc : columns_) {
                    int found = -1;
                    for (std::size_t j = 0; j < tableCols.size(); ++j) {
                        if (fu::sys::equalsIgnoringAsciiCase(tableCols[j].name, rc.column)) found = static_cast<int>(j);
                    }
                    tableIndex_.push_back(found);
                }
            }
        }
    });
    // All edit and deletion state from the previous load is reset.
    currentDeleted_ = false;
    deletedCount_ = 0;
    editMode_ = adEditNone;
    lockTaken_ = false;
    // A keyed cursor's keys have just been read: its first row was there a moment ago,
    // and asking again would be one more read of the file for each list shown. A row
    // deleted since is found deleted when its values are read, as any row is.
    pos_ = server() ? 0 : liveFrom(0, 1);
}

// Counts positions, including rows deleted through this recordset.
std::size_t Recordset::size() const { return server() ? cursor_.size() : rows_.size(); }

std::optional<fu::db::Row> Recordset::rowAt(std::size_t i) {
    if (server()) return conn_->guard([&] { return cursor_.row(i); });
    // A client row is a copy; nullopt marks a row already known to be deleted.
    return rows_[i];
}

bool Recordset::within(long i) const {
    if (i < 0) return false;
    if (server()) return conn_->guard([&] { return cursor_.has(static_cast<std::size_t>(i)); });
    return static_cast<std::size_t>(i) < rows_.size();
}

bool Recordset::noRows() const {
    // Without deletions through this recordset, the first key tells; a large result's
    // other keys stay unread.
    if (server() && deletedCount_ == 0) return !within(0);
    return RecordCount() == 0;
}

// Client rows without a key hold -1.
std::int64_t Recordset::keyAt(std::size_t i) const { return server() ? cursor_.key(i) : keys_[i]; }

void Recordset::refreshCurrent() {
    const auto i = static_cast<std::size_t>(pos_);
    if (server()) {
        // The server cursor only forgets the cached row, and the next rowAt reads it again by key.
        cursor_.invalidate(i);
        return;
    }
    if (!keyed() || keys_[i] < 0) return;
    auto full = conn_->guard([&] { return conn_->session().readRow(table_, keys_[i]); });
    // The stored row is gone, so the client copy is marked deleted.
    if (!full) {
        rows_[i].reset();
        return;
    }
    fu::db::Row r(columns_.size());
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const int t = c < tableIndex_.size() ? tableIndex_[c] : -1;
        // Columns that map to the table take the stored value. Computed columns keep the value
        // already shown, or an empty Variant if the row had none.
        r[c] = t >= 0 ? (*full)[static_cast<std::size_t>(t)] : (rows_[i] ? (*rows_[i])[c] : fu::db::Variant());
    }
    rows_[i] = std::move(r);
}

long Recordset::liveFrom(long from, int step) {
    long i = from;
    // Scans from `from` in the direction of step and returns the first position that still holds a
    // row.
    for (; within(i); i += step) {
        // Whether the row is still there: its values are read when a field is.
        const bool live = server() ? conn_->guard([&] { return cursor_.live(static_cast<std::size_t>(i)); })
                                   : rows_[static_cast<std::size_t>(i)].has_value();
        if (live) return i;
    }
    // Running off the end gives the EOF position (size) going forward, or -1 (BOF) going back.
    // Example: with five rows and rows 3 and 4 deleted, liveFrom(3,1) returns 5.
    return step > 0 ? std::max(i, 0L) : -1;
}

void Recordset::Close() {
    if (!open_) return;
    // A pending edit is dropped, not saved, and a held row lock is released.
    discardPending();
    open_ = false;
    // columns_ and table_ stay as they were until the next Open.
    cursor_ = fu::db::Cursor();
    rows_.clear();
    keys_.clear();
}

long Recordset::RecordCount() const {
    checkOpen();
    // Cursor positions less the rows this recordset deleted.
    if (server()) return static_cast<long>(cursor_.size()) - deletedCount_;
    long n = 0;
    // Client rows count unless marked deleted.
    for (const auto& r : rows_) n += r.has_value();
    return n;
}

std::optional<fu::db::Cursor> Recordset::cursorOf(const std::string& sql) const {
    // Given only for an open server recordset running exactly this text with no parameters.
    if (!open_ || !server() || sql != sql_ || !params_.empty()) return std::nullopt;
    return cursor_.copy();
}

long Recordset::RecordCountUpTo(long limit) const {
    checkOpen();
    if (limit <= 0) return 0;
    // Rows deleted through this recordset keep their keys: those count the long way.
    if (!server() || deletedCount_ > 0) return std::min(RecordCount(), limit);
    // Example with limit 100: if position 99 exists the answer is 100 without reading further
    // keys; otherwise the cursor's knownSize() is returned.
    return within(limit - 1) ? limit : static_cast<long>(cursor_.knownSize());
}

bool Recordset::Eof() const {
    checkOpen();
    // pos_ -1 is BOF, not EOF; an empty recordset is both.
    return (pos_ >= 0 && !within(pos_)) || noRows();
}

bool Recordset::Bof() const {
    checkOpen();
    return pos_ < 0 || noRows();
}

// 1-based: pos_ 0 reports 1.
long Recordset::AbsolutePosition() const { return Eof() || Bof() ? -1 : pos_ + 1; }

void Recordset::setAbsolutePosition(long position) {
    checkOpen();
    savePending();
    // The range is checked against size(), deleted positions included. liveFrom then moves on to
    // the next live row, which may be past the end, leaving the recordset at EOF.
    if (position < 1 || position > static_cast<long>(size())) {
        fail(adErrInvalidArgument,
             "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another.");
    }
    currentDeleted_ = false;
    pos_ = liveFrom(position - 1, 1);
}

int Recordset::FieldCount() const {
    checkOpen();
    return static_cast<int>(columns_.size());
}

void Recordset::itemNotFound() const {
    AdoError e(adErrItemNotFound, adErrItemNotFound,
               "Item cannot be found in the collection corresponding to the requested name or ordinal.");
    if (conn_) conn_->fail(e);
    throw e;
}

const fu::db::ResultColumn& Recordset::column(int index) const {
    checkOpen();
    if (index < 0 || index >= static_cast<int>(columns_.size())) itemNotFound();
    return columns_[static_cast<std::size_t>(index)];
}

int Recordset::indexOf(const std::string& name) const {
    checkOpen();
    using fu::sys::equalsIgnoringAsciiCase;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (equalsIgnoringAsciiCase(columns_[i].name, name)) return static_cast<int>(i);
    }
    // "Table.Field" for a column whose name alone is not repeated.
    if (const auto dot = name.find('.'); dot != std::string::npos) {
        const std::string t = name.substr(0, dot), f = name.substr(dot + 1);
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (equalsIgnoringAsciiCase(columns_[i].table, t) && equalsIgnoringAsciiCase(columns_[i].column, f))
                return static_cast<int>(i);
        }
    }
    // itemNotFound always throws, so no return follows.
    itemNotFound();
}

Field Recordset::Fields(int index) {
    // column() checks that the recordset is open and the index is in range; the result is
    // discarded.
    column(index);
    return Field(*this, index);
}

Field Recordset::Fields(const std::string& name) { return Field(*this, indexOf(name)); }

void Recordset::requireCurrent() {
    checkOpen();
    // Fails at BOF or EOF, and after Delete until the next move.
    if (!within(pos_) || currentDeleted_) {
        fail(adErrNoCurrentRecord,
             "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a "
             "current record.");
    }
}

fu::db::Variant Recordset::fieldValue(int index) {
    column(index);
    // During an edit or AddNew, values come from the buffer and no current row is needed.
    if (editMode_ != adEditNone) return buffer_[static_cast<std::size_t>(index)];
    requireCurrent();
    const auto row = rowAt(static_cast<std::size_t>(pos_));
    if (!row) {
        rowDeleted();
    }
    return (*row)[static_cast<std::size_t>(index)];
}

void Recordset::setFieldValue(int index, const fu::db::Variant& v) {
    const auto& col = column(index);
    // Refused when the recordset is not keyed, or when the column has no base column (a computed
    // expression).
    if (!keyed() || col.column.empty()) {
        fail(adErrFeatureNotAvailable,
             "Current Recordset does not support updating. This may be a limitation of the provider, or of the "
             "selected locktype.");
    }
    if (editMode_ == adEditNone) {
        requireCurrent();
        const auto key = keyAt(static_cast<std::size_t>(pos_));
        // Only server recordsets with a pessimistic lock type take the lock at the first write. On
        // a conflict the error goes to conn_->fail as fieldWriteLocked.
        if (pessimistic()) {
            // The first write of a row takes its lock, then reads the row's current
            // committed values, so the edit starts from what is stored now.
            try {
                conn_->holdRow(table_, key);
            } catch (const fu::db::EngineError& e) {
                conn_->fail(e.isLockConflict() ? AdoError::fieldWriteLocked(e) : AdoError::fromEngine(e));
            }
            lockTaken_ = true;
        } else {
            // Optimistic: the row as it was read before the refresh is kept, so Update can compare
            // it with what is stored.
            readAtEdit_ = rowAt(static_cast<std::size_t>(pos_));
        }
        // Refreshes the row and reads it again, so the buffer starts from the stored values.
        refreshCurrent();
        const auto row = rowAt(static_cast<std::size_t>(pos_));
        if (!row) {
            // Deleted meanwhile by another session: nothing to edit, nothing to hold.
            if (lockTaken_) conn_->guard([&] { conn_->releaseRow(table_, key); });
            lockTaken_ = false;
            rowDeleted();
        }
        // The buffer is a full copy of the row. assigned_ marks which columns were written, and
        // only those go to Update.
        buffer_ = *row;
        assigned_.assign(buffer_.size(), false);
        editMode_ = adEditInProgress;
    }
    buffer_[static_cast<std::size_t>(index)] = v;
    assigned_[static_cast<std::size_t>(index)] = true;
}

void Recordset::discardPending() {
    // The lock is released only when this edit took it and the connection is still open.
    if (editMode_ == adEditInProgress && lockTaken_ && conn_ && conn_->State() == adStateOpen) {
        try {
            conn_->releaseRow(table_, keyAt(static_cast<std::size_t>(pos_)));
        } catch (const fu::db::EngineError&) {
            // the lock goes with the session anyway
        }
    }
    // Cancelling AddNew returns to the row that was current before it.
    if (editMode_ == adEditAdd) pos_ = addFrom_;
    editMode_ = adEditNone;
    lockTaken_ = false;
    readAtEdit_.reset();
    buffer_.clear();
    assigned_.clear();
}

void Recordset::AddNew() {
    checkOpen();
    // Same refusal as setFieldValue for recordsets without a table.
    if (!keyed()) {
        fail(adErrFeatureNotAvailable,
             "Current Recordset does not support updating. This may be a limitation of the provider, or of the "
             "selected locktype.");
    }
    // Any earlier edit is saved before the new row begins.
    savePending();
    auto& s = conn_->session();
    buffer_.assign(columns_.size(), fu::db::Variant());
    assigned_.assign(columns_.size(), false);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        // An AutoNumber is reserved now, so the field can be read before Update, and it is marked
        // assigned so that value is inserted.
        if (columns_[i].autoIncrement) {
            buffer_[i] =
                fu::db::Variant(static_cast<long long>(conn_->guard([&] { return s.reserveAutoNumber(table_); })));
            assigned_[i] = true;
        }
    }
    addFrom_ = pos_;
    editMode_ = adEditAdd;
}

void Recordset::savePending() {
    if (editMode_ != adEditNone) Update();
}

void Recordset::Update() {
    checkOpen();
    // Does nothing when no edit is pending.
    if (editMode_ == adEditNone) return;
    fu::db::Values values;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        // Only columns that were assigned and have a base column are written.
        if (assigned_[i] && !columns_[i].column.empty()) values.emplace_back(columns_[i].column, buffer_[i]);
    }
    auto& s = conn_->session();
    // A refused save keeps the pending row (and its lock): the caller may retry.
    if (editMode_ == adEditAdd) {
        // If insertRow throws, editMode_ stays adEditAdd and the new row can be saved again.
        const std::int64_t key = conn_->guard([&] { return s.insertRow(table_, values); });
        if (server()) {
            cursor_.appendKey(key);
        } else {
            rows_.emplace_back(buffer_);
            keys_.push_back(key);
        }
        editMode_ = adEditNone;
        buffer_.clear();
        assigned_.clear();
        // The new row becomes current at the end of the set, and refreshCurrent brings in the
        // values the table stored for it.
        pos_ = static_cast<long>(size()) - 1;
        refreshCurrent();
        return;
    }
    const std::int64_t key = keyAt(static_cast<std::size_t>(pos_));
    // If nothing was assigned, nothing is written, but the edit still ends and any lock is
    // released.
    if (!values.empty()) {
        // Client recordsets are never pessimistic, so every edit with a row read at its start
        // takes this path.
        if (!lockTaken_ && readAtEdit_) {
            // Optimistic: the row is held only for the check and the write, so nothing
            // changes it between the two.
            conn_->guard([&] { conn_->holdRow(table_, key); });
            try {
                checkUnchangedSinceRead(key);
                conn_->guard([&] { s.updateRow(table_, key, values); });
            } catch (...) {
                conn_->guard([&] { conn_->releaseRow(table_, key); });
                throw;
            }
            conn_->guard([&] { conn_->releaseRow(table_, key); });
        } else {
            // The pessimistic lock has been held since the first write, so the row is written
            // directly.
            conn_->guard([&] { s.updateRow(table_, key, values); });
        }
    }
    if (lockTaken_) conn_->guard([&] { conn_->releaseRow(table_, key); });
    lockTaken_ = false;
    readAtEdit_.reset();
    editMode_ = adEditNone;
    buffer_.clear();
    assigned_.clear();
    // Shows what the table now holds for the row.
    refreshCurrent();
}

void Recordset::checkUnchangedSinceRead(std::int64_t key) {
    auto& s = conn_->session();
    const auto stored = conn_->guard([&] { return s.readRow(table_, key); });
    const auto tableCols = conn_->guard([&] { return s.columns(table_); });
    // Each written column's stored value must still be the one read: another session's
    // save in between would otherwise be overwritten unseen. Compared as stored (the two
    // reads may hand a number over in different kinds).
    const auto same = [](const fu::db::Variant& a, const fu::db::Variant& b) {
        if (a == b) return true;
        if (a.isNull() || b.isNull()) return false;
        try {
            return a.toText() == b.toText();
        } catch (const fu::sys::RuntimeError&) {
            return false;
        }
    };
    // A row that is no longer stored counts as changed.
    bool changed = !stored;
    // Only assigned columns are checked, each against the first table column with the same name.
    for (std::size_t c = 0; !changed && c < columns_.size(); ++c) {
        if (!assigned_[c] || columns_[c].column.empty()) continue;
        for (std::size_t t = 0; t < tableCols.size(); ++t) {
            if (!fu::sys::equalsIgnoringAsciiCase(tableCols[t].name, columns_[c].column)) continue;
            // A null differs from any non-null, and values whose text conversion throws count as
            // changed.
            changed = !same((*readAtEdit_)[c], (*stored)[t]);
            break;
        }
    }
    if (!changed) return;
    const fu::db::EngineError e(fu::db::ErrorCode::RowChanged, fu::db::describe(fu::db::ErrorCode::RowChanged));
    // The RowChanged error goes through conn_->fail; Update's catch then releases the short lock.
    conn_->fail(AdoError::fromEngine(e));
}

void Recordset::CancelUpdate() {
    checkOpen();
    // Nothing is written, and a pessimistic lock is released.
    discardPending();
}

// affect is never read: only the current row is deleted.
void Recordset::Delete(int /*affect*/) {
    checkOpen();
    if (!keyed()) {
        fail(adErrFeatureNotAvailable,
             "Current Recordset does not support updating. This may be a limitation of the provider, or of the "
             "selected locktype.");
    }
    // During AddNew, Delete just cancels the unsaved row.
    if (editMode_ == adEditAdd) {
        discardPending();
        return;
    }
    requireCurrent();
    const std::int64_t key = keyAt(static_cast<std::size_t>(pos_));
    auto& s = conn_->session();
    // If the delete throws, the edit state is left as it was.
    conn_->guard([&] { s.deleteRow(table_, key); });
    if (lockTaken_ && editMode_ == adEditInProgress) conn_->guard([&] { conn_->releaseRow(table_, key); });
    lockTaken_ = false;
    editMode_ = adEditNone;
    buffer_.clear();
    assigned_.clear();
    // On the server side the position stays and is counted in deletedCount_ so RecordCount can
    // subtract it; on the client side the row becomes nullopt.
    if (server()) {
        cursor_.invalidate(static_cast<std::size_t>(pos_));
        ++deletedCount_;
    } else {
        rows_[static_cast<std::size_t>(pos_)].reset();
    }
    // Field reads and Move(0) fail until the next move.
    currentDeleted_ = true;
}

void Recordset::Move(long rows) {
    checkOpen();
    // A pending edit is saved first, even for Move(0).
    savePending();
    if (rows == 0) {
        // Move(0) only checks that there is a current row.
        requireCurrent();
        return;
    }
    // Moving forward at EOF, or back at BOF, fails.
    if ((rows > 0 && Eof()) || (rows < 0 && Bof())) {
        fail(adErrNoCurrentRecord,
             "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a "
             "current record.");
    }
    currentDeleted_ = false;
    const int step = rows > 0 ? 1 : -1;
    // Each step skips deleted rows. Example: over ten rows with row 4 deleted, Move(3) from
    // position 2 visits 3, 5 and 6. The loop stops early once it runs off either end.
    for (long n = rows > 0 ? rows : -rows; n > 0; --n) {
        pos_ = liveFrom(pos_ + step, step);
        if (!within(pos_)) break;
    }
}

void Recordset::MoveFirst() {
    checkOpen();
    savePending();
    currentDeleted_ = false;
    // On an empty recordset this gives 0, which is EOF.
    pos_ = liveFrom(0, 1);
}

void Recordset::MoveLast() {
    checkOpen();
    savePending();
    currentDeleted_ = false;
    // Searches backward from the last position; if every row is deleted, or there are none, the
    // result is -1 (BOF).
    pos_ = liveFrom(static_cast<long>(size()) - 1, -1);
}

void Recordset::MoveNext() { Move(1); }
void Recordset::MovePrevious() { Move(-1); }

void Recordset::Requery(long /*options*/) {
    checkOpen();
    // Rows made by fromRows have no query to run again.
    if (fixedRows_) return;
    // Unlike a move, Requery drops a pending edit instead of saving it.
    discardPending();
    reload();
}

}  // namespace fu::ado
