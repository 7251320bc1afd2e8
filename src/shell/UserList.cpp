/*
 * The user list fills in ListFormBase's hooks: the bound grid and its hidden data control, the
 * query that orders users by name, the requery, the record count, UserMaint as the detail window,
 * and the delete guard and delete. At Load the data control opens on a query for ID -1, so the
 * grid is bound with its columns but has no rows until the base requeries with ListQuery. A delete
 * is first checked against AdminServices for another active administrator. The user row is then
 * removed together with its activity rows through DeleteWithDependentRows.
 */
#include "shell/UserList.h"

#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsGrid.h"
#include "shared/TollbrakenGlobals.h"
#include "shell/AdminServices.h"
#include "shell/UserMaint.h"

using namespace fu::forms;

UserList::UserList() : ListFormBase("UserList") {
    setCaption("Application User List");
    resize(760, 360);
    UserData = add<AdoDataControl>("UserData");
    UserData->setVisible(false);
    UserGrid = add<DataGrid>("UserGrid");
    UserGrid->setLeft(120);
    UserGrid->setTop(120);
    UserGrid->setWidth(10900);
    UserGrid->setHeight(4900);
    UserGrid->setColumns({{"ID", "ID", "", -1, true},
                          {"User Name", "User Name", "", -1, true},
                          {"Allow Access", "Allow Access", "", -1, true},
                          {"Administrator", "Administrator", "", -1, true},
                          {"Date Created", "Date Created", "", -1, true},
                          {"Created By", "Created By", "", -1, true},
                          {"Last Updated", "Last Updated", "", -1, true},
                          {"Updated By", "Updated By", "", -1, true}});
    // Indexes count from zero in the list above: 2 is Allow Access and 3 is Administrator.
    GenericTools::ShowYesNoColumn(*UserGrid, 2, "(Not Set)");
    GenericTools::ShowYesNoColumn(*UserGrid, 3, "(Not Set)");
    GenericADO::WatchAdodcErrors(*UserData);
    SetListControls(UserGrid, nullptr);
}

void UserList::Form_Load() {
    RecordDesignSize();
    InitListData();
}

void UserList::InitListData() {
    // No row has ID -1, so this only binds the control and the grid until the first real requery.
    GenericADO::ConfigureAdodc(*UserData, TollbrakenGlobals::UsersConnect,
                               "SELECT * FROM [Application User List] WHERE [ID] = -1", 3, 10);
    UserGrid->setDataSource(UserData);
}

std::string UserList::ListQuery() const { return "SELECT * FROM [Application User List] ORDER BY [User Name]"; }

// The connection string is set again on each requery, so the list follows the current value of
// UsersConnect.
void UserList::RequeryList(const std::string& sql) {
    UserData->setConnectionString(TollbrakenGlobals::UsersConnect);
    UserData->setRecordSource(sql);
    UserData->Refresh();
}

long UserList::RecordsUpTo(long limit) const { return UserData->RecordCountUpTo(limit); }

Form& UserList::DetailWindow() { return Forms::get<UserMaint>(); }

std::string& UserList::ListConnectString() const { return TollbrakenGlobals::UsersConnect; }

// Three cases: AdminServices not reached refuses without a message here; reached with no other
// active administrator refuses with the message; otherwise the delete may go on. For example,
// deleting the only user who is both allowed access and an administrator is refused.
bool UserList::DeleteGuardsAllow(long id) {
    bool reached = false;
    const bool another = AdminServices::OtherActiveAdministratorExists(id, reached);
    if (!reached) return false;
    if (!another) {
        MsgBox("Cannot delete last active administrator.", MbInformation);
        return false;
    }
    return true;
}

// The user's activity rows and the user's row go together or not at all: a row that could
// not be deleted (the user gave up waiting for it) keeps its activity rows too.
bool UserList::DeleteRecord(long id) {
    DependentRows activity;
    // Called with the base's connection and the user's id; for id 7 it runs the DELETE with "[User
    // ID] = 7".
    activity.remove = [](fu::ado::Connection& conn, long user) {
        return GenericADO::ExecuteSql(conn, "DELETE * FROM [Activity Log] WHERE [User ID] = " + std::to_string(user));
    };
    activity.failure = "The user's activity rows could not be deleted.";
    // A user deleted meanwhile: the list shows the users left.
    activity.vanishedRowRequeries = true;
    activity.refreshInDelete = true;
    return DeleteWithDependentRows(id, activity);
}
