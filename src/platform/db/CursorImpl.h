#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/CursorKind.h"
#include "platform/db/CursorReads.h"
#include "platform/db/ResultColumn.h"
#include "platform/db/Variant.h"

namespace fu::db {

// What a cursor holds (its keys, or a snapshot's rows) and how it reads its rows by key a
// page at a time; Cursor is its face, the session makes it.
struct CursorImpl {
    // A page is a list's screen, about: a list's first screen reads no more rows than it
    // shows by much.
    static constexpr std::size_t kPageSize = 32;
    static constexpr std::size_t kPagesKept = 16;
    // Keys read when the cursor opens: two pages, a tall list's first screen, so a large
    // result shows at once; later reads double what is known, so a page never ends
    // past the known keys unless the result does.
    static constexpr std::size_t kFirstKeys = 2 * kPageSize;
    // A row of a table that an outer join did not match.
    static constexpr std::int64_t kNoRow = CursorReads::kNoRow;

    // One table whose rows the keys identify, and the result columns it gives.
    struct KeyedTable {
        std::string name;
        std::vector<std::size_t> results;  // result column positions
        std::vector<std::string> columns;  // the table's column behind each
    };

    // The session's reads, held for the cursor's life.
    std::shared_ptr<CursorReads> reads;
    CursorKind kind = CursorKind::Snapshot;
    std::vector<ResultColumn> columns;
    std::string table;                       // keyset: the base table
    std::vector<std::string> sourceColumns;  // keyset: the table column behind each result column
    std::vector<KeyedTable> tables;          // keyset and joined: one key per table per row
    std::vector<std::int64_t> keys;          // keyset and joined: tables.size() keys per row
    bool keysComplete = true;                // every key of the result has been read
    std::vector<Row> rows;                   // snapshot
    // How to read the keys (or rows) again.
    std::string keySql;
    std::vector<Variant> params;
    // Keyset and joined: page number -> rows, large binary values left Null.
    std::map<std::size_t, std::vector<std::optional<Row>>> pages;
    // The result columns pages read (empty: all of them).
    std::vector<bool> wanted;
    // What a page reads of each table, worked out once for the columns it reads (again
    // when they change): the result position and the table's name of each.
    struct PageRead {
        bool made = false;
        std::vector<std::size_t> at;
        std::vector<std::string> names;
    };
    std::vector<PageRead> pageReads;
    // Rows of a page asked for whole; past a few the page's large values are read in
    // one go (a walk over every row), and the page is then marked whole.
    std::map<std::size_t, int> wholeRowReads;
    std::set<std::size_t> wholePages;

    // Makes this a cursor of keys over the tables its columns come from, the first block
    // of keys read; false (this as it was) when the text cannot be keyed that way.
    bool keyRows(const std::string& sql);
    std::size_t width() const { return tables.empty() ? 1 : tables.size(); }
    std::size_t known() const { return keys.size() / width(); }
    bool hasLargeValues() const;
    // Reads keys until position i is known or the result ends.
    void readKeysTo(std::size_t i);
    // The next block of keys after those known; all of them when `all`.
    void readMoreKeys(bool all);
    std::vector<std::optional<Row>> readPage(std::size_t page);
    // The kept page holding position i (whose key is known), read when it is not kept.
    std::map<std::size_t, std::vector<std::optional<Row>>>::iterator pageHolding(std::size_t i);
    // The LONGBINARY columns of keyed table t: where each stands among the table's columns,
    // and its name.
    std::pair<std::vector<std::size_t>, std::vector<std::string>> largeColumns(std::size_t t) const;
    void readLargeValues(std::size_t i, Row& row);
    void readLargeValuesOfPage(std::size_t page);
    void forgetPage(std::size_t page);
};

}  // namespace fu::db
