#pragma once

// The ledger's windows: the transaction list (File, Transactions), the transaction
// window, which the asset window opens too, and the task-line window.
namespace Ledger {

void registerWindows();

}  // namespace Ledger
