#pragma once

// The ledger's windows: the transaction list (File, Transactions), the transaction
// window, which the asset window opens too, the task-line window and the posting run
// (Utilities, Post Transactions).
namespace Ledger {

void registerWindows();

}  // namespace Ledger
