#include <memory>
#include <string>

#include "platform/db/dao/Database.h"
#include "platform/db/dao/Recordset.h"
#include "platform/db/dao/Workspace.h"
#include "platform/system/RuntimeError.h"
#include "shared/GenericDAO.h"
#include "shared/GenericTools.h"
#include "shared/KDGlobals.h"
#include "shared/TollbrakenGlobals.h"

namespace KDGlobals {
namespace {

constexpr const char* kParametersRow = "SELECT * FROM [Parameters] WHERE [ID] = 1";

// Opens the main database read-only, reads the settings row and hands it to `read`
// (nullptr when the table has no such row); closes everything before returning.
// False when the database could not be opened or the read failed (reported then).
template <class Read>
bool readParametersRow(Read read) {
    std::shared_ptr<fu::dao::Workspace> ws;
    std::shared_ptr<fu::dao::Database> db;
    std::shared_ptr<fu::dao::Recordset> rs;
    std::string path = TollbrakenGlobals::MainDBPath;
    if (!GenericDAO::OpenDatabaseRetry(path, true, TollbrakenGlobals::DBUserID, TollbrakenGlobals::DBPassword, ws, db))
        return false;
    bool ok = true;
    try {
        rs = db->OpenRecordset(kParametersRow, fu::dao::dbOpenDynaset, fu::dao::dbReadOnly);
        read(rs->Eof() ? nullptr : rs.get());
    } catch (const fu::sys::RuntimeError& e) {
        ok = false;
        GenericTools::CloseObjects(rs, db, ws);
        GenericTools::ReportError(e);
        return ok;
    }
    GenericTools::CloseObjects(rs, db, ws);
    return ok;
}

}  // namespace

bool IsInternalFuelAvailable() {
    bool available = false;
    readParametersRow([&](fu::dao::Recordset* row) {
        if (!row) return;
        const auto v = row->value("Internal_Fuel_Available");
        available = !v.isNull() && v.toBool();
    });
    return available;
}

long GetDeletedInventoryID() {
    long id = 0;
    readParametersRow([&](fu::dao::Recordset* row) {
        if (!row) return;
        const auto v = row->value("Deleted Inventory ID");
        if (!v.isNull()) id = static_cast<long>(v.toLong());
    });
    return id;
}

fu::sys::DateTime GetTransactionCloseOutDate() {
    const auto noLimit = fu::sys::DateTime::fromParts(1800, 1, 1);
    fu::sys::DateTime closeOut = noLimit;
    readParametersRow([&](fu::dao::Recordset* row) {
        if (!row) return;
        const auto v = row->value("Transaction Close Out Date");
        if (v.kind() == fu::db::Variant::Kind::Date) {
            closeOut = v.toDate();
        } else if (v.kind() == fu::db::Variant::Kind::Text) {
            // A date kept as text counts when it reads as a date; anything else is no date.
            if (auto d = GenericTools::ParseTypedDate(v.toText())) closeOut = *d;
        }
    });
    return closeOut;
}

}  // namespace KDGlobals
