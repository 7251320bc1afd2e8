#include "platform/forms/DaoDataControl.h"

#include <algorithm>

#include "platform/db/Session.h"
#include "platform/db/dao/DBEngine.h"
#include "platform/db/dao/Database.h"
#include "platform/db/dao/Recordset.h"
#include "platform/db/dao/Workspace.h"

namespace fu::forms {
namespace {

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

DaoDataControl::DaoDataControl(QWidget* parent, const std::string& name) : DataControl(parent, name) {}

DaoDataControl::~DaoDataControl() {
    recordset_.reset();
    if (database_ && database_.use_count() == 1 && database_->isOpen()) {
        try {
            database_->Close();
        } catch (const fu::sys::RuntimeError&) {
            // closing gives its locks back in any case
        }
    }
}

void DaoDataControl::openRecordset() {
    if (!database_ || !database_->isOpen() || databaseName_ != openedWith_) {
        recordset_.reset();
        database_.reset();
        database_ = fu::dao::DBEngine().Workspaces(0)->OpenDatabase(databaseName_, exclusive_, readOnly_);
        openedWith_ = databaseName_;
    }
    recordset_.reset();
    if (RecordSource().empty()) return;
    const int type = recordsetType_ == fu::dao::dbOpenTable ? 0 : recordsetType_;
    const std::string source = type == 0 ? RecordSource() : recordSql();
    recordset_ = database_->OpenRecordset(source, type, readOnly_ ? fu::dao::dbReadOnly : 0);
}

long DaoDataControl::RecordCount() {
    return recordset_ && recordset_->isOpen() ? recordset_->RecordCount() : 0;
}

void DaoDataControl::closeRecordset() { recordset_.reset(); }

fu::db::Session* DaoDataControl::session() {
    if (!database_ || !database_->isOpen()) return nullptr;
    return &database_->session();
}

int DaoDataControl::fieldIndex(const std::string& field) const {
    if (!recordset_ || !recordset_->isOpen()) return -1;
    const int n = recordset_->FieldCount();
    for (int i = 0; i < n; ++i)
        if (sameName(recordset_->column(i).name, field)) return i;
    for (int i = 0; i < n; ++i) {
        const auto& c = recordset_->column(i);
        if (!c.table.empty() && sameName(c.table + "." + c.column, field)) return i;
    }
    return -1;
}

bool DaoDataControl::editPending() {
    return recordset_ && recordset_->isOpen() && recordset_->EditMode() != fu::dao::dbEditNone;
}

bool DaoDataControl::hasCurrentRow() {
    if (!recordset_ || !recordset_->isOpen()) return false;
    return editPending() || (!recordset_->Eof() && !recordset_->Bof());
}

std::optional<fu::db::Variant> DaoDataControl::currentValue(const std::string& field) {
    const int i = fieldIndex(field);
    if (i < 0 || !hasCurrentRow()) return std::nullopt;
    try {
        return recordset_->fieldValue(i);
    } catch (const fu::sys::RuntimeError&) {
        return std::nullopt;  // the row was deleted since: the box shows nothing
    }
}

std::optional<fu::db::JetType> DaoDataControl::fieldType(const std::string& field) {
    const int i = fieldIndex(field);
    if (i < 0) return std::nullopt;
    return recordset_->column(i).type;
}

void DaoDataControl::setValue(const std::string& field, const fu::db::Variant& value) {
    const int i = fieldIndex(field);
    if (i < 0) fu::db::raise(fu::db::ErrorCode::NoSuchField, {field});
    recordset_->Fields(i).setValue(value);
}

}  // namespace fu::forms
