#pragma once

#include <optional>
#include <string>

#include "platform/system/RuntimeError.h"

// A test's look into a database file as another reader sees it: each call opens a
// session of its own through the DAO-style interface and closes it again.
namespace fu::test {

// Runs SQL on the database.
void execute(const std::string& path, const std::string& sql);
// The first column of the first row of a query, as text ("Null" for Null, "" for no row).
std::string scalar(const std::string& path, const std::string& sql);
// Every row of a query, columns joined by "|", rows by ";".
std::string rows(const std::string& path, const std::string& sql);
// The engine's refusal to open the database (its number and description, whatever its
// words), or nothing when the database opens.
std::optional<fu::sys::RuntimeError> openRefusal(const std::string& path);

}  // namespace fu::test
