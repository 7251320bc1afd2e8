#include "shared/AdoDetailForm.h"

#include "platform/db/TransactionScope.h"
#include "platform/db/ado/Ado.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Services.h"
#include "platform/system/RuntimeError.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

AdoDetailForm::~AdoDetailForm() { CloseRecordQuietly(); }

std::string& AdoDetailForm::ConnectString() const { return TollbrakenGlobals::MainConnect; }

std::shared_ptr<fu::ado::Recordset> AdoDetailForm::OpenRecordSource(const std::string& sql) {
    if (!conn_ || conn_->State() != fu::ado::adStateOpen) {
        conn_ = std::make_shared<fu::ado::Connection>();
        if (!GenericADO::OpenConnection(conn_, ConnectString(), false)) return nullptr;
    }
    auto rs = std::make_shared<fu::ado::Recordset>();
    rs->setCursorLocation(fu::ado::adUseServer);
    rs->setCacheSize(1);
    rs->Open(sql, conn_, fu::ado::adOpenKeyset, fu::ado::adLockPessimistic);
    return rs;
}

// False when the database could not be reached (reported already); found tells
// whether the row is there.
bool AdoDetailForm::selectRow(bool& found) {
    if (rs_ && rs_->State() == fu::ado::adStateOpen) rs_->Close();
    rs_ = OpenRecordSource(RecordSql(DataID));
    found = rs_ && !rs_->Eof();
    return rs_ != nullptr;
}

bool AdoDetailForm::writePlaceholder() {
    const bool jet = TollbrakenGlobals::IsAccessDB;
    auto conn = rs_->ActiveConnection();
    {
        fu::db::TransactionScope transaction(*conn);
        if (!GenericADO::AdoAutoAddRS(*rs_)) return false;
        SetNeutralValues(*rs_);
        if (!GenericADO::AdoUpdate(*rs_, false, jet)) {
            GenericADO::AdoCancelUpdate(*rs_);
            return false;
        }
        DataID = static_cast<long>(rs_->Fields("ID").Value().toLong());
        transaction.commit();
    }
    GenericADO::RefreshJetCache(conn, jet);
    return true;
}

void AdoDetailForm::FirstActivation() {
    try {
        setScreenPointer(PointerHourglass);
        bool found = false;
        bool reached = selectRow(found);
        if (reached && AddMode) {
            // The placeholder row gives the record its ID before the user types anything.
            reached = writePlaceholder() && selectRow(found);
        }
        if (!RecordSelected(reached, found)) return;
        const int lock = GenericADO::CheckRecordLock(rs_->Fields(LockField()), true, *rs_->ActiveConnection());
        if (lock == 2) {
            AbandonRecord();
            return;
        }
        if (lock == 1) {
            if (okButton()) okButton()->setVisible(false);
            GenericTools::DisableEditControls(*this);
        }
        if (okUsable()) {
            held_ = rs_->ActiveConnection();
            held_->BeginTrans();
        }
        ShowRecord(*rs_);
    } catch (const fu::sys::RuntimeError& e) {
        AbandonRecord(e);
    }
}

void AdoDetailForm::endHeld(bool commit) {
    if (!held_) return;
    // A commit that fails (the record's lock lost, say) keeps the transaction: the window
    // stays as it was, and Cancel rolls it back.
    if (commit) held_->CommitTrans();
    auto conn = std::move(held_);
    held_ = nullptr;
    if (commit)
        GenericADO::RefreshJetCache(conn, TollbrakenGlobals::IsAccessDB);
    else
        conn->RollbackTrans();
}

void AdoDetailForm::OKButton_Click() {
    if (!rs_ || !okUsable()) return;
    const bool saved = Reported([this] {
        if (!ValidateFields()) return false;
        StoreFields(*rs_);
        StampAudit(
            [this](const std::string& field, const fu::db::Variant& value) { rs_->Fields(field).setValue(value); });
        // A save that failed commits nothing and keeps the window, and the user's edits.
        if (!GenericADO::AdoUpdate(*rs_, false, TollbrakenGlobals::IsAccessDB)) return false;
        endHeld(true);
        CloseRecord();
        return true;
    });
    if (saved) Unload();
}

void AdoDetailForm::CancelButton_Click() {
    Reported([this] {
        if (rs_ && rs_->State() == fu::ado::adStateOpen) {
            if (AddMode) {
                // The entries of a save that was given up are not saved on the way out.
                if (rs_->EditMode() != fu::ado::adEditNone) rs_->CancelUpdate();
                rs_->Move(0);
                GenericADO::AdoDelete(*rs_, false, TollbrakenGlobals::IsAccessDB);
                endHeld(true);
            } else if (okUsable()) {
                GenericADO::AdoCancelUpdate(*rs_);
                endHeld(false);
            }
        }
        CloseRecord();
        return true;
    });
    Unload();
}

void AdoDetailForm::CloseRecord() {
    // A window unloaded in the middle of an edit gives the edit up.
    if (rs_ && rs_->State() == fu::ado::adStateOpen && rs_->EditMode() != fu::ado::adEditNone) rs_->CancelUpdate();
    endHeld(false);
    if (rs_ && rs_->State() == fu::ado::adStateOpen) rs_->Close();
    rs_.reset();
    if (conn_ && conn_->State() == fu::ado::adStateOpen) conn_->Close();
    conn_.reset();
}
