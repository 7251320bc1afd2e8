/*
 * Implements recordsets over an engine cursor that holds either row keys (keyset) or fixed rows
 * (snapshot); pos_ indexes into that cursor, and moves skip rows the cursor reports as gone. Edits
 * go through buffer_ and its assigned_ flags. AddNew starts the buffer empty, while Edit fills it
 * from the freshly read row under a counted row hold in the shared DatabaseSession. Update writes
 * only the assigned source columns. Every move, seek, find, bookmark or requery first discards any
 * pending edit, which releases its hold.
 */
#include "platform/db/dao/Recordset.h"

#include <algorithm>

#include <cstdint>
#include <set>

#include "platform/db/Errors.h"
#include "platform/db/Session.h"
#include "platform/db/dao/DaoError.h"
#include "platform/db/dao/DatabaseSession.h"
#include "platform/system/NumberRead.h"

namespace fu::dao {

using fu::db::ErrorCode;
using fu::db::raise;

// --- RecordsetField

fu::db::Variant RecordsetField::Value() const { return rs_->fieldValue(index_); }
// This goes through Recordset::setFieldValue, so the read-only, no-edit and computed-column checks
// all apply.
void RecordsetField::setValue(const fu::db::Variant& v) { rs_->setFieldValue(index_, v); }
const std::string& RecordsetField::Name() const { return rs_->column(index_).name; }
int RecordsetField::Type() const { return fu::db::daoType(rs_->column(index_).type); }
// Derived from the engine column type: Text, Memo and LongBinary are variable and the rest fixed,
// with dbAutoIncrField added for AutoNumber columns.
long RecordsetField::Attributes() const {
    const auto& c = rs_->column(index_);
    const bool variable =
        c.type == fu::db::JetType::Text || c.type == fu::db::JetType::Memo || c.type == fu::db::JetType::LongBinary;
    return (variable ? dbVariableField : dbFixedField) | (c.autoIncrement ? dbAutoIncrField : 0);
}
// An empty source column marks an expression, which setFieldValue refuses to write.
const std::string& RecordsetField::SourceField() const { return rs_->column(index_).column; }
const std::string& RecordsetField::SourceTable() const { return rs_->column(index_).table; }

// --- Recordset

Recordset::Recordset(std::shared_ptr<DatabaseSession> db, int type, int options)
    : db_(db), type_(type), options_(options) {
    // The recordset is read-only when dbReadOnly is passed or the session itself is read-only;
    // openQuery may force it further.
    readOnly_ = (options & dbReadOnly) != 0 || db->session().readOnly();
}

Recordset::~Recordset() {
    // A destructor must not throw, so any error from Close is swallowed.
    try {
        Close();
    } catch (...) {
        // the session may be gone already; its locks went with it
    }
}

std::shared_ptr<Recordset> Recordset::openTable(const std::shared_ptr<DatabaseSession>& db, const std::string& table,
                                                int options) {
    std::shared_ptr<Recordset> rs(new Recordset(db, dbOpenTable, options));
    rs->cursor_ = db->session().openTable(table, "");
    // The cursor's reported base table name is preferred; the requested name is used only when the
    // cursor gives none.
    rs->table_ = rs->cursor_.baseTable().empty() ? table : rs->cursor_.baseTable();
    rs->afterOpen();
    return rs;
}

std::shared_ptr<Recordset> Recordset::openQuery(const std::shared_ptr<DatabaseSession>& db, const std::string& sql,
                                                const std::vector<fu::db::Variant>& params, int type, int options) {
    // Forward-only opens the same way as a snapshot: a fixed set of rows that can never be
    // updated.
    const bool snapshot = type == dbOpenSnapshot || type == dbOpenForwardOnly;
    std::shared_ptr<Recordset> rs(new Recordset(db, type, options));
    rs->cursor_ =
        db->session().query(sql, params, snapshot ? fu::db::CursorKind::Snapshot : fu::db::CursorKind::Keyset);
    // table_ stays empty for a snapshot cursor, so keyed() is false there: finds are refused and
    // bookmarks take the position form.
    if (rs->cursor_.kind() == fu::db::CursorKind::Keyset) {
        rs->table_ = rs->cursor_.baseTable();
    } else {
        // A join or an expression list: rows have no single identity to write back to.
        rs->readOnly_ = true;
    }
    // A requested snapshot is read-only whatever kind of cursor the engine returned.
    if (snapshot) rs->readOnly_ = true;
    rs->afterOpen();
    return rs;
}

fu::db::Session& Recordset::session() {
    // This raises ObjectClosed after Close; otherwise the DatabaseSession's own check raises it
    // once the database has closed.
    auto db = db_;
    if (!db || !open_) raise(ErrorCode::ObjectClosed);
    return db->session();
}

void Recordset::checkOpen() const {
    if (!open_ || !db_) raise(ErrorCode::ObjectClosed);
}

// Keyed means each row is identified by a key of table_. Edits, finds and K bookmarks need this.
bool Recordset::keyed() const { return cursor_.kind() == fu::db::CursorKind::Keyset && !table_.empty(); }

void Recordset::afterOpen() {
    currentDeleted_ = false;
    deletedCount_ = 0;
    noMatch_ = false;
    // Starts on the first live row, or at size() (EOF) when there is none; for an empty cursor
    // that is 0.
    pos_ = liveFrom(0, 1);
}

// Steps from `from` until the cursor yields a row; an empty row means the row is gone. For
// example, with size 5 and rows 1 and 2 gone, liveFrom(1,1) gives 3, liveFrom(2,-1) gives 0, and
// liveFrom(5,1) gives 5 (EOF).
long Recordset::liveFrom(long from, int step) {
    const long n = static_cast<long>(cursor_.size());
    for (long i = from; i >= 0 && i < n; i += step) {
        if (cursor_.row(static_cast<std::size_t>(i))) return i;
    }
    return step > 0 ? n : -1;
}

bool Recordset::Eof() const {
    checkOpen();
    // A recordset whose rows were all deleted here is both EOF and BOF, whatever pos_ is.
    return pos_ >= static_cast<long>(cursor_.size()) || RecordCount() == 0;
}

bool Recordset::Bof() const {
    checkOpen();
    return pos_ < 0 || RecordCount() == 0;
}

long Recordset::RecordCount() const {
    checkOpen();
    // Only deletions made through this recordset are subtracted; afterOpen resets that count on
    // setIndex and Requery.
    return static_cast<long>(cursor_.size()) - deletedCount_;
}

long Recordset::RecordCountUpTo(long limit) const {
    checkOpen();
    if (limit <= 0) return 0;
    // With deletions the exact count is used. Otherwise the cursor is only asked whether slot
    // limit-1 exists; for limit 100 over 40 rows, has(99) is false and the size the cursor already
    // knows is returned.
    if (deletedCount_ > 0) return std::min(RecordCount(), limit);
    return cursor_.has(static_cast<std::size_t>(limit) - 1) ? limit : static_cast<long>(cursor_.knownSize());
}

// Returns -1 off either end or when empty; a current row deleted here still reports its pos_.
long Recordset::AbsolutePosition() const { return Eof() || Bof() ? -1 : pos_; }

int Recordset::FieldCount() const {
    checkOpen();
    return static_cast<int>(cursor_.columns().size());
}

const fu::db::ResultColumn& Recordset::column(int index) const {
    checkOpen();
    if (index < 0 || index >= static_cast<int>(cursor_.columns().size())) raise(ErrorCode::NoSuchField);
    return cursor_.columns()[static_cast<std::size_t>(index)];
}

int Recordset::indexOf(const std::string& name) const {
    checkOpen();
    const int i = cursor_.columnIndex(name);
    if (i < 0) raise(ErrorCode::NoSuchField);
    return i;
}

RecordsetField Recordset::Fields(int index) {
    // Called only for its range check, so NoSuchField is raised before any field object is made.
    column(index);
    return RecordsetField(*this, index);
}

RecordsetField Recordset::Fields(const std::string& name) { return RecordsetField(*this, indexOf(name)); }

void Recordset::requireCurrent() {
    checkOpen();
    // A row deleted through this recordset keeps its pos_ but counts as no current record until
    // the next move.
    if (pos_ < 0 || pos_ >= static_cast<long>(cursor_.size()) || currentDeleted_) raise(ErrorCode::NoCurrentRecord);
}

std::int64_t Recordset::currentKey() {
    requireCurrent();
    if (!keyed()) raise(ErrorCode::OperationNotSupported);
    return cursor_.key(static_cast<std::size_t>(pos_));
}

fu::db::Variant Recordset::fieldValue(int index) {
    column(index);
    // During an edit, values come from the buffer, even for an AddNew that has no current row.
    if (editMode_ != dbEditNone) return buffer_[static_cast<std::size_t>(index)];
    requireCurrent();
    const auto row = cursor_.row(static_cast<std::size_t>(pos_));
    if (!row) raise(ErrorCode::RecordDeleted);  // deleted by another session since
    return (*row)[static_cast<std::size_t>(index)];
}

void Recordset::setFieldValue(int index, const fu::db::Variant& v) {
    const auto& col = column(index);
    if (readOnly_) raise(ErrorCode::ReadOnlyDatabase);
    if (editMode_ == dbEditNone) raise(ErrorCode::UpdateWithoutEdit);
    // Expression columns are never writable. An AutoNumber may be set during AddNew but not
    // changed during Edit.
    if (col.column.empty() || (editMode_ == dbEditInProgress && col.autoIncrement)) {
        throw DaoError(3164, "Field cannot be updated.");
    }
    buffer_[static_cast<std::size_t>(index)] = v;
    assigned_[static_cast<std::size_t>(index)] = true;
}

void Recordset::discardEdit() {
    // Only Edit takes a hold, and lockTaken_ ensures a hold is released only if it was taken.
    if (editMode_ == dbEditInProgress && lockTaken_) {
        try {
            if (db_) db_->releaseRow(table_, editKey_);
        } catch (const fu::db::EngineError&) {
            // the session is closing; its locks go with it
        }
    }
    editMode_ = dbEditNone;
    lockTaken_ = false;
    editKey_ = -1;
    buffer_.clear();
    assigned_.clear();
}

void Recordset::AddNew() {
    checkOpen();
    if (readOnly_) raise(ErrorCode::ReadOnlyDatabase);
    if (!keyed()) raise(ErrorCode::OperationNotSupported);
    // Any pending edit is dropped first, which releases its row hold.
    discardEdit();
    const auto& cols = cursor_.columns();
    buffer_.assign(cols.size(), fu::db::Variant());
    assigned_.assign(cols.size(), false);
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (cols[i].autoIncrement) {
            // Readable at once, before Update, and never given to anyone else.
            buffer_[i] = fu::db::Variant(static_cast<long long>(session().reserveAutoNumber(table_)));
            // Marked assigned so that Update sends the reserved number with the insert.
            assigned_[i] = true;
        }
    }
    editMode_ = dbEditAdd;
}

