#include "shell/UserMaint.h"

#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Label.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/system/PasswordHash.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsGrid.h"
#include "shared/TollbrakenGlobals.h"
#include "shell/AdminServices.h"
#include "shell/ShellFormKit.h"

using namespace fu::forms;

using ShellFormKit::place;

UserMaint::UserMaint() : AdminDetailForm("UserMaint") {
    setCaption("Application User Detail");
    resize(560, 470);
    const char* prompts[] = {"Database ID", "User Name", "Password"};
    for (int i = 0; i < 3; ++i) {
        place(lblPrompts.add(i, add<Label>("lblPrompts")), 120, 150 + i * 420, 1500, 300)->setCaption(prompts[i]);
    }
    AddIdAndName();
    Text3 = place(add<TextBox>("Text3"), 1700, 960, 1600, 330);
    Text3->setMaxLength(8);
    Text3->setPasswordChar('*');
    Check1 = AddSwitch("Check1", 1380, "Allow Access");
    Check2 = AddSwitch("Check2", 1740, "Administrator");
    AddStampsAndButtons(3, 4900, 6200, 2000, 1740);
    grdAccessLog = AddLogGrid("lblAccessLog", "Access Log", 2200, "grdAccessLog", 8200, 4250);
    grdAccessLog->setColumns({{"ID", "ID", "", 15, true},
                              {"Time In", "Time In", "m/d/yy h:nn AM/PM", -1, true},
                              {"Time Out", "Time Out", "m/d/yy h:nn AM/PM", -1, true},
                              {"Terminated", "Terminated", "", -1, true},
                              {"Workstation Name", "Workstation Name", "", -1, true}});
    GenericTools::ShowYesNoColumn(*grdAccessLog, 3, "Unknown");
    AddDataControls("UserData", UserData, "dtaAccessLog", dtaAccessLog, *grdAccessLog);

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
    ConnectLogGrid(grdAccessLog);
}

std::string UserMaint::AccessLogSql(long userId) {
    return "SELECT [Access Log].[ID], [Time In], [Time Out], [Workstation Name], [Terminated] FROM [Access Log] "
           "INNER JOIN [Application Workstation List] ON [Access Log].[Computer ID] = [Application Workstation "
           "List].[ID] WHERE [User ID] = " +
           std::to_string(userId);
}

void UserMaint::Form_Load() {
    AdoDetailForm::Form_Load();
    ConfigureDataControls(*UserData, "SELECT * FROM [Application User List] WHERE [ID] = -1", *dtaAccessLog,
                          AccessLogSql(-1));
    grdAccessLog->setDataSource(dtaAccessLog);
    UserData->bind(Text1, "ID");
    UserData->bind(Text2, "User Name");
    UserData->bind(Check1, "Allow Access");
    UserData->bind(Check2, "Administrator");
    BindStamps(*UserData);
}

std::string UserMaint::RecordSql(long id) const {
    return "SELECT * FROM [Application User List] WHERE [ID] = " + std::to_string(id);
}

std::string& UserMaint::ConnectString() const { return TollbrakenGlobals::UsersConnect; }

std::shared_ptr<fu::ado::Recordset> UserMaint::OpenRecordSource(const std::string& sql) {
    ++selects_;
    return ReadWithLog(*UserData, sql, *dtaAccessLog, AccessLogSql(DataID));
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
    const bool another = AdminServices::OtherActiveAdministratorExists(DataID, reached);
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
    if (!NameAccepted("Application User List", "User Name")) return false;
    // Enter on the default button or an access key never lets Check2 lose the focus.
    return AdministratorCheck();
}

void UserMaint::StoreFields(fu::ado::Recordset& rs) {
    const std::string typed = Text3->Text();
    if (!typed.empty()) rs.Fields("Password").setValue(fu::db::Variant(fu::sys::PasswordHash::makeEntry(typed)));
}

void UserMaint::ShowAccessDetail() { OpenLogEntry(*dtaAccessLog, *grdAccessLog, DataID, 0, RowOfAccessLog); }
