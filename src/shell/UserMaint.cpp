#include "shell/UserMaint.h"

#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/Label.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/system/PasswordHash.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsOpeners.h"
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

UserMaint::UserMaint() : AdoDetailForm("UserMaint") {
    setCaption("Application User Detail");
    resize(560, 470);
    const char* prompts[] = {"Database ID", "User Name", "Password"};
    for (int i = 0; i < 3; ++i) {
        place(lblPrompts.add(i, add<Label>("lblPrompts")), 120, 150 + i * 420, 1500, 300)->setCaption(prompts[i]);
    }
    Text1 = place(add<TextBox>("Text1"), 1700, 120, 1200, 330);
    Text1->setEnabled(false);
    Text2 = place(add<TextBox>("Text2"), 1700, 540, 3000, 330);
    Text2->setMaxLength(20);
    Text3 = place(add<TextBox>("Text3"), 1700, 960, 1600, 330);
    Text3->setMaxLength(8);
    Text3->setPasswordChar('*');
    Check1 = place(add<CheckBox>("Check1"), 1700, 1380, 2400, 300);
    Check1->setCaption("Allow Access");
    Check2 = place(add<CheckBox>("Check2"), 1700, 1740, 2400, 300);
    Check2->setCaption("Administrator");
    place(lblPrompts.add(3, add<Label>("lblPrompts")), 4900, 150, 1300, 300)->setCaption("Date Created:");
    place(lblPrompts.add(4, add<Label>("lblPrompts")), 4900, 960, 1300, 300)->setCaption("Last Updated:");
    for (int i = 0; i < 4; ++i) place(Label4.add(i, add<Label>("Label4")), 6200, 150 + i * 405, 2000, 300);
    OKButton = place(add<CommandButton>("OKButton"), 6200, 1740, 1000, 360);
    OKButton->setCaption("&OK");
    CancelButton = place(add<CommandButton>("CancelButton"), 7300, 1740, 1000, 360);
    CancelButton->setCaption("Cancel");
    // The grid's caption.
    place(add<Label>("lblAccessLog"), 120, 2200, 3000, 280)->setCaption("Access Log");
    grdAccessLog = place(add<DataGrid>("grdAccessLog"), 120, 2500, 8200, 4250);
    grdAccessLog->setColumns({{"ID", "ID", "", 15, true},
                              {"Time In", "Time In", "m/d/yy h:nn AM/PM", -1, true},
                              {"Time Out", "Time Out", "m/d/yy h:nn AM/PM", -1, true},
                              {"Terminated", "Terminated", "", -1, true},
                              {"Workstation Name", "Workstation Name", "", -1, true}});
    AdminWindows::ShowYesNoColumn(*grdAccessLog, 3, "Unknown");
    UserData = add<AdoDataControl>("UserData");
    UserData->setVisible(false);
    dtaAccessLog = add<AdoDataControl>("dtaAccessLog");
    dtaAccessLog->setVisible(false);
    AdminWindows::WatchAdodcErrors(*UserData);
    AdminWindows::WatchAdodcErrors(*dtaAccessLog);
    AdminWindows::WatchGridFocus(*grdAccessLog);

    Text1->setTabIndex(0);
    Text2->setTabIndex(1);
    Text3->setTabIndex(2);
    Check1->setTabIndex(3);
    Check2->setTabIndex(4);
    OKButton->setTabIndex(5);
    CancelButton->setTabIndex(6);
    grdAccessLog->setTabIndex(7);

    SetDetailButtons(OKButton, CancelButton);
    WatchTextField(Text2);
    WatchTextField(Text3);
    connect(Check2, &CheckBox::LostFocus, this, [this] { Check2_LostFocus(); });
    connect(grdAccessLog, &DataGrid::DblClick, this, [this] { ShowAccessDetail(); });
    connect(grdAccessLog, &DataGrid::KeyDown, this, [this](int& keyCode, int) {
        if (keyCode != KeySpace) return;
        keyCode = 0;
        ShowAccessDetail();
    });
}

std::string UserMaint::AccessLogSql(long userId) {
    return "SELECT [Access Log].[ID], [Time In], [Time Out], [Workstation Name], [Terminated] FROM [Access Log] "
           "INNER JOIN [Application Workstation List] ON [Access Log].[Computer ID] = [Application Workstation "
           "List].[ID] WHERE [User ID] = " +
           std::to_string(userId);
}

