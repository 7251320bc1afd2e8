#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/db/Schema.h"
#include "platform/db/Variant.h"

namespace fu::db {

// What the overlay needs to know of a table of the file.
struct OverlayTable {
    std::string name;  // as the file spells it
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes;
    int keyColumn = -1;   // the AutoNumber column, which holds the row's key; -1: none
    std::string fileSql;  // the table's definition as the file holds it

    bool operator==(const OverlayTable&) const = default;
};

// One pending write, as the checks made after it see it.
struct PendingWrite {
    std::int64_t seq = 0;
    int op = 0;  // Overlay::Insert, Update, Delete
    std::int64_t key = 0;
    std::int64_t changed = 0;  // the columns it set, a bit per column (-1: every one)
    std::int64_t known = 0;    // the columns `values` holds (-1: every one)
    Row values;                // the row after the write; a delete: before it
};

// The pending writes of one session's transaction, kept in the session's own
// temporary schema, so that the session's statements see them and no other connection
// ever does (see docs/engine.md, "Transactions: the session's overlay").
//
// For each table written, a versions table holds every write in order: each insert,
// each update (the whole row, or only the columns it set when the row was never read
// in the transaction) and each delete. A temporary view with the table's name shows
// the file's rows less those the session changed, plus the latest version of each
// changed row; SQLite looks for unqualified names in the temporary schema first, so
// every statement of the session reads through it unchanged, and UPDATE and DELETE
// statements write versions through its triggers. The file's own views are copied
// into the temporary schema, where their names find the session's views too. The
// versions are applied to the file in their order at the commit.
//
// Writes touch the temporary schema only; settle() completes the partial updates from
// the file before anything reads the views.
class Overlay {
public:
    enum Op { Insert = 1, Update = 2, Delete = 3 };
    using Prepare = std::function<sqlite3_stmt*(const std::string&)>;

    Overlay(sqlite3* db, Prepare prepare);
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    // Whether the table's pending writes show under its name in this transaction.
    bool covers(const std::string& table) const;
    // Makes them show (the first time in a transaction): the versions table (made once
    // per session and shape), the view and its triggers, the file's views copied.
    void open(const OverlayTable& shape);
    const OverlayTable& shape(const std::string& table) const;

    // Row writes by key; values are (column position, stored value). Each returns the
    // version's sequence number. update() of a row deleted in the transaction does
    // nothing (0). remove() keeps the row's image when withImage (the view is read:
    // settle first).
    std::int64_t insert(const std::string& table, std::int64_t key, const std::vector<std::pair<int, Variant>>& values);
    std::int64_t update(const std::string& table, std::int64_t key, const std::vector<std::pair<int, Variant>>& values);
    std::int64_t remove(const std::string& table, std::int64_t key, bool withImage);

    // Statements: an INSERT goes into the versions table ("temp"."..."), with its key
    // column 0 until assignKey() gives it one; UPDATE and DELETE run on the view.
    std::string insertTarget(const std::string& table) const;
    std::int64_t lastSeq(const std::string& table) const;
    // After a statement wrote versions of the table: they join the order of the commit.
    void noteWritten(const std::string& table);
    std::vector<PendingWrite> since(const std::string& table, std::int64_t seq);
    void assignKey(const std::string& table, std::int64_t seq, std::int64_t key);
    // The row's values before the version seq (a version before it, or the file's row).
    std::optional<Row> before(const std::string& table, std::int64_t key, std::int64_t seq);

    bool unsettled() const { return !partial_.empty(); }
    // Completes the live partial updates from the file's rows (reads the file).
    void settle();

    // A mark, and going back to it: the versions written after it are taken out (a
    // nested level rolled back, a write that failed half way).
    struct Mark {
        std::size_t segments = 0;
        std::int64_t lastSegmentEnd = 0;
    };
    Mark mark() const;
    void rollbackTo(const Mark& m);

