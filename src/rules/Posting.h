#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/Session.h"
#include "platform/system/DateTime.h"
#include "rules/CostRollUps.h"

// Posting, unposting and removing one `Maintenance Transactions` row, on the caller's
// engine session (a DAO database or an ADO connection gives its session through
// session()). Each step is one engine transaction: it takes the transaction row's
// lock, reads the row again under it, and commits the roll-up changes together with
// the row's own change, or nothing at all (docs/architecture.md, D5). A step inside a
// transaction the caller holds open joins it.
//
// Lock conflicts and every other engine error reach the caller as fu::db::EngineError
// after the step's changes are rolled back; an amount outside the currency range as the
// overflow error. Waiting out a lock and retrying the step is the caller's business.
namespace fu::rules {

enum class PostingOutcome {
    Posted,         // post: added into its roll-ups and stamped
    AlreadyPosted,  // post: `When Posted` was set (perhaps by another workstation meanwhile); nothing changed
    NoAsset,        // no `Vehicles` row has the transaction's `Asset ID`; nothing changed
    Unposted,       // unpost: taken out of its roll-ups and `When Posted` cleared
    NotPosted,      // unpost: `When Posted` was empty; nothing changed
    Removed,        // remove: the row is gone (and its amounts out of the roll-ups when it was posted)
    NoTransaction,  // no `Maintenance Transactions` row has that ID; nothing changed
    HasTaskLines,   // remove without its task lines: it has some; nothing changed
};

struct PostingResult {
    PostingOutcome outcome = PostingOutcome::NoTransaction;
    // Unposting (and removing a posted row): the roll-ups that held no row for the
    // transaction, which were passed over; their notFound texts are what to show.
    std::vector<const RollUpTable*> missingRows;
};

// Where a step that failed was: the roll-up it was finding, reading or writing when the
// error came (nullptr: elsewhere, the transaction row's own lock or save for one), so
// the caller can name the roll-up in its message.
struct StepFailure {
    const RollUpTable* rollUp = nullptr;
};

// Posts the transaction with this `ID`: `Total Internal Cost` and `Total Outside
// Cost` recomputed and stored, the transaction added into its roll-up rows (a row is
// created when the table has none for its keys), `When Posted` = now and the fuel type
// it was counted under kept in `Posted Fuel Type ID`.
PostingResult postTransaction(fu::db::Session& session, std::int64_t transactionId, const fu::sys::DateTime& now,
                              StepFailure* failure = nullptr);

// Unposts the transaction with this `ID`: its stored amounts and totals subtracted
// from the roll-up rows it was posted into (rows that fall to zero stay), `When Posted`
// and `Posted Fuel Type ID` cleared, `Updated By` = userName and `Last Updated` = now.
PostingResult unpostTransaction(fu::db::Session& session, std::int64_t transactionId, const std::string& userName,
                                const fu::sys::DateTime& now, StepFailure* failure = nullptr);

struct RemoveOptions {
    // Also delete its `Maintenance_Performed` lines. Without this, a transaction that
    // has lines (looked at under its lock, so a line added meanwhile counts) stays:
    // HasTaskLines, and no line is left without its transaction.
    bool withTaskLines = false;
};

// Deletes the transaction with this `ID`, a posted one after taking it out of its
// roll-ups. A posted transaction whose asset is gone cannot be taken out: NoAsset,
// and it stays.
PostingResult removeTransaction(fu::db::Session& session, std::int64_t transactionId, const RemoveOptions& options);

// Emptying the five roll-ups and clearing every posting stamp, so that posting again
// rebuilds them from all transactions: the statements in their order, each with the
// status shown while it runs.
struct ClearStatement {
    const char* status;
    const char* sql;
};
const std::vector<ClearStatement>& clearStatements();

// Runs them all as one engine transaction: everything is cleared or, on any failure
// (another session holding a roll-up row or a posted transaction, reported as its lock
// error), nothing. beforeEach runs before each statement.
void clearPostings(fu::db::Session& session, const std::function<void(const ClearStatement&)>& beforeEach = {});

// Every transaction's ID in ID order, with whether it was posted when read (a posting
// run's pass; each step checks again under the row lock).
struct TransactionState {
    std::int64_t id;
    bool posted;
};
std::vector<TransactionState> transactionsInIdOrder(fu::db::Session& session);

}  // namespace fu::rules
