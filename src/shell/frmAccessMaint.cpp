#include "shell/frmAccessMaint.h"

#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/Label.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/system/ValueFormat.h"
#include "shared/DetailControls.h"
#include "shared/FieldValues.h"
#include "shared/GenericADO.h"
#include "shared/TollbrakenGlobals.h"
#include "shell/ShellFormKit.h"

using namespace fu::forms;

namespace {

using ShellFormKit::place;

constexpr const char* kTimeFormat = "m/d/yy h:nn AM/PM";

std::string shownTime(const fu::db::Variant& v) {
    if (v.isNull()) return "";
    const auto stored = fu::sys::DateTime::fromIso(v.toText());
    return stored ? fu::sys::formatDate(*stored, kTimeFormat) : v.toText();
}

}  // namespace

frmAccessMaint::frmAccessMaint() : AdoDetailForm("frmAccessMaint") {
    setCaption("Access Entry");
    resize(470, 250);
    const char* prompts[] = {"User ID", "Workstation ID", "Time In", "Time Out"};
    for (int i = 0; i < 4; ++i)
        place(lblPrompts.add(i, add<Label>("lblPrompts")), 120, 150 + i * 420, 1500, 300)->setCaption(prompts[i]);
    DBCombo1 = place(add<DataCombo>("DBCombo1"), 1700, 120, 3000, 330);
    DBCombo2 = place(add<DataCombo>("DBCombo2"), 1700, 540, 3000, 330);
    Text2 = place(add<TextBox>("Text2"), 1700, 960, 2400, 330);
    Text3 = place(add<TextBox>("Text3"), 1700, 1380, 2400, 330);
    Check1 = place(add<CheckBox>("Check1"), 1700, 1800, 2400, 300);
    Check1->setCaption("Logon Terminated");
    place(add<Label>("lblLastUpdated"), 4900, 150, 1300, 300)->setText("Last Updated:");
    Label1 = place(add<Label>("Label1"), 4900, 450, 2000, 300);
    Label2 = place(add<Label>("Label2"), 4900, 750, 2000, 300);
    DetailControls::AddButtons(*this, OKButton, CancelButton, {4900, 1380, 1000, 360, 5950, 1380});
    dtaAccess = add<AdoDataControl>("dtaAccess");
    dtaUsers = add<AdoDataControl>("dtaUsers");
    dtaWorkstations = add<AdoDataControl>("dtaWorkstations");
    for (AdoDataControl* d : {dtaAccess, dtaUsers, dtaWorkstations}) {
        d->setVisible(false);
        GenericADO::WatchAdodcErrors(*d);
    }
    DBCombo1->setTabIndex(0);
    DBCombo2->setTabIndex(1);
    Text2->setTabIndex(2);
    Text3->setTabIndex(3);
    Check1->setTabIndex(4);
    OKButton->setTabIndex(5);
    CancelButton->setTabIndex(6);
    SetDetailButtons(OKButton, CancelButton);
}

void frmAccessMaint::Form_Load() {
    AdoDetailForm::Form_Load();
    GenericADO::ConfigureAdodc(*dtaAccess, TollbrakenGlobals::UsersConnect,
                               "SELECT * FROM [Access Log] WHERE [ID] = -1", 2, 1);
    // The entry is locked by its first write and stays locked with the held transaction.
    dtaAccess->setLockType(fu::ado::adLockPessimistic);
    GenericADO::ConfigureAdodc(*dtaUsers, TollbrakenGlobals::UsersConnect,
                               "SELECT [ID], [User Name] FROM [Application User List] WHERE [ID] = -1", 2, 1);
    GenericADO::ConfigureAdodc(*dtaWorkstations, TollbrakenGlobals::UsersConnect,
                               "SELECT * FROM [Application Workstation List] WHERE [ID] = -1", 2, 1);
    OpenRecord(-1);
    BindControls();
}

