#include "shared/DaoDetailForm.h"

#include "platform/db/dao/Database.h"
#include "platform/db/dao/Recordset.h"
#include "platform/db/dao/Workspace.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/system/RuntimeError.h"
#include "shared/GenericDAO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsWindows.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

DaoDetailForm::~DaoDetailForm() {
    try {
        closeRecord();
    } catch (...) {
    }
}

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
                DataID = static_cast<long>(rs_->value("ID").toLong());
                written = GenericDAO::DaoUpdate(*rs_);
                if (!written) rs_->CancelUpdate();
            }
            reached = written && selectRow(found);
        }
        setScreenPointer(PointerDefault);
        if (!reached) {
            setRecordLoaded(false);
            Unload();
            return;
        }
        if (!found) {
            ShowVanished(DataID);
            setRecordLoaded(false);
            Unload();
            return;
        }
        int err = 0;
        GenericDAO::DaoEditPrompt(*rs_, err);
        if (err != 0) {
            MsgBox("This record is currently being updated elsewhere.\nYou will not be able to change this record now.",
                   MbExclamation);
            if (okButton()) okButton()->setVisible(false);
        }
        ShowRecord(*rs_);
    } catch (const fu::sys::RuntimeError& e) {
        setScreenPointer(PointerDefault);
        GenericTools::ReportError(e);
        setRecordLoaded(false);
        Unload();
    }
}

void DaoDetailForm::OKButton_Click() {
    if (!rs_) return;
    try {
        if (!ValidateFields()) return;
        StoreFields(*rs_);
        const AuditFields audit = Audit();
        const fu::db::Variant user(TollbrakenGlobals::CurrentUserName);
        const fu::db::Variant now(Now());
        if (AddMode) {
            if (!audit.createdBy.empty()) rs_->Fields(audit.createdBy).setValue(user);
            if (!audit.dateCreated.empty()) rs_->Fields(audit.dateCreated).setValue(now);
        } else {
            if (!audit.updatedBy.empty()) rs_->Fields(audit.updatedBy).setValue(user);
            if (!audit.lastUpdated.empty()) rs_->Fields(audit.lastUpdated).setValue(now);
        }
        // A save that failed keeps the window, and the user's edits, for a correction.
        if (!GenericDAO::DaoUpdate(*rs_)) return;
        closeRecord();
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
        return;
    }
    Unload();
}

void DaoDetailForm::CancelButton_Click() {
    try {
        if (rs_) {
            if (AddMode) {
                if (rs_->EditMode() != fu::dao::dbEditNone) rs_->CancelUpdate();
                GenericDAO::DaoDelete(*rs_);
            } else if (okUsable() && rs_->EditMode() != fu::dao::dbEditNone) {
                rs_->CancelUpdate();
            }
        }
        closeRecord();
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
    }
    Unload();
}

void DaoDetailForm::Form_Unload(bool&) {
    try {
        closeRecord();
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
    }
}

void DaoDetailForm::closeRecord() {
    if (rs_ && rs_->isOpen() && rs_->EditMode() != fu::dao::dbEditNone) rs_->CancelUpdate();
    GenericTools::CloseObjects(rs_, db_, ws_);
}
