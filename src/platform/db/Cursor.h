#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/JetType.h"
#include "platform/db/Variant.h"

namespace fu::db {

class SessionCore;

// One result column of a cursor.
struct ResultColumn {
    std::string name;  // as the program reads it ("Table.Field" when repeated)
    JetType type = JetType::Text;
    std::string table;   // base table of the column ("" for an expression)
    std::string column;  // column in that table ("" for an expression)
    bool autoIncrement = false;
};

enum class CursorKind {
    // Keys are read at open; rows are read by key, a page at a time, each time a page
    // is needed, so a row shows its latest committed values (and the session's own
    // pending ones). A deleted row reads as nullopt. Only queries whose columns all
    // come from one table can be keyed; others fall back to Snapshot.
    Keyset,
    // Every row is read at open (or requery); later changes are not seen.
    Snapshot,
};

// The result of a query. No SQLite statement or read transaction stays open between
// two calls: keys are read at open with one short statement, rows in pages by key.
// A cursor must not outlive its session (it then raises ObjectClosed).
class Cursor {
public:
    Cursor();
    ~Cursor();
    Cursor(Cursor&&) noexcept;
    Cursor& operator=(Cursor&&) noexcept;

    const std::vector<ResultColumn>& columns() const;
    // Position of a column by name (no regard to case), or -1.
    int columnIndex(const std::string& name) const;

    // Exact number of rows (keys) read at open, plus those appended since.
    std::size_t size() const;
    CursorKind kind() const;
    // Keyset cursors: the table whose rows the keys identify.
    const std::string& baseTable() const;
    // Keyset cursors: the row identity of position i, for the row operations of
    // Session (readRow, updateRow, lockRow ...). Snapshot cursors have none (-1).
    std::int64_t key(std::size_t i) const;
    std::optional<std::size_t> positionOfKey(std::int64_t key) const;

    // The row at position i; nullopt when it was deleted since the keys were read.
    std::optional<Row> row(std::size_t i);
    // Forgets the page holding position i, so the next row() reads it again.
    void invalidate(std::size_t i);

    // Keyset cursors: a row added through the session joins the end (as a dynaset
    // shows the rows it added).
    void appendKey(std::int64_t key);

    // Reads the keys (or the rows, for a snapshot) again.
    void requery();

private:
    friend class SessionCore;
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace fu::db
