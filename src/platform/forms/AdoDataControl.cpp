#include "platform/forms/AdoDataControl.h"

#include "platform/db/Errors.h"
#include "platform/db/ado/AdoError.h"
#include "platform/db/ado/Connection.h"
#include "platform/db/ado/ConnectionString.h"
#include "platform/db/ado/Recordset.h"
#include "platform/forms/RecordsetDataControlImpl.h"

namespace fu::forms {

template class RecordsetDataControl<fu::ado::Recordset>;

AdoDataControl::AdoDataControl(QWidget* parent, const std::string& name) : RecordsetDataControl(parent, name) {}

AdoDataControl::~AdoDataControl() {
    recordset_.reset();
    connection_.reset();  // a transaction still held rolls back when the last reference goes
}

std::string AdoDataControl::makeConnectText() const {
    fu::ado::ConnectionString cs(connectionString_);
    if (!cs.has("Mode")) {
        if (mode_ == adModeShareDenyNone)
            cs.set("Mode", "Share Deny None");
        else if (mode_ == adModeShareExclusive)
            cs.set("Mode", "Share Exclusive");
        else if (mode_ == adModeRead)
            cs.set("Mode", "Read");
    }
    return cs.text();
}

void AdoDataControl::openRecordset() {
    // A list refreshes on the same connection string over and over: its connection stays
    // while neither the string nor the mode has changed.
    if (!connection_ || connection_->State() != fu::ado::adStateOpen || connectionString_ != openedFrom_ ||
        mode_ != openedMode_) {
        recordset_.reset();
        auto c = std::make_shared<fu::ado::Connection>();
        c->setConnectionTimeout(connectionTimeout_);
        c->setCommandTimeout(commandTimeout_);
        c->Open(makeConnectText());
        connection_ = std::move(c);
        openedFrom_ = connectionString_;
        openedMode_ = mode_;
    } else {
        connection_->setCommandTimeout(commandTimeout_);
    }
    // The previous recordset is dropped, not closed: window code that kept it may
    // still finish with it; otherwise it closes (and lets its edit go) now.
    recordset_.reset();
    if (RecordSource().empty()) return;
    auto rs = std::make_shared<fu::ado::Recordset>();
    rs->setCursorLocation(fu::ado::adUseServer);
    rs->setCacheSize(cacheSize_);
    rs->Open(RecordSource(), connection_, cursorType_, lockType_,
             commandType_ == fu::ado::adCmdTable ? fu::ado::adCmdTable : fu::ado::adCmdText);
    recordset_ = std::move(rs);
}

fu::db::Session* AdoDataControl::session() {
    if (!connection_ || connection_->State() != fu::ado::adStateOpen) return nullptr;
    return &connection_->session();
}

std::optional<fu::db::Cursor> AdoDataControl::cursorOf(const std::string& sql) {
    return recordset_ ? recordset_->cursorOf(sql) : std::nullopt;
}

bool AdoDataControl::isOpen(const fu::ado::Recordset& rs) const { return rs.State() == fu::ado::adStateOpen; }

bool AdoDataControl::editing(const fu::ado::Recordset& rs) const { return rs.EditMode() != fu::ado::adEditNone; }

void AdoDataControl::setValue(const std::string& field, const fu::db::Variant& value) {
    const int i = fieldIndex(field);
    if (i < 0) {
        throw fu::ado::AdoError(
            fu::ado::adErrItemNotFound, fu::ado::adErrItemNotFound,
            "Item cannot be found in the collection corresponding to the requested name or ordinal.");
    }
    recordset_->Fields(i).setValue(value);
}

long AdoDataControl::errorNumber(const fu::sys::RuntimeError& e) const {
    return fu::ado::AdoError::fromRuntime(e).number();
}

}  // namespace fu::forms
