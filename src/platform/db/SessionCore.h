#pragma once

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Cursor.h"
#include "platform/db/LockFile.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Variant.h"
#include "platform/db/sql/JetSql.h"

namespace fu::db {

// The working part of a session. Writes outside a transaction run at once in one
// short SQLite write transaction. Inside a transaction they are kept as a list of
// statements: each is tried at once (so a refusal comes at the right time) inside a
// write transaction that is rolled back, and the whole list is applied for good at
// the commit. Reads of a session with pending writes run the same way, so the
// session sees its own changes and no other session ever does. No SQLite
// transaction or statement outlives a call.
class SessionCore : public std::enable_shared_from_this<SessionCore> {
public:
    SessionCore(const std::string& path, const OpenOptions& options);
    ~SessionCore();

    void close();
    bool isOpen() const { return db_ != nullptr; }
    void checkOpen() const;
    void checkWritable() const;

    const std::string& path() const { return path_; }
    const std::string& user() const { return user_; }
    const std::string& computerName() const { return computer_; }
    bool readOnly() const { return readOnly_; }
    bool exclusive() const { return exclusive_; }
    std::string formatVersion();

    // Transactions
    void beginTrans();
    void commitTrans();
    void rollback();
    int transactionLevel() const { return static_cast<int>(levels_.size()); }

    // SQL
    long execute(const std::string& sql, const std::vector<Variant>& params);
    Cursor query(const std::string& sql, const std::vector<Variant>& params, CursorKind kind);
    Cursor openTable(const std::string& table, const std::string& indexName);
    void setCommandTimeout(int seconds) { timeoutSeconds_ = seconds; }
    int commandTimeout() const { return timeoutSeconds_; }
    fu::db::sql::Translation translate(const std::string& sql);

    // Rows
    std::vector<ColumnDef> columns(const std::string& table);
    std::optional<Row> readRow(const std::string& table, std::int64_t key);
    std::int64_t reserveAutoNumber(const std::string& table);
    std::int64_t insertRow(const std::string& table, const Values& values);
    void updateRow(const std::string& table, std::int64_t key, const Values& values);
    void deleteRow(const std::string& table, std::int64_t key);
    void lockRow(const std::string& table, std::int64_t key);
    void unlockRow(const std::string& table, std::int64_t key);
    bool holdsRowLock(const std::string& table, std::int64_t key) const;
    std::optional<std::int64_t> seek(const std::string& table, const std::string& indexName,
                                     const std::vector<Variant>& values);

    // Schema
    std::vector<std::string> tables();
    std::vector<ViewDef> views();
    bool tableExists(const std::string& table);
    std::string realTableName(const std::string& table);  // NoSuchTable when missing
    std::vector<IndexDef> indexes(const std::string& table);
    std::vector<RelationDef> relations();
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

    // Cursor support: rows by key of one table, columns given (all when empty).
    std::map<std::int64_t, Row> fetchRows(const std::string& table, const std::vector<std::string>& columns,
                                          const std::vector<std::int64_t>& keys);
    std::vector<std::int64_t> fetchKeys(const std::string& sql, const std::vector<Variant>& params);
    std::vector<Row> fetchAll(const std::string& sql, const std::vector<Variant>& params,
                              const std::vector<ResultColumn>& columns);

    sqlite3* db() const { return db_; }
    // A prepared statement kept for the session's life (reset after each use).
    sqlite3_stmt* prepared(const std::string& sql);

private:
    struct Op {
        std::string sql;
        std::vector<Variant> params;
    };
    // Runs fn inside a write transaction: committed at once outside a logical
    // transaction; inside one, tried on top of the pending writes and rolled back,
    // the statements it ran kept for the commit.
    void write(const std::function<void()>& fn);
    // Runs fn where the session's pending writes are visible.
    void read(const std::function<void()>& fn);
    // Runs one write statement, recording it when inside a logical transaction.
    long run(const std::string& sql, const std::vector<Variant>& params);
    void replayPending();
    void beginImmediate();
    void rollbackSqlite();
    void commitSqlite();
    // Table names and columns are kept until the file's schema changes.
    bool metadataCurrent();
    struct TableInfo {
        std::string name;
        std::vector<ColumnDef> columns;
    };
    std::map<std::string, TableInfo> tableCache_;
    std::map<std::string, fu::db::sql::Translation> translations_;  // by text, until the schema changes
    std::int64_t schemaVersion_ = -1;
    const TableInfo& tableInfo(const std::string& table);
    // Takes (or confirms) the row locks of keys for a write; releases what it took
    // when it fails; outside a transaction returns what to release afterwards.
    std::vector<std::int64_t> lockForWrite(const std::string& table, const std::vector<std::int64_t>& keys);
    void releaseAfterWrite(const std::string& table, const std::vector<std::int64_t>& keys);
    [[noreturn]] void throwLocked(const LockHolder& holder);
    std::int64_t reserveKey(const std::string& table);
    // Moves the table's counter past `key` (committed at once), so no one else is
    // given a key this session's transaction has used.
    void advanceKeys(const std::string& table, std::int64_t key);
    void armTimeout();
    void disarmTimeout();
    static int progress(void* self);
    void withTableLock(const std::string& table, const std::function<void()>& fn);
    void schemaWrite(const std::function<void()>& fn);
    void ensureBookkeeping();

    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*> prepared_;
    std::unique_ptr<LockFile> locks_;
    std::string path_, user_, computer_;
    bool readOnly_ = false;
    bool exclusive_ = false;
    int timeoutSeconds_ = 0;
    std::chrono::steady_clock::time_point deadline_{};
    bool deadlineArmed_ = false;

    std::vector<Op> pending_;
    std::vector<std::size_t> levels_;       // pending_ size at each BeginTrans
    std::vector<Op>* recording_ = nullptr;  // set while a write runs inside a transaction
    // Row locks: the edit holds (lockRow) and the transaction's holds (writes inside
    // a transaction), each counted once per (table, key).
    std::set<std::pair<std::string, std::int64_t>> editLocks_;
    std::set<std::pair<std::string, std::int64_t>> txLocks_;
};

}  // namespace fu::db
