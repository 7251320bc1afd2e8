#include "shell/WorkstationMaint.h"

#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsGrid.h"
#include "shared/GenericToolsWindows.h"
#include "shared/TollbrakenGlobals.h"
#include "shell/ShellFormKit.h"

using namespace fu::forms;

using ShellFormKit::place;

WorkstationMaint::WorkstationMaint() : AdminDetailForm("WorkstationMaint") {
    setCaption("Workstation Entry");
    resize(600, 520);
    const char* prompts[] = {"Database ID", "Name"};
    for (int i = 0; i < 2; ++i)
        place(lblPrompts.add(i, add<Label>("lblPrompts")), 120, 150 + i * 420, 1500, 300)->setCaption(prompts[i]);
    AddIdAndName();
    Check1 = AddSwitch("Check1", 960, "Allow Access");
    Check2 = AddSwitch("Check2", 1320, "Active");
    Frame1 = place(add<Frame>("Frame1"), 120, 1700, 4700, 1500);
    Frame1->setCaption("Notes ");
    Text3 = place(new TextBox(Frame1, "Text3", TextBox::MultiLine, TextBox::ScrollVertical), 120, 300, 4450, 1080);
    AddStampsAndButtons(2, 5000, 6300, 2300, 2800);
    grdActivity = AddLogGrid("lblActivityLog", "Activity Log", 3300, "grdActivity", 8500, 3950);
    grdActivity->setColumns({{"ID", "Access Log.ID", "", 15, true},
                             {"User Name", "User Name", "", -1, true},
                             {"Time In", "Time In", "", -1, true},
                             {"Time Out", "Time Out", "", -1, true},
                             {"Terminated", "Terminated", "", -1, true}});
    GenericTools::ShowYesNoColumn(*grdActivity, 4, "(Not Set)");
    AddDataControls("WorkstationData", WorkstationData, "dtaActivity", dtaActivity, *grdActivity);

    Text1->setTabIndex(0);
    Text2->setTabIndex(1);
    Check1->setTabIndex(2);
    Check2->setTabIndex(3);
    Text3->setTabIndex(4);
    OKButton->setTabIndex(5);
    CancelButton->setTabIndex(6);
    grdActivity->setTabIndex(7);

    SetDetailButtons(OKButton, CancelButton);
    WatchTextField(Text2);
    WatchNotesBox(Text3);
    ConnectLogGrid(grdActivity);
}

std::string WorkstationMaint::ActivitySql(long workstationId) {
    return "SELECT * FROM [Access Log] INNER JOIN [Application User List] ON [Access Log].[User ID] = "
           "[Application User List].[ID] WHERE [Computer ID] = " +
           std::to_string(workstationId) + " ORDER BY [Time In] DESC ";
}

void WorkstationMaint::Form_Load() {
    AdoDetailForm::Form_Load();
    ConfigureDataControls(*WorkstationData, "SELECT * FROM [Application Workstation List] WHERE [ID] = -1",
                          *dtaActivity,
                          "SELECT * FROM [Access Log] INNER JOIN [Application User List] ON [Application User "
                          "List].ID = [Access Log].[User ID] WHERE [Access Log].[ID] = -1");
    BindControls();
}

void WorkstationMaint::Form_Resize() {
    if (IsMinimized()) return;
    AdoDetailForm::Form_Resize();
    GenericTools::ResizeGridToForm(*grdActivity, *this);
}

void WorkstationMaint::BindControls() {
    grdActivity->setDataSource(dtaActivity);
    WorkstationData->bind(Text1, "ID");
    WorkstationData->bind(Text2, "Workstation Name");
    WorkstationData->bind(Text3, "Notes");
    WorkstationData->bind(Check1, "Allow Access");
    WorkstationData->bind(Check2, "Active");
    BindStamps(*WorkstationData);
}

std::string WorkstationMaint::RecordSql(long id) const {
    return "SELECT * FROM [Application Workstation List] WHERE [ID] = " + std::to_string(id);
}

std::string& WorkstationMaint::ConnectString() const { return TollbrakenGlobals::UsersConnect; }

std::shared_ptr<fu::ado::Recordset> WorkstationMaint::OpenRecordSource(const std::string& sql) {
    return ReadWithLog(*WorkstationData, sql, *dtaActivity, ActivitySql(DataID));
}

void WorkstationMaint::FirstActivation() {
    AdoDetailForm::FirstActivation();
    // The first activation refreshes the log-ons too, as every later one does.
    if (RecordLoaded() && !IsMinimized()) RefreshChildGrids();
}

void WorkstationMaint::RefreshChildGrids() { dtaActivity->Refresh(); }

// Two workstations of one name would leave the login to pick one of them.
bool WorkstationMaint::ValidateFields() { return NameAccepted("Application Workstation List", "Workstation Name"); }

void WorkstationMaint::ShowAccessDetail() { OpenLogEntry(*dtaActivity, *grdActivity, 0, DataID, RowOfActivity); }
