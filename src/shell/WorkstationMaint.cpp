/*
 * Edits one workstation row, and below it shows the log-ons made at that workstation. The row
 * lives in WorkstationData and the log-ons in dtaActivity, both from UsersConnect. Form_Load
 * configures both controls with queries that match no row, then binds the fields and the grid.
 * When the base class opens a record by id, OpenRecordSource reads the row together with its
 * log-ons, filtered on DataID. Each activation refreshes the log-on grid once a record is loaded.
 * ValidateFields rejects a name another row already has.
 */
#include "shell/WorkstationMaint.h"

#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsGrid.h"
#include "shared/GenericToolsWindows.h"
#include "shared/TollbrakenGlobals.h"
#include "shell/ShellFormKit.h"

using namespace fu::forms;

namespace {

// clang-format off
constexpr FieldLine kFields[] = {
    // control     column              kind
    {"Text1",      "ID",               FieldKind::Bound()},
    {"Text2",      "Workstation Name", FieldKind::Bound()},
    {"Text3",      "Notes",            FieldKind::Bound()},
    {"Check1",     "Allow Access",     FieldKind::Bound()},
    {"Check2",     "Active",           FieldKind::Bound()},
    {"Label4(0)",  "Date Created",     FieldKind::Bound()},
    {"Label4(1)",  "Created By",       FieldKind::Bound()},
    {"Label4(2)",  "Last Updated",     FieldKind::Bound()},
    {"Label4(3)",  "Updated By",       FieldKind::Bound()},
};

// Text3's position is relative to Frame1, its parent, not to the form.
constexpr Place kPlaces[] = {
    // control            left   top  width height
    {"lblPrompts(0)",      120,  150,  1500,   300},
    {"lblPrompts(1)",      120,  570,  1500,   300},
    {"Text1",             1700,  120,  1200,   330},
    {"Text2",             1700,  540,  3000,   330},
    {"Check1",            1700,  960,  2400,   300},
    {"Check2",            1700, 1320,  2400,   300},
    {"Frame1",             120, 1700,  4700,  1500},
    {"Text3",              120,  300,  4450,  1080},   // within Frame1
    // The stamps, their prompts ending short of them, and OK and Cancel below them.
    {"lblPrompts(2)",     5000,  150,  1270,   300},
    {"lblPrompts(3)",     5000,  960,  1270,   300},
    {"Label4(0)",         6300,  150,  2300,   300},
    {"Label4(1)",         6300,  555,  2300,   300},
    {"Label4(2)",         6300,  960,  2300,   300},
    {"Label4(3)",         6300, 1365,  2300,   300},
    {"OKButton",          6300, 2800,  1000,   360},
    {"CancelButton",      7400, 2800,  1000,   360},
    {"lblActivityLog",     120, 3300,  3000,   280},
    {"grdActivity",        120, 3600,  8500,  3950},
};
// clang-format on

}  // namespace

