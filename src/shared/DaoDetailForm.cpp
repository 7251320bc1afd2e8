/*
 * Carries a detail window whose row is held through the DAO-style interface from first activation
 * to close. FirstActivation selects the row through OpenRecordSource and RecordSql, writing a
 * placeholder first in add mode, then takes the row's lock through DaoRecordHold and shows it. OK
 * runs SaveRecord, and Cancel deletes the add-mode placeholder or cancels the pending edit. The
 * workspace, database and recordset members are shared by every step and released together by
 * CloseRecord.
 */
#include "shared/DaoDetailForm.h"

#include "platform/db/dao/Database.h"
#include "platform/db/dao/Recordset.h"
#include "platform/db/dao/Workspace.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/system/RuntimeError.h"
#include "shared/DaoRecordHold.h"
#include "shared/GenericDAO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsWindows.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

// The quiet variant swallows any exception, since a destructor must not throw.
DaoDetailForm::~DaoDetailForm() { CloseRecordQuietly(); }

std::string& DaoDetailForm::DatabasePath() const { return TollbrakenGlobals::MainDBPath; }

std::shared_ptr<fu::dao::Recordset> DaoDetailForm::OpenRecordSource(const std::string& sql) {
    if (!db_) {
        if (!GenericDAO::OpenDatabaseRetry(DatabasePath(), false, TollbrakenGlobals::DBUserID,
                                           TollbrakenGlobals::DBPassword, ws_, db_))
            return nullptr;
    }
    return db_->OpenRecordset(sql, fu::dao::dbOpenDynaset);
}

// False when the database could not be opened (reported already); found tells whether
// the row is there.
bool DaoDetailForm::selectRow(bool& found) {
    // Closing the earlier recordset matters in add mode, where the row is selected a second time
    // once the placeholder is written.
    if (rs_ && rs_->isOpen()) rs_->Close();
    rs_ = OpenRecordSource(RecordSql(DataID));
    found = rs_ && !rs_->Eof();
    return rs_ != nullptr;
}

void DaoDetailForm::FirstActivation() {
    try {
        setScreenPointer(PointerHourglass);
        bool found = false;
        bool reached = selectRow(found);
        if (reached && AddMode) {
            // The placeholder row gives the record its ID before the user types anything.
            bool written = GenericDAO::DaoAddNew(*rs_);
            if (written) {
                SetNeutralValues(*rs_);
                // The ID is taken before DaoUpdate so DataID names the placeholder, and the second
                // selectRow finds it by that ID.
                DataID = static_cast<long>(rs_->value("ID").toLong());
                written = GenericDAO::DaoUpdate(*rs_);
                // A failed update leaves the recordset in add mode, so the half-made row is
                // dropped before the window is abandoned.
                if (!written) rs_->CancelUpdate();
            }
            reached = written && selectRow(found);
        }
        if (!RecordSelected(reached, found)) return;
        if (ForReadingOnly()) {
            if (okButton()) okButton()->setVisible(false);
        } else if (!DaoRecordHold::TakeLock(*rs_)) {
            ShowHeldElsewhere();
        }
        ShowRecord(*rs_);
    } catch (const fu::sys::RuntimeError& e) {
        AbandonRecord(e);
    }
}

void DaoDetailForm::OKButton_Click() {
    if (SaveRecord()) Unload();
}

bool DaoDetailForm::SaveRecord() {
    if (!rs_) return false;
    // Reported turns a runtime error in any step into false, so OK keeps the window open in that
    // case too.
    return Reported([this] {
        if (!ValidateFields()) return false;
        StoreFields(*rs_);
        StampAudit(
            [this](const std::string& field, const fu::db::Variant& value) { rs_->Fields(field).setValue(value); });
        // A save that failed keeps the window, and the user's edits, for a correction.
        if (!GenericDAO::DaoUpdate(*rs_)) return false;
        CloseRecord();
        return true;
    });
}

void DaoDetailForm::CancelButton_Click() {
    Reported([this] {
        if (rs_) {
            if (AddMode) {
                DaoRecordHold::CancelEdit(*rs_);
                GenericDAO::DaoDelete(*rs_);
            } else if (okUsable()) {
                DaoRecordHold::CancelEdit(*rs_);
            }
        }
        CloseRecord();
        return true;
    });
    Unload();
}

void DaoDetailForm::CloseRecord() { DaoRecordHold::Close(rs_, db_, ws_); }
