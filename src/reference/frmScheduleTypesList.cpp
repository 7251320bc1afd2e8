/*
 * Supplies the maintenance types list with its detail window. It overrides DeleteRecord so that
 * the deletion opens its own DAO objects on the main database. The type's use in three tables is
 * checked before the Maintenance Types row is removed.
 */
#include "reference/frmScheduleTypesList.h"

#include "platform/db/dao/Dao.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "reference/frmScheduleTypeMaint.h"
#include "shared/GenericDAO.h"
#include "shared/GenericTools.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

frmScheduleTypesList::frmScheduleTypesList()
    : ReferenceListForm("frmScheduleTypesList", "Maintenance Schedule Types", "grdTypes", "adoTypes", "CancelButton") {
    SetColumns({"ID", "Description", "Notes", "Created By", "Date Created", "Updated By", "Last Updated"});
}

Form& frmScheduleTypesList::DetailWindow() { return Forms::get<frmScheduleTypeMaint>(); }

// The checks run in order against Maintenance Schedule, then Maintenance Transactions, then
// Maintenance_Performed. The first table with a row naming the ID stops the delete with a message.
// The function returns true only when DaoDelete reports success. For example, ID 7 named only by a
// task line passes the first two queries, is found by the third and gets the transactions message,
// so the result is false.
bool frmScheduleTypesList::DeleteRecord(long id) {
    GenericTools::DaoObjects objects;
    // db and rs are references into objects, so each new assignment to rs replaces the recordset
    // that objects holds.
    auto& db = objects.db;
    auto& rs = objects.rs;
    if (!GenericDAO::OpenDatabaseRetry(TollbrakenGlobals::MainDBPath, false, objects)) return false;
    bool deleted = false;
    const std::string key = std::to_string(id);
    rs = db->OpenRecordset("SELECT * FROM [Maintenance Schedule] WHERE [Type ID] = " + key, fu::dao::dbOpenDynaset);
    if (!rs->Eof()) {
        MsgBox("This maintenance type is in use in Maintenance Schedule items.", MbInformation);
    } else {
        // Each recordset is closed before rs is pointed at the next query.
        GenericTools::CloseObject(rs);
        rs = db->OpenRecordset("SELECT * FROM [Maintenance Transactions] WHERE [Type_ID] = " + key,
                               fu::dao::dbOpenDynaset);
        bool used = !rs->Eof();
        if (!used) {
            // A task line names its type too; deleting the type would leave the line
            // of a transaction without one.
            GenericTools::CloseObject(rs);
            rs = db->OpenRecordset("SELECT * FROM [Maintenance_Performed] WHERE [Maintenance_Type_ID] = " + key,
                                   fu::dao::dbOpenDynaset);
            used = !rs->Eof();
        }
        if (used) {
            MsgBox("This type is in use in Maintenance Transactions.", MbInformation);
        } else {
            GenericTools::CloseObject(rs);
            rs = db->OpenRecordset("SELECT * FROM [Maintenance Types] WHERE [ID] = " + key, fu::dao::dbOpenDynaset);
            // The row may have gone since the list was read; that case gives a message and returns
            // false.
            if (rs->Eof())
                MsgBox("That ID is no longer on file.", MbExclamation);
            else
                deleted = GenericDAO::DaoDelete(*rs);
        }
    }
    return deleted;
}
