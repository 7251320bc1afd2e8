#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Cursor.h"
#include "platform/db/Errors.h"
#include "platform/db/OpenOptions.h"
#include "platform/db/Schema.h"
#include "platform/db/Variant.h"

namespace fu::db {

struct SessionParts;
// The test door into a session's parts: defined with the tests (doors/SessionAccess.h).
struct SessionAccess;

// Values of a row by column name (no regard to case).
using Values = std::vector<std::pair<std::string, Variant>>;

// How the two interfaces use a session:
//   Edit (DAO) / first field write (ADO, pessimistic): lockRow(table, key), then
//     readRow(table, key) for the row's current values; Update: updateRow, then
//     unlockRow; CancelUpdate: unlockRow. Delete: deleteRow (refused while another
//     session holds the row).
//   AddNew: reserveAutoNumber(table) gives the ID at once; Update: insertRow with the
//     ID among the values (its key comes back).
//   Dynaset / keyset recordset: query(sql, params, Keyset); a client or static cursor:
//     Snapshot. Table-type: openTable(table, index); Seek: seek(), then
//     Cursor::positionOfKey. FindFirst: query the criterion on the base table and take
//     the first key the recordset holds.
//   Errors are EngineError: number() is the DAO number, adoNumber()/adoNative() the
//     ADO ones; isLockConflict() with holder() (computer, user, same program) for every
//     lock refusal. The dialect's own errors arrive as fu::sys::RuntimeError.
//
// One open handle on one database file: a DAO workspace's database, an ADO
// connection, a data control's own connection. A session owns its locks; two sessions
// of one process conflict exactly as two workstations do. Not thread-safe; every
// session is used from the thread that opened it.
class Session {
public:
    // Opens the file (its name resolved without regard to case). Errors: FileNotFound,
    // InvalidPath, UnrecognizedFormat, FileInUse, FileLocked, OpenedExclusively,
    // LockFileUnavailable.
    static std::unique_ptr<Session> open(const std::string& path, const OpenOptions& options = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Ends any transaction with a rollback and releases every lock. Idempotent.
    void close();
    bool isOpen() const;

    const std::string& path() const;  // the real (resolved) file name
    const std::string& user() const;
    const std::string& computerName() const;
    bool readOnly() const;
    bool exclusive() const;
    std::string formatVersion() const;  // "4.0", "3.0", "2.0" ...

    // --- Transactions (may nest; locks taken inside are held until the outermost ends)
    void beginTrans();
    void commitTrans();
    void rollback();
    int transactionLevel() const;

    // --- SQL in the dialect; "?" parameters bound in order
    // Runs a statement that returns no rows; the number of rows it changed. UPDATE and
    // DELETE refuse (RowLocked, nothing changed) when another session holds a row
    // they would touch.
    long execute(const std::string& sql, const std::vector<Variant>& params = {});
    Cursor query(const std::string& sql, const std::vector<Variant>& params = {}, CursorKind kind = CursorKind::Keyset);
    // Every row of a table, keyed, in the order of the named index ("" = insertion order).
    Cursor openTable(const std::string& table, const std::string& indexName = "");
    // Command time-out in seconds (0 = none); a statement running past it ends with
    // Timeout.
    void setCommandTimeout(int seconds);
    int commandTimeout() const;

    // --- Row operations by table and row identity (Cursor::key)
    std::vector<ColumnDef> columns(const std::string& table) const;
    std::optional<Row> readRow(const std::string& table, std::int64_t key);
    // The AutoNumber value the next row will get, reserved now so it is never given
    // to anyone else; pass it to insertRow with the row's other values. 0 when the
    // table has no AutoNumber column.
    std::int64_t reserveAutoNumber(const std::string& table);
    // Adds a row; its key.
    std::int64_t insertRow(const std::string& table, const Values& values);
    void updateRow(const std::string& table, std::int64_t key, const Values& values);
    void deleteRow(const std::string& table, std::int64_t key);
    // Pessimistic row lock, never waiting: RowLocked naming the holder when another
    // session holds the row. Taking a row already held by this session succeeds.
    void lockRow(const std::string& table, std::int64_t key);
    // lockRow for several rows at once, all or none: a step's rows under one round of the
    // lock file (RowLocked naming the holder of the first, in their order, held elsewhere).
    void lockRows(const std::vector<std::pair<std::string, std::int64_t>>& rows);
    // Ends the edit's hold; inside a transaction the lock stays until it ends.
    void unlockRow(const std::string& table, std::int64_t key);
    bool holdsRowLock(const std::string& table, std::int64_t key) const;
    // Exact-match seek on a named index: the key of the first matching row.
    std::optional<std::int64_t> seek(const std::string& table, const std::string& indexName,
                                     const std::vector<Variant>& values);

    // --- Schema
    std::vector<std::string> tables() const;  // in the engine's order (creation), views left out
    std::vector<ViewDef> views() const;
    bool tableExists(const std::string& table) const;  // tables and views, no regard to case
    std::vector<IndexDef> indexes(const std::string& table) const;
    std::vector<RelationDef> relations() const;
    void createTable(const TableDef& def);
    void dropTable(const std::string& table);
    void addColumn(const std::string& table, const ColumnDef& column);
    void dropColumn(const std::string& table, const std::string& column);
    void renameColumn(const std::string& table, const std::string& from, const std::string& to);
    void createIndex(const std::string& table, const IndexDef& index);
    void dropIndex(const std::string& table, const std::string& indexName);
    void createRelation(const RelationDef& relation);
    void dropRelation(const std::string& name);
    void createView(const std::string& name, const std::string& selectSql);
    void dropView(const std::string& name);

    // Runs fn, one short step of calls on this session, inside one read of the file:
    // the file's lock is taken once for every read the step makes (instead of once per
    // call), and they all see one state of it. Other sessions' commits wait until fn
    // returns, so fn never waits for anyone (no box, no retry loop) and does not end
    // the outermost transaction. When fn fails, the pending writes it made are taken
    // out again, as those of one write that failed.
    void readTogether(const std::function<void()>& fn);

    // Runs step, one short step that begins a transaction, makes its writes and decides
    // whether to keep them inside this one call (posting one transaction, say): it
    // commits when step returns true, rolls back when it returns false or throws, and
    // tells which. Outside a transaction its writes go straight into the file under one
    // short SQLite write transaction, from its first read to its commit: other sessions
    // read the file as it was until the commit and wait to write until then, as for any
    // commit, so step never waits for anyone (no box, no retry loop); its reads see one
    // state of the file and its own writes, and it is refused (RowLocked) where another
    // session holds a row it locks or writes, as any write. Inside a transaction the
    // caller holds open it is a nested level of it, its reads one read of the file
    // (readTogether) and its writes pending with the caller's.
    bool writeStep(const std::function<bool()>& step);

    // A cheap fence: later reads see every change committed anywhere (they do
    // anyway; kept so the cache refresh of the interfaces has something to call).
    void refreshCache();

private:
    friend struct SessionAccess;
    // The parts a session is made of (SessionParts.h), shared with its cursors.
    explicit Session(std::shared_ptr<SessionParts> parts);
    std::shared_ptr<SessionParts> p_;
};

}  // namespace fu::db
