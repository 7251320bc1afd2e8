#include "platform/db/ado/Ado.h"
#include "shared/GenericTools.h"

namespace GenericTools {

void CloseQuietly(std::shared_ptr<fu::ado::Recordset>& Rs, std::shared_ptr<fu::ado::Connection>& Conn) {
    try {
        CloseObject(Rs);
    } catch (...) {
    }
    try {
        CloseObject(Conn);
    } catch (...) {
    }
}

}  // namespace GenericTools
