#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Cursor.h"
#include "platform/db/Variant.h"
#include "platform/db/ado/AdoConstants.h"

namespace fu::ado {

class Connection;
class Recordset;

// One field of a recordset's current row.
class Field {
public:
    Field(Recordset& rs, int index) : rs_(&rs), index_(index) {}
    Field(const Field&) = default;
    // Assigning one field to another copies its value (rs1["A"] = rs2["A"]).
    Field& operator=(const Field& other) {
        setValue(other.Value());
        return *this;
    }
    fu::db::Variant Value() const;
    // On a pessimistic server recordset the first write of a row takes its lock
    // (&H80040E20 when another session holds it), whatever the value written.
    void setValue(const fu::db::Variant& v);
    Field& operator=(const fu::db::Variant& v) {
        setValue(v);
        return *this;
    }
    operator fu::db::Variant() const { return Value(); }
    const std::string& Name() const;
    int Type() const;  // the ADO type number

private:
    Recordset* rs_;
    int index_;
};

// An ADO-style recordset. Server cursors (adUseServer) read rows by key, so a row
// shows its latest committed values; client cursors (adUseClient) take every row at
// Open or Requery (read in pages by key), have an exact RecordCount and take no locks.
// A move with a pending edit saves it first (Move 0 too). Failures are recorded in
// the connection's Errors and thrown as AdoError.
class Recordset : public std::enable_shared_from_this<Recordset> {
public:
    Recordset() = default;
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Layer use: a read-only recordset over rows made by the interface (schema rowsets).
    static std::shared_ptr<Recordset> fromRows(std::shared_ptr<Connection> conn,
                                               std::vector<fu::db::ResultColumn> columns,
                                               std::vector<fu::db::Row> rows);

    int CursorLocation() const { return cursorLocation_; }
    void setCursorLocation(int location) {
        cursorLocation_ = location;
        locationSet_ = true;
    }
    int CursorType() const { return cursorType_; }
    void setCursorType(int type) { cursorType_ = type; }
    int LockType() const { return lockType_; }
    void setLockType(int type) { lockType_ = type; }
    long CacheSize() const { return cacheSize_; }
    void setCacheSize(long rows) { cacheSize_ = rows > 0 ? rows : 1; }
    const std::string& Source() const { return source_; }

    // source: an SQL text or a table name; "?" takes params in order.
    void Open(const std::string& source, const std::shared_ptr<Connection>& connection,
              int cursorType = adOpenUnspecified, int lockType = adLockUnspecified, long options = adOptionUnspecified,
              const std::vector<fu::db::Variant>& params = {});
    void Close();
    int State() const { return open_ ? adStateOpen : adStateClosed; }
    std::shared_ptr<Connection> ActiveConnection() const { return conn_; }

    // EOF and BOF (the C library claims those two names as macros).
    bool Eof() const;
    bool Bof() const;
    // Exact, for every cursor type.
    long RecordCount() const;
    // The same, counted no further than limit: a keyed recordset reads only the keys up
    // to there, so a list over a million rows can tell it has rows, or enough of them,
    // without reading every key. (The layer's own, for windows and grids.)
    long RecordCountUpTo(long limit) const;
    int EditMode() const { return editMode_; }
    // 1 for the first row; -1 at BOF or EOF. Setting it moves there (a pending edit
    // is saved first).
    long AbsolutePosition() const;
    void setAbsolutePosition(long position);

    int FieldCount() const;
    Field Fields(int index);
    // By name without regard to case; "Table.Field" also finds a joined column.
    Field Fields(const std::string& name);
    Field operator[](const std::string& name) { return Fields(name); }
    Field operator[](const char* name) { return Fields(std::string(name)); }

    void AddNew();
    void Update();
    void CancelUpdate();
    void Delete(int affect = adAffectCurrent);

    void Move(long rows);
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Requery(long options = adOptionUnspecified);

    // Layer use by a data control's grid rows: a copy of a server recordset's cursor when
    // it runs exactly this text (see fu::db::Cursor::copy).
    std::optional<fu::db::Cursor> cursorOf(const std::string& sql) const;

    // Layer use by Field.
    const fu::db::ResultColumn& column(int index) const;
    fu::db::Variant fieldValue(int index);
    void setFieldValue(int index, const fu::db::Variant& v);

private:
    [[noreturn]] void fail(std::int32_t number, const std::string& description);
    [[noreturn]] void itemNotFound() const;
    // The current row was deleted by another session since it was read.
    [[noreturn]] void rowDeleted();
    void checkOpen() const;
    bool server() const { return cursorLocation_ != adUseClient && !fixedRows_; }
    bool keyed() const { return !table_.empty(); }
    bool pessimistic() const { return server() && lockType_ == adLockPessimistic; }
    std::size_t size() const;
    std::optional<fu::db::Row> rowAt(std::size_t i);
    std::int64_t keyAt(std::size_t i) const;
    // Whether position i holds a row (deleted or not), reading keys only up to it.
    bool within(long i) const;
    bool noRows() const;
    void reload();
    void refreshCurrent();
    long liveFrom(long from, int step);
    void requireCurrent();
    void savePending();
    void discardPending();
    int indexOf(const std::string& name) const;

    std::shared_ptr<Connection> conn_;
    int cursorLocation_ = adUseServer;
    bool locationSet_ = false;
    int cursorType_ = adOpenForwardOnly;
    int lockType_ = adLockReadOnly;
    long cacheSize_ = 1;
    std::string source_;
    std::string sql_;
    std::vector<fu::db::Variant> params_;
    bool open_ = false;
    bool fixedRows_ = false;  // rows made by the interface, no table behind them

    std::string table_;  // the table whose rows the keys identify ("" = not updatable)
    std::vector<fu::db::ResultColumn> columns_;
    fu::db::Cursor cursor_;                         // server side
    std::vector<std::optional<fu::db::Row>> rows_;  // client side (nullopt = deleted)
    std::vector<std::int64_t> keys_;                // client side
    std::vector<int> tableIndex_;                   // client side: result column -> table column

    long pos_ = -1;
    bool currentDeleted_ = false;
    long deletedCount_ = 0;
    int editMode_ = adEditNone;
    long addFrom_ = -1;  // the row current before AddNew
    bool lockTaken_ = false;
    fu::db::Row buffer_;
    std::vector<bool> assigned_;
    // An optimistic edit: the row as this recordset had read it when the edit began,
    // checked against the stored row under its lock at Update.
    std::optional<fu::db::Row> readAtEdit_;
    void checkUnchangedSinceRead(std::int64_t key);
};

// The Jet user roster of the connection's file (schema adSchemaProviderSpecific,
// JET_SCHEMA_USERROSTER): COMPUTER_NAME (the name followed by one NUL), LOGIN_NAME,
// CONNECTED, SUSPECT_STATE, one row per live session on the file. Any other schema is
// refused as a feature the provider lacks. A recordset names its connection, so the schema
// rowsets are made here rather than by the connection that has no need of recordsets.
std::shared_ptr<Recordset> OpenSchema(Connection& connection, int schema,
                                      const std::vector<fu::db::Variant>& criteria = {},
                                      const std::string& schemaId = "");

}  // namespace fu::ado
