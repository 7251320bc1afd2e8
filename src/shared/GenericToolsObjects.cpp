#include "platform/db/ado/Ado.h"
#include "platform/db/dao/Database.h"
#include "platform/db/dao/Recordset.h"
#include "platform/db/dao/Workspace.h"
#include "shared/GenericTools.h"

namespace GenericTools {
namespace {

// A failure on the way is of no interest any more: the work is done or given up.
template <class Ptr>
void closeQuietly(Ptr& object) {
    try {
        CloseObject(object);
    } catch (...) {
    }
}

}  // namespace

void CloseQuietly(std::shared_ptr<fu::ado::Recordset>& Rs, std::shared_ptr<fu::ado::Connection>& Conn) {
    closeQuietly(Rs);
    closeQuietly(Conn);
}

void DaoObjects::Close() {
    closeQuietly(rs);
    closeQuietly(db);
    closeQuietly(ws);
}

}  // namespace GenericTools
