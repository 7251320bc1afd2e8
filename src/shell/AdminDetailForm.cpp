/*
 * Builds the controls that the user and workstation detail windows share, and the steps that read,
 * check and open their data. A derived window calls the Add pieces to create its controls, then
 * AddDataControls and ConnectLogGrid to watch and wire them. It calls ConfigureDataControls once
 * and ReadWithLog for each record it shows. NameAccepted guards a save against a duplicate name.
 * OpenLogEntry serves the window's ShowAccessDetail when the log grid is activated. Both data
 * controls use the users database through TollbrakenGlobals::UsersConnect.
 */
#include "shell/AdminDetailForm.h"

#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/KeyCodes.h"
#include "platform/forms/Label.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/system/NumberRead.h"
#include "shared/DetailControls.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsGrid.h"
#include "shared/GenericToolsOpeners.h"
#include "shared/TollbrakenGlobals.h"
#include "shell/AdminServices.h"
#include "shell/ShellFormKit.h"
#include "shell/frmAccessMaint.h"

using namespace fu::forms;

void AdminDetailForm::AddIdAndName() {
    Text1 = add<TextBox>("Text1");
    // The ID box is disabled, so the ID is shown but never typed; Text2 is the box that users
    // edit.
    Text1->setEnabled(false);
    Text2 = add<TextBox>("Text2");
    Text2->setMaxLength(20);
}

CheckBox* AdminDetailForm::AddSwitch(const char* name, const char* caption) {
    auto* box = add<CheckBox>(name);
    box->setCaption(caption);
    return box;
}

void AdminDetailForm::AddStampsAndButtons(int firstPrompt) {
    // Both prompts share the name lblPrompts and differ only by index: with firstPrompt 3 they
    // become lblPrompts(3) for Date Created and lblPrompts(4) for Last Updated.
    lblPrompts.add(firstPrompt, add<Label>("lblPrompts"))->setCaption("Date Created:");
    lblPrompts.add(firstPrompt + 1, add<Label>("lblPrompts"))->setCaption("Last Updated:");
    // Four stamp labels, Label4(0) to Label4(3), under one control name; each window's layout
    // places and fills them.
    for (int i = 0; i < 4; ++i) Label4.add(i, add<Label>("Label4"));
    DetailControls::CreateButtons(*this, OKButton, CancelButton);
}

DataGrid* AdminDetailForm::AddLogGrid(const char* captionName, const char* caption, const char* gridName) {
    add<Label>(captionName)->setCaption(caption);
    return add<DataGrid>(gridName);
}

void AdminDetailForm::AddDataControls(const char* recordName, AdoDataControl*& record, const char* logName,
                                      AdoDataControl*& log, DataGrid& grid) {
    record = add<AdoDataControl>(recordName);
    record->setVisible(false);
    log = add<AdoDataControl>(logName);
    log->setVisible(false);
    GenericADO::WatchAdodcErrors(*record);
    GenericADO::WatchAdodcErrors(*log);
    GenericTools::WatchGridFocus(grid, true);
}

void AdminDetailForm::ConnectLogGrid(DataGrid* grid) {
    connect(grid, &DataGrid::DblClick, this, [this] { ShowAccessDetail(); });
    connect(grid, &DataGrid::KeyDown, this, [this](int& keyCode, int) {
        if (keyCode != KeySpace) return;
        // Setting keyCode to 0 consumes the Space, so the grid's own handling of that key does not
        // run as well.
        keyCode = 0;
        ShowAccessDetail();
    });
}

void AdminDetailForm::ConfigureDataControls(AdoDataControl& record, const std::string& recordSql, AdoDataControl& log,
                                            const std::string& logSql) {
    GenericADO::ConfigureAdodc(record, TollbrakenGlobals::UsersConnect, recordSql, 2, 1);
    record.setLockType(fu::ado::adLockPessimistic);
    GenericADO::ConfigureAdodc(log, TollbrakenGlobals::UsersConnect, logSql, 3, 10);
}

std::shared_ptr<fu::ado::Recordset> AdminDetailForm::ReadWithLog(AdoDataControl& record, const std::string& recordSql,
                                                                 AdoDataControl& log, const std::string& logSql) {
    setScreenPointer(PointerHourglass);
    log.setConnectionString(TollbrakenGlobals::UsersConnect);
    log.setRecordSource(logSql);
    // The log's Refresh result is not checked, so an unreadable log still lets the record load;
    // only the record's Refresh decides the return value.
    log.Refresh();
    record.setConnectionString(TollbrakenGlobals::UsersConnect);
    record.setRecordSource(recordSql);
    const bool read = record.Refresh();
    setScreenPointer(PointerDefault);
    return read ? record.Recordset() : nullptr;
}

bool AdminDetailForm::NameAccepted(const std::string& table, const std::string& nameField) {
    const std::string name = Text2->Text();
    if (name.empty()) return true;
    bool reached = false;
    // DataID leaves out the row being edited, so saving under its unchanged name passes. The
    // comparison ignores case, so Admin clashes with another row's ADMIN.
    const bool taken = AdminServices::NameTakenElsewhere(table, nameField, name, DataID, reached);
    // The service has already reported the read failure, so this returns false without a second
    // message.
    if (!reached) return false;
    if (taken) {
        MsgBox("That name is already on file. Please enter another.", MbInformation);
        Text2->SetFocus();
        return false;
    }
    return true;
}

void AdminDetailForm::OpenLogEntry(AdoDataControl& log, DataGrid& grid, long userId, long workstationId, long& row) {
    auto rs = log.Recordset();
    // A log that was never read and an empty log both give the same no-records message.
    if (!rs || rs->RecordCount() < 1) {
        GenericTools::ShowNoRecordsMessage();
        return;
    }
    // Column 0 of the grid's current row gives the log-on key: text 1234 gives 1234, and text the
    // reader rejects gives 0.
    const long id = static_cast<long>(
        fu::sys::readWholeNumber(grid.ColumnText(0), fu::sys::kLongMin, fu::sys::kLongMax).value_or(0));
    GenericTools::ShowAccessDetailForm(grid, Forms::get<frmAccessMaint>(), false, id, userId, workstationId, row, true);
}