void Recordset::Edit() {
    // Checking open here decides only which error a closed read-only recordset reports; for a
    // writable one, currentKey performs the check.
    if (readOnly_) {
        checkOpen();
        raise(ErrorCode::ReadOnlyDatabase);
    }
    // The key is read before discardEdit, so a failing currentKey leaves an earlier edit in place.
    const std::int64_t key = currentKey();
    discardEdit();
    // Called only for its ObjectClosed check, made before the hold is taken.
    session();
    auto db = db_;
    db->holdRow(table_, key);  // RowLocked (3260) naming the holder
    // The cached row is dropped after the lock is taken, so the buffer starts from the committed
    // values. If the row has gone, the hold is returned before RecordDeleted is raised.
    cursor_.invalidate(static_cast<std::size_t>(pos_));
    const auto row = cursor_.row(static_cast<std::size_t>(pos_));
    if (!row) {
        db->releaseRow(table_, key);
        raise(ErrorCode::RecordDeleted);
    }
    buffer_ = *row;
    assigned_.assign(buffer_.size(), false);
    editKey_ = key;
    lockTaken_ = true;
    editMode_ = dbEditInProgress;
}

void Recordset::Update() {
    checkOpen();
    if (editMode_ == dbEditNone) raise(ErrorCode::UpdateWithoutEdit);
    const auto& cols = cursor_.columns();
    fu::db::Values values;
    // Only assigned fields with a source column are written. An Edit that changed one field sends
    // one value, and an Edit that changed none skips the engine call.
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (assigned_[i] && !cols[i].column.empty()) values.emplace_back(cols[i].column, buffer_[i]);
    }
    auto& s = session();
    if (editMode_ == dbEditAdd) {
        // discardEdit runs last, so an engine error from the insert or update skips it, leaving
        // the buffer and hold in place.
        const std::int64_t key = s.insertRow(table_, values);
        // The new key goes at the end of the keyset, so the added row is reachable there, while
        // pos_ stays where it was.
        cursor_.appendKey(key);
        // Uses the same K form as Bookmark, so the value can be passed to setBookmark.
        lastModified_ = "K" + std::to_string(key);
    } else {
        if (!values.empty()) s.updateRow(table_, editKey_, values);
        lastModified_ = "K" + std::to_string(editKey_);
        // The current row is read afresh on next access, so it shows the saved values.
        if (pos_ >= 0 && pos_ < static_cast<long>(cursor_.size())) cursor_.invalidate(static_cast<std::size_t>(pos_));
    }
    discardEdit();
}

