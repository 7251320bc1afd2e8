/*
 * Defines the recordset members shared by the data controls, compiled once per recordset kind.
 * Each query first checks that a recordset exists and that the subclass's isOpen accepts it, then
 * reads the row count, the current row or field metadata from it. fieldIndex resolves a field by
 * bare name before its Table.Field name, and both currentValue and fieldType build on it.
 */
#pragma once

// The members of RecordsetDataControl; included only where a control instantiates it.

#include <algorithm>
#include <optional>
#include <string>

#include "platform/forms/RecordsetDataControl.h"
#include "platform/system/RuntimeError.h"
#include "platform/system/TextCase.h"

namespace fu::forms {

template <class Rs>
long RecordsetDataControl<Rs>::RecordCount() {
    // A closed or absent recordset counts as zero rows rather than failing.
    return recordset_ && isOpen(*recordset_) ? recordset_->RecordCount() : 0;
}

template <class Rs>
long RecordsetDataControl<Rs>::RecordCountUpTo(long limit) {
    return recordset_ && isOpen(*recordset_) ? recordset_->RecordCountUpTo(limit) : 0;
}

template <class Rs>
int RecordsetDataControl<Rs>::fieldIndex(const std::string& field) const {
    if (!recordset_ || !isOpen(*recordset_)) return -1;
    const int n = recordset_->FieldCount();
    // The whole bare-name pass runs before any qualified match, so a column whose own name equals
    // the text wins over a joined column whose Table.Field text does.
    for (int i = 0; i < n; ++i)
        if (fu::sys::equalsIgnoringAsciiCase(recordset_->column(i).name, field)) return i;
    for (int i = 0; i < n; ++i) {
        const auto& c = recordset_->column(i);
        // Columns with no table are skipped, so a computed column is never found by a qualified
        // name.
        if (!c.table.empty() && fu::sys::equalsIgnoringAsciiCase(c.table + "." + c.column, field)) return i;
    }
    return -1;
}

template <class Rs>
bool RecordsetDataControl<Rs>::hasCurrentRow() {
    if (!recordset_ || !isOpen(*recordset_)) return false;
    // A pending edit counts as a current row even at Eof or Bof, so bound controls still read the
    // row being edited at either end.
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
        // The field index was resolved against the same open recordset just before, so i is within
        // its columns.
        return recordset_->fieldValue(i);
    } catch (const fu::sys::RuntimeError&) {
        return std::nullopt;  // the row was deleted since: the box shows nothing
    }
}

template <class Rs>
std::optional<fu::db::JetType> RecordsetDataControl<Rs>::fieldType(const std::string& field) {
    const int i = fieldIndex(field);
    if (i < 0) return std::nullopt;
    // There is no current-row check: a field's type comes from the open recordset even when it has
    // no current row.
    return recordset_->column(i).type;
}

}  // namespace fu::forms
