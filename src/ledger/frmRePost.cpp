/*
 * Runs a posting pass over every transaction from a small window with a progress bar, optionally
 * clearing postings first. Proceed sets running_, disables both buttons, opens its own DAO
 * database and runs ClearFirst when the box is checked. PostAll then walks the transactions in ID
 * order, posts only the unposted ones and counts those held in another window and those that
 * failed. DoEvents runs window events between rows, so running_ turns away a second Proceed and
 * Form_QueryUnload refuses a close by the user. A finished run unloads the window; any other end
 * restores it through StopRun.
 */
#include "ledger/frmRePost.h"

#include <memory>

#include "platform/db/Session.h"
#include "platform/db/dao/Dao.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/ProgressBar.h"
#include "platform/forms/Services.h"
#include "platform/system/ProgramWork.h"
#include "platform/system/RuntimeError.h"
#include "rules/Posting.h"
#include "shared/GenericDAO.h"
#include "shared/GenericTools.h"
#include "shared/KDGlobals.h"
#include "shared/LockWait.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;
namespace TG = TollbrakenGlobals;

namespace {

// The run's own open of the main database, closed whichever way the run ends.
struct RunDatabase : GenericTools::DaoObjects {
    // False when GenericDAO::OpenDatabaseRetry reports that the main database could not be opened.
    bool open() { return GenericDAO::OpenDatabaseRetry(TG::MainDBPath, false, *this); }
};

// clang-format off
constexpr Place kPlaces[] = {
    // control        left   top  width height
    {"Label1",         240,   120,  4800,   600},
    {"chkClear",       240,   840,  2400,   300},
    {"cmdProceed",    1320,  1320,  1215,   375},
    {"cmdCancel",     2760,  1320,  1215,   375},
    {"lblStatus",      240,  1860,  4800,   255},
    {"pnlProgress",    240,  2220,  4800,   300},
};
// clang-format on

std::string transactionsWere(long n) { return n == 1 ? "1 transaction was" : std::to_string(n) + " transactions were"; }

}  // namespace

frmRePost::frmRePost() : PatternForm("frmRePost") {
    setCaption("Post Transactions ");
    Move(0, 0, 5400, 3300);
    Label1 = add<Label>("Label1");
    Label1->setCaption(
        "This option lets you post all the transactions on file and optionally rebuilds the asset costs tables.");
    Label1->setWordWrap(true);
    chkClear = add<CheckBox>("chkClear");
    chkClear->setCaption("Clear First?");
    cmdProceed = add<CommandButton>("cmdProceed");
    cmdProceed->setCaption("&Proceed");
    cmdCancel = add<CommandButton>("cmdCancel");
    cmdCancel->setCaption("Cancel");
    lblStatus = add<Label>("lblStatus");
    pnlProgress = add<ProgressBar>("pnlProgress");
    // Matches Percent's results, which run from 0 to 100.
    pnlProgress->setMin(0);
    pnlProgress->setMax(100);
    // Hidden until PostAll starts.
    pnlProgress->setVisible(false);
    connect(cmdProceed, &CommandButton::Click, this, [this] { cmdProceed_Click(); });
    connect(cmdCancel, &CommandButton::Click, this, [this] { cmdCancel_Click(); });
    placeControls(*this, kPlaces);
}

void frmRePost::Form_Load() { PatternForm::Form_Load(); }

// UnloadFromCode is let through, so the run's own Unload at its end still closes the window.
void frmRePost::Form_QueryUnload(bool& cancel, UnloadMode mode) {
    // The run goes on between rows with window events running; closing the window
    // under it would leave it working on a closed window.
    if (running_ && mode != UnloadFromCode) cancel = true;
}

// A total of 0 or less gives 100. Multiplying before dividing keeps the figure: row 3 of 7 gives
// 300 / 7 = 42.
int frmRePost::Percent(long long counter, long long total) {
    if (total <= 0) return 100;
    return static_cast<int>(counter * 100 / total);
}

