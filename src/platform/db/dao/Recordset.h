#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Cursor.h"
#include "platform/db/Variant.h"
#include "platform/db/dao/DaoConstants.h"

namespace fu::db {
class Session;
}

namespace fu::dao {

class DatabaseSession;
class Recordset;

// One field of a recordset's current row: read its Value, or assign one during
// AddNew or Edit (a field read during an edit gives the value just assigned).
class RecordsetField {
public:
    RecordsetField(Recordset& rs, int index) : rs_(&rs), index_(index) {}
    RecordsetField(const RecordsetField&) = default;
    // Assigning one field to another copies its value (copy of a row between tables).
    RecordsetField& operator=(const RecordsetField& other) {
        setValue(other.Value());
        return *this;
    }
    fu::db::Variant Value() const;
    void setValue(const fu::db::Variant& v);
    RecordsetField& operator=(const fu::db::Variant& v) {
        setValue(v);
        return *this;
    }
    operator fu::db::Variant() const { return Value(); }
    const std::string& Name() const;
    int Type() const;
    long Attributes() const;
    // The column of the table behind the field ("" for an expression).
    const std::string& SourceField() const;
    const std::string& SourceTable() const;

private:
    Recordset* rs_;
    int index_;
};

// A DAO recordset: table-type (a stored table in the order of its current Index,
// searched with Seek) or dynaset (an SQL text; rows read by key, so each shows its
// latest committed values) or snapshot. Edit takes the row's lock (3260 naming the
// holder when another session has it, the holder flagged when it is this program's);
// a move with an edit pending discards the edit.
class Recordset {
public:
    // Layer use (Database::OpenRecordset).
    static std::shared_ptr<Recordset> openTable(const std::shared_ptr<DatabaseSession>& db, const std::string& table,
                                                int options);
    static std::shared_ptr<Recordset> openQuery(const std::shared_ptr<DatabaseSession>& db, const std::string& sql,
                                                const std::vector<fu::db::Variant>& params, int type, int options);
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    int Type() const { return type_; }
    bool Updatable() const { return !readOnly_; }
    // EOF and BOF (the C library claims those two names as macros).
    bool Eof() const;
    bool Bof() const;
    // Rows of the recordset, less those this recordset deleted; exact after MoveLast
    // (and at any time: the keys are all read at open).
    long RecordCount() const;
    // The same, counted no further than limit: only the keys up to there are read.
    // (The layer's own, for windows and grids.)
    long RecordCountUpTo(long limit) const;
    bool NoMatch() const { return noMatch_; }
    int EditMode() const { return editMode_; }
    long AbsolutePosition() const;

    // Fields of the current row by position (from 0) or name.
    int FieldCount() const;
    RecordsetField Fields(int index);
    RecordsetField Fields(const std::string& name);
    RecordsetField operator[](const std::string& name) { return Fields(name); }
    RecordsetField operator[](const char* name) { return Fields(std::string(name)); }
    fu::db::Variant value(const std::string& name) { return Fields(name).Value(); }

    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(long rows);

    void AddNew();
    void Edit();
    // Saves the pending row. A refused save keeps the row pending (and its lock), so
    // the caller can correct and try again or cancel.
    void Update();
    void CancelUpdate();
    void Delete();

    // Table-type: the named index that orders the rows and that Seek searches.
    const std::string& Index() const { return index_; }
    void setIndex(const std::string& name);
    // Exact-match seek ("=" only) with the key values in the index's field order.
    void Seek(const std::string& comparison, const std::vector<fu::db::Variant>& keyValues);
    // Criterion in the SQL dialect ("[Asset ID] = 'A1'"); NoMatch tells the result, and
    // the current row stays where it was when nothing matches.
    void FindFirst(const std::string& criterion);
    void FindNext(const std::string& criterion);
    void FindLast(const std::string& criterion);
    void FindPrevious(const std::string& criterion);

    std::string Bookmark() const;
    void setBookmark(const std::string& bookmark);
    std::string LastModified() const { return lastModified_; }

    void Requery();
    void Close();
    bool isOpen() const { return open_; }

    // Layer use by RecordsetField.
    const fu::db::ResultColumn& column(int index) const;
    fu::db::Variant fieldValue(int index);
    void setFieldValue(int index, const fu::db::Variant& v);

private:
    Recordset(std::shared_ptr<DatabaseSession> db, int type, int options);
    fu::db::Session& session();
    void checkOpen() const;
    void requireCurrent();
    std::int64_t currentKey();
    void discardEdit();
    void afterOpen();
    // First live row at or after `from` going forward (or backward); -1/size when none.
    long liveFrom(long from, int step);
    void find(const std::string& criterion, long start, int step);
    int indexOf(const std::string& name) const;
    bool keyed() const;

    // The session of its database; the pointer keeps the database (and so its workspace)
    // open while the recordset lives.
    std::shared_ptr<DatabaseSession> db_;
    int type_;
    int options_;
    bool readOnly_ = false;
    bool open_ = true;
    std::string table_;  // the table whose rows the keys identify
    std::string index_;
    fu::db::Cursor cursor_;
    long pos_ = -1;  // -1 before the first row, size() after the last
    bool currentDeleted_ = false;
    long deletedCount_ = 0;
    bool noMatch_ = false;
    int editMode_ = dbEditNone;
    std::int64_t editKey_ = -1;
    bool lockTaken_ = false;
    fu::db::Row buffer_;
    std::vector<bool> assigned_;
    std::string lastModified_;
};

}  // namespace fu::dao
