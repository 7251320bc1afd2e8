#include "reference/frmFuelPriceLogMaint.h"

#include "platform/db/dao/Recordset.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DaoDataControl.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/TextBox.h"
#include "platform/system/NumberRead.h"
#include "shared/DetailControls.h"
#include "shared/FieldValues.h"
#include "shared/GenericTools.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

frmFuelPriceLogMaint::frmFuelPriceLogMaint() : ReferenceDetailForm("frmFuelPriceLogMaint", "Internal Fuel Log Detail") {
    dtaFuelTypes = add<DaoDataControl>("dtaFuelTypes");
    DetailControls::AddPrompt(*this, "lblFuelType", "Fuel Type", 0);
    DBCombo1 = add<DataCombo>("DBCombo1");
    DBCombo1->Move(DetailControls::kBoxLeft, DetailControls::RowTop(0), 3600, 315);
    DBCombo1->setTabIndex(0);
    DBCombo1->ListField = "Description";
    DBCombo1->BoundColumn = "ID";
    Text1 = DetailControls::AddBox(*this, "Text1", "Effective Date", 1, 1);
    DetailControls::AddPrompt(*this, "lblUnitPrice", "Unit Price", 2);
    MaskEdBox2 = add<MaskedBox>("MaskEdBox2");
    MaskEdBox2->Move(DetailControls::kBoxLeft, DetailControls::RowTop(2), 1500, 315);
    MaskEdBox2->setFormat("##.####");
    MaskEdBox2->setTabIndex(2);
    Text2 = DetailControls::AddNotes(*this, "Frame1", "Notes", "Text2", 3, 3, 0, &Frame1);
    DetailControls::AddButtons(*this, OKButton, CancelButton);
    OKButton->setTabIndex(4);
    CancelButton->setTabIndex(5);
    Text3 = DetailControls::AddBox(*this, "Text3", "Database ID", 6, 6);
    Text3->setEnabled(false);
    Label4 = DetailControls::AddAuditLabels(*this, 7, DetailControls::AuditOrder::UserFirst);
    SetDetailButtons(OKButton, CancelButton);
    WatchNotesBox(Text2);
    BindBox(Text1, "Effective Date", FieldKind::Date);
    BindBox(MaskEdBox2, "Fuel Price");
    BindBox(Text2, "Notes");
    BindBox(Text3, "ID", FieldKind::Display);
    BindAuditLabels(Label4);
    DetailControls::FilterNumberKeys(MaskEdBox2, DetailControls::NumberKeys::DigitsAndPoint);
    // Leaving the date checks it, unless the user has started to cancel.
    connect(Text1, &TextBox::LostFocus, this, [this] {
        if (Cancelling()) return;
        if (!GenericTools::ValidateDate(Text1->Text(), true)) Text1->SetFocus();
    });
}

void frmFuelPriceLogMaint::Form_Load() {
    ReferenceDetailForm::Form_Load();
    dtaFuelTypes->setDatabaseName(TollbrakenGlobals::MainDBPath);
    dtaFuelTypes->setRecordSource("SELECT * FROM [Fuel Types] ORDER BY [Description]");
    DBCombo1->setRowSource(dtaFuelTypes);
    dtaFuelTypes->Refresh();
}

void frmFuelPriceLogMaint::ShowRecord(fu::dao::Recordset& rs) {
    ReferenceDetailForm::ShowRecord(rs);
    const fu::db::Variant type = rs.value("Fuel Type");
    DBCombo1->setBoundText(type.isNull() ? "" : type.toText());
}

void frmFuelPriceLogMaint::StoreFields(fu::dao::Recordset& rs) {
    ReferenceDetailForm::StoreFields(rs);
    const std::string type = DBCombo1->BoundText();
    rs.Fields("Fuel Type")
        .setValue(type.empty() ? fu::db::Variant()
                               : fu::db::Variant(
                                     fu::sys::readWholeNumber(type, fu::sys::kLongMin, fu::sys::kLongMax).value_or(0)));
    if (AddMode) {
        rs.Fields("Updated By").setValue(fu::db::Variant(""));
        rs.Fields("Last Updated").setValue(fu::db::Variant());
    }
}

bool frmFuelPriceLogMaint::ValidateFields() {
    // A typed date must be a date and a typed price a number; both may stay empty.
    if (!GenericTools::ValidateDate(Text1->Text(), false)) {
        Text1->SetFocus();
        return false;
    }
    if (!MaskEdBox2->Text().empty() && !FieldValues::TypedNumber(MaskEdBox2->Text())) {
        MsgBox("Fuel price is not numeric. Please check.", MbCritical);
        MaskEdBox2->SetFocus();
        return false;
    }
    return true;
}

void frmFuelPriceLogMaint::FirstActivation() {
    ReferenceDetailForm::FirstActivation();
    if (!RecordLoaded() || !record()) return;
    if (AddMode) {
        setCaption("New Log Detail");
        return;
    }
    const fu::db::Variant date = record()->value("Effective Date");
    setCaption("Log Detail for '" + (date.isNull() ? std::string() : FieldValues::MediumDate(date.toDate())) + "'");
}
