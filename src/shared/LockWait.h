#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fu::sys {
class RuntimeError;
}

// The program's one answer to a row that another session holds: wait for it, a second at
// a time, for as long as it takes, with a notice every eleventh conflict asking the user
// to get the other workstation to finish. A lock held by a session of this same program
// is never waited on, since the window holding it cannot run while the wait goes on, and
// a refused value is never taken for a lock (see docs/architecture.md, D1 and D2).
namespace LockWait {

// The report of a wait on another window of this program.
inline constexpr const char* kOwnLockMessage =
    "That record is open in another window of this program. Close it and try again.";

// What one caller waits on and how its notice reads.
struct Policy {
    // The failure numbers that may stand for a row lock; none listed: any number. A
    // failure is waited on only when it also names the session holding the row.
    std::vector<long> lockNumbers;
    // Follows the holder's description in the notice shown after every eleventh
    // conflict (the description, then this text).
    std::string notice;
    // Whether pending window messages run after each pause.
    bool letEventsRun = false;
};

// The notice of a wait on whichever workstation holds the row: a line break, then "Check
// other <program> workstations to make sure they exit their update.Then click OK to
// continue.".
std::string CheckOtherWorkstations();

// The notice of a wait on the workstation named in the lock error: a line break, then
// "Check this person's workstation to make sure they exit their update.Then click OK
// to continue.".
std::string CheckThisWorkstation();

// Whether the failure is a row or file lock that names its holder.
bool IsLockConflict(const fu::sys::RuntimeError& e);
// Whether the failure is a lock held by another session of this same program.
bool HeldByThisProgram(const fu::sys::RuntimeError& e);
// Whether the failure is a row's lock lost under its holder (its lock file written over
// while the record was open): nothing to wait for, and nothing written.
bool IsLockLost(const fu::sys::RuntimeError& e);
// Reports a lost lock as the lock messages are shown: its own words (which say what
// became of the lock file and what to do), exclamation icon.
void ReportLockLost(const fu::sys::RuntimeError& e);

// Runs operation until it goes through. A lock conflict of the policy is waited out: the
// hourglass and a pause of one second through the window kit's Sleep, after every
// eleventh conflict in a row the notice (information icon), then the pointer as it was
// and the next try. A lock held by this program is reported once with kOwnLockMessage
// (exclamation icon), and a lost lock with ReportLockLost; any other failure goes to
// reportFailure. Nothing when the operation
// went through, else the number of the failure that ended the wait (reported already).
std::optional<long> WaitOutLocks(const std::function<void()>& operation, const Policy& policy,
                                 const std::function<void(const fu::sys::RuntimeError&)>& reportFailure);

}  // namespace LockWait