void UserMaint::Form_Load() {
    AdoDetailForm::Form_Load();
    GenericADO::ConfigureAdodc(*UserData, TollbrakenGlobals::UsersConnect,
                               "SELECT * FROM [Application User List] WHERE [ID] = -1", 2, 1);
    // The edited row is locked by its first write and stays locked with the held transaction.
    UserData->setLockType(fu::ado::adLockPessimistic);
    GenericADO::ConfigureAdodc(*dtaAccessLog, TollbrakenGlobals::UsersConnect, AccessLogSql(-1), 3, 10);
    grdAccessLog->setDataSource(dtaAccessLog);
    UserData->bind(Text1, "ID");
    UserData->bind(Text2, "User Name");
    UserData->bind(Check1, "Allow Access");
    UserData->bind(Check2, "Administrator");
    UserData->bind(Label4(0), "Date Created");
    UserData->bind(Label4(1), "Created By");
    UserData->bind(Label4(2), "Last Updated");
    UserData->bind(Label4(3), "Updated By");
}

std::string UserMaint::RecordSql(long id) const {
    return "SELECT * FROM [Application User List] WHERE [ID] = " + std::to_string(id);
}

std::string& UserMaint::ConnectString() const { return TollbrakenGlobals::UsersConnect; }

std::shared_ptr<fu::ado::Recordset> UserMaint::OpenRecordSource(const std::string& sql) {
    ++selects_;
    setScreenPointer(PointerHourglass);
    dtaAccessLog->setConnectionString(TollbrakenGlobals::UsersConnect);
    dtaAccessLog->setRecordSource(AccessLogSql(DataID));
    dtaAccessLog->Refresh();
    UserData->setConnectionString(TollbrakenGlobals::UsersConnect);
    UserData->setRecordSource(sql);
    const bool read = UserData->Refresh();
    setScreenPointer(PointerDefault);
    return read ? UserData->Recordset() : nullptr;
}

void UserMaint::FirstActivation() {
    selects_ = 0;
    autoAdded_ = false;
    const bool adding = AddMode;
    AdoDetailForm::FirstActivation();
    // A placeholder that could not be written closed the window without keeping a row.
    if (adding && !RecordLoaded() && selects_ == 1) {
        MsgBox(autoAdded_ ? "Unable to create new user record." : "Unable to create new user record in AdoAutoAddRS.",
               MbCritical);
    }
}

void UserMaint::SetNeutralValues(fu::ado::Recordset& rs) {
    autoAdded_ = true;
    // A new user has no rights until an administrator grants them.
    rs.Fields("Administrator").setValue(fu::db::Variant(false));
    rs.Fields("Allow Access").setValue(fu::db::Variant(false));
}

void UserMaint::ShowRecord(fu::ado::Recordset& rs) {
    const auto admin = rs.Fields("Administrator").Value();
    wasAdministrator_ = !admin.isNull() && admin.toBool();
    Text3->setText("");
}

bool UserMaint::AdministratorCheck() {
    if (Check2->Value() == Checked || !wasAdministrator_) return true;
    bool reached = false;
    const bool another = AdminWindows::OtherActiveAdministratorExists(DataID, reached);
    if (reached && another) return true;
    if (reached) MsgBox("Must have at least one administrator on file.", MbOKOnly);
    Check2->setValue(Checked);
    return false;
}

void UserMaint::Check2_LostFocus() {
    if (!isLoaded() || !RecordLoaded() || !okUsable()) return;
    AdministratorCheck();
}

bool UserMaint::ValidateFields() {
    const std::string name = Text2->Text();
    if (!name.empty()) {
        bool reached = false;
        const bool taken =
            AdminWindows::NameTakenElsewhere("Application User List", "User Name", name, DataID, reached);
        if (!reached) return false;
        if (taken) {
            MsgBox("That name is already on file. Please enter another.", MbInformation);
            Text2->SetFocus();
            return false;
        }
    }
    // Enter on the default button or an access key never lets Check2 lose the focus.
    return AdministratorCheck();
}

void UserMaint::StoreFields(fu::ado::Recordset& rs) {
    const std::string typed = Text3->Text();
    if (!typed.empty()) rs.Fields("Password").setValue(fu::db::Variant(fu::sys::PasswordHash::makeEntry(typed)));
}

void UserMaint::ShowAccessDetail() {
    auto rs = dtaAccessLog->Recordset();
    if (!rs || rs->RecordCount() < 1) {
        GenericTools::ShowNoRecordsMessage();
        return;
    }
    long id = 0;
    try {
        id = std::stol(grdAccessLog->ColumnText(0));
    } catch (const std::exception&) {
        id = 0;
    }
    GenericTools::ShowAccessDetailForm(*grdAccessLog, Forms::get<frmAccessMaint>(), false, id, DataID, 0,
                                       RowOfAccessLog, true);
}
