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
#include "shared/GenericToolsOpeners.h"
#include "shared/GenericToolsWindows.h"
#include "shared/TollbrakenGlobals.h"
#include "shell/AdminWindows.h"
#include "shell/frmAccessMaint.h"

using namespace fu::forms;

namespace {

template <class T>
T* place(T* c, int left, int top, int width, int height) {
    c->setLeft(left);
    c->setTop(top);
    c->setWidth(width);
    c->setHeight(height);
    return c;
}

}  // namespace

WorkstationMaint::WorkstationMaint() : AdoDetailForm("WorkstationMaint") {
    setCaption("Workstation Entry");
    resize(600, 520);
    const char* prompts[] = {"Database ID", "Name"};
    for (int i = 0; i < 2; ++i)
        place(lblPrompts.add(i, add<Label>("lblPrompts")), 120, 150 + i * 420, 1500, 300)->setCaption(prompts[i]);
    Text1 = place(add<TextBox>("Text1"), 1700, 120, 1200, 330);
    Text1->setEnabled(false);
    Text2 = place(add<TextBox>("Text2"), 1700, 540, 3000, 330);
    Text2->setMaxLength(20);
    Check1 = place(add<CheckBox>("Check1"), 1700, 960, 2400, 300);
    Check1->setCaption("Allow Access");
    Check2 = place(add<CheckBox>("Check2"), 1700, 1320, 2400, 300);
    Check2->setCaption("Active");
    Frame1 = place(add<Frame>("Frame1"), 120, 1700, 4700, 1500);
    Frame1->setCaption("Notes ");
    Text3 = place(new TextBox(Frame1, "Text3", TextBox::MultiLine, TextBox::ScrollVertical), 120, 300, 4450, 1080);
    place(lblPrompts.add(2, add<Label>("lblPrompts")), 5000, 150, 1300, 300)->setCaption("Date Created:");
    place(lblPrompts.add(3, add<Label>("lblPrompts")), 5000, 960, 1300, 300)->setCaption("Last Updated:");
    for (int i = 0; i < 4; ++i) place(Label4.add(i, add<Label>("Label4")), 6300, 150 + i * 405, 2300, 300);
    OKButton = place(add<CommandButton>("OKButton"), 6300, 2800, 1000, 360);
    OKButton->setCaption("&OK");
    CancelButton = place(add<CommandButton>("CancelButton"), 7400, 2800, 1000, 360);
    CancelButton->setCaption("Cancel");
    // The grid's caption.
    place(add<Label>("lblActivityLog"), 120, 3300, 3000, 280)->setCaption("Activity Log");
    grdActivity = place(add<DataGrid>("grdActivity"), 120, 3600, 8500, 3950);
    grdActivity->setColumns({{"ID", "Access Log.ID", "", 15, true},
                             {"User Name", "User Name", "", -1, true},
                             {"Time In", "Time In", "", -1, true},
                             {"Time Out", "Time Out", "", -1, true},
                             {"Terminated", "Terminated", "", -1, true}});
    AdminWindows::ShowYesNoColumn(*grdActivity, 4, "(Not Set)");
    WorkstationData = add<AdoDataControl>("WorkstationData");
    WorkstationData->setVisible(false);
    dtaActivity = add<AdoDataControl>("dtaActivity");
    dtaActivity->setVisible(false);
    AdminWindows::WatchAdodcErrors(*WorkstationData);
    AdminWindows::WatchAdodcErrors(*dtaActivity);
    AdminWindows::WatchGridFocus(*grdActivity);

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
    connect(grdActivity, &DataGrid::DblClick, this, [this] { ShowAccessDetail(); });
    connect(grdActivity, &DataGrid::KeyDown, this, [this](int& keyCode, int) {
        if (keyCode != KeySpace) return;
        keyCode = 0;
        ShowAccessDetail();
    });
}

std::string WorkstationMaint::ActivitySql(long workstationId) {
    return "SELECT * FROM [Access Log] INNER JOIN [Application User List] ON [Access Log].[User ID] = "
           "[Application User List].[ID] WHERE [Computer ID] = " +
           std::to_string(workstationId) + " ORDER BY [Time In] DESC ";
}

void WorkstationMaint::Form_Load() {
    AdoDetailForm::Form_Load();
    GenericADO::ConfigureAdodc(*WorkstationData, TollbrakenGlobals::UsersConnect,
                               "SELECT * FROM [Application Workstation List] WHERE [ID] = -1", 2, 1);
    // The edited row is locked by its first write and stays locked with the held transaction.
    WorkstationData->setLockType(fu::ado::adLockPessimistic);
    GenericADO::ConfigureAdodc(*dtaActivity, TollbrakenGlobals::UsersConnect,
                               "SELECT * FROM [Access Log] INNER JOIN [Application User List] ON [Application User "
                               "List].ID = [Access Log].[User ID] WHERE [Access Log].[ID] = -1",
                               3, 10);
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
    WorkstationData->bind(Label4(0), "Date Created");
    WorkstationData->bind(Label4(1), "Created By");
    WorkstationData->bind(Label4(2), "Last Updated");
    WorkstationData->bind(Label4(3), "Updated By");
}

std::string WorkstationMaint::RecordSql(long id) const {
    return "SELECT * FROM [Application Workstation List] WHERE [ID] = " + std::to_string(id);
}

std::string& WorkstationMaint::ConnectString() const { return TollbrakenGlobals::UsersConnect; }

std::shared_ptr<fu::ado::Recordset> WorkstationMaint::OpenRecordSource(const std::string& sql) {
    setScreenPointer(PointerHourglass);
    dtaActivity->setConnectionString(TollbrakenGlobals::UsersConnect);
    dtaActivity->setRecordSource(ActivitySql(DataID));
    dtaActivity->Refresh();
    WorkstationData->setConnectionString(TollbrakenGlobals::UsersConnect);
    WorkstationData->setRecordSource(sql);
    const bool read = WorkstationData->Refresh();
    setScreenPointer(PointerDefault);
    return read ? WorkstationData->Recordset() : nullptr;
}

void WorkstationMaint::FirstActivation() {
    AdoDetailForm::FirstActivation();
    // The first activation refreshes the log-ons too, as every later one does.
    if (RecordLoaded() && !IsMinimized()) RefreshChildGrids();
}

void WorkstationMaint::RefreshChildGrids() { dtaActivity->Refresh(); }

// Two workstations of one name would leave the login to pick one of them.
bool WorkstationMaint::ValidateFields() {
    const std::string name = Text2->Text();
    if (name.empty()) return true;
    bool reached = false;
    const bool taken =
        AdminWindows::NameTakenElsewhere("Application Workstation List", "Workstation Name", name, DataID, reached);
    if (!reached) return false;
    if (taken) {
        MsgBox("That name is already on file. Please enter another.", MbInformation);
        Text2->SetFocus();
        return false;
    }
    return true;
}

void WorkstationMaint::ShowAccessDetail() {
    auto rs = dtaActivity->Recordset();
    if (!rs || rs->RecordCount() < 1) {
        GenericTools::ShowNoRecordsMessage();
        return;
    }
    long id = 0;
    try {
        id = std::stol(grdActivity->ColumnText(0));
    } catch (const std::exception&) {
        id = 0;
    }
    GenericTools::ShowAccessDetailForm(*grdActivity, Forms::get<frmAccessMaint>(), false, id, 0, DataID, RowOfActivity,
                                       true);
}
