/*
 * Shows one access-log entry; "Logon Terminated" is the only field the user can change. Three
 * hidden ADO controls share UsersConnect. dtaAccess holds the entry, and dtaUsers and
 * dtaWorkstations supply the rows of the two combos, which store an ID and display a name.
 * Form_Load configures all three, loads the lists together with an empty entry by id -1, and binds
 * the controls. The base class then reads the entry through OpenRecordSource and displays it
 * through ShowRecord. UserID and WorkstationID, set by the opener, fill a new entry and decide
 * which combo stays enabled.
 */
#include "shell/frmAccessMaint.h"

#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "shared/DetailControls.h"
#include "shared/GenericADO.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

namespace {

using DetailControls::CreateButtons;

// The user, the workstation and the terminated mark are the data control's; the times and
// the stamp are only shown (the times in the window's own format), so nothing of them is
// written back.
// clang-format off
constexpr FieldLine kFields[] = {
    // control     column          kind                  format
    {"DBCombo1",   "User ID",      FieldKind::Bound()},
    {"DBCombo2",   "Computer ID",  FieldKind::Bound()},
    {"Text2",      "Time In",      FieldKind::Shown(),   "m/d/yy h:nn AM/PM"},
    {"Text3",      "Time Out",     FieldKind::Shown(),   "m/d/yy h:nn AM/PM"},
    {"Check1",     "Terminated",   FieldKind::Bound()},
    {"Label1",     "Last Updated", FieldKind::Shown()},
    {"Label2",     "Updated By",   FieldKind::Shown()},
};

// The four prompts line up with the four inputs they name, each prompt 30 above its input's top.
constexpr Place kPlaces[] = {
    // control            left   top  width height
    {"lblPrompts(0)",      120,  150,  1500,   300},
    {"lblPrompts(1)",      120,  570,  1500,   300},
    {"lblPrompts(2)",      120,  990,  1500,   300},
    {"lblPrompts(3)",      120, 1410,  1500,   300},
    {"DBCombo1",          1700,  120,  3000,   330},
    {"DBCombo2",          1700,  540,  3000,   330},
    {"Text2",             1700,  960,  2400,   330},
    {"Text3",             1700, 1380,  2400,   330},
    {"Check1",            1700, 1800,  2400,   300},
    {"lblLastUpdated",    4900,  150,  1300,   300},
    {"Label1",            4900,  450,  2000,   300},
    {"Label2",            4900,  750,  2000,   300},
    {"OKButton",          4900, 1380,  1000,   360},
    {"CancelButton",      5950, 1380,  1000,   360},
};
// clang-format on

}  // namespace

frmAccessMaint::frmAccessMaint() : AdoDetailForm("frmAccessMaint") {
    setCaption("Access Entry");
    resize(470, 250);
    const char* prompts[] = {"User ID", "Workstation ID", "Time In", "Time Out"};
    // The captions are "User ID", "Workstation ID", "Time In" and "Time Out", indexed 0 to 3.
    for (int i = 0; i < 4; ++i) lblPrompts.add(i, add<Label>("lblPrompts"))->setCaption(prompts[i]);
    DBCombo1 = add<DataCombo>("DBCombo1");
    DBCombo2 = add<DataCombo>("DBCombo2");
    Text2 = add<TextBox>("Text2");
    Text3 = add<TextBox>("Text3");
    Check1 = add<CheckBox>("Check1");
    Check1->setCaption("Logon Terminated");
    add<Label>("lblLastUpdated")->setText("Last Updated:");
    Label1 = add<Label>("Label1");
    Label2 = add<Label>("Label2");
    CreateButtons(*this, OKButton, CancelButton);
    dtaAccess = add<AdoDataControl>("dtaAccess");
    dtaUsers = add<AdoDataControl>("dtaUsers");
    dtaWorkstations = add<AdoDataControl>("dtaWorkstations");
    // All three data controls stay hidden and have their errors watched, the two list sources as
    // well as the entry.
    for (AdoDataControl* d : {dtaAccess, dtaUsers, dtaWorkstations}) {
        d->setVisible(false);
        GenericADO::WatchAdodcErrors(*d);
    }
    SetFields(kFields);
    placeControls(*this, kPlaces);
    SetDetailButtons(OKButton, CancelButton);
}

