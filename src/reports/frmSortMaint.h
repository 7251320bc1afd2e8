#pragma once

#include <string>

#include "reports/QueryLineForm.h"

namespace fu::forms {
class AdoDataControl;
class ComboBox;
class Frame;
class OptionButton;
class TextBox;
}  // namespace fu::forms

// "New Sort Row": one sort line of a saved query, a field of one of the report's tables
// and its direction.
class frmSortMaint : public QueryLineForm {
public:
    frmSortMaint();

    fu::forms::TextBox* Text1;  // Line Number
    fu::forms::ComboBox* TableCombo;
    fu::forms::ComboBox* FieldCombo;
    fu::forms::Frame* Frame1;
    fu::forms::OptionButton* Option1;  // Ascending
    fu::forms::OptionButton* Option2;  // Descending
    fu::forms::AdoDataControl* SortData;

    // Fills the field list with the table's columns in the catalogue's order.
    void LoadTableFields(const std::string& TableName) { FillFieldList(TableName); }
};
