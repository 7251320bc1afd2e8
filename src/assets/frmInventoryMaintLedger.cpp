// The asset window's two operations on the asset's whole history: giving the asset a new
// Asset ID, and taking its posted transactions out of the cost roll-ups.
#include <optional>
#include <vector>

#include "assets/AssetRename.h"
#include "assets/frmInventoryMaint.h"
#include "platform/db/ado/Ado.h"
#include "platform/db/dao/Dao.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/system/RuntimeError.h"
#include "platform/system/TextLength.h"
#include "shared/GenericADO.h"
#include "shared/GenericDAO.h"
#include "shared/GenericTools.h"
#include "shared/KDGlobals.h"
#include "shared/LockWait.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

namespace {

constexpr const char* kNotRenamed = "\n\nThe Asset ID was not changed.";

// A rename never waits on a lock: it holds the rows it has rewritten so far, and the
// workstation holding the next one may be waiting for one of those. It says who holds
// the row and leaves everything as it was.
void reportRenameFailure(const fu::sys::RuntimeError& e) {
    if (LockWait::HeldByThisProgram(e))
        MsgBox(LockWait::kOwnLockMessage, MbExclamation);
    else if (LockWait::IsLockConflict(e))
        MsgBox(e.description() + kNotRenamed, MbExclamation);
    else
        MsgBox("Error #" + std::to_string(e.number()) + "\n" + e.description() + kNotRenamed, MbCritical);
}

}  // namespace

// ---------------------------------------------------------------- Rename

void frmInventoryMaint::cmdRename_Click() {
    if (!recordReady_ || ReadOnly() || AddMode) return;
    if (!ValidateAsset()) return;
    // Saved and let go: the rename rewrites the asset's own row as well.
    if (!AddAsset()) return;
    const std::string oldId = AssetText->Text();
    const std::string newId = InputBox("Enter New Asset ID:");
    std::optional<HourglassScope> hourglass;
    if (newId.empty()) {
        MsgBox("Rename cancelled. No new ID given.", MbInformation);
    } else if (acceptNewAssetId(newId)) {
        hourglass.emplace();
        try {
            GenericTools::AdoObjects r;
            r.conn = std::make_shared<fu::ado::Connection>();
            if (GenericADO::OpenConnection(r.conn, TollbrakenGlobals::MainConnect, false)) {
                Assets::RewriteAssetId(*r.conn, oldId, newId);
                GenericADO::RefreshJetCache(r.conn, TollbrakenGlobals::IsAccessDB);
            }
        } catch (const fu::sys::RuntimeError& e) {
            reportRenameFailure(e);
        }
    }
    // On every path the asset is read again by its ID: under the new Asset ID, or the
    // old one after a refusal or failure.
    reloadAfterRename();
}

// The new ID is stored as typed; what the database would refuse part-way through (a
// text wider than the narrowest column) and the key the window keeps for "no asset"
// are refused before anything is written, as is an ID another asset has.
bool frmInventoryMaint::acceptNewAssetId(const std::string& newId) {
    if (newId == kNoAssetKey) {
        MsgBox(kUniqueAssetIdMessage, MbInformation);
        return false;
    }
    if (Assets::HasBlankAtAnEnd(newId)) {
        MsgBox("The new Asset ID cannot begin or end with a blank.", MbInformation);
        return false;
    }
    try {
        GenericTools::AdoObjects r;
        r.conn = std::make_shared<fu::ado::Connection>();
        if (!GenericADO::OpenConnection(r.conn, TollbrakenGlobals::MainConnect, false)) return false;
        const int width = Assets::AssetIdWidth(*r.conn);
        if (fu::sys::characterCount(newId) > static_cast<std::size_t>(width)) {
            MsgBox("The new Asset ID is too long. An Asset ID has at most " + std::to_string(width) + " characters.",
                   MbInformation);
            return false;
        }
        // The engine compares text without regard to case: the asset's own ID in other
        // letters is in use too.
        r.rs = std::make_shared<fu::ado::Recordset>();
        r.rs->Open("SELECT * FROM Vehicles WHERE [Asset ID] = '" + GenericTools::SqlQuote(newId) + "'", r.conn,
                   fu::ado::adOpenForwardOnly, fu::ado::adLockReadOnly);
        if (!r.rs->Eof()) {
            MsgBox("The new Asset ID is already in use.", MbInformation);
            return false;
        }
        if (Assets::CostRollUpsHold(*r.conn, newId)) {
            MsgBox("The new Asset ID still has the cost totals of a removed asset. Choose another Asset ID.",
                   MbInformation);
            return false;
        }
    } catch (const fu::sys::RuntimeError& e) {
        reportRenameFailure(e);
        return false;
    }
    return true;
}

void frmInventoryMaint::reloadAfterRename() {
    ResetWindowState(false);
    AddMode = false;
    Form_Activate();
}

// ---------------------------------------------------------------- Unpost

void frmInventoryMaint::cmdUnpost_Click() {
    if (!recordReady_ || ReadOnly()) return;
    HourglassScope hourglass;
    try {
        // The unposting's own workspace and database, closed however the loop ends.
        GenericTools::DaoObjects dao;
        if (!GenericDAO::OpenDatabaseRetry(TollbrakenGlobals::MainDBPath, false, dao)) return;
        fu::dao::Database& db = *dao.db;
        const std::string select = "SELECT * FROM [Maintenance Transactions] WHERE [Asset ID] = '" +
                                   GenericTools::SqlQuote(assetKey()) + "' ORDER BY [ID]";
        // The posted rows as they were read, in the order they were entered (so are any
        // messages); each is looked at again under its lock, so one another workstation
        // unposted meanwhile is passed over.
        std::vector<long> posted;
        {
            auto rs = db.OpenRecordset(select, fu::dao::dbOpenSnapshot);
            for (; !rs->Eof(); rs->MoveNext())
                if (!rs->Fields("When Posted").Value().isNull())
                    posted.push_back(static_cast<long>(rs->Fields("ID").Value().toLong()));
            rs->Close();
        }
        for (const long id : posted) {
            // It shows its own messages, "Unable to unpost transaction." included.
            bool unposted = false;
            KDGlobals::UnpostTransaction(db.session(), id, unposted);
        }
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
    }
    // The grids show the cleared stamps; the asset's own edit goes on.
    Form_Activate();
}
