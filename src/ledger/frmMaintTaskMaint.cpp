#include "ledger/frmMaintTaskMaint.h"

#include "platform/db/dao/Recordset.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DaoDataControl.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Label.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/TextBox.h"
#include "platform/system/NumberRead.h"
#include "platform/system/ValueFormat.h"
#include "shared/DetailControls.h"
#include "shared/FieldValues.h"
#include "shared/GenericTools.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;
using namespace DetailControls;

namespace {

// The line's audit fields, in the order of Label4.
constexpr const char* kAuditFields[] = {"Date_Created", "Created_By", "Last_Updated", "Updated_By"};

}  // namespace

frmMaintTaskMaint::frmMaintTaskMaint() : DaoDetailForm("frmMaintTaskMaint") {
    setCaption("Recurring Maintenance Performed Detail");
    resize(520, 300);
    Text3 = AddBox(*this, "Text3", "Database ID", 0, 0, 0, 1200);
    Text3->setEnabled(false);
    Text1 = AddBox(*this, "Text1", "Maintenance ID", 1, 1, 0, 1200);
    Text1->setEnabled(false);
    AddPrompt(*this, "lblType", "Type", 2);
    DBCombo1 = add<DataCombo>("DBCombo1");
    DBCombo1->Move(kBoxLeft, RowTop(2), 3600, 315);
    DBCombo1->setTabIndex(2);
    AddPrompt(*this, "lblCost", "Cost", 3);
    mskCost = add<MaskedBox>("mskCost");
    mskCost->Move(kBoxLeft, RowTop(3), 1500, 315);
    mskCost->setFormat("$#,##0.00;($#,##0.00)");
    mskCost->setTabIndex(3);
    Label4 = AddAuditLabels(*this, 5, AuditOrder::DateFirst);
    AddButtons(*this, OKButton, CancelButton);
    OKButton->setTabIndex(4);
    CancelButton->setTabIndex(5);
    dtaTypes = add<DaoDataControl>("dtaTypes");
    dtaTypes->setVisible(false);
    DBCombo1->ListField = "Description";
    DBCombo1->BoundColumn = "ID";
    DBCombo1->setRowSource(dtaTypes);
    SetDetailButtons(OKButton, CancelButton);

    connect(mskCost, &MaskedBox::GotFocus, this, [this] { GenericTools::SelectAllText(*mskCost); });
    connect(mskCost, &MaskedBox::LostFocus, this, [this] {
        if (!Cancelling()) ValidateTaskCost();
    });
}

void frmMaintTaskMaint::Form_Load() {
    DaoDetailForm::Form_Load();
    dtaTypes->setDatabaseName(TollbrakenGlobals::MainDBPath);
    dtaTypes->setRecordSource("SELECT ID, Description FROM [Maintenance Types] ORDER BY [Description]");
    dtaTypes->Refresh();
}

void frmMaintTaskMaint::FirstActivation() {
    DaoDetailForm::FirstActivation();
    setCaption(AddMode ? "New Recurring Maintenance Performed Detail" : "Recurring Maintenance Performed Detail");
}

void frmMaintTaskMaint::SetNeutralValues(fu::dao::Recordset& rs) {
    rs.Fields("Maintenance_Entry_ID").setValue(fu::db::Variant(MaintenanceID));
    rs.Fields("Maintenance_Type_ID").setValue(fu::db::Variant(0L));
    rs.Fields("Cost").setValue(fu::rules::Money().toVariant());
}

void frmMaintTaskMaint::ShowVanished(long id) {
    MsgBox("Internal Error. Unable to re-read #" + std::to_string(id) + "'s record.", MbOKOnly);
}

void frmMaintTaskMaint::ShowRecord(fu::dao::Recordset& rs) {
    const auto text = [&rs](const char* field) {
        const fu::db::Variant v = rs.value(field);
        return v.isNull() ? std::string() : v.toText();
    };
    Text3->setText(text("ID"));
    Text1->setText(text("Maintenance_Entry_ID"));
    DBCombo1->setBoundText(text("Maintenance_Type_ID"));
    mskCost->setText(FieldValues::ExactText(rs.value("Cost")));
    for (int i = 0; i < 4 && i < static_cast<int>(Label4.size()); ++i) {
        const fu::db::Variant v = rs.value(kAuditFields[i]);
        const bool date = i % 2 == 0;
        Label4[i]->setCaption(v.isNull() ? std::string() : date ? fu::sys::generalDate(v.toDate()) : v.toText());
    }
}

bool frmMaintTaskMaint::ValidateTaskCost() {
    if (mskCost->Text().empty()) {
        mskCost->setText("0.00");
        return true;
    }
    if (FieldValues::TypedMoney(mskCost->Text())) return true;
    MsgBox("That is not a valid cost.", MbInformation);
    mskCost->SetFocus();
    return false;
}

void frmMaintTaskMaint::StoreFields(fu::dao::Recordset& rs) {
    // A line saved without a type keeps type 0.
    const auto type = fu::sys::readWholeNumber(DBCombo1->BoundText(), fu::sys::kLongMin, fu::sys::kLongMax);
    if (type) rs.Fields("Maintenance_Type_ID").setValue(fu::db::Variant(static_cast<long>(*type)));
    rs.Fields("Cost").setValue(FieldValues::StoredMoney(mskCost->Text()));
    if (AddMode) {
        // The first save leaves the update pair as a line that was never updated.
        rs.Fields("Updated_By").setValue(fu::db::Variant(std::string()));
        rs.Fields("Last_Updated").setValue(fu::db::Variant());
    }
}
