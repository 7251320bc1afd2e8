#pragma once

#include <memory>
#include <string>

#include "shell/AdminDetailForm.h"

namespace fu::forms {
class AdoDataControl;
class DataGrid;
class Frame;
}  // namespace fu::forms

// "Workstation Entry": one workstation's name, notes and the two switches the login
// looks at (Allow Access, Active), and below them the log-ons made at the workstation,
// newest first, read again whenever the window becomes active (Space or a double-click
// opens one in frmAccessMaint). No two workstations share a name (without regard to
// case), since the login takes the first match.
class WorkstationMaint : public AdminDetailForm {
public:
    WorkstationMaint();

    fu::forms::Frame* Frame1;
    fu::forms::DataGrid* grdActivity;
    fu::forms::AdoDataControl* WorkstationData;
    fu::forms::AdoDataControl* dtaActivity;

    // The activity grid's row when an entry was last opened.
    long RowOfActivity = 0;

    void ShowAccessDetail() override;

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
