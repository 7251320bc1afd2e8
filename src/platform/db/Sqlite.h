#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/Errors.h"
#include "platform/db/JetType.h"
#include "platform/db/Variant.h"

namespace fu::db {

// One short-lived SQLite statement: prepared, run and finalized within one call into
// the engine.
class Stmt {
public:
    Stmt(sqlite3* db, const std::string& sql);
    // A statement kept prepared by its session: reset, not finalized, at the end, so
    // it holds nothing between calls.
    struct Borrowed {};
    Stmt(sqlite3* db, sqlite3_stmt* kept, Borrowed);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    void bind(int index, const Variant& value);  // index from 1
    // The same without copying a text or bytes: only for a value that outlives this
    // statement (its end clears the bindings).
    void bindUncopied(int index, const Variant& value);
    void bindAll(const std::vector<Variant>& values, std::size_t from = 0, std::size_t count = SIZE_MAX);
    // true while a row is ready
    bool step();
    void reset();
    int columnCount() const;
    std::int64_t columnInt(int i) const;
    std::string columnText(int i) const;
    bool columnIsNull(int i) const;
    // The value as stored, read as the given type (nullptr: by storage class).
    Variant column(int i, const JetType* type = nullptr) const;
    sqlite3_stmt* get() const { return st_; }

private:
    void bind(int index, const Variant& value, sqlite3_destructor_type keep);

    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
    bool borrowed_ = false;
};

// Opens a connection set up as every connection of the engine is: extended result codes,
// and SQLite's fallback that reads an unknown double-quoted name as a text switched off,
// so a misspelt column is an error rather than a string (a WHERE [Cdoe] = 'Cdoe' would
// otherwise be true for every row). The dialect's double-quoted strings reach SQLite
// single-quoted. nullptr when the file cannot be opened.
sqlite3* openConnection(const std::string& path, int flags);
void configureConnection(sqlite3* db);

// Runs statements that return nothing (several may be given).
void execSql(sqlite3* db, const std::string& sql);

// The engine error for a failed SQLite call; constraint names of ours become the
// engine's refusals (width, type, required, related rows), SQLITE_BUSY a lock error.
[[noreturn]] void throwSqlite(sqlite3* db, int rc, const std::string& table = "");

std::string quoteIdent(const std::string& name);
std::string quoteText(const std::string& text);
std::string lower(std::string s);
bool iequals(const std::string& a, const std::string& b);

// Functions every connection of the engine gets besides the dialect's: an exact sum
// (amounts of up to four decimals add up exactly), and GLOB answering the date check's
// pattern at once (isStoredDateText) and any other as SQLite does.
void registerEngineFunctions(sqlite3* db);

}  // namespace fu::db