    bool hasWrites() const { return !segments_.empty(); }
    // Applies every version to the file's tables in order (the caller holds the write
    // transaction). Rows of a table without a key get theirs from the file.
    void apply();
    // Ends the transaction's overlay: versions emptied. The views, their triggers and the
    // copies of the file's views stay for the next transaction (see release()), kept for
    // the file's schema version as given (a commit read it) or as read now.
    void close(std::optional<std::int64_t> schemaVersion = std::nullopt);
    // A transaction starts: what was kept goes when the file's schema changed since.
    void resume();
    // Drops the kept views of the tables not written in this transaction (and the
    // copies of the file's views when none is): before the session writes the file
    // itself, changes its schema or reads it outside a transaction, where the
    // unqualified names are to find the file's tables.
    void release();
    // The file's views changed: the copies are made again.
    void recopyViews();

private:
    struct Table {
        OverlayTable shape;
        std::string key;            // the table's name in lower case: its key in tables_
        std::string versions;       // quoted, schema-qualified name of the versions table
        std::string plainVersions;  // quoted, unqualified (inside triggers)
        std::string signature;      // the columns the versions table was made for
        // The version's row key: the AutoNumber column (quoted), or "__fu_k" for a table
        // without one.
        std::string k;
        std::string columns;  // the table's columns, quoted, in order
        struct UpdateSql {
            std::string fromLive, fresh;
        };
        std::map<std::int64_t, UpdateSql> updateSql;        // by the columns set
        std::map<std::vector<int>, std::string> insertSql;  // by the columns given, in their order
        // apply()'s statements: the versions' order, the run of inserts, the runs of
        // updates by the columns set.
        std::string applyOpsSql, applyInsertSql;
        std::map<std::int64_t, std::string> applyUpdateSql;
        // Keys of the rows with versions in this transaction (a few more after a
        // rollback to a mark): a row not among them has none to start from or retire.
        std::unordered_set<std::int64_t> touched;
        std::unordered_map<std::int64_t, std::int64_t> assigned;  // apply(): own numbers -> the file's
        std::vector<std::int64_t> partials;                       // partial versions written since the last settle()
        bool created = false;
        // Whether the versions table's checks are the file table's, every one of them:
        // then what the checks let into the versions is what the file lets in.
        bool checksAsFile = false;
        std::int64_t lastSeq = 0;
    };
    struct Segment {
        std::string table;  // key of tables_
        std::int64_t from, to;
    };
    Table& table(const std::string& name);
    const Table& table(const std::string& name) const;
    // Each table's last sequence number as it was at the mark.
    std::map<std::string, std::int64_t> lastSeqAt(const Mark& m) const;
    void exec(const std::string& sql);
    std::int64_t appended(Table& t, std::int64_t seq);
    // A version of the row key was written: the earlier ones retired when there may be
    // any, the row known to have versions, the order of the commit extended.
    std::int64_t written(Table& t, std::int64_t key, std::int64_t seq, bool retireEarlier);
    void applyOneByOne(Table& t, std::int64_t from, std::int64_t to);
    // Whether every table written still has the definition its versions were checked by.
    bool checkedAsFile();
    // Finds the table's live partial versions again (after versions were taken out).
    void remember(Table& t);
    // The order of the commit and the tables' sequence numbers as they were at the mark.
    void restore(const Mark& m);
    void copyViews();
    void dropViewCopies();

    sqlite3* db_;
    Prepare prepare_;
    std::map<std::string, Table> tables_;  // by lower-case name (never removed)
    std::string lastName_;                 // the name table() looked up last, as given
    Table* last_ = nullptr;
    std::set<std::string> open_;     // tables with a view this transaction
    std::set<std::string> partial_;  // tables that may hold partial live versions
    std::vector<Segment> segments_;
    std::vector<std::string> viewCopies_;
    bool viewsCopied_ = false;
    std::map<std::string, std::string> views_;  // the views made, by table: the text they were made from
    std::int64_t keptFor_ = -1;                 // the file's schema version when the views were kept
};

}  // namespace fu::db
