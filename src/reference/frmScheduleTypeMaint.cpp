/*
 * Builds the maintenance type detail window. It has an ID box shown but disabled, a description, a
 * notes frame and the audit labels, all bound to Maintenance Types columns through kFields.
 * kPlaces gives only the tab order and the button places. Every change to the description passes
 * through CapitalizeWords.
 */
#include "reference/frmScheduleTypeMaint.h"

#include "platform/forms/CommandButton.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/TextBox.h"
#include "shared/DetailControls.h"
#include "shared/GenericTools.h"

using namespace fu::forms;

namespace {

// clang-format off
constexpr FieldLine kFields[] = {
    // control     column          kind
    {"IDText",     "ID",           FieldKind::Shown()},
    {"Text1",      "Description",  FieldKind::Text()},
    {"Text3",      "Notes",        FieldKind::Text()},
    {"Label4(0)",  "Created By",   FieldKind::Shown()},
    {"Label4(1)",  "Date Created", FieldKind::Shown()},
    {"Label4(2)",  "Updated By",   FieldKind::Shown()},
    {"Label4(3)",  "Last Updated", FieldKind::Shown()},
};

constexpr Place kPlaces[] = {
    TabStop("IDText"),
    TabStop("Text1"),
    TabStop("Text3"),
    DetailControls::OKButtonPlace(),
    DetailControls::CancelButtonPlace(),
};
// clang-format on

}  // namespace

frmScheduleTypeMaint::frmScheduleTypeMaint()
    : ReferenceDetailForm("frmScheduleTypeMaint", "Maintenance Schedule Type") {
    // IDText is disabled, so the row's ID is shown but cannot be edited.
    IDText = DetailControls::AddRowBox(*this, "IDText", "ID", 0, 8);
    IDText->setEnabled(false);
    Text1 = DetailControls::AddRowBox(*this, "Text1", "Description", 1, 40);
    Text3 = DetailControls::AddNotesFrame(*this, "Frame1", "Notes", "Text3", 2, 0, &Frame1);
    Label4 = DetailControls::AddAuditLabels(*this, 5, DetailControls::AuditOrder::UserFirst);
    DetailControls::CreateButtons(*this, OKButton, CancelButton);
    SetDetailButtons(OKButton, CancelButton);
    WatchNotesBox(Text3);
    // The field table is set after all the controls it names are created and before layout.
    SetReferenceFields(kFields);
    placeControls(*this, kPlaces);
    // The capitalizing runs on every Change, so pasted text is handled the same way as typed text.
    connect(Text1, &TextBox::Change, this, [this] { GenericTools::CapitalizeWords(*Text1); });
}
