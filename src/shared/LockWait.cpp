/*
 * Classifies database failures as lock conflicts, locks held by this program, or lost locks, by
 * testing both the engine's and ADO's error types, and runs WaitOutLocks' retry loop on top of
 * them. Each try runs the operation. A lost lock, a failure outside the policy or this program's
 * own lock ends the loop with the failure's number. Any other conflict brings a one-second pause,
 * the periodic notice and another try.
 */
#include "shared/LockWait.h"

#include <algorithm>
#include <optional>

#include "platform/db/Errors.h"
#include "platform/db/ado/AdoError.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Services.h"
#include "platform/forms/TypeAhead.h"
#include "platform/system/RuntimeError.h"

namespace LockWait {
namespace {

using namespace fu::forms;

// The holder named by a lock failure of either interface; none for any other failure.
const fu::db::LockHolder* holderOf(const fu::sys::RuntimeError& e) {
    // Only a conflict that names its holder returns one; other engine or ADO failures give null,
    // so they count as no lock.
    if (const auto* engine = dynamic_cast<const fu::db::EngineError*>(&e))
        return engine->isLockConflict() ? &engine->holder() : nullptr;
    if (const auto* ado = dynamic_cast<const fu::ado::AdoError*>(&e))
        return ado->isLockConflict() ? &ado->holder() : nullptr;
    return nullptr;
}

bool waitsOn(const Policy& policy, const fu::sys::RuntimeError& e) {
    const auto& numbers = policy.lockNumbers;
    // With lockNumbers {7, 9}, a conflict numbered 8 is not waited on; an empty list leaves only
    // the holder test.
    if (!numbers.empty() && std::find(numbers.begin(), numbers.end(), e.number()) == numbers.end()) return false;
    return IsLockConflict(e);
}

}  // namespace

std::string CheckOtherWorkstations() {
    return "\nCheck other " + programTitle() +
           " workstations to make sure they exit their update.Then click OK to continue.";
}

std::string CheckThisWorkstation() {
    return "\nCheck this person's workstation to make sure they exit their update.Then click OK to continue.";
}

bool IsLockConflict(const fu::sys::RuntimeError& e) { return holderOf(e) != nullptr; }

bool IsLockLost(const fu::sys::RuntimeError& e) {
    const auto& lost = fu::db::errorInfo(fu::db::ErrorCode::LockLost);
    // An engine error carries the code itself, while an ADO error must match both the number and
    // the native error that errorInfo lists for LockLost.
    if (const auto* engine = dynamic_cast<const fu::db::EngineError*>(&e))
        return engine->code() == fu::db::ErrorCode::LockLost;
    if (const auto* ado = dynamic_cast<const fu::ado::AdoError*>(&e))
        return ado->number() == lost.adoNumber && ado->nativeError() == lost.adoNative;
    return false;
}

void ReportLockLost(const fu::sys::RuntimeError& e) { MsgBox(e.description(), MbExclamation); }

bool HeldByThisProgram(const fu::sys::RuntimeError& e) {
    const auto* holder = holderOf(e);
    return holder && holder->sameProgram;
}

std::optional<long> WaitOutLocks(const std::function<void()>& operation, const Policy& policy,
                                 const std::function<void(const fu::sys::RuntimeError&)>& reportFailure) {
    // Conflicts since the last notice: the notice comes after the 11th, 22nd, 33rd...
    int tries = 0;
    // Once the wait has begun, what the user types waits for its end (the notice's box
    // takes its own keys), also while pending window messages run between the tries.
    std::optional<BusyScope> waiting;
    for (;;) {
        try {
            operation();
            return std::nullopt;
        } catch (const fu::sys::RuntimeError& e) {
            // Tested first, so a lost lock is never waited on or sent to reportFailure, whatever
            // the policy's numbers.
            if (IsLockLost(e)) {
                ReportLockLost(e);
                return e.number();
            }
            if (!waitsOn(policy, e)) {
                reportFailure(e);
                return e.number();
            }
            // Checked only for failures the policy waits on, so this program's lock with an
            // unlisted number goes to reportFailure instead.
            if (HeldByThisProgram(e)) {
                MsgBox(kOwnLockMessage, MbExclamation);
                return e.number();
            }
            if (!waiting) waiting.emplace();
            {
                // The hourglass covers the pause and any notice, and is gone before DoEvents runs.
                HourglassScope hourglass;
                Sleep(1000);
                if (tries == 10) {
                    tries = 0;
                    MsgBox(e.description() + policy.notice, MbInformation);
                } else {
                    ++tries;
                }
            }
            if (policy.letEventsRun) DoEvents();
        }
    }
}

}  // namespace LockWait
