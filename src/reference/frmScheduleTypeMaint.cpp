#include "reference/frmScheduleTypeMaint.h"

#include "platform/forms/CommandButton.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"
#include "shared/DetailControls.h"
#include "shared/GenericTools.h"

using namespace fu::forms;

frmScheduleTypeMaint::frmScheduleTypeMaint()
    : ReferenceDetailForm("frmScheduleTypeMaint", "Maintenance Schedule Type") {
    IDText = DetailControls::AddBox(*this, "IDText", "ID", 0, 0, 8);
    IDText->setEnabled(false);
    Text1 = DetailControls::AddBox(*this, "Text1", "Description", 1, 1, 40);
    Text3 = DetailControls::AddNotes(*this, "Frame1", "Notes", "Text3", 2, 2, 0, &Frame1);
    Label4 = DetailControls::AddAuditLabels(*this, 5, DetailControls::AuditOrder::UserFirst);
    DetailControls::AddButtons(*this, OKButton, CancelButton);
    SetDetailButtons(OKButton, CancelButton);
    WatchNotesBox(Text3);
    BindBox(IDText, "ID", FieldKind::Display);
    BindBox(Text1, "Description");
    BindBox(Text3, "Notes");
    BindAuditLabels(Label4);
    connect(Text1, &TextBox::Change, this, [this] { GenericTools::CapitalizeWords(*Text1); });
}
