#include "shell/AdminServices.h"

#include <memory>

#include "platform/db/ado/Ado.h"
#include "platform/system/RuntimeError.h"
#include "platform/system/TextCase.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/TollbrakenGlobals.h"

namespace AdminServices {
namespace {

struct Closer {
    std::shared_ptr<fu::ado::Recordset>& rs;
    std::shared_ptr<fu::ado::Connection>& conn;
    ~Closer() {
        try {
            if (rs && rs->State() == fu::ado::adStateOpen) rs->Close();
            if (conn && conn->State() == fu::ado::adStateOpen) conn->Close();
        } catch (...) {
        }
    }
};

}  // namespace

bool OtherActiveAdministratorExists(long userId, bool& reached) {
    reached = false;
    std::shared_ptr<fu::ado::Connection> conn;
    std::shared_ptr<fu::ado::Recordset> rs;
    Closer closer{rs, conn};
    conn = std::make_shared<fu::ado::Connection>();
    if (!GenericADO::OpenConnection(conn, TollbrakenGlobals::UsersConnect, false)) return false;
    rs = std::make_shared<fu::ado::Recordset>();
    try {
        // Other users are told apart by their key: a name can be shared, or being changed.
        rs->Open(
            "SELECT * FROM [Application User List] WHERE [Allow Access] = TRUE AND [Administrator] = TRUE AND [ID] "
            "<> " +
                std::to_string(userId),
            conn, fu::ado::adOpenForwardOnly, fu::ado::adLockReadOnly);
        reached = true;
        return !rs->Eof();
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
        return false;
    }
}

bool NameTakenElsewhere(const std::string& table, const std::string& nameField, const std::string& name, long id,
                        bool& reached) {
    reached = false;
    std::shared_ptr<fu::ado::Connection> conn;
    std::shared_ptr<fu::ado::Recordset> rs;
    Closer closer{rs, conn};
    conn = std::make_shared<fu::ado::Connection>();
    if (!GenericADO::OpenConnection(conn, TollbrakenGlobals::UsersConnect, false)) return false;
    rs = std::make_shared<fu::ado::Recordset>();
    try {
        rs->Open(
            "SELECT [ID] FROM [" + table + "] WHERE UCase([" + nameField + "]) = ? AND [ID] <> " + std::to_string(id),
            conn, fu::ado::adOpenForwardOnly, fu::ado::adLockReadOnly, fu::ado::adOptionUnspecified,
            {fu::db::Variant(fu::sys::upperCase(name))});
        reached = true;
        return !rs->Eof();
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
        return false;
    }
}

}  // namespace AdminServices
