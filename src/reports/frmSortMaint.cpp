#include "reports/frmSortMaint.h"

#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Frame.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/TextBox.h"
#include "platform/system/NumberRead.h"
#include "shared/DetailControls.h"
#include "shared/FieldTable.h"
#include "shared/FieldValues.h"

using namespace fu::forms;
using FieldValues::EmptyBox;

namespace {

// clang-format off
constexpr FieldLine kFields[] = {
    // control      column          kind
    {"Text1",       "Line Number",  FieldKind::Whole(fu::sys::kLongMin, fu::sys::kLongMax, EmptyBox::Keep)},
    {"TableCombo",  "Table Name",   FieldKind::Text(EmptyBox::EmptyText)},
    {"FieldCombo",  "Field Name",   FieldKind::Text(EmptyBox::EmptyText)},
};
// clang-format on

}  // namespace

frmSortMaint::frmSortMaint() : QueryLineForm("frmSortMaint", "Sort Criteria") {
    setCaption("New Sort Row");
    Text1 = DetailControls::AddBox(*this, "Text1", "Line Number", 0, 0, 0, 1200, {"lblPrompts", 0});
    DetailControls::AddPrompt(*this, "lblPrompts", "Table Name", 1, 1);
    TableCombo = new ComboBox(client(), "TableCombo", ComboBox::DropDownCombo);
    TableCombo->Move(DetailControls::kBoxLeft, DetailControls::RowTop(1), 3600, 315);
    TableCombo->setTabIndex(1);
    DetailControls::AddPrompt(*this, "lblPrompts", "Field Name", 2, 2);
    FieldCombo = new ComboBox(client(), "FieldCombo", ComboBox::DropDownCombo);
    FieldCombo->Move(DetailControls::kBoxLeft, DetailControls::RowTop(2), 3600, 315);
    FieldCombo->setTabIndex(2);
    Frame1 = add<Frame>("Frame1");
    Frame1->setCaption("Sort Order ");
    Frame1->Move(DetailControls::kBoxLeft, DetailControls::RowTop(3), 2400, 900);
    Frame1->setTabIndex(3);
    Option1 = add<OptionButton>("Option1", Frame1);
    Option1->setCaption("Ascending");
    Option1->Move(120, 240, 2000, 255);
    Option2 = add<OptionButton>("Option2", Frame1);
    Option2->setCaption("Descending");
    Option2->Move(120, 540, 2000, 255);
    Option1->setValue(true);
    DetailControls::AddButtons(*this, OKButton, CancelButton);
    OKButton->setTabIndex(4);
    CancelButton->setTabIndex(5);
    // The client area plus the window's frame.
    Move(Left(), Top(), 7400, DetailControls::RowTop(6) + 480);
    SortData = add<AdoDataControl>("SortData");

    SetFields(kFields);
    SetDetailButtons(OKButton, CancelButton);
    SetLineControls(SortData, Text1, TableCombo, FieldCombo, false);
}

// Only "D" exactly sorts descending; any other value, Null included, ascending.
void frmSortMaint::ShowRecord(fu::ado::Recordset& rs) {
    QueryLineForm::ShowRecord(rs);
    const bool descending = TextOf(rs, "Ascending or Descending") == "D";
    Option1->setValue(!descending);
    Option2->setValue(descending);
}

void frmSortMaint::StoreFields(fu::ado::Recordset& rs) {
    QueryLineForm::StoreFields(rs);
    rs.Fields("Ascending or Descending").setValue(fu::db::Variant(Option1->Value() ? "A" : "D"));
}
