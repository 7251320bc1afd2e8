#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/CursorKind.h"
#include "platform/db/JetType.h"
#include "platform/db/ResultColumn.h"
#include "platform/db/Variant.h"

namespace fu::db {

class Session;
struct CursorImpl;

// The result of a query. No SQLite statement or read transaction stays open between
// two calls: keys are read with short statements, the first block at open and the
// rest when a position past them is asked for; rows in pages by key. A row's large
// binary values (LONGBINARY columns) are read only when that row is asked for whole,
// never for a page. Only the open's statement counts against the command time-out;
// reading later keys and rows is fetching, which a time-out does not bound.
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

    // Exact number of rows (keys) of the result, plus those appended since: reads
    // every key not read yet.
    std::size_t size() const;
    // Whether position i exists, reading only the keys up to it.
    bool has(std::size_t i) const;
    // Rows whose keys have been read so far, and whether that is all of them.
    std::size_t knownSize() const;
    bool complete() const;
    CursorKind kind() const;
    // Keyset cursors: the table whose rows the keys identify.
    const std::string& baseTable() const;
    // Keyset cursors: the row identity of position i, for the row operations of
    // Session (readRow, updateRow, lockRow ...). Snapshot cursors have none (-1).
    std::int64_t key(std::size_t i) const;
    std::optional<std::size_t> positionOfKey(std::int64_t key) const;

    // The row at position i; nullopt when it was deleted since the keys were read (or
    // there is no such position). With Binary::Skip its large binary values are left
    // Null and are not read.
    enum class Binary { Read, Skip };
    std::optional<Row> row(std::size_t i, Binary binary = Binary::Read);
    // The row at position i where its page holds it, not copied: null when it was deleted
    // since the keys were read (or there is no such position). A keyed cursor's large
    // binary values are Null unless its page has read them whole. The row stays valid
    // until the cursor next reads, forgets or requeries.
    const Row* rowInPage(std::size_t i);
    // Rows first .. first+count-1 (as far as the result goes) handed over whole, each
    // nullopt when it was deleted since the keys were read: a keyed cursor moves them out
    // of its pages and forgets those pages (a later read of the rows reads them again),
    // a snapshot copies them. Large binary values as rowInPage has them.
    std::vector<std::optional<Row>> takeRows(std::size_t first, std::size_t count);
    // Whether the row at position i is still there, reading none of its values
    // (they are read when its page is).
    bool live(std::size_t i);
    // Keyset and joined cursors: rows read from now on hold only the result columns
    // marked true (the others read as Null, and are not read from the file); an
    // empty list reads every column.
    void narrowTo(const std::vector<bool>& columns);

    // Forgets the page holding position i, so the next row() reads it again.
    void invalidate(std::size_t i);

    // Keyset cursors: a row added through the session joins the end (as a dynaset
    // shows the rows it added).
    void appendKey(std::int64_t key);

    // Reads the keys (or the rows, for a snapshot) again.
    void requery();

    // Another cursor over the same result, read no further: the keys (or the rows, for a
    // snapshot) this one has read, the further keys read as this one reads them, its
    // pages read anew. Two readers of one query need not run it twice.
    Cursor copy() const;

private:
    friend class Session;
    std::unique_ptr<CursorImpl> d_;
};

}  // namespace fu::db
