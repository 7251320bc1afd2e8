#pragma once

// The members of RecordsetDataControl; included only where a control instantiates it.

#include <algorithm>
#include <cctype>

#include "platform/forms/RecordsetDataControl.h"
#include "platform/system/RuntimeError.h"

namespace fu::forms {

namespace recordset_control {

inline bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace recordset_control

template <class Rs>
long RecordsetDataControl<Rs>::RecordCount() {
    return recordset_ && isOpen(*recordset_) ? recordset_->RecordCount() : 0;
}

template <class Rs>
int RecordsetDataControl<Rs>::fieldIndex(const std::string& field) const {
    if (!recordset_ || !isOpen(*recordset_)) return -1;
    const int n = recordset_->FieldCount();
    for (int i = 0; i < n; ++i)
        if (recordset_control::sameName(recordset_->column(i).name, field)) return i;
    for (int i = 0; i < n; ++i) {
        const auto& c = recordset_->column(i);
        if (!c.table.empty() && recordset_control::sameName(c.table + "." + c.column, field)) return i;
    }
    return -1;
}

template <class Rs>
bool RecordsetDataControl<Rs>::hasCurrentRow() {
    if (!recordset_ || !isOpen(*recordset_)) return false;
    return editPending() || (!recordset_->Eof() && !recordset_->Bof());
}

template <class Rs>
bool RecordsetDataControl<Rs>::editPending() {
    return recordset_ && isOpen(*recordset_) && editing(*recordset_);
}

template <class Rs>
std::optional<fu::db::Variant> RecordsetDataControl<Rs>::currentValue(const std::string& field) {
    const int i = fieldIndex(field);
    if (i < 0 || !hasCurrentRow()) return std::nullopt;
    try {
        return recordset_->fieldValue(i);
    } catch (const fu::sys::RuntimeError&) {
        return std::nullopt;  // the row was deleted since: the box shows nothing
    }
}

template <class Rs>
std::optional<fu::db::JetType> RecordsetDataControl<Rs>::fieldType(const std::string& field) {
    const int i = fieldIndex(field);
    if (i < 0) return std::nullopt;
    return recordset_->column(i).type;
}

}  // namespace fu::forms
