/*
 * Edits one Maintenance_Performed row by filling in DaoDetailForm's overrides: the record query,
 * neutral values for a new row, the store, the cost check and the view-only switch. kFields ties
 * each control to its column and value kind. The type combo lists Maintenance Types by description
 * but binds their ID, reading them through a hidden DAO data control loaded in Form_Load. In add
 * mode StoreFields writes the boxes and then blanks the update audit pair.
 */
#include "ledger/frmMaintTaskMaint.h"

#include "platform/db/dao/Recordset.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DaoDataControl.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/TextBox.h"
#include "platform/system/NumberRead.h"
#include "shared/DetailControls.h"
#include "shared/FieldValues.h"
#include "shared/GenericTools.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;
using namespace DetailControls;
using FieldValues::EmptyBox;

namespace {

// clang-format off
constexpr FieldLine kFields[] = {
    // control    column                 kind
    {"Text3",     "ID",                  FieldKind::Shown()},
    {"Text1",     "Maintenance_Entry_ID", FieldKind::Shown()},
    // A line saved without a type keeps the type it has (0 for a new line).
    {"DBCombo1",  "Maintenance_Type_ID", FieldKind::Whole(fu::sys::kLongMin, fu::sys::kLongMax, EmptyBox::Keep)},
    {"mskCost",   "Cost",                FieldKind::Money(), "$#,##0.00;($#,##0.00)", {},
                                         {"That is not a valid cost.", MbInformation}},
    {"Label4(0)", "Date_Created",        FieldKind::Shown()},
    {"Label4(1)", "Created_By",          FieldKind::Shown()},
    {"Label4(2)", "Last_Updated",        FieldKind::Shown()},
    {"Label4(3)", "Updated_By",          FieldKind::Shown()},
};

// The two disabled boxes get only tab stops, since AddRowBox was given their rows; the combo and
// cost box, added with plain add, are placed here in rows 2 and 3 beside their prompts.
constexpr Place kPlaces[] = {
    // control       left      top         width  height
    TabStop("Text3"),
    TabStop("Text1"),
    {"DBCombo1",     kBoxLeft, RowTop(2),  3600,  kBoxHeight},
    {"mskCost",      kBoxLeft, RowTop(3),  1500,  kBoxHeight},
    OKButtonPlace(),
    CancelButtonPlace(),
};
// clang-format on

}  // namespace

frmMaintTaskMaint::frmMaintTaskMaint() : DaoDetailForm("frmMaintTaskMaint") {
    setCaption("Recurring Maintenance Performed Detail");
    resize(520, 300);
    Text3 = AddRowBox(*this, "Text3", "Database ID", 0, 0, 1200);
    Text3->setEnabled(false);
    Text1 = AddRowBox(*this, "Text1", "Maintenance ID", 1, 0, 1200);
    Text1->setEnabled(false);
    AddPrompt(*this, "lblType", "Type", 2);
    DBCombo1 = add<DataCombo>("DBCombo1");
    AddPrompt(*this, "lblCost", "Cost", 3);
    mskCost = add<MaskedBox>("mskCost");
    Label4 = AddAuditLabels(*this, 5, AuditOrder::DateFirst);
    CreateButtons(*this, OKButton, CancelButton);
    dtaTypes = add<DaoDataControl>("dtaTypes");
    dtaTypes->setVisible(false);
    // The combo shows Description but binds the ID column, so the value stored as
    // Maintenance_Type_ID is the chosen type's ID.
    DBCombo1->ListField = "Description";
    DBCombo1->BoundColumn = "ID";
    DBCombo1->setRowSource(dtaTypes);
    SetFields(kFields);
    placeControls(*this, kPlaces);
    SetDetailButtons(OKButton, CancelButton);

    // Selecting all on entry lets a typed amount replace the shown one rather than join it.
    connect(mskCost, &MaskedBox::GotFocus, this, [this] { GenericTools::SelectAllText(*mskCost); });
    // Skipped while Cancel is being pressed, so leaving a bad cost for Cancel raises no cost
    // message.
    connect(mskCost, &MaskedBox::LostFocus, this, [this] {
        if (!Cancelling()) ValidateTaskCost();
    });
}

// The base load runs first; the type list is then pointed at the main database and read in
// description order.
void frmMaintTaskMaint::Form_Load() {
    DaoDetailForm::Form_Load();
    dtaTypes->setDatabaseName(TollbrakenGlobals::MainDBPath);
    dtaTypes->setRecordSource("SELECT ID, Description FROM [Maintenance Types] ORDER BY [Description]");
    dtaTypes->Refresh();
}

// The caption follows AddMode at the first activation, after the base's own first-activation work.
void frmMaintTaskMaint::FirstActivation() {
    DaoDetailForm::FirstActivation();
    setCaption(AddMode ? "New Recurring Maintenance Performed Detail" : "Recurring Maintenance Performed Detail");
}

// Type 0 matches the Keep rule in kFields: a line saved with an empty type box keeps this 0.
void frmMaintTaskMaint::SetNeutralValues(fu::dao::Recordset& rs) {
    rs.Fields("Maintenance_Entry_ID").setValue(fu::db::Variant(MaintenanceID));
    rs.Fields("Maintenance_Type_ID").setValue(fu::db::Variant(0L));
    rs.Fields("Cost").setValue(fu::rules::Money().toVariant());
}

void frmMaintTaskMaint::ShowVanished(long id) {
    MsgBox("Internal Error. Unable to re-read #" + std::to_string(id) + "'s record.", MbOKOnly);
}

// An empty cost box becomes 0.00 and passes without the field check; any other text goes to
// mskCost's field line, which refuses with its own message.
bool frmMaintTaskMaint::ValidateTaskCost() {
    if (mskCost->Text().empty()) {
        mskCost->setText("0.00");
        return true;
    }
    return Fields().Check("mskCost");
}

// The boxes' values are written first, so in add mode the blanked update pair overrides whatever
// Store put there.
void frmMaintTaskMaint::StoreFields(fu::dao::Recordset& rs) {
    Fields().Store(rs);
    if (AddMode) {
        // The first save leaves the update pair as a line that was never updated.
        rs.Fields("Updated_By").setValue(fu::db::Variant(std::string()));
        rs.Fields("Last_Updated").setValue(fu::db::Variant());
    }
}
