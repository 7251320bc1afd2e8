#include "assets/frmOdometerMaint.h"

#include "platform/db/dao/Recordset.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DaoDataControl.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/system/NumberRead.h"
#include "shared/DetailControls.h"
#include "shared/FieldValues.h"
#include "shared/GenericTools.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;
using namespace DetailControls;

frmOdometerMaint::frmOdometerMaint() : DaoDetailForm("frmOdometerMaint") {
    setCaption("Odometer Entry");
    resize(520, 330);
    Text1 = AddBox(*this, "Text1", "Database ID", 0, 0, 0, 1200, {"lblPrompts", 0});
    Text1->setEnabled(false);
    AddPrompt(*this, "lblPrompts", "Asset ID", 1, 1);
    AssetCombo = add<DataCombo>("AssetCombo");
    AssetCombo->Move(kBoxLeft, RowTop(1), 3600, 315);
    AssetCombo->setTabIndex(1);
    AddPrompt(*this, "lblPrompts", "Mileage", 2, 2);
    MaskedEdit1 = add<MaskedBox>("MaskedEdit1");
    MaskedEdit1->Move(kBoxLeft, RowTop(2), 1500, 315);
    MaskedEdit1->setFormat("#####0.0");
    MaskedEdit1->setTabIndex(2);
    Text8 = AddBox(*this, "Text8", "Date", 3, 3, 0, 1500, {"lblPrompts", 3});
    Text3 = AddNotes(*this, "Frame1", "Notes", "Text3", 4, 4, 0, &Frame1);
    Label4 = AddAuditLabels(*this, 7, AuditOrder::DateFirst);
    AddButtons(*this, OKButton, CancelButton);
    OKButton->setTabIndex(5);
    CancelButton->setTabIndex(6);
    AssetData = add<DaoDataControl>("AssetData");
    AssetData->setVisible(false);
    AssetCombo->ListField = "VIN/Serial Number";
    AssetCombo->BoundColumn = "Asset ID";
    AssetCombo->setRowSource(AssetData);

    SetDetailButtons(OKButton, CancelButton);
    WatchNotesBox(Text3);
    WatchTextField(Text8);

    // Digits, Backspace and one decimal point: anything else never reaches the box.
    FilterNumberKeys(MaskedEdit1, NumberKeys::OneDecimalPoint);
    connect(Text8, &TextBox::LostFocus, this, [this] {
        if (Cancelling()) return;
        if (!GenericTools::ValidateDate(Text8->Text(), false)) Text8->SetFocus();
    });
}

bool frmOdometerMaint::IsMileageText(const std::string& text) {
    return FieldValues::IsDecimal(text) && fu::sys::readNumber(text).has_value();
}

void frmOdometerMaint::Form_Load() {
    DaoDetailForm::Form_Load();
    AssetData->setDatabaseName(TollbrakenGlobals::MainDBPath);
    AssetData->setRecordSource("SELECT * FROM [Vehicles] WHERE [ID] = -1");
}

void frmOdometerMaint::SetAssetSource() {
    setScreenPointer(PointerHourglass);
    AssetData->setDatabaseName(TollbrakenGlobals::MainDBPath);
    if (AssetID.empty())
        AssetData->setRecordSource("SELECT * FROM [Vehicles] ORDER BY [Description]");
    else
        AssetData->setRecordSource("SELECT * FROM [Vehicles] WHERE [Asset ID] = '" + GenericTools::SqlQuote(AssetID) +
                                   "'");
    AssetData->Refresh();
    setScreenPointer(PointerDefault);
}

void frmOdometerMaint::FirstActivation() {
    SetAssetSource();
    DaoDetailForm::FirstActivation();
    // A reading of a given asset cannot be moved to another one.
    AssetCombo->setEnabled(AssetID.empty());
}

void frmOdometerMaint::SetNeutralValues(fu::dao::Recordset& rs) {
    rs.Fields("Asset ID").setValue(AssetID.empty() ? fu::db::Variant() : fu::db::Variant(AssetID));
}

void frmOdometerMaint::ShowVanished(long id) {
    MsgBox("Internal Error. Unable to re-read Odometer #" + std::to_string(id) + "'s record.", MbOKOnly);
}

void frmOdometerMaint::ShowRecord(fu::dao::Recordset& rs) {
    const auto text = [&rs](const char* field) {
        const fu::db::Variant v = rs.value(field);
        return v.isNull() ? std::string() : v.toText();
    };
    Text1->setText(text("ID"));
    AssetCombo->setBoundText(text("Asset ID"));
    MaskedEdit1->setText(FieldValues::NumberText(rs.value("Mileage"), 6));
    Text8->setText(FieldValues::DateText(rs.value("Date")));
    Text3->setText(text("Notes"));
    ShowAudit(Label4, rs, AuditOrder::DateFirst);
}

bool frmOdometerMaint::ValidateFields() {
    if (!GenericTools::ValidateDate(Text8->Text(), false)) {
        Text8->SetFocus();
        return false;
    }
    const std::string mileage = MaskedEdit1->Text();
    if (mileage.empty()) {
        MsgBox("You forgot to fill in the mileage.", MbCritical);
        MaskedEdit1->SetFocus();
        return false;
    }
    // Pasted text passes no key check: the value is looked at as a whole here.
    if (!IsMileageText(mileage)) {
        MsgBox("The mileage is not numeric. Please check.", MbCritical);
        MaskedEdit1->SetFocus();
        return false;
    }
    return true;
}

void frmOdometerMaint::StoreFields(fu::dao::Recordset& rs) {
    if (AssetCombo->isEnabled() && !AssetCombo->BoundText().empty())
        rs.Fields("Asset ID").setValue(fu::db::Variant(AssetCombo->BoundText()));
    rs.Fields("Mileage").setValue(fu::db::Variant(fu::sys::readNumber(MaskedEdit1->Text()).value_or(0.0)));
    const auto date = GenericTools::ParseTypedDate(Text8->Text());
    rs.Fields("Date").setValue(date ? fu::db::Variant(*date) : fu::db::Variant());
    const std::string notes = Text3->Text();
    rs.Fields("Notes").setValue(notes.empty() ? fu::db::Variant() : fu::db::Variant(notes));
}
