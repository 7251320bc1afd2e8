#pragma once

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/db/Cursor.h"
#include "platform/db/CursorImpl.h"
#include "platform/db/LockFile.h"
#include "platform/db/Overlay.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Variant.h"
#include "platform/db/sql/JetSql.h"

namespace fu::db {

// The working part of a session. Writes outside a transaction run at once in one
// short SQLite write transaction. Inside a transaction they go to the session's
// overlay (its temporary schema), checked as they are made, and reach the file in one
// short write transaction at the commit; the session's reads see them through the
// overlay's views, no other session ever does. No SQLite transaction or statement
// outlives a call. See docs/architecture.md, "The database engine".
class SessionCore : public std::enable_shared_from_this<SessionCore> {
public:
    // A statement that would lock more rows than this takes the table's lock instead;
    // so does a transaction that would hold more rows than kHeldRows of one table. One
    // lock then stands for many: no lock call per row, and no room taken in the lock
    // file's table of row locks (a row lock itself costs the same however many are held).
    static constexpr std::size_t kStatementRows = 1000;
    static constexpr std::size_t kHeldRows = 64;
    // Rows added inside a transaction to a table without an AutoNumber are known by
    // numbers from here up until the commit, where the file numbers them.
    static constexpr std::int64_t kOwnKeyBase = std::int64_t{1} << 62;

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
    bool inTransaction() const { return !levels_.empty(); }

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
    // Rows of `width` keys each, flattened; a NULL key (an outer join's missing row) as
    // Cursor's "no row" value.
    std::vector<std::int64_t> fetchKeyRows(const std::string& sql, const std::vector<Variant>& params,
                                           std::size_t width);
    // Runs fn inside one read of the file, so the reads it makes see one state of it.
    void readTogether(const std::function<void()>& fn) { readOnce(fn); }
    // See Session::writeStep (SessionStep.cpp).
    bool writeStep(const std::function<bool()>& step);
    std::vector<Row> fetchAll(const std::string& sql, const std::vector<Variant>& params,
                              const std::vector<ResultColumn>& columns);

