/*
 * Wraps recordset add, edit, update and delete with retries. Edit, update and delete share one
 * lock-wait policy. It waits on the listed lock numbers, reports any other failure in a critical
 * box, and returns that failure's number, or 0 when the operation ran. Add, update and delete then
 * release read locks through the engine's Idle call, whether or not they succeeded. Edit keeps its
 * locks because an update is expected to follow.
 */
#include <functional>

#include "platform/db/dao/DBEngine.h"
#include "platform/db/dao/Recordset.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Services.h"
#include "platform/system/RuntimeError.h"
#include "shared/GenericDAO.h"
#include "shared/LockWait.h"

namespace GenericDAO {
namespace {

using namespace fu::forms;

void releaseReadLocks() { fu::dao::DBEngine().Idle(fu::dao::dbFreeLocks); }

// The wait policy shared by edit, update and delete. Returns 0 when the operation ran,
// else the number of the failure that ended it (already reported).
long waitOutLocks(const std::function<void()>& operation, const std::string& ending, bool letEventsRun) {
    // Only edit lets events run while it waits; update and delete hold the window still.
    const LockWait::Policy policy{{3186, 3188, 3260}, LockWait::CheckThisWorkstation(), letEventsRun};
    const auto failed = LockWait::WaitOutLocks(operation, policy, [&ending](const fu::sys::RuntimeError& e) {
        MsgBox("Unknown error #" + std::to_string(e.number()) + ending + e.description() +
                   "\n\n** Update Failed **\nContact your System Administrator if this continues.",
               MbCritical);
    });
    return failed.value_or(0);
}

}  // namespace

// Errors 3218 and 3260 skip the error box but still lead to the retry question. Cancel returns
// false.
bool DaoAddNew(fu::dao::Recordset& Rs) {
    bool added = false;
    for (;;) {
        long err = 0;
        try {
            Rs.AddNew();
            added = true;
        } catch (const fu::sys::RuntimeError& e) {
            err = e.number();
            if (err != 3218 && err != 3260) {
                MsgBox("Error #" + std::to_string(err) + "\n" + e.description() +
                           "\n\nUnable to add new record. Contact your System Administrator if this continues.",
                       MbCritical);
            }
        }
        if (err == 0) break;
        if (MsgBox("Try again to add record?", MbRetryCancel | MbExclamation) != IdRetry) break;
    }
    releaseReadLocks();
    return added;
}

void DaoEditPrompt(fu::dao::Recordset& Rs, int& ErrNo) {
    for (;;) {
        // ErrNo is reset on each try, so after a retry it holds only the last attempt's number.
        ErrNo = 0;
        try {
            Rs.Edit();
        } catch (const fu::sys::RuntimeError& e) {
            ErrNo = static_cast<int>(e.number());
            if (ErrNo == 3218 || ErrNo == 3260) {
                MsgBox("Record is currently locked elsewhere.", MbInformation);
            } else {
                MsgBox("Error #" + std::to_string(ErrNo) + "\n" + e.description(), MbCritical);
            }
        }
        // Errors 3218, 3260 and 3343 return at once, after their box, with no retry offer. Other
        // failures may be retried.
        if (ErrNo == 0 || ErrNo == 3218 || ErrNo == 3260 || ErrNo == 3343) return;
        if (MsgBox("Try again to get record?", MbRetryCancel | MbExclamation) != IdRetry) return;
    }
}

void DaoEdit(fu::dao::Recordset& Rs, int& ErrNo) {
    // ErrNo is 0 when the edit ran, or else the number of the failure, which the policy has
    // already reported.
    ErrNo = static_cast<int>(waitOutLocks([&] { Rs.Edit(); }, " during record edit.", true));
}

bool DaoUpdate(fu::dao::Recordset& Rs) {
    const long err = waitOutLocks([&] { Rs.Update(); }, " during record update.", false);
    releaseReadLocks();
    return err == 0;
}

bool DaoDelete(fu::dao::Recordset& Rs) {
    const long err = waitOutLocks([&] { Rs.Delete(); }, " during record delete.", false);
    releaseReadLocks();
    return err == 0;
}

}  // namespace GenericDAO