void frmAccessMaint::OpenRecord(long id) {
    setScreenPointer(PointerHourglass);
    dtaUsers->setConnectionString(TollbrakenGlobals::UsersConnect);
    dtaUsers->setRecordSource("SELECT [ID], [User Name] FROM [Application User List] ORDER BY [User Name]");
    dtaUsers->Refresh();
    dtaWorkstations->setConnectionString(TollbrakenGlobals::UsersConnect);
    dtaWorkstations->setRecordSource(
        "SELECT [ID], [Workstation Name] FROM [Application Workstation List] ORDER BY [Workstation Name]");
    dtaWorkstations->Refresh();
    dtaAccess->setConnectionString(TollbrakenGlobals::UsersConnect);
    dtaAccess->setRecordSource(RecordSql(id));
    dtaAccess->Refresh();
    setScreenPointer(PointerDefault);
}

void frmAccessMaint::BindControls() {
    DBCombo1->ListField = "User Name";
    DBCombo1->BoundColumn = "ID";
    DBCombo1->setRowSource(dtaUsers);
    dtaAccess->bind(DBCombo1, "User ID");
    DBCombo2->ListField = "Workstation Name";
    DBCombo2->BoundColumn = "ID";
    DBCombo2->setRowSource(dtaWorkstations);
    dtaAccess->bind(DBCombo2, "Computer ID");
    // The two times are shown by LoadRecord in the window's own format; they are never
    // edited here, so nothing of them is written back.
    dtaAccess->bind(Check1, "Terminated");
}

std::string frmAccessMaint::RecordSql(long id) const {
    return "SELECT * FROM [Access Log] WHERE [ID] = " + std::to_string(id);
}

std::string& frmAccessMaint::ConnectString() const { return TollbrakenGlobals::UsersConnect; }

std::shared_ptr<fu::ado::Recordset> frmAccessMaint::OpenRecordSource(const std::string& sql) {
    setScreenPointer(PointerHourglass);
    dtaAccess->setConnectionString(TollbrakenGlobals::UsersConnect);
    dtaAccess->setRecordSource(sql);
    const bool read = dtaAccess->Refresh();
    setScreenPointer(PointerDefault);
    return read ? dtaAccess->Recordset() : nullptr;
}

// No opener asks for a new entry; one made here belongs to the opener's user or
// workstation, logged on now.
void frmAccessMaint::SetNeutralValues(fu::ado::Recordset& rs) {
    rs.Fields("User ID").setValue(fu::db::Variant(static_cast<std::int64_t>(UserID)));
    rs.Fields("Computer ID").setValue(fu::db::Variant(static_cast<std::int64_t>(WorkstationID)));
    rs.Fields("Time In").setValue(fu::db::Variant(Now()));
    rs.Fields("Terminated").setValue(fu::db::Variant(false));
}

void frmAccessMaint::ShowRecord(fu::ado::Recordset& rs) {
    setCaption("Access Detail");
    // The stored times in the window's format (the bound boxes show them in the general one).
    Text2->setText(shownTime(rs.Fields("Time In").Value()));
    Text3->setText(shownTime(rs.Fields("Time Out").Value()));
    Text2->setEnabled(false);
    Text3->setEnabled(false);
    DBCombo1->setEnabled(AddMode && UserID == 0);
    DBCombo2->setEnabled(AddMode && WorkstationID == 0);
    // The stamp as every window shows one: the date with its time, as the program writes dates.
    Label1->setCaption(FieldValues::ShownText(rs.Fields("Last Updated").Value()));
    Label2->setCaption(FieldValues::ShownText(rs.Fields("Updated By").Value()));
    if (Check1->isEnabled()) Check1->SetFocus();
}

// The table keeps only who changed an entry last, and when: a new entry is stamped so too.
DetailFormBase::AuditFields frmAccessMaint::Audit() const {
    return {"Updated By", "Last Updated", "Updated By", "Last Updated"};
}
