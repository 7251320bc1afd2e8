#include "assets/AssetRemoval.h"

#include <vector>

#include "platform/db/TransactionScope.h"
#include "platform/db/ado/Ado.h"
#include "platform/system/RuntimeError.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/LockWait.h"
#include "shared/TollbrakenGlobals.h"

namespace Assets {
namespace {

// Takes the asset row's lock inside the removal's transaction by starting an edit of it,
// so that the Asset ID read afterwards is the one no other session can change before the
// commit. Another workstation's lock is waited out; a lock that a window of this program
// holds cannot go away while we wait and is reported at once.
bool lockAssetRow(fu::ado::Recordset& rs) {
    const LockWait::Policy policy{{}, LockWait::CheckOtherWorkstations()};
    return !LockWait::WaitOutLocks([&rs] { rs.Fields("Description").setValue(rs.Fields("Description").Value()); },
                                   policy, [](const fu::sys::RuntimeError& e) { GenericTools::ReportError(e); })
                .has_value();
}

}  // namespace

bool AssetHasRows(const std::shared_ptr<fu::ado::Connection>& conn, const std::string& table,
                  const std::string& assetId) {
    auto rs = std::make_shared<fu::ado::Recordset>();
    rs->Open("SELECT * FROM [" + table + "] WHERE [Asset ID] = '" + GenericTools::SqlQuote(assetId) + "'", conn,
             fu::ado::adOpenKeyset, fu::ado::adLockReadOnly);
    const bool any = !rs->Eof();
    GenericTools::CloseObject(rs);
    return any;
}

const std::vector<std::string>& RemovedChildTables() {
    static const std::vector<std::string> tables{"Odometer Entries", "Maintenance Schedule",
                                                 "Performed Scheduled Maintenance"};
    return tables;
}

RemovalOutcome RemoveAsset(long id, const RemovalNotices& notices) {
    const bool jet = TollbrakenGlobals::IsAccessDB;
    GenericTools::AdoObjects objects;
    objects.conn = std::make_shared<fu::ado::Connection>();
    if (!GenericADO::OpenConnection(objects.conn, TollbrakenGlobals::MainConnect, false))
        return RemovalOutcome::NotOpened;
    auto& conn = *objects.conn;
    objects.rs = std::make_shared<fu::ado::Recordset>();
    objects.rs->Open("SELECT * FROM [Vehicles] WHERE [ID] = " + std::to_string(id), objects.conn,
                     fu::ado::adOpenDynamic, fu::ado::adLockPessimistic);
    if (objects.rs->Eof()) {
        if (notices.vanished) notices.vanished();
        return RemovalOutcome::Vanished;
    }
    try {
        // Every way out short of the commit rolls the whole removal back.
        fu::db::TransactionScope transaction(conn);
        if (!lockAssetRow(*objects.rs)) return RemovalOutcome::RolledBack;
        // The Asset ID as the locked row holds it: a rename elsewhere cannot change it
        // any more, so the children removed are this asset's own.
        const fu::db::Variant held = objects.rs->Fields("Asset ID").Value();
        const std::string key = "'" + GenericTools::SqlQuote(held.isNull() ? "" : held.toText()) + "'";
        for (const std::string& table : RemovedChildTables()) {
            if (GenericADO::ExecuteSql(conn, "DELETE * FROM [" + table + "] WHERE [Asset ID] = " + key) != 0) {
                if (notices.childRowsKept) notices.childRowsKept(table);
                return RemovalOutcome::RolledBack;
            }
        }
        if (notices.beforeAssetRow) notices.beforeAssetRow();
        if (!GenericADO::AdoDelete(*objects.rs, false, jet)) return RemovalOutcome::RolledBack;
        GenericADO::RefreshJetCache(objects.conn, jet);
        transaction.commit();
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
        return RemovalOutcome::RolledBack;
    }
    return RemovalOutcome::Removed;
}

}  // namespace Assets
