#include "reference/frmScheduleTypeMaint.h"

#include "platform/forms/CommandButton.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"
#include "reference/ReferenceControls.h"
#include "shared/GenericTools.h"

using namespace fu::forms;

frmScheduleTypeMaint::frmScheduleTypeMaint() : ReferenceDetailForm("frmScheduleTypeMaint", "Maintenance Schedule Type") {
    IDText = ReferenceControls::AddField(*this, "IDText", "ID", 0, 8, 0);
    IDText->setEnabled(false);
    Text1 = ReferenceControls::AddField(*this, "Text1", "Description", 1, 40, 1);
    Text3 = ReferenceControls::AddNotes(*this, "Frame1", "Notes", "Text3", 2, 0, 2, &Frame1);
    Label4 = ReferenceControls::AddAuditLabels(*this, 5);
    ReferenceControls::AddButtons(*this, OKButton, CancelButton);
    SetDetailButtons(OKButton, CancelButton);
    WatchNotesBox(Text3);
    BindBox(IDText, "ID", FieldKind::Display);
    BindBox(Text1, "Description");
    BindBox(Text3, "Notes");
    BindAuditLabels(Label4);
    connect(Text1, &TextBox::Change, this, [this] { GenericTools::CapitalizeWords(*Text1); });
}
