/*
 * Removes, unposts and posts ledger transactions through the posting rules, each step run under
 * LockWait::WaitOutLocks so that a row held elsewhere is waited out. Removal opens its own
 * connection on MainConnect; unposting and posting use the caller's session. After the step, each
 * turns the rules' PostingResult into message boxes and a return value: roll-up tables without a
 * row are reported first, then the outcome decides.
 */
#include <memory>
#include <string>

#include "platform/db/ado/Ado.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Services.h"
#include "platform/system/RuntimeError.h"
#include "rules/Posting.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/KDGlobals.h"
#include "shared/LockWait.h"
#include "shared/TollbrakenGlobals.h"

namespace KDGlobals {

bool RemoveTransaction(long TransactionID, bool WithTaskLines) {
    using namespace fu::forms;
    GenericTools::AdoObjects objects;
    objects.conn = std::make_shared<fu::ado::Connection>();
    // No connection means no removal: false is returned with nothing attempted.
    if (!GenericADO::OpenConnection(objects.conn, TollbrakenGlobals::MainConnect, false)) return false;
    fu::rules::PostingResult result;
    fu::rules::RemoveOptions options;
    options.withTaskLines = WithTaskLines;
    LockWait::Policy policy;
    policy.notice = LockWait::CheckOtherWorkstations();
    // The step rolls itself back before a failure reaches us, so trying it again after a
    // wait starts from the rows as they are.
    const auto failed = LockWait::WaitOutLocks(
        [&] { result = fu::rules::removeTransaction(objects.conn->session(), TransactionID, options); }, policy,
        [](const fu::sys::RuntimeError& e) { GenericTools::ReportError(e); });
    // A failure that ends the wait was reported inside WaitOutLocks already, so false needs no
    // further message.
    if (failed) return false;
    // Refreshed only after the removal went through, and before any message about its result.
    GenericADO::RefreshJetCache(objects.conn, TollbrakenGlobals::IsAccessDB);
    for (const auto* table : result.missingRows) MsgBox(table->notFound, MbCritical);
    switch (result.outcome) {
        case fu::rules::PostingOutcome::Removed:
            return true;
        case fu::rules::PostingOutcome::NoTransaction:
            MsgBox("That ID is no longer on file.", MbExclamation);
            return false;
        case fu::rules::PostingOutcome::NoAsset:
            MsgBox("Unable to unpost transaction.", MbCritical);
            return false;
        case fu::rules::PostingOutcome::HasTaskLines:
            MsgBox(kTaskLinesFirst, MbInformation);
            return false;
        default:
            return false;
    }
}

void UnpostTransaction(fu::db::Session& session, long TransactionID, bool& Unposted) {
    using namespace fu::forms;
    // Set first so that each early return below leaves it false.
    Unposted = false;
    fu::rules::PostingResult result;
    fu::rules::StepFailure failure;
    LockWait::Policy policy;
    policy.notice = LockWait::CheckThisWorkstation();
    const auto failed = LockWait::WaitOutLocks(
        [&] {
            result = fu::rules::unpostTransaction(session, TransactionID, TollbrakenGlobals::CurrentUserName, Now(),
                                                  &failure);
        },
        policy,
        [&failure](const fu::sys::RuntimeError& e) {
            // unpostTransaction fills failure through the pointer; when failure names a roll-up,
            // that roll-up's own words replace the general report.
            if (failure.rollUp)
                MsgBox(failure.rollUp->unpostFailure, MbCritical);
            else
                GenericTools::ReportError(e);
        });
    // Whatever the wait reported, the general unposting message follows it, so a failed wait ends
    // with this box.
    if (failed) {
        MsgBox("Unable to unpost transaction.", MbCritical);
        return;
    }
    for (const auto* table : result.missingRows) MsgBox(table->notFound, MbCritical);
    switch (result.outcome) {
        case fu::rules::PostingOutcome::Unposted:
            Unposted = true;
            return;
        case fu::rules::PostingOutcome::NoAsset:
            MsgBox("Unable to unpost transaction.", MbCritical);
            return;
        default:
            return;
    }
}

PostingStep PostTransaction(fu::db::Session& session, long TransactionID) {
    using namespace fu::forms;
    fu::rules::PostingResult result;
    fu::rules::StepFailure failure;
    LockWait::Policy policy;
    policy.notice = LockWait::CheckThisWorkstation();
    // Unlike removing and unposting, pending window messages run between the tries here.
    policy.letEventsRun = true;
    bool reported = false;
    const auto failed = LockWait::WaitOutLocks(
        [&] { result = fu::rules::postTransaction(session, TransactionID, Now(), &failure); }, policy,
        [&](const fu::sys::RuntimeError&) {
            // Records that this failure went through the report, which tells a reported failure
            // from one that WaitOutLocks handled itself.
            reported = true;
            MsgBox(failure.rollUp ? failure.rollUp->postFailure : "Unable to lock transaction for updating.",
                   MbCritical);
        });
    // WaitOutLocks reports a lock of this program itself; every other failure came
    // through the report above.
    if (failed) return reported ? PostingStep::Failed : PostingStep::HeldHere;
    // Every outcome other than Posted becomes Passed, and unlike the other two steps,
    // result.missingRows is not shown here.
    return result.outcome == fu::rules::PostingOutcome::Posted ? PostingStep::Posted : PostingStep::Passed;
}

}  // namespace KDGlobals
