#pragma once

#include <memory>

#include "platform/db/dao/Database.h"
#include "platform/db/dao/Recordset.h"
#include "platform/db/dao/Workspace.h"

// The steps a detail window takes on the row it holds through the DAO-style interface,
// whichever way it found the row.
namespace DaoRecordHold {

// Puts the row into edit mode, which takes its lock (the user may retry when it is
// held); false when someone else holds it.
bool TakeLock(fu::dao::Recordset& rs);
// Gives the row's pending edit up, if there is one.
void CancelEdit(fu::dao::Recordset& rs);
// Gives a pending edit up and closes the recordset, the database and the workspace.
void Close(std::shared_ptr<fu::dao::Recordset>& rs, std::shared_ptr<fu::dao::Database>& db,
           std::shared_ptr<fu::dao::Workspace>& ws);

}  // namespace DaoRecordHold
