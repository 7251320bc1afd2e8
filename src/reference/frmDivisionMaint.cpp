/*
 * Detail window of one division, driven by two tables. kFields binds each control to its Divisions
 * column with a kind, and gives the blank-code message. kPlaces sets the tab stops and positions.
 * The constructor first creates the controls under the names the tables use, then hands the tables
 * to SetReferenceFields and placeControls, so the names must match exactly. The asset grid lists
 * vehicles whose Division ID equals the row's code.
 */
#include "reference/frmDivisionMaint.h"

#include "platform/db/dao/Recordset.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/TextBox.h"
#include "shared/DetailControls.h"

using namespace fu::forms;
using FieldValues::EmptyBox;

namespace {

// clang-format off
constexpr FieldLine kFields[] = {
    // control     column          kind
    {"Text1",      "ID",           FieldKind::Shown()},
    {"Text2",      "Division ID",  FieldKind::Text(EmptyBox::EmptyText), {},
                                   {"Division Code cannot be blank.", MbOKOnly | MbQuestion}},
    {"Text3",      "Description",  FieldKind::Text()},
    {"Text8",      "Notes",        FieldKind::Text()},
    {"Label4(0)",  "Created By",   FieldKind::Shown()},
    {"Label4(1)",  "Date Created", FieldKind::Shown()},
    {"Label4(2)",  "Updated By",   FieldKind::Shown()},
    {"Label4(3)",  "Last Updated", FieldKind::Shown()},
};

// The asset grid gets an explicit rectangle here; the boxes and buttons use the shared entries.
constexpr Place kPlaces[] = {
    // control         left   top  width height
    TabStop("Text1"),
    TabStop("Text2"),
    TabStop("Text3"),
    TabStop("Text8"),
    DetailControls::OKButtonPlace(),
    DetailControls::CancelButtonPlace(),
    {"grdInventory",    120, 3480,  7000,  1320},      // below the audit labels' two rows
};
// clang-format on

}  // namespace

frmDivisionMaint::frmDivisionMaint() : ReferenceDetailForm("frmDivisionMaint", "Division Detail") {
    // The database ID is shown only, so its box is disabled.
    Text1 = DetailControls::AddRowBox(*this, "Text1", "Database ID", 0);
    Text1->setEnabled(false);
    Text2 = DetailControls::AddRowBox(*this, "Text2", "Division Code", 1, 4);
    Text3 = DetailControls::AddRowBox(*this, "Text3", "Description", 2, 30);
    Text8 = DetailControls::AddNotesFrame(*this, "Frame1", "Notes", "Text8", 3, 30, &Frame1);
    Label4 = DetailControls::AddAuditLabels(*this, 6, DetailControls::AuditOrder::UserFirst);
    DetailControls::CreateButtons(*this, OKButton, CancelButton);
    SetDetailButtons(OKButton, CancelButton);
    WatchNotesBox(Text8);
    // Must precede placeControls, since kPlaces positions grdInventory, which this call creates.
    AddAssetGrid("Division ID", {"ID", "Asset ID", "Description", "Model Year", "VIN/Serial Number", "Notes",
                                 "Created By", "Date Created", "Updated By", "Last Updated"});
    // kFields names Label4(0) to Label4(3), so this comes after AddAuditLabels has made them.
    SetReferenceFields(kFields);
    placeControls(*this, kPlaces);
}

// A new row starts with an empty-string Division ID.
void frmDivisionMaint::SetNeutralValues(fu::dao::Recordset& rs) {
    rs.Fields("Division ID").setValue(fu::db::Variant(""));
}
