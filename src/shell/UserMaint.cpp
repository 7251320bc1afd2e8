/*
 * The user detail window fills in AdminDetailForm's hooks. The constructor adds the controls, maps
 * them to columns through kFields and places them through kPlaces. Load opens both data controls
 * on queries for ID -1 and binds the fields. OpenRecordSource reads the user row and that user's
 * access log together, counting each read in selects_. FirstActivation uses that count and
 * autoAdded_ to report a new user that could not be created. The Administrator right is guarded by
 * AdministratorCheck, which runs when Check2 loses the focus and again in ValidateFields. It
 * compares the box with wasAdministrator_, which ShowRecord takes from the stored row.
 */
#include "shell/UserMaint.h"

#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsGrid.h"
#include "shared/TollbrakenGlobals.h"
#include "shell/AdminServices.h"
#include "shell/ShellFormKit.h"

using namespace fu::forms;

namespace {

// clang-format off
constexpr FieldLine kFields[] = {
    // control     column            kind
    {"Text1",      "ID",             FieldKind::Bound()},
    {"Text2",      "User Name",      FieldKind::Bound()},
    {"Text3",      "Password",       FieldKind::Password()},
    {"Check1",     "Allow Access",   FieldKind::Bound()},
    {"Check2",     "Administrator",  FieldKind::Bound()},
    {"Label4(0)",  "Date Created",   FieldKind::Bound()},
    {"Label4(1)",  "Created By",     FieldKind::Bound()},
    {"Label4(2)",  "Last Updated",   FieldKind::Bound()},
    {"Label4(3)",  "Updated By",     FieldKind::Bound()},
};

constexpr Place kPlaces[] = {
    // control            left   top  width height
    {"lblPrompts(0)",      120,  150,  1500,   300},
    {"lblPrompts(1)",      120,  570,  1500,   300},
    {"lblPrompts(2)",      120,  990,  1500,   300},
    {"Text1",             1700,  120,  1200,   330},
    {"Text2",             1700,  540,  3000,   330},
    {"Text3",             1700,  960,  1600,   330},
    {"Check1",            1700, 1380,  2400,   300},
    {"Check2",            1700, 1740,  2400,   300},
    // The stamps, their prompts ending short of them, and OK and Cancel below them.
    {"lblPrompts(3)",     4900,  150,  1270,   300},
    {"lblPrompts(4)",     4900,  960,  1270,   300},
    {"Label4(0)",         6200,  150,  2000,   300},
    {"Label4(1)",         6200,  555,  2000,   300},
    {"Label4(2)",         6200,  960,  2000,   300},
    {"Label4(3)",         6200, 1365,  2000,   300},
    {"OKButton",          6200, 1740,  1000,   360},
    {"CancelButton",      7300, 1740,  1000,   360},
    {"lblAccessLog",       120, 2200,  3000,   280},
    {"grdAccessLog",       120, 2500,  8200,  4250},
};
// clang-format on

}  // namespace

UserMaint::UserMaint() : AdminDetailForm("UserMaint") {
    setCaption("Application User Detail");
    resize(560, 470);
    const char* prompts[] = {"Database ID", "User Name", "Password"};
    for (int i = 0; i < 3; ++i) lblPrompts.add(i, add<Label>("lblPrompts"))->setCaption(prompts[i]);
    AddIdAndName();
    Text3 = add<TextBox>("Text3");
    Text3->setMaxLength(8);
    Text3->setPasswordChar('*');
    Check1 = AddSwitch("Check1", "Allow Access");
    Check2 = AddSwitch("Check2", "Administrator");
    AddStampsAndButtons(3);
    grdAccessLog = AddLogGrid("lblAccessLog", "Access Log", "grdAccessLog");
    grdAccessLog->setColumns({{"ID", "ID", "", 15, true},
                              {"Time In", "Time In", "m/d/yy h:nn AM/PM", -1, true},
                              {"Time Out", "Time Out", "m/d/yy h:nn AM/PM", -1, true},
                              {"Terminated", "Terminated", "", -1, true},
                              {"Workstation Name", "Workstation Name", "", -1, true}});
    // Index 3 is Terminated, shown as yes or no, with "Unknown" as its third text.
    GenericTools::ShowYesNoColumn(*grdAccessLog, 3, "Unknown");
    AddDataControls("UserData", UserData, "dtaAccessLog", dtaAccessLog, *grdAccessLog);
    SetFields(kFields);
    placeControls(*this, kPlaces);

    SetDetailButtons(OKButton, CancelButton);
    WatchTextField(Text2);
    WatchTextField(Text3);
    connect(Check2, &CheckBox::LostFocus, this, [this] { Check2_LostFocus(); });
    ConnectLogGrid(grdAccessLog);
}