WorkstationMaint::WorkstationMaint() : AdminDetailForm("WorkstationMaint") {
    setCaption("Workstation Entry");
    resize(600, 520);
    const char* prompts[] = {"Database ID", "Name"};
    // Prompts 0 and 1 are made here; the stamp prompts 2 and 3, placed in kPlaces, are not set in
    // this constructor.
    for (int i = 0; i < 2; ++i) lblPrompts.add(i, add<Label>("lblPrompts"))->setCaption(prompts[i]);
    AddIdAndName();
    Check1 = AddSwitch("Check1", "Allow Access");
    Check2 = AddSwitch("Check2", "Active");
    Frame1 = add<Frame>("Frame1");
    Frame1->setCaption("Notes ");
    Text3 = new TextBox(Frame1, "Text3", TextBox::MultiLine, TextBox::ScrollVertical);
    AddStampsAndButtons(2);
    grdActivity = AddLogGrid("lblActivityLog", "Activity Log", "grdActivity");
    // The join brings two ID columns, so the first grid column names the access log's own, "Access
    // Log.ID".
    grdActivity->setColumns({{"ID", "Access Log.ID", "", 15, true},
                             {"User Name", "User Name", "", -1, true},
                             {"Time In", "Time In", "", -1, true},
                             {"Time Out", "Time Out", "", -1, true},
                             {"Terminated", "Terminated", "", -1, true}});
    // Index 4 is the "Terminated" column.
    GenericTools::ShowYesNoColumn(*grdActivity, 4, "(Not Set)");
    AddDataControls("WorkstationData", WorkstationData, "dtaActivity", dtaActivity, *grdActivity);
    // The field table names controls, so it is applied only after every control in it has been
    // created.
    SetFields(kFields);
    // Layout comes after all controls exist, since kPlaces looks each one up by name, Text3 within
    // Frame1 included.
    placeControls(*this, kPlaces);

    SetDetailButtons(OKButton, CancelButton);
    WatchTextField(Text2);
    WatchNotesBox(Text3);
    ConnectLogGrid(grdActivity);
}

// For workstation 7 this yields "... WHERE [Computer ID] = 7 ORDER BY [Time In] DESC", which puts
// the newest log-on first.
std::string WorkstationMaint::ActivitySql(long workstationId) {
    return "SELECT * FROM [Access Log] INNER JOIN [Application User List] ON [Access Log].[User ID] = "
           "[Application User List].[ID] WHERE [Computer ID] = " +
           std::to_string(workstationId) + " ORDER BY [Time In] DESC ";
}

void WorkstationMaint::Form_Load() {
    AdoDetailForm::Form_Load();
    // Both queries use ID = -1, so the controls get their columns but no rows before BindControls
    // runs.
    ConfigureDataControls(*WorkstationData, "SELECT * FROM [Application Workstation List] WHERE [ID] = -1",
                          *dtaActivity,
                          "SELECT * FROM [Access Log] INNER JOIN [Application User List] ON [Application User "
                          "List].ID = [Access Log].[User ID] WHERE [Access Log].[ID] = -1");
    BindControls();
}

void WorkstationMaint::Form_Resize() {
    // A minimized window skips the resize, so the grid is not sized to an empty client area.
    if (IsMinimized()) return;
    AdoDetailForm::Form_Resize();
    GenericTools::ResizeGridToForm(*grdActivity, *this);
}

void WorkstationMaint::BindControls() {
    grdActivity->setDataSource(dtaActivity);
    Fields().Bind(*WorkstationData);
}

std::string WorkstationMaint::RecordSql(long id) const {
    // For example, id 12 selects the one row whose [ID] is 12.
    return "SELECT * FROM [Application Workstation List] WHERE [ID] = " + std::to_string(id);
}

std::string& WorkstationMaint::ConnectString() const { return TollbrakenGlobals::UsersConnect; }

std::shared_ptr<fu::ado::Recordset> WorkstationMaint::OpenRecordSource(const std::string& sql) {
    // The log-on query is built from DataID, so it follows the workstation that is loaded.
    return ReadWithLog(*WorkstationData, sql, *dtaActivity, ActivitySql(DataID));
}

void WorkstationMaint::FirstActivation() {
    AdoDetailForm::FirstActivation();
    // The first activation refreshes the log-ons too, as every later one does.
    if (RecordLoaded() && !IsMinimized()) RefreshChildGrids();
}

// Only the log-on control is read again; the workstation row is left as it is.
void WorkstationMaint::RefreshChildGrids() { dtaActivity->Refresh(); }

// Two workstations of one name would leave the login to pick one of them.
bool WorkstationMaint::ValidateFields() { return NameAccepted("Application Workstation List", "Workstation Name"); }

// The row last opened is kept in RowOfActivity, which is passed along with the workstation id.
void WorkstationMaint::ShowAccessDetail() { OpenLogEntry(*dtaActivity, *grdActivity, 0, DataID, RowOfActivity); }
