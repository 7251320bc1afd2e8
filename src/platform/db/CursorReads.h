#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/FileConnection.h"
#include "platform/db/ResultColumn.h"
#include "platform/db/SchemaCache.h"
#include "platform/db/Transactions.h"

namespace fu::db {

// What a session's cursors read, each with a short statement inside one call: keys in
// blocks, rows by key a page at a time, a snapshot's rows; and the shape of a query's
// result, from which the cursor works out how to key it (CursorImpl::keyRows). A cursor
// holds its session's reads for its life, so it outlives the Session object (then
// ObjectClosed).
class CursorReads {
public:
    CursorReads(FileConnection& conn, SchemaCache& schema, Transactions& tx) : conn_(conn), schema_(schema), tx_(tx) {}

    bool isOpen() const { return conn_.isOpen(); }
    // Runs fn inside one read of the file, so the reads it makes see one state of it.
    void readTogether(const std::function<void()>& fn) { tx_.readOnce(fn); }

    // Rows by key of one table, columns given (none when empty: which keys are there).
    std::map<std::int64_t, Row> fetchRows(const std::string& table, const std::vector<std::string>& columns,
                                          const std::vector<std::int64_t>& keys);
    // The same, each row's values written straight into the row `place` gives for its
    // key (nullptr: not wanted), column i at position at[i]: no row made on the way. The
    // statement is kept with the table's columns (made again once they are read again).
    void readRowsInto(const std::string& table, const std::vector<std::string>& columns,
                      const std::vector<std::size_t>& at, const std::vector<std::int64_t>& keys,
                      const std::function<Row*(std::int64_t)>& place);
    std::vector<std::int64_t> fetchKeys(const std::string& sql, const std::vector<Variant>& params);
    // The key of a row of a table that an outer join did not match.
    static constexpr std::int64_t kNoRow = std::numeric_limits<std::int64_t>::min();
    // Rows of `width` keys each, flattened; a NULL key (an outer join's missing row) as
    // kNoRow.
    std::vector<std::int64_t> fetchKeyRows(const std::string& sql, const std::vector<Variant>& params,
                                           std::size_t width);
    std::vector<Row> fetchAll(const std::string& sql, const std::vector<Variant>& params,
                              const std::vector<ResultColumn>& columns);

    // What a query's result looks like, kept until the schema changes.
    const SchemaCache::QueryShape& shape(const fu::db::sql::Translation& tr);

private:
    // SELECT rowid and the columns by key; `types` gets each column's declared type.
    std::string rowsByKeySql(const SchemaCache::TableInfo& info, const std::vector<std::string>& columns,
                             std::size_t keyCount, std::vector<std::optional<JetType>>& types);
    FileConnection& conn_;
    SchemaCache& schema_;
    Transactions& tx_;
};

}  // namespace fu::db
