#include "reference/frmDivisionMaint.h"

#include "platform/db/dao/Recordset.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"
#include "shared/DetailControls.h"

using namespace fu::forms;

frmDivisionMaint::frmDivisionMaint() : ReferenceDetailForm("frmDivisionMaint", "Division Detail") {
    Text1 = DetailControls::AddBox(*this, "Text1", "Database ID", 0, 0);
    Text1->setEnabled(false);
    Text2 = DetailControls::AddBox(*this, "Text2", "Division Code", 1, 1, 4);
    Text3 = DetailControls::AddBox(*this, "Text3", "Description", 2, 2, 30);
    Text8 = DetailControls::AddNotes(*this, "Frame1", "Notes", "Text8", 3, 3, 30, &Frame1);
    Label4 = DetailControls::AddAuditLabels(*this, 6, DetailControls::AuditOrder::UserFirst);
    DetailControls::AddButtons(*this, OKButton, CancelButton);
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

void frmDivisionMaint::SetNeutralValues(fu::dao::Recordset& rs) {
    rs.Fields("Division ID").setValue(fu::db::Variant(""));
}

bool frmDivisionMaint::ValidateFields() {
    if (Text2->Text().empty()) {
        MsgBox("Division Code cannot be blank.", MbOKOnly | MbQuestion);
        Text2->SetFocus();
        return false;
    }
    return true;
}