void Recordset::CancelUpdate() {
    checkOpen();
    if (editMode_ == dbEditNone) raise(ErrorCode::UpdateWithoutEdit);
    discardEdit();
}

void Recordset::Delete() {
    if (readOnly_) {
        checkOpen();
        raise(ErrorCode::ReadOnlyDatabase);
    }
    const std::int64_t key = currentKey();
    discardEdit();
    // The row is deleted in the engine at once. Its cursor slot and pos_ remain, flagged deleted,
    // until a move.
    session().deleteRow(table_, key);
    cursor_.invalidate(static_cast<std::size_t>(pos_));
    currentDeleted_ = true;
    ++deletedCount_;
}

void Recordset::MoveFirst() {
    checkOpen();
    discardEdit();
    // On an empty recordset this raises NoCurrentRecord rather than landing at EOF.
    if (RecordCount() == 0) raise(ErrorCode::NoCurrentRecord);
    currentDeleted_ = false;
    pos_ = liveFrom(0, 1);
}

void Recordset::MoveLast() {
    checkOpen();
    discardEdit();
    if (RecordCount() == 0) raise(ErrorCode::NoCurrentRecord);
    currentDeleted_ = false;
    // Searching backward from the last slot skips any rows gone at the end.
    pos_ = liveFrom(static_cast<long>(cursor_.size()) - 1, -1);
}

