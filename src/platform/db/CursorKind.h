#pragma once

namespace fu::db {

// How a cursor reads its result. In a header of its own: the cursor's state
// (CursorImpl.h) holds it below the cursor.
enum class CursorKind {
    // Keys are read at open; rows are read by key, a page at a time, each time a page
    // is needed, so a row shows its latest committed values (and the session's own
    // pending ones). A deleted row reads as nullopt. Only queries whose columns all
    // come from one table can be keyed; others are Joined or fall back to Snapshot.
    Keyset,
    // A query over several tables whose columns all come from tables: the key of each
    // table's row is read for every result row, and the rows by those keys a page at a
    // time, as for Keyset. A row whose first table's row was deleted reads as nullopt;
    // a joined table's row that is gone (or that an outer join did not match) reads as
    // Nulls. Its rows cannot be written through it: it has no base table or keys.
    Joined,
    // Every row is read at open (or requery); later changes are not seen.
    Snapshot,
};

}  // namespace fu::db
