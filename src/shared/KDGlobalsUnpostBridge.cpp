// TEMPORARY: see KDGlobalsUnpostBridge.h.
#include "shared/KDGlobalsUnpostBridge.h"

#include "platform/forms/Dialogs.h"
#include "platform/forms/Services.h"
#include "platform/system/RuntimeError.h"
#include "rules/Posting.h"
#include "shared/GenericTools.h"
#include "shared/LockWait.h"
#include "shared/TollbrakenGlobals.h"

namespace KDGlobals {

void UnpostTransaction(fu::db::Session& session, long TransactionID, bool& Unposted) {
    using namespace fu::forms;
    Unposted = false;
    fu::rules::PostingResult result;
    LockWait::Policy policy;
    policy.notice = LockWait::CheckOtherWorkstations();
    // The step rolls itself back before a failure reaches us, so each try after a wait
    // starts from the rows as they are.
    const auto failed = LockWait::WaitOutLocks(
        [&] {
            result = fu::rules::unpostTransaction(session, TransactionID, TollbrakenGlobals::CurrentUserName, Now());
        },
        policy, [](const fu::sys::RuntimeError& e) { GenericTools::ReportError(e); });
    if (failed) return;
    for (const auto* table : result.missingRows) MsgBox(table->notFound, MbCritical);
    Unposted = result.outcome == fu::rules::PostingOutcome::Unposted;
}

}  // namespace KDGlobals
