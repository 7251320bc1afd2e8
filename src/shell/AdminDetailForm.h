#pragma once

#include <memory>
#include <string>

#include "platform/forms/ControlArray.h"
#include "shared/AdoDetailForm.h"

namespace fu::forms {
class AdoDataControl;
class CheckBox;
class CommandButton;
class DataGrid;
class Label;
class TextBox;
}  // namespace fu::forms

// What the user and workstation detail windows share: the ID and name boxes, two
// switches, a third box, the created/updated stamps with OK and Cancel beside them, and
// below them a grid of log-ons from the access log (Space or a double-click opens one
// in frmAccessMaint). Each window makes its controls with these pieces and places and
// binds them with its own layout and field tables.
class AdminDetailForm : public AdoDetailForm {
public:
    explicit AdminDetailForm(const std::string& name) : AdoDetailForm(name) {}

    fu::forms::TextBox* Text1 = nullptr;
    fu::forms::TextBox* Text2 = nullptr;
    fu::forms::TextBox* Text3 = nullptr;
    fu::forms::CheckBox* Check1 = nullptr;
    fu::forms::CheckBox* Check2 = nullptr;
    fu::forms::ControlArray<fu::forms::Label> Label4{"Label4"};
    fu::forms::ControlArray<fu::forms::Label> lblPrompts{"lblPrompts"};
    fu::forms::CommandButton* OKButton = nullptr;
    fu::forms::CommandButton* CancelButton = nullptr;

    // Opens the log-on under the grid's cursor in frmAccessMaint.
    virtual void ShowAccessDetail() = 0;

protected:
    // The pieces below make the controls; each window's layout table places them.
    // The disabled ID box Text1 and the name box Text2 (20 characters).
    void AddIdAndName();
    // A switch.
    fu::forms::CheckBox* AddSwitch(const char* name, const char* caption);
    // The "Date Created:" and "Last Updated:" prompts (as lblPrompts(firstPrompt) and the
    // next), the four stamp labels of Label4, and OK and Cancel.
    void AddStampsAndButtons(int firstPrompt);
    // The grid's caption and the grid.
    fu::forms::DataGrid* AddLogGrid(const char* captionName, const char* caption, const char* gridName);
    // The record's and the log's hidden data controls, watched as every administration
    // window watches them.
    void AddDataControls(const char* recordName, fu::forms::AdoDataControl*& record, const char* logName,
                         fu::forms::AdoDataControl*& log, fu::forms::DataGrid& grid);
    // Space or a double-click on the grid opens the log-on.
    void ConnectLogGrid(fu::forms::DataGrid* grid);
    // Both data controls on the users database; the edited row is locked by its first
    // write and stays locked with the held transaction.
    void ConfigureDataControls(fu::forms::AdoDataControl& record, const std::string& recordSql,
                               fu::forms::AdoDataControl& log, const std::string& logSql);
    // The log is read for the record first, then the record itself; null when the record
    // could not be read.
    std::shared_ptr<fu::ado::Recordset> ReadWithLog(fu::forms::AdoDataControl& record, const std::string& recordSql,
                                                    fu::forms::AdoDataControl& log, const std::string& logSql);
    // The name in Text2 is empty or no other row of the table has it; a name on file is
    // reported and Text2 gets the focus. False too when the table could not be read.
    bool NameAccepted(const std::string& table, const std::string& nameField);
    // Opens the grid's current log-on, or says there is none.
    void OpenLogEntry(fu::forms::AdoDataControl& log, fu::forms::DataGrid& grid, long userId, long workstationId,
                      long& row);
};
