#pragma once

#include <string>

// A test's look into a database file as another reader sees it: each call opens a
// session of its own through the DAO-style interface and closes it again.
namespace fu::test {

// Runs SQL on the database.
void execute(const std::string& path, const std::string& sql);
// The first column of the first row of a query, as text ("Null" for Null, "" for no row).
std::string scalar(const std::string& path, const std::string& sql);
// Every row of a query, columns joined by "|", rows by ";".
std::string rows(const std::string& path, const std::string& sql);

}  // namespace fu::test
