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
class Frame;
class Label;
class TextBox;
}  // namespace fu::forms

// "Workstation Entry": one workstation's name, notes and the two switches the login
// looks at (Allow Access, Active), and below them the log-ons made at the workstation,
// newest first, read again whenever the window becomes active (Space or a double-click
// opens one in frmAccessMaint). No two workstations share a name (without regard to
// case), since the login takes the first match.
class WorkstationMaint : public AdoDetailForm {
public:
    WorkstationMaint();

    fu::forms::TextBox* Text1;
    fu::forms::TextBox* Text2;
    fu::forms::CheckBox* Check1;
    fu::forms::CheckBox* Check2;
    fu::forms::Frame* Frame1;
    fu::forms::TextBox* Text3;
    fu::forms::ControlArray<fu::forms::Label> Label4{"Label4"};
    fu::forms::ControlArray<fu::forms::Label> lblPrompts{"lblPrompts"};
    fu::forms::CommandButton* OKButton;
    fu::forms::CommandButton* CancelButton;
    fu::forms::DataGrid* grdActivity;
    fu::forms::AdoDataControl* WorkstationData;
    fu::forms::AdoDataControl* dtaActivity;

    // The activity grid's row when an entry was last opened.
    long RowOfActivity = 0;

    void ShowAccessDetail();

protected:
    void Form_Load() override;
    void Form_Resize() override;
    void FirstActivation() override;
    void RefreshChildGrids() override;
    bool ValidateFields() override;
    std::string RecordSql(long id) const override;
    std::string& ConnectString() const override;
    std::string LockField() const override { return "Workstation Name"; }
    std::shared_ptr<fu::ado::Recordset> OpenRecordSource(const std::string& sql) override;

private:
    void BindControls();
    static std::string ActivitySql(long workstationId);
};