void Recordset::MoveNext() {
    checkOpen();
    discardEdit();
    // A current row deleted here still holds its pos_, so MoveNext goes to the live row after it.
    if (Eof()) raise(ErrorCode::NoCurrentRecord);
    currentDeleted_ = false;
    pos_ = liveFrom(pos_ + 1, 1);
}

void Recordset::MovePrevious() {
    checkOpen();
    discardEdit();
    if (Bof()) raise(ErrorCode::NoCurrentRecord);
    currentDeleted_ = false;
    pos_ = liveFrom(pos_ - 1, -1);
}

void Recordset::Move(long rows) {
    checkOpen();
    discardEdit();
    // Move(0) only re-reads the current row, and raises NoCurrentRecord when there is none.
    if (rows == 0) {
        requireCurrent();
        cursor_.invalidate(static_cast<std::size_t>(pos_));  // the current row read afresh
        return;
    }
    // Running past an end stops at -1 or size() instead of raising. For example, Move(10) from the
    // third of five rows ends at EOF.
    if ((rows > 0 && Eof()) || (rows < 0 && Bof())) raise(ErrorCode::NoCurrentRecord);
    currentDeleted_ = false;
    const int step = rows > 0 ? 1 : -1;
    for (long n = rows > 0 ? rows : -rows; n > 0; --n) {
        pos_ = liveFrom(pos_ + step, step);
        if (pos_ < 0 || pos_ >= static_cast<long>(cursor_.size())) break;
    }
}

void Recordset::setIndex(const std::string& name) {
    checkOpen();
    if (type_ != dbOpenTable) raise(ErrorCode::OperationNotSupported);
    discardEdit();
    cursor_ = session().openTable(table_, name);  // NoSuchIndex when the table has none of that name
    index_ = name;
    // Reopening puts the recordset on the first row in the new index's order and clears the
    // deleted count.
    afterOpen();
}

void Recordset::Seek(const std::string& comparison, const std::vector<fu::db::Variant>& keyValues) {
    checkOpen();
    if (type_ != dbOpenTable) raise(ErrorCode::OperationNotSupported);
    // Seek needs a current index chosen with setIndex first.
    if (index_.empty()) throw DaoError(kDaoNoCurrentIndex, "Operation invalid without a current index.");
    // Only equality is supported, written either = or ==.
    if (comparison != "=" && comparison != "==") raise(ErrorCode::OperationNotSupported);
    discardEdit();
    const auto key = session().seek(table_, index_, keyValues);
    // With no match, pos_ stays unchanged.
    if (!key) {
        noMatch_ = true;
        return;
    }
    auto pos = cursor_.positionOfKey(*key);
    if (!pos) {
        // A row added by another session since the keys were read.
        cursor_.appendKey(*key);
        pos = cursor_.size() - 1;
    }
    // A found row clears any deleted-current flag set earlier.
    pos_ = static_cast<long>(*pos);
    currentDeleted_ = false;
    noMatch_ = false;
}

