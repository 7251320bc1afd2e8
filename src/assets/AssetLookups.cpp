#include "assets/AssetLookups.h"

#include <memory>

#include "platform/db/ado/Ado.h"
#include "platform/system/RuntimeError.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/TollbrakenGlobals.h"

namespace Assets {
namespace {

// Runs reader on the Parameters row, or returns fallback when it cannot be read (with
// *unreachable set, where given, when the database could not be opened).
template <class T, class F>
T withParameters(T fallback, F reader, bool* unreachable = nullptr) {
    GenericTools::AdoObjects objects;
    auto& conn = objects.conn;
    auto& rs = objects.rs;
    conn = std::make_shared<fu::ado::Connection>();
    try {
        if (!GenericADO::OpenConnection(conn, TollbrakenGlobals::MainConnect, false)) {
            if (unreachable) *unreachable = true;
            return fallback;
        }
        rs = std::make_shared<fu::ado::Recordset>();
        rs->Open("SELECT * FROM [Parameters] WHERE ID = 1", conn, fu::ado::adOpenKeyset, fu::ado::adLockReadOnly);
        return rs->Eof() ? fallback : reader(*rs);
    } catch (const fu::sys::RuntimeError&) {
        return fallback;
    }
}

}  // namespace

std::optional<bool> ReadInternalFuelAvailable(bool* unreachable) {
    return withParameters<std::optional<bool>>(
        std::nullopt,
        [](fu::ado::Recordset& rs) -> std::optional<bool> {
            const fu::db::Variant v = rs.Fields("Internal_Fuel_Available").Value();
            return !v.isNull() && v.toBool();
        },
        unreachable);
}

}  // namespace Assets
