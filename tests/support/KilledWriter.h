#pragma once

#include <string>

namespace fu::test {

// A writer killed in the middle of a commit: a second process writes far more than its
// page cache holds into the database at `path` (so half-written pages reach the file
// before any commit) and is killed (SIGKILL) while its transaction is open. Its journal
// stays beside the file, hot: the next connection that reads the file rolls it back,
// into whatever file then has that name.
void killWriterMidCommit(const std::string& path);

}  // namespace fu::test
