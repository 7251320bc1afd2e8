/*
 * Takes the fiscal calendar hold for the main database and user by building CalendarHold inside
 * LockWait::WaitOutLocks. A lock held elsewhere is waited out under a policy whose notice comes
 * from CheckOtherWorkstations, and other errors go to ReportError. When the wait reports failure,
 * any hold already built is dropped and an empty pointer returned.
 */
#include "ledger/CalendarWait.h"

#include "platform/system/RuntimeError.h"
#include "rules/FiscalPeriods.h"
#include "shared/GenericTools.h"
#include "shared/LockWait.h"
#include "shared/TollbrakenGlobals.h"

namespace Ledger {

std::unique_ptr<fu::rules::CalendarHold> TakeCalendar() {
    std::unique_ptr<fu::rules::CalendarHold> hold;
    LockWait::Policy policy;
    policy.notice = LockWait::CheckOtherWorkstations();
    const auto failed = LockWait::WaitOutLocks(
        [&] {
            hold =
                std::make_unique<fu::rules::CalendarHold>(TollbrakenGlobals::MainDBPath, TollbrakenGlobals::DBUserID);
        },
        policy, [](const fu::sys::RuntimeError& e) { GenericTools::ReportError(e); });
    if (failed) hold.reset();
    return hold;
}

}  // namespace Ledger