void frmAccessMaint::Form_Load() {
    AdoDetailForm::Form_Load();
    GenericADO::ConfigureAdodc(*dtaAccess, TollbrakenGlobals::UsersConnect,
                               "SELECT * FROM [Access Log] WHERE [ID] = -1", 2, 1);
    // The entry is locked by its first write and stays locked with the held transaction.
    dtaAccess->setLockType(fu::ado::adLockPessimistic);
    // Only ID and User Name are read, which are the two columns DBCombo1 uses.
    GenericADO::ConfigureAdodc(*dtaUsers, TollbrakenGlobals::UsersConnect,
                               "SELECT [ID], [User Name] FROM [Application User List] WHERE [ID] = -1", 2, 1);
    GenericADO::ConfigureAdodc(*dtaWorkstations, TollbrakenGlobals::UsersConnect,
                               "SELECT * FROM [Application Workstation List] WHERE [ID] = -1", 2, 1);
    // Id -1 matches no entry, so the window loads with full combo lists and an empty entry.
    OpenRecord(-1);
    BindControls();
}

// The two lists are read before the entry, so the combos have rows to show the entry's IDs
// against.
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

// Each combo lists names but stores the ID column in the entry's bound field.
void frmAccessMaint::BindControls() {
    DBCombo1->ListField = "User Name";
    DBCombo1->BoundColumn = "ID";
    DBCombo1->setRowSource(dtaUsers);
    DBCombo2->ListField = "Workstation Name";
    DBCombo2->BoundColumn = "ID";
    DBCombo2->setRowSource(dtaWorkstations);
    Fields().Bind(*dtaAccess);
}

std::string frmAccessMaint::RecordSql(long id) const {
    return "SELECT * FROM [Access Log] WHERE [ID] = " + std::to_string(id);
}

std::string& frmAccessMaint::ConnectString() const { return TollbrakenGlobals::UsersConnect; }

// The hourglass shows only while the entry is read. A failed Refresh returns nullptr instead of
// the recordset.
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
    // The long ids are widened to 64 bits to match the Variant constructor.
    rs.Fields("User ID").setValue(fu::db::Variant(static_cast<std::int64_t>(UserID)));
    rs.Fields("Computer ID").setValue(fu::db::Variant(static_cast<std::int64_t>(WorkstationID)));
    // The log-on time is the moment the row is made; "Time Out" is left as it is.
    rs.Fields("Time In").setValue(fu::db::Variant(Now()));
    rs.Fields("Terminated").setValue(fu::db::Variant(false));
}

// The combos open only for a new entry whose id the opener did not supply. Opened from user 5 with
// no workstation id, in add mode, DBCombo1 is locked and DBCombo2 is open.
void frmAccessMaint::ShowRecord(fu::ado::Recordset& rs) {
    setCaption("Access Detail");
    AdoDetailForm::ShowRecord(rs);
    // The two times are always locked, as they are only shown.
    Text2->setEnabled(false);
    Text3->setEnabled(false);
    DBCombo1->setEnabled(AddMode && UserID == 0);
    DBCombo2->setEnabled(AddMode && WorkstationID == 0);
    // Focus moves to the check box only when it can take it.
    if (Check1->isEnabled()) Check1->SetFocus();
}

// The table keeps only who changed an entry last, and when: a new entry is stamped so too.
DetailFormBase::AuditFields frmAccessMaint::Audit() const {
    // The creation pair and the update pair name the same two columns.
    return {"Updated By", "Last Updated", "Updated By", "Last Updated"};
}
