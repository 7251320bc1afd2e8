/*
 * Opens and keeps the DAO database for a data control, then opens its recordset from RecordSource
 * for the shared RecordsetDataControl code. openRecordset reuses the database while it is open on
 * the same DatabaseName and drops the old recordset before opening the new one. The destructor
 * closes the database only when no other holder of its shared pointer remains.
 */
#include "platform/forms/DaoDataControl.h"

#include "platform/db/Session.h"
#include "platform/db/dao/DBEngine.h"
#include "platform/db/dao/Database.h"
#include "platform/db/dao/Recordset.h"
#include "platform/db/dao/Workspace.h"
#include "platform/forms/RecordsetDataControlImpl.h"

namespace fu::forms {

template class RecordsetDataControl<fu::dao::Recordset>;

DaoDataControl::DaoDataControl(QWidget* parent, const std::string& name) : RecordsetDataControl(parent, name) {}

DaoDataControl::~DaoDataControl() {
    // The recordset is dropped before its database is closed.
    recordset_.reset();
    // use_count() == 1: nobody who took Database() still holds it, so closing it cannot pull it
    // from under them.
    if (database_ && database_.use_count() == 1 && database_->isOpen()) {
        try {
            database_->Close();
        } catch (const fu::sys::RuntimeError&) {
            // closing gives its locks back in any case
        }
    }
}

void DaoDataControl::openRecordset() {
    // The database is reopened when there is none, it was closed, or DatabaseName changed since it
    // was opened.
    if (!database_ || !database_->isOpen() || databaseName_ != openedWith_) {
        recordset_.reset();
        database_.reset();
        database_ = fu::dao::DBEngine().Workspaces(0)->OpenDatabase(databaseName_, exclusive_, readOnly_);
        openedWith_ = databaseName_;
    }
    recordset_.reset();
    if (RecordSource().empty()) return;
    // Only type 0 takes the bare RecordSource; any other type runs recordSql(), which turns a bare
    // table name into a SELECT.
    const int type = recordsetType_ == fu::dao::dbOpenTable ? 0 : recordsetType_;
    const std::string source = type == 0 ? RecordSource() : recordSql();
    recordset_ = database_->OpenRecordset(source, type, readOnly_ ? fu::dao::dbReadOnly : 0);
}

fu::db::Session* DaoDataControl::session() {
    if (!database_ || !database_->isOpen()) return nullptr;
    return &database_->session();
}

bool DaoDataControl::isOpen(const fu::dao::Recordset& rs) const { return rs.isOpen(); }

bool DaoDataControl::editing(const fu::dao::Recordset& rs) const { return rs.EditMode() != fu::dao::dbEditNone; }

void DaoDataControl::setValue(const std::string& field, const fu::db::Variant& value) {
    const int i = fieldIndex(field);
    // A name fieldIndex cannot find is raised as NoSuchField, with the name.
    if (i < 0) fu::db::raise(fu::db::ErrorCode::NoSuchField, {field});
    recordset_->Fields(i).setValue(value);
}

}  // namespace fu::forms
