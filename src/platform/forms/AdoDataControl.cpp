#include "platform/forms/AdoDataControl.h"

#include <algorithm>

#include "platform/db/Errors.h"
#include "platform/db/ado/AdoError.h"
#include "platform/db/ado/Connection.h"
#include "platform/db/ado/ConnectionString.h"
#include "platform/db/ado/Recordset.h"

namespace fu::forms {
namespace {

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

AdoDataControl::AdoDataControl(QWidget* parent, const std::string& name) : DataControl(parent, name) {}

AdoDataControl::~AdoDataControl() {
    recordset_.reset();
    connection_.reset();  // a transaction still held rolls back when the last reference goes
}

std::string AdoDataControl::connectText() const {
    fu::ado::ConnectionString cs(connectionString_);
    if (!cs.has("Mode")) {
        if (mode_ == adModeShareDenyNone) cs.set("Mode", "Share Deny None");
        else if (mode_ == adModeShareExclusive) cs.set("Mode", "Share Exclusive");
        else if (mode_ == adModeRead) cs.set("Mode", "Read");
    }
    return cs.text();
}

void AdoDataControl::openRecordset() {
    const std::string text = connectText();
    if (!connection_ || connection_->State() != fu::ado::adStateOpen || text != openedWith_) {
        recordset_.reset();
        auto c = std::make_shared<fu::ado::Connection>();
        c->setConnectionTimeout(connectionTimeout_);
        c->setCommandTimeout(commandTimeout_);
        c->Open(text);
        connection_ = std::move(c);
        openedWith_ = text;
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

long AdoDataControl::RecordCount() {
    return recordset_ && recordset_->State() == fu::ado::adStateOpen ? recordset_->RecordCount() : 0;
}

void AdoDataControl::closeRecordset() { recordset_.reset(); }

fu::db::Session* AdoDataControl::session() {
    if (!connection_ || connection_->State() != fu::ado::adStateOpen) return nullptr;
    return &connection_->session();
}

int AdoDataControl::fieldIndex(const std::string& field) const {
    if (!recordset_ || recordset_->State() != fu::ado::adStateOpen) return -1;
    const int n = recordset_->FieldCount();
    for (int i = 0; i < n; ++i)
        if (sameName(recordset_->column(i).name, field)) return i;
    for (int i = 0; i < n; ++i) {
        const auto& c = recordset_->column(i);
        if (!c.table.empty() && sameName(c.table + "." + c.column, field)) return i;
    }
    return -1;
}

bool AdoDataControl::hasCurrentRow() {
    if (!recordset_ || recordset_->State() != fu::ado::adStateOpen) return false;
    return editPending() || (!recordset_->Eof() && !recordset_->Bof());
}

bool AdoDataControl::editPending() {
    return recordset_ && recordset_->State() == fu::ado::adStateOpen && recordset_->EditMode() != fu::ado::adEditNone;
}

std::optional<fu::db::Variant> AdoDataControl::currentValue(const std::string& field) {
    const int i = fieldIndex(field);
    if (i < 0 || !hasCurrentRow()) return std::nullopt;
    try {
        return recordset_->fieldValue(i);
    } catch (const fu::sys::RuntimeError&) {
        return std::nullopt;  // the row was deleted since: the box shows nothing
    }
}

std::optional<fu::db::JetType> AdoDataControl::fieldType(const std::string& field) {
    const int i = fieldIndex(field);
    if (i < 0) return std::nullopt;
    return recordset_->column(i).type;
}

void AdoDataControl::setValue(const std::string& field, const fu::db::Variant& value) {
    const int i = fieldIndex(field);
    if (i < 0) {
        throw fu::ado::AdoError(fu::ado::adErrItemNotFound, fu::ado::adErrItemNotFound,
                                "Item cannot be found in the collection corresponding to the requested name or ordinal.");
    }
    recordset_->Fields(i).setValue(value);
}

long AdoDataControl::errorNumber(const fu::sys::RuntimeError& e) const {
    return fu::ado::AdoError::fromRuntime(e).number();
}

}  // namespace fu::forms
