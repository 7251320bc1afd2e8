/*
 * Edits one Odometer Entries row through DaoDetailForm. The kFields table binds each control to
 * its column and says how a typed value is read and checked, and kPlaces lays out the controls.
 * AssetCombo shows the VIN/Serial Number of the Vehicles rows held by the hidden AssetData control
 * and stores the chosen Asset ID. Form_Load points AssetData at a query for ID -1; at first
 * activation SetAssetSource loads either every vehicle or only the fixed AssetID, and the combo is
 * enabled only when no asset is fixed. A new row starts with the fixed asset, or Null.
 */
#include "assets/frmOdometerMaint.h"

#include "platform/db/dao/Recordset.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DaoDataControl.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "shared/DetailControls.h"
#include "shared/GenericTools.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;
using namespace DetailControls;
using FieldValues::EmptyBox;

namespace {

// clang-format off
constexpr FieldLine kFields[] = {
    // control      column          kind                                                        format
    {"Text1",       "ID",           FieldKind::Shown()},
    // A reading keeps its asset when no asset is chosen (and a given asset's only row is it).
    {"AssetCombo",  "Asset ID",     FieldKind::Text(EmptyBox::Keep)},
    {"MaskedEdit1", "Mileage",      FieldKind::Number(6, EmptyBox::Zero, FieldKind::Reads::Decimal), "#####0.0",
                                    {"You forgot to fill in the mileage."},
                                    {"The mileage is not numeric. Please check."}},
    {"Text8",       "Date",         FieldKind::Date()},
    {"Text3",       "Notes",        FieldKind::Text()},
    {"Label4(0)",   "Date Created", FieldKind::Shown()},
    {"Label4(1)",   "Created By",   FieldKind::Shown()},
    {"Label4(2)",   "Last Updated", FieldKind::Shown()},
    {"Label4(3)",   "Updated By",   FieldKind::Shown()},
};

constexpr Place kPlaces[] = {
    // control         left        top        width  height
    TabStop("Text1"),
    {"AssetCombo",   kBoxLeft, RowTop(1),   3600,  kBoxHeight},
    {"MaskedEdit1",  kBoxLeft, RowTop(2),   1500,  kBoxHeight},
    TabStop("Text8"),
    TabStop("Text3"),
    OKButtonPlace(),
    CancelButtonPlace(),
};
// clang-format on

}  // namespace

frmOdometerMaint::frmOdometerMaint() : DaoDetailForm("frmOdometerMaint") {
    setCaption("Odometer Entry");
    resize(520, 330);
    // The ID box is shown but disabled, so the record's key cannot be typed over.
    Text1 = AddRowBox(*this, "Text1", "Database ID", 0, 0, 1200, {"lblPrompts", 0});
    Text1->setEnabled(false);
    // AssetCombo and MaskedEdit1 are added without a position; kPlaces puts them at RowTop(1) and
    // RowTop(2), beside the prompts of rows 1 and 2.
    AddPrompt(*this, "lblPrompts", "Asset ID", 1, 1);
    AssetCombo = add<DataCombo>("AssetCombo");
    AddPrompt(*this, "lblPrompts", "Mileage", 2, 2);
    MaskedEdit1 = add<MaskedBox>("MaskedEdit1");
    Text8 = AddRowBox(*this, "Text8", "Date", 3, 0, 1500, {"lblPrompts", 3});
    Text3 = AddNotesFrame(*this, "Frame1", "Notes", "Text3", 4, 0, &Frame1);
    Label4 = AddAuditLabels(*this, 7, AuditOrder::DateFirst);
    CreateButtons(*this, OKButton, CancelButton);
    AssetData = add<DaoDataControl>("AssetData");
    AssetData->setVisible(false);
    // The combo shows each vehicle's VIN/Serial Number but stores its Asset ID, the column kFields
    // binds to the reading's Asset ID.
    AssetCombo->ListField = "VIN/Serial Number";
    AssetCombo->BoundColumn = "Asset ID";
    AssetCombo->setRowSource(AssetData);
    SetFields(kFields);
    placeControls(*this, kPlaces);

    SetDetailButtons(OKButton, CancelButton);
    WatchNotesBox(Text3);
    WatchTextField(Text8);

    // Digits, Backspace and one decimal point: anything else never reaches the box.
    FilterNumberKeys(MaskedEdit1, NumberKeys::OneDecimalPoint);
    // The date is checked when its box loses focus, except while Cancel is under way so that
    // leaving is never blocked. A rejected date takes the focus back.
    connect(Text8, &TextBox::LostFocus, this, [this] {
        if (Cancelling()) return;
        if (!GenericTools::ValidateDate(Text8->Text(), false)) Text8->SetFocus();
    });
}

void frmOdometerMaint::Form_Load() {
    DaoDetailForm::Form_Load();
    // No Refresh here: AssetData gets its rows in SetAssetSource at first activation.
    AssetData->setDatabaseName(TollbrakenGlobals::MainDBPath);
    AssetData->setRecordSource("SELECT * FROM [Vehicles] WHERE [ID] = -1");
}

void frmOdometerMaint::SetAssetSource() {
    // The hourglass covers the query and is set back once Refresh returns.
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
    // The combo's rows are loaded before the base class's first activation runs.
    SetAssetSource();
    DaoDetailForm::FirstActivation();
    // A reading of a given asset cannot be moved to another one.
    AssetCombo->setEnabled(AssetID.empty());
}

void frmOdometerMaint::SetNeutralValues(fu::dao::Recordset& rs) {
    // With no fixed asset the new reading's Asset ID is Null until one is chosen.
    rs.Fields("Asset ID").setValue(AssetID.empty() ? fu::db::Variant() : fu::db::Variant(AssetID));
}

void frmOdometerMaint::ShowVanished(long id) {
    MsgBox("Internal Error. Unable to re-read Odometer #" + std::to_string(id) + "'s record.", MbOKOnly);
}

bool frmOdometerMaint::ValidateFields() {
    // The date is looked at before the mileage; pasted text passes no key check, so the
    // mileage is looked at as a whole.
    return Fields().Check("Text8") && Fields().Check("MaskedEdit1");
}
