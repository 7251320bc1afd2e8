#include "reference/frmPricingMaint.h"

#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/TextBox.h"
#include "shared/DetailControls.h"
#include "shared/FieldValues.h"
#include "shared/GenericTools.h"

using namespace fu::forms;

frmPricingMaint::frmPricingMaint() : ReferenceDetailForm("frmPricingMaint", "Internal Pricing Entry") {
    Text2 = DetailControls::AddBox(*this, "Text2", "Effective Date", 0, 0);
    Frame2 = add<Frame>("Frame2");
    Frame2->setCaption("Internal Pricing");
    Frame2->Move(120, 540, 5500, 1000);
    auto* oilPrompt = add<Label>("lblOil", Frame2);
    oilPrompt->setCaption("Oil");
    oilPrompt->Move(120, 260, 1200, 300);
    MaskEdBox6 = add<MaskedBox>("MaskEdBox6", Frame2);
    MaskEdBox6->Move(1400, 240, 1500, 315);
    MaskEdBox6->setFormat("##.####");
    MaskEdBox6->setTabIndex(1);
    auto* laborPrompt = add<Label>("lblHourlyLabor", Frame2);
    laborPrompt->setCaption("Hourly Labor");
    laborPrompt->Move(120, 620, 1200, 300);
    MaskEdBox1 = add<MaskedBox>("MaskEdBox1", Frame2);
    MaskEdBox1->Move(1400, 600, 1500, 315);
    MaskEdBox1->setFormat("$#,##0.00;($#,##0.00)");
    MaskEdBox1->setTabIndex(2);
    Text3 = DetailControls::AddNotes(*this, "Frame1", "Notes", "Text3", 4, 3, 0, &Frame1);
    DetailControls::AddButtons(*this, OKButton, CancelButton);
    OKButton->setTabIndex(4);
    CancelButton->setTabIndex(5);
    IDText = DetailControls::AddBox(*this, "IDText", "Database ID", 7, 6, 8);
    IDText->setEnabled(false);
    Label4 = DetailControls::AddAuditLabels(*this, 8, DetailControls::AuditOrder::UserFirst);
    SetDetailButtons(OKButton, CancelButton);
    WatchNotesBox(Text3);
    BindBox(Text2, "Effective Date", FieldKind::Date);
    BindBox(MaskEdBox6, "Oil Price");
    BindBox(MaskEdBox1, "Hourly Rate");
    BindBox(Text3, "Notes");
    BindBox(IDText, "ID", FieldKind::Display);
    BindAuditLabels(Label4);
    DetailControls::FilterNumberKeys(MaskEdBox6, DetailControls::NumberKeys::DigitsAndPoint);
    DetailControls::FilterNumberKeys(MaskEdBox1, DetailControls::NumberKeys::DigitsAndPoint);
    // Leaving the date always checks it; the date is required.
    connect(Text2, &TextBox::LostFocus, this, [this] {
        if (!GenericTools::ValidateDate(Text2->Text(), true)) Text2->SetFocus();
    });
}

bool frmPricingMaint::ValidateFields() {
    if (!GenericTools::ValidateDate(Text2->Text(), true)) {
        Text2->SetFocus();
        return false;
    }
    if (!MaskEdBox6->Text().empty() && !FieldValues::TypedNumber(MaskEdBox6->Text())) {
        MsgBox("Oil price is not numeric. Please check.", MbCritical);
        MaskEdBox6->SetFocus();
        return false;
    }
    if (!MaskEdBox1->Text().empty() && !FieldValues::TypedNumber(MaskEdBox1->Text())) {
        MsgBox("Hourly labor price is not numeric. Please check.", MbCritical);
        MaskEdBox1->SetFocus();
        return false;
    }
    return true;
}
