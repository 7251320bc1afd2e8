#pragma once

#include "platform/db/Session.h"

// TEMPORARY: stands in for the unposting procedure of KDGlobals until the ledger's own
// declaration is merged; drop this header and KDGlobalsUnpostBridge.cpp then.
namespace KDGlobals {

// Unposts the transaction with this ID on the caller's session: its amounts leave the
// cost roll-ups and its `When Posted` is cleared in one database transaction, under the
// row's lock, only while it is still posted. Another workstation's lock is waited out
// with the periodic notice; a lock held by another window of this program is reported
// once. Each roll-up without a row for it is reported. Unposted is true only when this
// call took it out of the roll-ups.
void UnpostTransaction(fu::db::Session& session, long TransactionID, bool& Unposted);

}  // namespace KDGlobals
