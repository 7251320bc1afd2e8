#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/db/CursorReads.h"
#include "platform/db/FileConnection.h"
#include "platform/db/KeyBlocks.h"
#include "platform/db/OpenOptions.h"
#include "platform/db/PendingChecks.h"
#include "platform/db/RowLocks.h"
#include "platform/db/SchemaCache.h"
#include "platform/db/Transactions.h"

namespace fu::db {

// The parts a session is made of, each with one job (docs/engine.md, "The session's
// parts"). Session's calls combine them; its cursors hold them (through
// `cursors`) for their own life. Declared in the order they are made: each part is
// given the ones before it (the schema cache only asks whether a transaction is open).
struct SessionParts {
    SessionParts(const std::string& path, const OpenOptions& options)
        : conn(path, options),
          schema(conn, [this] { return tx.inTransaction(); }),
          locks(conn),
          keys(conn),
          checks(conn, schema, keys),
          tx(conn, keys, locks, checks),
          cursors(conn, schema, tx) {}
    SessionParts(const SessionParts&) = delete;
    SessionParts& operator=(const SessionParts&) = delete;

    // The CursorReads a cursor keeps, sharing the ownership of all of them.
    static std::shared_ptr<CursorReads> readsOf(const std::shared_ptr<SessionParts>& parts) {
        return std::shared_ptr<CursorReads>(parts, &parts->cursors);
    }

    // A schema change: one SQLite write transaction (the engine's own tables made first),
    // after which what the session kept of the schema is read again.
    void schemaWrite(const std::function<void()>& fn);
    // The same under the table's lock, refused while a transaction of the session has
    // pending writes of the table or another session holds a row of it.
    void withTableLock(const std::string& table, const std::function<void()>& fn);

    FileConnection conn;
    SchemaCache schema;
    RowLocks locks;
    KeyBlocks keys;
    PendingChecks checks;
    Transactions tx;
    CursorReads cursors;
};

}  // namespace fu::db
