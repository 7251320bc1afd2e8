#include "reference/frmDivisionMaint.h"

#include "platform/db/dao/Recordset.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"
#include "reference/ReferenceControls.h"

using namespace fu::forms;

frmDivisionMaint::frmDivisionMaint() : ReferenceDetailForm("frmDivisionMaint", "Division Detail") {
    Text1 = ReferenceControls::AddField(*this, "Text1", "Database ID", 0, 0, 0);
    Text1->setEnabled(false);
    Text2 = ReferenceControls::AddField(*this, "Text2", "Division Code", 1, 4, 1);
    Text3 = ReferenceControls::AddField(*this, "Text3", "Description", 2, 30, 2);
    Text8 = ReferenceControls::AddNotes(*this, "Frame1", "Notes", "Text8", 3, 30, 3, &Frame1);
    Label4 = ReferenceControls::AddAuditLabels(*this, 6);
    ReferenceControls::AddButtons(*this, OKButton, CancelButton);
    SetDetailButtons(OKButton, CancelButton);
    WatchNotesBox(Text8);
    BindBox(Text1, "ID", FieldKind::Display);
    BindBox(Text2, "Division ID", FieldKind::Code);
    BindBox(Text3, "Description");
    BindBox(Text8, "Notes");
    BindAuditLabels(Label4);
    AddAssetGrid("Division ID", {"ID", "Asset ID", "Description", "Model Year", "VIN/Serial Number", "Notes",
                                 "Created By", "Date Created", "Updated By", "Last Updated"});
}

void frmDivisionMaint::SetNeutralValues(fu::dao::Recordset& rs) { rs.Fields("Division ID").setValue(fu::db::Variant("")); }

bool frmDivisionMaint::ValidateFields() {
    if (Text2->Text().empty()) {
        MsgBox("Division Code cannot be blank.", MbOKOnly | MbQuestion);
        Text2->SetFocus();
        return false;
    }
    return true;
}
