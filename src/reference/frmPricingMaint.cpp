/*
 * Builds the labour and oil price entry window. kFields binds each control to its Internal Pricing
 * Log column with a kind, a display format and the messages for a missing date or a non-numeric
 * price. kPlaces gives the tab order and the positions of the two prices inside their frame. The
 * constructor creates the controls and hands the buttons, notes box and fields to the
 * ReferenceDetailForm base. It then lays out the controls, filters keys and checks the date on
 * leaving.
 */
#include "reference/frmPricingMaint.h"

#include "platform/forms/CommandButton.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/TextBox.h"
#include "shared/DetailControls.h"
#include "shared/GenericTools.h"

using namespace fu::forms;

namespace {

// clang-format off
constexpr FieldLine kFields[] = {
    // control     column            kind                  format
    {"Text2",      "Effective Date", FieldKind::Date(),    {},                      {GenericTools::kDateRequiredMessage}},
    {"MaskEdBox6", "Oil Price",      FieldKind::Number(4), "##.####",               {},
                                     {"Oil price is not numeric. Please check."}},
    {"MaskEdBox1", "Hourly Rate",    FieldKind::Number(4), "$#,##0.00;($#,##0.00)", {},
                                     {"Hourly labor price is not numeric. Please check."}},
    {"Text3",      "Notes",          FieldKind::Text()},
    {"IDText",     "ID",             FieldKind::Shown()},
    {"Label4(0)",  "Created By",     FieldKind::Shown()},
    {"Label4(1)",  "Date Created",   FieldKind::Shown()},
    {"Label4(2)",  "Updated By",     FieldKind::Shown()},
    {"Label4(3)",  "Last Updated",   FieldKind::Shown()},
};

// The two prices sit in a frame of their own, placed within it.
constexpr Place kPlaces[] = {
    // control            left   top  width height
    TabStop("Text2"),
    {"Frame2",             120,  540,  5500,  1000},
    {"lblOil",             120,  260,  1200,   300},
    {"MaskEdBox6",        1400,  240,  1500,   315},
    {"lblHourlyLabor",     120,  620,  1200,   300},
    {"MaskEdBox1",        1400,  600,  1500,   315},
    TabStop("Text3"),
    DetailControls::OKButtonPlace(),
    DetailControls::CancelButtonPlace(),
    TabStop("IDText"),
};
// clang-format on

}  // namespace

frmPricingMaint::frmPricingMaint() : ReferenceDetailForm("frmPricingMaint", "Internal Pricing Entry") {
    // The effective date goes in row 0 of the detail layout.
    Text2 = DetailControls::AddRowBox(*this, "Text2", "Effective Date", 0);
    Frame2 = add<Frame>("Frame2");
    Frame2->setCaption("Internal Pricing");
    add<Label>("lblOil", Frame2)->setCaption("Oil");
    // Both price boxes and their labels are parented to Frame2, which is why kPlaces gives their
    // coordinates relative to the frame.
    MaskEdBox6 = add<MaskedBox>("MaskEdBox6", Frame2);
    add<Label>("lblHourlyLabor", Frame2)->setCaption("Hourly Labor");
    MaskEdBox1 = add<MaskedBox>("MaskEdBox1", Frame2);
    // AddNotesFrame returns the notes box and sets Frame1 through its last argument.
    Text3 = DetailControls::AddNotesFrame(*this, "Frame1", "Notes", "Text3", 4, 0, &Frame1);
    DetailControls::CreateButtons(*this, OKButton, CancelButton);
    // IDText is disabled, so the database ID is shown but cannot be typed.
    IDText = DetailControls::AddRowBox(*this, "IDText", "Database ID", 7, 8);
    IDText->setEnabled(false);
    // The audit labels become Label4(0) to Label4(3), the names kFields binds to the
    // created/updated columns.
    Label4 = DetailControls::AddAuditLabels(*this, 8, DetailControls::AuditOrder::UserFirst);
    SetDetailButtons(OKButton, CancelButton);
    WatchNotesBox(Text3);
    // SetReferenceFields must come after every control named in kFields exists, because the lines
    // refer to the controls by name.
    SetReferenceFields(kFields);
    // Layout runs last, once all the controls that kPlaces names are created.
    placeControls(*this, kPlaces);
    // Both price boxes get the same DigitsAndPoint key filter.
    DetailControls::FilterNumberKeys(MaskEdBox6, DetailControls::NumberKeys::DigitsAndPoint);
    DetailControls::FilterNumberKeys(MaskEdBox1, DetailControls::NumberKeys::DigitsAndPoint);
    // Leaving the date always checks it; the date is required.
    connect(Text2, &TextBox::LostFocus, this, [this] { Fields().Check("Text2"); });
}
