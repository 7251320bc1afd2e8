/*
 * Detail window of one fuel price log entry: a fuel type picked from a DAO-bound combo, an
 * effective date, a four-decimal price in a masked box, notes, the row ID and audit labels.
 * kFields gives each control's column, kind, format and error text, and kPlaces its position or
 * tab stop. Load fills the combo from Fuel Types, and StoreFields blanks the update audit fields
 * of a new row. The first activation sets the caption from add mode or the effective date.
 */
#include "reference/frmFuelPriceLogMaint.h"

#include "platform/db/dao/Recordset.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DaoDataControl.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/TextBox.h"
#include "shared/DetailControls.h"
#include "shared/FieldValues.h"
#include "shared/GenericTools.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;
using DetailControls::kBoxHeight;
using DetailControls::kBoxLeft;
using DetailControls::RowTop;

namespace {

// clang-format off
constexpr FieldLine kFields[] = {
    // control     column            kind                                                  format
    {"DBCombo1",   "Fuel Type",      FieldKind::Whole(fu::sys::kLongMin, fu::sys::kLongMax)},
    {"Text1",      "Effective Date", FieldKind::Date()},
    {"MaskEdBox2", "Fuel Price",     FieldKind::Number(4),                                 "##.####", {},
                                     {"Fuel price is not numeric. Please check."}},
    {"Text2",      "Notes",          FieldKind::Text()},
    {"Text3",      "ID",             FieldKind::Shown()},
    {"Label4(0)",  "Created By",     FieldKind::Shown()},
    {"Label4(1)",  "Date Created",   FieldKind::Shown()},
    {"Label4(2)",  "Updated By",     FieldKind::Shown()},
    {"Label4(3)",  "Last Updated",   FieldKind::Shown()},
};

// The combo and price box get explicit sizes at rows 0 and 2; the text boxes are tab stops.
constexpr Place kPlaces[] = {
    // control         left        top        width  height
    {"DBCombo1",     kBoxLeft, RowTop(0),  3600,  kBoxHeight},
    TabStop("Text1"),
    {"MaskEdBox2",   kBoxLeft, RowTop(2),  1500,  kBoxHeight},
    TabStop("Text2"),
    DetailControls::OKButtonPlace(),
    DetailControls::CancelButtonPlace(),
    TabStop("Text3"),
};
// clang-format on

}  // namespace

frmFuelPriceLogMaint::frmFuelPriceLogMaint() : ReferenceDetailForm("frmFuelPriceLogMaint", "Internal Fuel Log Detail") {
    dtaFuelTypes = add<DaoDataControl>("dtaFuelTypes");
    DetailControls::AddPrompt(*this, "lblFuelType", "Fuel Type", 0);
    DBCombo1 = add<DataCombo>("DBCombo1");
    DBCombo1->ListField = "Description";
    // The combo shows a Description but stores the fuel type's ID, which kFields reads as a whole
    // number in the long range.
    DBCombo1->BoundColumn = "ID";
    Text1 = DetailControls::AddRowBox(*this, "Text1", "Effective Date", 1);
    DetailControls::AddPrompt(*this, "lblUnitPrice", "Unit Price", 2);
    MaskEdBox2 = add<MaskedBox>("MaskEdBox2");
    Text2 = DetailControls::AddNotesFrame(*this, "Frame1", "Notes", "Text2", 3, 0, &Frame1);
    DetailControls::CreateButtons(*this, OKButton, CancelButton);
    // The ID box sits at row 6, below the notes frame, and is disabled so it is only shown.
    Text3 = DetailControls::AddRowBox(*this, "Text3", "Database ID", 6);
    Text3->setEnabled(false);
    // The audit labels start at row 7, under the ID box.
    Label4 = DetailControls::AddAuditLabels(*this, 7, DetailControls::AuditOrder::UserFirst);
    SetDetailButtons(OKButton, CancelButton);
    WatchNotesBox(Text2);
    SetReferenceFields(kFields);
    placeControls(*this, kPlaces);
    // Filtering keys here comes on top of the field table's numeric check at OK.
    DetailControls::FilterNumberKeys(MaskEdBox2, DetailControls::NumberKeys::DigitsAndPoint);
    // Leaving the date checks it, unless the user has started to cancel.
    connect(Text1, &TextBox::LostFocus, this, [this] {
        // Checked so that clicking Cancel is not blocked by a bad date pulling the focus back.
        if (Cancelling()) return;
        // An invalid date sends the focus back to the box.
        if (!GenericTools::ValidateDate(Text1->Text(), true)) Text1->SetFocus();
    });
}

void frmFuelPriceLogMaint::Form_Load() {
    // Base Load runs first; then the combo's data control is pointed at the main database, bound
    // to the combo and refreshed.
    ReferenceDetailForm::Form_Load();
    dtaFuelTypes->setDatabaseName(TollbrakenGlobals::MainDBPath);
    dtaFuelTypes->setRecordSource("SELECT * FROM [Fuel Types] ORDER BY [Description]");
    DBCombo1->setRowSource(dtaFuelTypes);
    dtaFuelTypes->Refresh();
}

void frmFuelPriceLogMaint::StoreFields(fu::dao::Recordset& rs) {
    // The base stores the field table's values first. For a new row, Updated By is then set to ''
    // and Last Updated to a default Variant.
    ReferenceDetailForm::StoreFields(rs);
    if (AddMode) {
        rs.Fields("Updated By").setValue(fu::db::Variant(""));
        rs.Fields("Last Updated").setValue(fu::db::Variant());
    }
}

void frmFuelPriceLogMaint::FirstActivation() {
    ReferenceDetailForm::FirstActivation();
    // The caption is left as it is unless a row was loaded.
    if (!RecordLoaded() || !record()) return;
    if (AddMode) {
        setCaption("New Log Detail");
        return;
    }
    const fu::db::Variant date = record()->value("Effective Date");
    // A null date gives the caption Log Detail for ''.
    setCaption("Log Detail for '" + (date.isNull() ? std::string() : FieldValues::MediumDate(date.toDate())) + "'");
}