void Recordset::find(const std::string& criterion, long start, int step) {
    checkOpen();
    if (!keyed()) raise(ErrorCode::OperationNotSupported);
    discardEdit();
    // The criterion is the program's own expression in the dialect; the engine
    // evaluates it over the base table, and the matching keys are looked for here in
    // this recordset's order.
    fu::db::Cursor hits =
        session().query("SELECT * FROM [" + table_ + "] WHERE " + criterion, {}, fu::db::CursorKind::Keyset);
    // Each slot's key is checked against this set, and rows gone since the keys were read are
    // skipped by the row check.
    std::set<std::int64_t> keys;
    for (std::size_t i = 0; i < hits.size(); ++i) keys.insert(hits.key(i));
    const long n = static_cast<long>(cursor_.size());
    // The start may be out of range: FindNext on the last row starts at size() and matches
    // nothing.
    for (long i = start; i >= 0 && i < n; i += step) {
        if (keys.count(cursor_.key(static_cast<std::size_t>(i))) && cursor_.row(static_cast<std::size_t>(i))) {
            pos_ = i;
            currentDeleted_ = false;
            noMatch_ = false;
            return;
        }
    }
    // When nothing matches, pos_ keeps its value.
    noMatch_ = true;
}

void Recordset::FindFirst(const std::string& criterion) { find(criterion, 0, 1); }
void Recordset::FindLast(const std::string& criterion) { find(criterion, static_cast<long>(cursor_.size()) - 1, -1); }
// From BOF (-1), FindNext starts at slot 0; from EOF it finds nothing.
void Recordset::FindNext(const std::string& criterion) { find(criterion, pos_ + 1, 1); }
void Recordset::FindPrevious(const std::string& criterion) { find(criterion, pos_ - 1, -1); }

std::string Recordset::Bookmark() const {
    checkOpen();
    if (pos_ < 0 || pos_ >= static_cast<long>(cursor_.size()) || currentDeleted_) raise(ErrorCode::NoCurrentRecord);
    // Keyed bookmarks name the row's key and are found again by key lookup. Others name the slot,
    // for example "P3" for the fourth row.
    if (keyed()) return "K" + std::to_string(cursor_.key(static_cast<std::size_t>(pos_)));
    return "P" + std::to_string(pos_);
}

void Recordset::setBookmark(const std::string& bookmark) {
    checkOpen();
    discardEdit();
    if (bookmark.size() < 2) throw DaoError(3159, "Not a valid bookmark.");
    // The text after the letter must be a whole number in int64 range.
    const auto number = fu::sys::readWholeNumber(bookmark.substr(1), INT64_MIN, INT64_MAX);
    if (!number) throw DaoError(3159, "Not a valid bookmark.");
    const long long n = *number;
    std::optional<std::size_t> pos;
    // A K bookmark on an unkeyed recordset, or a P outside 0 to size()-1, yields no position and
    // is refused.
    if (bookmark[0] == 'K' && keyed()) {
        pos = cursor_.positionOfKey(n);
    } else if (bookmark[0] == 'P' && n >= 0 && n < static_cast<long long>(cursor_.size())) {
        pos = static_cast<std::size_t>(n);
    }
    if (!pos) throw DaoError(3159, "Not a valid bookmark.");
    pos_ = static_cast<long>(*pos);
    // A bookmark can land on a row deleted since, which then reads as no current record.
    currentDeleted_ = !cursor_.row(*pos).has_value();
}

void Recordset::Requery() {
    checkOpen();
    discardEdit();
    // The cursor re-reads itself, and afterOpen returns to the first live row with the counts
    // cleared.
    cursor_.requery();
    afterOpen();
}

void Recordset::Close() {
    if (!open_) return;
    // The pending edit is dropped only while the session is open; a closed session's locks went
    // with it.
    if (db_ && db_->isOpen()) discardEdit();
    open_ = false;
    cursor_ = fu::db::Cursor();
    // Dropping the pointer lets the database and its workspace close once nothing else holds them.
    db_.reset();
}

}  // namespace fu::dao
