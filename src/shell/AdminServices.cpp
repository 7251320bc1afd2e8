#include "shell/AdminServices.h"

#include <memory>
#include <vector>

#include "platform/db/ado/Ado.h"
#include "platform/system/RuntimeError.h"
#include "platform/system/TextCase.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/TollbrakenGlobals.h"

namespace AdminServices {
namespace {

// Whether the query finds a row in the users database, on a connection of its own; the
// values reach it only as parameters. reached is false (and the failure reported) when
// the database could not be read.
bool anyRow(const std::string& sql, const std::vector<fu::db::Variant>& values, bool& reached) {
    reached = false;
    GenericTools::AdoObjects objects;
    objects.conn = std::make_shared<fu::ado::Connection>();
    if (!GenericADO::OpenConnection(objects.conn, TollbrakenGlobals::UsersConnect, false)) return false;
    objects.rs = std::make_shared<fu::ado::Recordset>();
    try {
        objects.rs->Open(sql, objects.conn, fu::ado::adOpenForwardOnly, fu::ado::adLockReadOnly,
                         fu::ado::adOptionUnspecified, values);
        reached = true;
        return !objects.rs->Eof();
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
        return false;
    }
}

}  // namespace

bool OtherActiveAdministratorExists(long userId, bool& reached) {
    // Other users are told apart by their key: a name can be shared, or being changed.
    return anyRow(
        "SELECT * FROM [Application User List] WHERE [Allow Access] = TRUE AND [Administrator] = TRUE AND [ID] <> " +
            std::to_string(userId),
        {}, reached);
}

bool NameTakenElsewhere(const std::string& table, const std::string& nameField, const std::string& name, long id,
                        bool& reached) {
    return anyRow(
        "SELECT [ID] FROM [" + table + "] WHERE UCase([" + nameField + "]) = ? AND [ID] <> " + std::to_string(id),
        {fu::db::Variant(fu::sys::upperCase(name))}, reached);
}

}  // namespace AdminServices