    sqlite3* db() const { return db_; }
    // A prepared statement kept for the session's life (reset after each use). A
    // change of the temporary schema (the overlay's views) makes SQLite prepare it
    // again on its next use.
    sqlite3_stmt* prepared(const std::string& sql);

private:
    // Runs fn as one write: outside a logical transaction inside a short SQLite write
    // transaction committed at once; inside one, on the overlay, whose versions fn wrote
    // are taken out again when it fails.
    void write(const std::function<void()>& fn);
    // Runs fn inside one read of the file (a savepoint), so what it reads is one state of
    // the file and the file's lock is taken once.
    void oneRead(const std::function<void()>& fn);
    // Runs fn where the session's pending writes are visible (the overlay settled).
    void read(const std::function<void()>& fn);
    // The same, inside one read of the file whatever fn runs (the schema check
    // included), so the file's lock is taken once.
    void readOnce(const std::function<void()>& fn);
    // The views kept from the session's last transaction, checked against the file's
    // schema at the first read or write of the next (inside the read it makes).
    void resumeKept();
    bool resumePending_ = false;
    long run(const std::string& sql, const std::vector<Variant>& params);
    long run(sqlite3_stmt* st, const std::vector<Variant>& params);
    void beginImmediate();
    void rollbackSqlite();
    void commitSqlite();
    // schemaVersion: the file's, when the commit read it.
    void endTransaction(std::optional<std::int64_t> schemaVersion = std::nullopt);
    // Table names and columns are kept until the file's schema changes.
    bool metadataCurrent();
    // Reads of the file the session holds open (oneRead's savepoints, a step's write
    // transaction): within them the schema and the engine's own tables cannot change
    // under the session, so they are looked at once.
    int readHeld_ = 0;
    bool schemaSeen_ = false;
    bool indexesSeen_ = false;
    void endHeldRead();
    // The row the last seek inside a held read found, until the session writes.
    struct SoughtRow {
        std::string table;
        std::int64_t key = 0;
        Row row;
    };
    std::optional<SoughtRow> sought_;
    // A statement text kept with the statement prepared from it, so that a call that
    // runs it again looks up neither (valid while no statement was let go since).
    struct KeptSql {
        std::string text;
        sqlite3_stmt* st = nullptr;
        std::uint64_t generation = 0;
    };
    sqlite3_stmt* prepared(KeptSql& kept);
    // One more each time prepared() lets statements go.
    std::uint64_t preparedGeneration_ = 1;
    // Seek's statements on one index: the index's fields they were made for (an index on
    // the key alone changes without a schema change), the table's columns those fields
    // are, and a statement for each shape of the call (the row read with the key or not,
    // how many values, which of them are Null).
    struct SeekSql {
        std::vector<IndexField> fields;
        std::vector<int> columns;
        std::map<std::string, KeptSql> shapes;
    };
    struct TableInfo {
        std::string name;
        std::vector<ColumnDef> columns;
        std::unordered_map<std::string, int> positions;  // by lower-case column name
        // The same by the names as callers spell them, learnt as they are asked.
        mutable std::unordered_map<std::string, int> spelt;
        mutable KeptSql rowSql;  // readRow's statement, made when first wanted
        // Row writes straight to the file, by the columns they set (in their order).
        mutable std::map<std::vector<int>, KeptSql> updateSql, insertSql;
        mutable std::map<std::string, SeekSql> seekSql;  // by index name as asked
    };
    std::map<std::string, TableInfo> tableCache_;
    // tableCache_'s entries by the names as callers spell them (cleared with it).
    std::unordered_map<std::string, const TableInfo*> tableSpelt_;
    void forgetTables();
    std::map<std::string, fu::db::sql::Translation> translations_;  // by text, until the schema changes
    // What a query's result looks like (its columns, whether its rows have keys), by
    // translated text, until the schema changes.
    struct QueryShape {
        std::vector<ResultColumn> columns;
        std::string baseTable;
        bool oneTable = true;
        bool plainSelect = false;
    };
    std::map<std::string, QueryShape> queryShapes_;
    const QueryShape& queryShape(const fu::db::sql::Translation& tr);
    // Makes d a cursor of keys over the tables its columns come from, the first block
    // of keys read; false (d as it was) when the text cannot be keyed that way.
    bool keyRows(Cursor::Impl& d, const std::string& sql);
    std::optional<std::vector<RelationDef>> relationCache_;
    // A table's named indexes, by lower-case name, kept while neither the file's schema
    // nor its data version changes: an index on the key alone is a row of the engine's
    // own table, which another session may add without a schema change. The session's
    // own schema writes forget them.
    std::map<std::string, std::vector<IndexDef>> indexCache_;
    std::int64_t indexCacheFor_ = -1;
    const std::vector<IndexDef>& indexesKept(const std::string& table);
    std::int64_t schemaVersion_ = -1;
    const TableInfo& tableInfo(const std::string& table);
    const std::vector<RelationDef>& relationsKept();

    // --- pending writes (SessionPending.cpp)
    // Makes the table's pending writes (and those of the tables its relations cascade
    // to) show in the session; done before a write starts, so the temporary schema's
    // changes are never inside one that is undone.
    void openOverlay(const std::string& table);
    void openOverlays(const std::string& table);
    // Checks the versions the table got after seq: unique indexes (those that do not
    // hold the key; required ones are the versions table's own checks), relations
    // (cascading as they say), the key column left alone. What wrote them
    // (and for a row update, the columns it set) tells which rules can apply.
    enum class Written { Statement, Insert, Update, Delete };
    void checkPending(const std::string& table, std::int64_t seq, Written written, std::int64_t columns = -1);
    struct Rule {
        RelationDef relation;             // a relation's rule: the relation
        std::vector<std::string> fields;  // the table's columns the rule reads
        std::int64_t mask = 0;
    };
    // A table's rules, kept while the transaction lasts (or a schema change).
    struct TableRules {
        std::vector<Rule> unique, children, parents;
        std::int64_t read = 0;  // every column a rule reads
    };
    std::map<std::string, TableRules> rules_;
    const TableRules& rulesOf(const std::string& table);
    void checkWrites(const std::string& table, std::int64_t seq, const TableRules& rules);
    // Rows an INSERT statement added: their keys (AutoNumber, given or new; a number of
    // the session's own for a table without one).
    void keyPending(const std::string& table, std::int64_t seq);
    void refuseSchemaChange(const std::string& table);

