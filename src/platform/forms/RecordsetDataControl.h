#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/forms/DataControl.h"

namespace fu::forms {

// What the ADO and the DAO data control do alike with the recordset of their last
// Refresh (Rs, the interface's recordset): its row count, the current row and its
// fields for bound controls, the pending edit. Each control says only how its kind of
// recordset tells that it is open and that an edit is pending. The members are
// compiled once for each kind, beside its control.
template <class Rs>
class RecordsetDataControl : public DataControl {
public:
    using DataControl::DataControl;

    // The recordset of the last Refresh; nullptr before the first one and after a
    // failed one.
    std::shared_ptr<Rs> Recordset() const { return recordset_; }

    long RecordCount() override;
    long RecordCountUpTo(long limit) override;
    bool hasCurrentRow() override;
    std::optional<fu::db::Variant> currentValue(const std::string& field) override;
    std::optional<fu::db::JetType> fieldType(const std::string& field) override;
    bool editPending() override;

protected:
    void closeRecordset() override { recordset_.reset(); }
    virtual bool isOpen(const Rs& rs) const = 0;
    virtual bool editing(const Rs& rs) const = 0;
    // The column of field in the open recordset: the name first (case aside), then
    // "Table.Field" of a joined column; -1 when there is none.
    int fieldIndex(const std::string& field) const;

    std::shared_ptr<Rs> recordset_;
};

}  // namespace fu::forms
