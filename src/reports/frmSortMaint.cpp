/*
 * Builds the window that edits one sort line of a saved query: a line number, a table, one of its
 * fields and a direction. The constructor creates the controls, binds them to their columns
 * through kFields and places them by kPlaces. The two option buttons share the one direction
 * column, each standing for its own letter.
 */
#include "reports/frmSortMaint.h"

#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Layout.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/TextBox.h"
#include "platform/system/NumberRead.h"
#include "shared/DetailControls.h"
#include "shared/FieldTable.h"
#include "shared/FieldValues.h"

using namespace fu::forms;
using namespace DetailControls;
using FieldValues::EmptyBox;

namespace {

// clang-format off
constexpr FieldLine kFields[] = {
    // control      column                      kind
    {"Text1",       "Line Number",              FieldKind::Whole(fu::sys::kLongMin, fu::sys::kLongMax, EmptyBox::Keep)},
    {"TableCombo",  "Table Name",               FieldKind::Text(EmptyBox::EmptyText)},
    {"FieldCombo",  "Field Name",               FieldKind::Text(EmptyBox::EmptyText)},
    // Only "D" exactly sorts descending; any other value, Null included, ascending.
    {"Option1",     "Ascending or Descending",  FieldKind::Option("A", true)},
    {"Option2",     "Ascending or Descending",  FieldKind::Option("D")},
};

// The option buttons' positions are inside Frame1, not the window: 240 and 540 are their tops
// within the frame.
constexpr Place kPlaces[] = {
    // control           left      top        width  height
    TabStop("Text1"),
    {"TableCombo",     kBoxLeft, RowTop(1),   3600,  kBoxHeight},
    {"FieldCombo",     kBoxLeft, RowTop(2),   3600,  kBoxHeight},
    // The direction after the field: one tab stop, its chosen option.
    {"Frame1",         kBoxLeft, RowTop(3),   2400,  900},
    {"Option1",        120,      240,         2000,  255},
    {"Option2",        120,      540,         2000,  255},
    OKButtonPlace(),
    CancelButtonPlace(),
};
// clang-format on

}  // namespace

frmSortMaint::frmSortMaint() : QueryLineForm("frmSortMaint", "Sort Criteria") {
    setCaption("New Sort Row");
    Text1 = AddRowBox(*this, "Text1", "Line Number", 0, 0, 1200, {"lblPrompts", 0});
    AddPrompt(*this, "lblPrompts", "Table Name", 1, 1);
    // The combos take their place only from kPlaces, after AddPrompt has put their label on the
    // row.
    TableCombo = new ComboBox(client(), "TableCombo", ComboBox::DropDownCombo);
    AddPrompt(*this, "lblPrompts", "Field Name", 2, 2);
    FieldCombo = new ComboBox(client(), "FieldCombo", ComboBox::DropDownCombo);
    Frame1 = add<Frame>("Frame1");
    Frame1->setCaption("Sort Order ");
    Option1 = add<OptionButton>("Option1", Frame1);
    Option1->setCaption("Ascending");
    Option2 = add<OptionButton>("Option2", Frame1);
    Option2->setCaption("Descending");
    // A new line starts ascending, matching the "A" entry marked in kFields.
    Option1->setValue(true);
    CreateButtons(*this, OKButton, CancelButton);
    // The client area plus the window's frame.
    Move(Left(), Top(), 7400, RowTop(6) + 480);
    SortData = add<AdoDataControl>("SortData");
    SetFields(kFields);
    placeControls(*this, kPlaces);

    SetDetailButtons(OKButton, CancelButton);
    // The line number, table and field controls go to the shared line logic, with false where the
    // selection form passes true.
    SetLineControls(SortData, Text1, TableCombo, FieldCombo, false);
}
