#pragma once

#include <functional>
#include <string>

#include "platform/db/sql/JetTranslation.h"

struct sqlite3;

namespace fu::db::sql {

// The program's SQL texts are written in the Jet dialect; the engine runs them on
// SQLite after this translation. A tokenizer does the work, so nothing inside a
// string literal is ever rewritten.

// Translates one Jet statement (a trailing ";" and white space are accepted).
// Throws fu::sys::RuntimeError with the engine's syntax-error number on text it
// cannot read, and its "cannot find the input table" number for an unknown table
// behind "*".
Translation translate(const std::string& jetSql, const ColumnLookup& columns);

// Asked now and then by a function whose work grows with its input (Like, InStr,
// Replace), so a statement's time-out also ends one long call; true = stop.
using StopCheck = std::function<bool()>;

// Registers, on one SQLite connection, the Jet functions the program's SQL uses. A
// function that `stop` ends fails its statement with SQLITE_INTERRUPT.
void registerJetFunctions(sqlite3* db, StopCheck stop = {});

}  // namespace fu::db::sql
