#pragma once

// The four ways a lock file's bytes change under the sessions in it while it is open, as
// the engine's and the windows' tests of a lost row lock apply them, with the reading of
// the row-lock table that finds the entry a row lock wrote.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fu::test {

// The bytes of a lock file's row-lock table (from 2 MiB to its end).
std::vector<char> rowLockTable(const std::string& lock);

// Where in the file the one entry that differs between two readings of the table lies;
// -1 when none does.
std::int64_t entryThatChanged(const std::vector<char>& before, const std::vector<char>& after);

struct LockFileAttack {
    const char* what;
    // Changes the bytes of `lock` under its sessions; `entry` is where the holder's entry
    // lies, `backup` a copy of the file taken before the row was held.
    std::function<void(const std::string& lock, const std::string& backup, std::int64_t entry)> apply;
    // The bytes put back show the row free (an older copy): another session may take it.
    bool rowShowsFree;
};

// Zeros over the holder's entry, a hole punched in the row-lock table, the file cut to
// nothing and made long again, an older copy written over it in place (as restoring a
// backup of the data folder does). In that order.
const std::vector<LockFileAttack>& lockFileAttacks();

}  // namespace fu::test