// E.g. heldHere 2 and failed 1 give "Posting is Complete.", then the line about two transactions
// open in other windows, then "1 transaction was not posted because of the errors shown; it stays
// unposted."
std::string frmRePost::CompletionText(long heldHere, long failed) {
    std::string text = "Posting is Complete.";
    if (heldHere == 1)
        text +=
            "\n1 transaction was not posted because it was open in another window of this program; post again "
            "once that window is closed.";
    else if (heldHere > 1)
        text += "\n" + std::to_string(heldHere) +
                " transactions were not posted because they were open in other windows of this program; post again "
                "once those windows are closed.";
    if (failed > 0)
        text += "\n" + transactionsWere(failed) + " not posted because of the errors shown; " +
                (failed == 1 ? "it stays" : "they stay") + " unposted.";
    return text;
}

void frmRePost::cmdCancel_Click() { Unload(); }

// repaint draws the new caption at once, since ClearFirst calls this between statements with no
// DoEvents.
void frmRePost::ShowStatus(const std::string& text) {
    lblStatus->setCaption(text);
    lblStatus->repaint();
}

// Puts the window back as it was before the run, so Proceed can be pressed again.
void frmRePost::StopRun() {
    pnlProgress->setVisible(false);
    ShowStatus("");
    cmdProceed->setEnabled(true);
    cmdCancel->setEnabled(true);
    running_ = false;
}

// Each statement clearPostings runs reports its status text through the callback; false stops the
// run before PostAll.
bool frmRePost::ClearFirst(fu::db::Session& session) {
    try {
        fu::rules::clearPostings(session,
                                 [this](const fu::rules::ClearStatement& statement) { ShowStatus(statement.status); });
        return true;
    } catch (const fu::sys::RuntimeError& e) {
        // Nothing was cleared. A row held elsewhere is named with its holder; the
        // user can have it let go and run again.
        if (LockWait::IsLockConflict(e))
            MsgBox(e.description() + "\nNothing was cleared or posted.", MbCritical);
        else
            GenericTools::ReportError(e);
        return false;
    }
}

void frmRePost::PostAll(fu::db::Session& session) {
    ShowStatus("Posting. Please stand by...");
    // The list is read once, before any row is posted.
    const std::vector<fu::rules::TransactionState> rows = fu::rules::transactionsInIdOrder(session);
    pnlProgress->setVisible(true);
    const long long total = static_cast<long long>(rows.size());
    long long counter = 0;
    long heldHere = 0;
    long failed = 0;
    for (const fu::rules::TransactionState& row : rows) {
        ++counter;
        // Rows already posted still advance the counter, so the bar keeps step with the whole
        // list.
        if (!row.posted) {
            // Any other PostingStep falls to default and is not counted.
            switch (KDGlobals::PostTransaction(session, static_cast<long>(row.id))) {
                case KDGlobals::PostingStep::HeldHere:
                    ++heldHere;
                    break;
                case KDGlobals::PostingStep::Failed:
                    ++failed;
                    break;
                default:
                    break;
            }
        }
        pnlProgress->setValue(Percent(counter, total));
        // DoEvents lets the bar and status paint and other windows run between rows.
        DoEvents();
    }
    // Set again so that an empty list, which skips the loop, still shows a full bar before the
    // message.
    pnlProgress->setValue(100);
    DoEvents();
    MsgBox(CompletionText(heldHere, failed), MbInformation);
}

void frmRePost::cmdProceed_Click() {
    // A second Click during the run, which DoEvents makes possible, returns at once.
    if (running_) return;
    running_ = true;
    cmdProceed->setEnabled(false);
    cmdCancel->setEnabled(false);
    // Set only after PostAll returns, so a failed open, a refused clear or a thrown error all end
    // in StopRun.
    bool finished = false;
    {
        // A late notice (a print job's end, a mail program's answer) waits for the run's
        // end, its completion message included, rather than break into it.
        fu::sys::ProgramWork inProgress;
        HourglassScope hourglass;
        try {
            RunDatabase run;
            if (run.open()) {
                fu::db::Session& session = run.db->session();
                // An unchecked box goes straight to posting; a checked one posts only when
                // ClearFirst returns true.
                if (chkClear->Value() == Unchecked || ClearFirst(session)) {
                    PostAll(session);
                    finished = true;
                }
            }
        } catch (const fu::sys::RuntimeError& e) {
            GenericTools::ReportError(e);
        }
    }
    // The inner block has ended here, so the ProgramWork and the hourglass are gone before StopRun
    // or Unload runs.
    if (!finished) {
        StopRun();
        return;
    }
    pnlProgress->setVisible(false);
    // Cleared before Unload, since the run is over.
    running_ = false;
    Unload();
}