    // --- row locks
    // Takes (or confirms) the row locks of keys for a write: each row, or the table's
    // lock when a statement would lock more than kStatementRows rows, or when the
    // transaction would hold more than kHeldRows rows of the table. Releases what it
    // took when it fails; outside a transaction returns what to release afterwards.
    struct Taken {
        std::vector<std::int64_t> rows;
        bool table = false;
    };
    Taken lockForWrite(const std::string& table, const std::vector<std::int64_t>& keys, bool statement);
    void releaseAfterWrite(const std::string& table, const Taken& taken);
    // The keys of the rows a statement's condition selects (at most limit + 1).
    std::vector<std::int64_t> keysOf(const std::string& table, const fu::db::sql::Translation& tr,
                                     const std::vector<Variant>& params, std::size_t limit);
    [[noreturn]] void throwLocked(const LockHolder& holder);

    // --- AutoNumber keys
    // A key for a new row inside a transaction, from a block the session took from the
    // lock file's counter (no write to the file until the commit).
    std::int64_t reserveKey(const std::string& table);
    // A key given with a new row inside a transaction: no other session is given it.
    // Whether it is one this session was given in this transaction.
    bool claimKey(const std::string& table, std::int64_t key);
    std::int64_t fileKeyHigh(const std::string& table);
    // Raises the file's sequence of the table to key (inside the caller's write).
    void bumpSequence(const std::string& table, std::int64_t key);
    // Runs an insert outside a transaction above every key given out anywhere.
    void insertAboveReserved(const std::string& table, const std::function<void()>& insert);
    // The sequences made to cover every key the transaction gave out (inside the
    // caller's write transaction).
    void recordKeys();
    void returnUnusedKeys();
    struct KeyBlock {
        std::vector<std::pair<std::int64_t, std::int64_t>> blocks;  // taken this transaction
        std::int64_t next = 1, end = 0;                             // the block's keys not given out yet
        std::int64_t given = 0;                                     // highest key given out this transaction
        std::int64_t size = 0;
        std::optional<std::int64_t> fileHigh;  // the file's highest key at the transaction's first read of the table
    };
    std::map<std::string, KeyBlock> keyBlocks_;
    std::int64_t nextOwnKey_;

    // --- a step written straight into the file (SessionStep.cpp)
    // Whether the session's writes are pending (inside a transaction) rather than going
    // to the file (outside one, or inside a step written straight into it).
    bool pending() const { return !levels_.empty() && !direct_; }
    bool direct_ = false;
    // Tables a step written straight into the file added rows to: a step that rolls back
    // records their keys as given, as a transaction does.
    std::set<std::string> directInserts_;
    void endStep(bool committed);
    // A nested level inside such a step: a savepoint of its write transaction.
    static std::string levelSavepoint(std::size_t level);
    // Releases the row and table locks a transaction (or step) took, once it has ended.
    void releaseTransactionLocks();

    void armTimeout();
    void disarmTimeout();
    static int progress(void* self);
    void withTableLock(const std::string& table, const std::function<void()>& fn);
    void schemaWrite(const std::function<void()>& fn);
    void ensureBookkeeping();

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> prepared_;
    std::unique_ptr<LockFile> locks_;
    std::unique_ptr<Overlay> overlay_;
    std::string path_, user_, computer_;
    bool readOnly_ = false;
    bool exclusive_ = false;
    int timeoutSeconds_ = 0;
    std::chrono::steady_clock::time_point deadline_{};
    bool deadlineArmed_ = false;

    std::vector<Overlay::Mark> levels_;  // the overlay at each BeginTrans
    // Row locks: the edit holds (lockRow) and the transaction's holds (writes inside
    // a transaction: rows, or the whole table), each counted once per (table, key).
    std::set<std::pair<std::string, std::int64_t>> editLocks_;
    struct Held {
        std::set<std::int64_t> rows;
        bool table = false;
    };
    std::map<std::string, Held> txLocks_;  // by lower-case table name
};

}  // namespace fu::db
