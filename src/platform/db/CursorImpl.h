#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Cursor.h"

namespace fu::db {

class SessionCore;

struct Cursor::Impl {
    static constexpr std::size_t kPageSize = 100;

    std::shared_ptr<SessionCore> core;
    CursorKind kind = CursorKind::Snapshot;
    std::vector<ResultColumn> columns;
    std::string table;                       // keyset: the base table
    std::vector<std::string> sourceColumns;  // keyset: the table column behind each result column
    std::vector<std::int64_t> keys;          // keyset
    std::vector<Row> rows;                   // snapshot
    // How to read the keys (or rows) again.
    std::string keySql;
    std::vector<Variant> params;
    std::map<std::size_t, std::vector<std::optional<Row>>> pages;  // keyset: page number -> rows
};

}  // namespace fu::db
