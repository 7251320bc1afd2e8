/*
 * Detail window of one inventory class: ID, code, description and notes boxes, audit labels, OK
 * and Cancel, and a grid of the vehicles with the class's code. Boxes are bound to fields one call
 * at a time rather than through a field table. A grid refresh passes reposition_ and assetRow_ so
 * the user's row is kept.
 */
#include "reference/frmClassMaint.h"

#include "platform/db/ado/Ado.h"
#include "platform/db/dao/Recordset.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"
#include "shared/DetailControls.h"
#include "shared/GenericDAO.h"
#include "shared/GenericToolsGrid.h"

using namespace fu::forms;

frmClassMaint::frmClassMaint() : ReferenceDetailForm("frmClassMaint", "") {
    // The ID is shown only, so the box is disabled.
    Text1 = DetailControls::AddBox(*this, "Text1", "ID", 0, 0, 8);
    Text1->setEnabled(false);
    Text2 = DetailControls::AddBox(*this, "Text2", "Class ID", 1, 1, 4);
    Text3 = DetailControls::AddBox(*this, "Text3", "Description", 2, 2, 30);
    Text8 = DetailControls::AddNotes(*this, "Frame1", "Notes ", "Text8", 3, 3, 0, &Frame1);
    Label4 = DetailControls::AddAuditLabels(*this, 6, DetailControls::AuditOrder::UserFirst);
    DetailControls::AddButtons(*this, OKButton, CancelButton);
    SetDetailButtons(OKButton, CancelButton);
    WatchNotesBox(Text8);
    BindBox(Text1, "ID", FieldKind::Display);
    BindBox(Text2, "Class ID", FieldKind::Code);
    BindBox(Text3, "Description");
    BindBox(Text8, "Notes");
    BindAuditLabels(Label4);
    AddAssetGrid("Class ID",
                 {"ID", "Description", "Notes", "Created By", "Date Created", "Updated By", "Last Updated"});
    GenericTools::WatchGridFocus(*assetGrid(), false);
}

// A new row gets an empty-string Class ID.
void frmClassMaint::SetNeutralValues(fu::dao::Recordset& rs) { rs.Fields("Class ID").setValue(fu::db::Variant("")); }

void frmClassMaint::RefreshChildGrids() {
    // Nothing is refreshed until the row has been read.
    if (!RowRead()) return;
    // The first pass remembers the row; the grid is read again with the row kept.
    if (!reposition_) GenericDAO::DaoGridRefreshKeepRow(*assetGrid(), *assetData(), reposition_, assetRow_);
    GenericDAO::DaoGridRefreshKeepRow(*assetGrid(), *assetData(), reposition_, assetRow_);
}

void frmClassMaint::Form_Resize() {
    // Minimized or maximized windows are left alone; only the normal state is held at design size.
    if (WindowState() != StateNormal) return;
    KeepDesignSize();
}
