/*
 * Wraps the lock, cancel and close steps a detail window takes on its held DAO row.
 */
#include "shared/DaoRecordHold.h"

#include "shared/GenericDAO.h"
#include "shared/GenericTools.h"

namespace DaoRecordHold {

bool TakeLock(fu::dao::Recordset& rs) {
    int err = 0;
    // The outcome is read from err alone: any nonzero code counts as not locked.
    GenericDAO::DaoEditPrompt(rs, err);
    return err == 0;
}

void CancelEdit(fu::dao::Recordset& rs) {
    if (rs.EditMode() != fu::dao::dbEditNone) rs.CancelUpdate();
}

void Close(std::shared_ptr<fu::dao::Recordset>& rs, std::shared_ptr<fu::dao::Database>& db,
           std::shared_ptr<fu::dao::Workspace>& ws) {
    if (rs && rs->isOpen()) CancelEdit(*rs);
    GenericTools::CloseObjects(rs, db, ws);
}

}  // namespace DaoRecordHold