// The join replaces each log-on's Computer ID with the workstation's name. For example,
// AccessLogSql(12) ends with "WHERE [User ID] = 12", and the -1 used at Load gives an empty grid.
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
    Fields().Bind(*UserData);
}

std::string UserMaint::RecordSql(long id) const {
    return "SELECT * FROM [Application User List] WHERE [ID] = " + std::to_string(id);
}

std::string& UserMaint::ConnectString() const { return TollbrakenGlobals::UsersConnect; }

// Each read counts, and FirstActivation treats exactly one read without a loaded record as a
// failed creation. The access log follows DataID, the id of the record being read.
std::shared_ptr<fu::ado::Recordset> UserMaint::OpenRecordSource(const std::string& sql) {
    ++selects_;
    return ReadWithLog(*UserData, sql, *dtaAccessLog, AccessLogSql(DataID));
}

void UserMaint::FirstActivation() {
    selects_ = 0;
    autoAdded_ = false;
    // AddMode is read before the base activation runs, so the test below uses the mode the window
    // opened in.
    const bool adding = AddMode;
    AdoDetailForm::FirstActivation();
    // A placeholder that could not be written closed the window without keeping a row.
    if (adding && !RecordLoaded() && selects_ == 1) {
        // autoAdded_ tells which message applies. If SetNeutralValues ran on the new row, the
        // first text is shown; if it never ran, the AdoAutoAddRS text is shown.
        MsgBox(autoAdded_ ? "Unable to create new user record." : "Unable to create new user record in AdoAutoAddRS.",
               MbCritical);
    }
}

// Sets autoAdded_ so FirstActivation can tell that the new row got this far.
void UserMaint::SetNeutralValues(fu::ado::Recordset& rs) {
    autoAdded_ = true;
    // A new user has no rights until an administrator grants them.
    rs.Fields("Administrator").setValue(fu::db::Variant(false));
    rs.Fields("Allow Access").setValue(fu::db::Variant(false));
}

void UserMaint::ShowRecord(fu::ado::Recordset& rs) {
    // A null stored value counts as not an administrator, so clearing Check2 on such a user never
    // needs the check.
    const auto admin = rs.Fields("Administrator").Value();
    wasAdministrator_ = !admin.isNull() && admin.toBool();
    AdminDetailForm::ShowRecord(rs);
}

// Returns true at once when the box is checked or the stored row was not an administrator.
// Otherwise it asks about another active administrator besides DataID. If one exists, the change
// may go ahead. If AdminServices was reached and found none, the message is shown; if it was not
// reached, there is no message here. Either way the box is checked again and the result is false.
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
    // Ignored while the window is not loaded, no record is shown or OK cannot be used, so a focus
    // change during opening or closing asks nothing.
    if (!isLoaded() || !RecordLoaded() || !okUsable()) return;
    AdministratorCheck();
}

bool UserMaint::ValidateFields() {
    if (!NameAccepted("Application User List", "User Name")) return false;
    // Enter on the default button or an access key never lets Check2 lose the focus.
    return AdministratorCheck();
}

// Opens the entry for the grid's current row in the access-log data; RowOfAccessLog is the row
// kept for this.
void UserMaint::ShowAccessDetail() { OpenLogEntry(*dtaAccessLog, *grdAccessLog, DataID, 0, RowOfAccessLog); }
