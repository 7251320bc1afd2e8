#pragma once

#include <string>

#include "reports/QueryLineForm.h"

namespace fu::forms {
class AdoDataControl;
class CheckBox;
class ComboBox;
class TextBox;
}  // namespace fu::forms

// "New Selection Row": one selection line of a saved query. Its value is kept in the
// form the report's selection formula takes it (text quoted, dates as Date(y,m,d)), by
// the type of the chosen field in the main database; OK stores only what makes a
// formula the report can use, or a value left to be asked when the query is used.
class frmSelectMaint : public QueryLineForm {
public:
    frmSelectMaint();

    fu::forms::TextBox* Text4;    // Line Number
    fu::forms::TextBox* Text2;    // Open Parenthesis
    fu::forms::ComboBox* Combo4;  // Table Name
    fu::forms::ComboBox* Combo1;  // Field Name
    fu::forms::ComboBox* Combo2;  // Compare with
    fu::forms::TextBox* Text1;    // Value
    fu::forms::CheckBox* Check1;  // Prompt?
    fu::forms::TextBox* Text5;    // Runtime Prompt
    fu::forms::TextBox* Text3;    // Close Parenthesis
    fu::forms::ComboBox* Combo3;  // Connector
    fu::forms::ComboBox* Combo5;  // Field Function
    fu::forms::AdoDataControl* SelectData;

    // The column type of the chosen field (0 while unknown).
    int FieldType() const { return fieldType_; }
    // The value box in the formula's form for the field's type of the moment.
    void FormatCriterionValue();

protected:
    void Form_Initialize() override;
    void FieldChecked(int fieldType) override { fieldType_ = fieldType; }
    void ShowRecord(fu::ado::Recordset& rs) override;
    bool ValidateFields() override;

private:
    int fieldType_ = 0;
};
