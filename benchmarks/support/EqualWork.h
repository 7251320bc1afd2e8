#pragma once

#include <string>
#include <vector>

#include "platform/db/Session.h"

// Pairs that weigh the same work: the engine and raw SQLite timed side by side must
// write the same thing, or the ratio measures the difference. The benchmarks check each
// pair with these before they time it.
namespace fu::bench {

// The columns a raw statement writes, as its text names them: an INSERT's list, an
// UPDATE's SET (not the key its WHERE names).
std::vector<std::string> writtenColumns(const std::string& sql);

// Why the engine's write and raw SQLite's statement with its values are not the same
// work, or "" when they are: they must write the same columns in the same order, each
// value of the same kind and size as its counterpart (a date of the same year, a text as
// long, a number of the same order), differing in nothing but the values.
std::string unequalWork(const std::string& rawSql, const fu::db::Values& engine,
                        const std::vector<fu::db::Variant>& raw);

}  // namespace fu::bench
