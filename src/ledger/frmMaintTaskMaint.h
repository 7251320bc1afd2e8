#pragma once

#include <string>
#include <vector>

#include "shared/DaoDetailForm.h"

namespace fu::forms {
class CommandButton;
class DaoDataControl;
class DataCombo;
class Label;
class MaskedBox;
class TextBox;
}  // namespace fu::forms

// One task line of a transaction: which maintenance type was done and what it cost. The
// transaction window opens it for a new line, for the current line, or (when the
// transaction is held elsewhere) for looking at the current line only. Line costs stay
// with the lines: they never enter the transaction's amounts or the cost roll-ups.
class frmMaintTaskMaint : public DaoDetailForm {
public:
    frmMaintTaskMaint();

    // The owning transaction's ID, written into a new line.
    long MaintenanceID = 0;
    void setMaintenanceID(long id) override { MaintenanceID = id; }
    // Opened only to look at the line: no lock, no OK.
    bool ViewOnly = false;

    fu::forms::TextBox* Text3;
    fu::forms::TextBox* Text1;
    fu::forms::DataCombo* DBCombo1;
    fu::forms::MaskedBox* mskCost;
    std::vector<fu::forms::Label*> Label4;
    fu::forms::CommandButton* OKButton;
    fu::forms::CommandButton* CancelButton;
    fu::forms::DaoDataControl* dtaTypes;

protected:
    std::string RecordSql(long id) const override {
        return "SELECT * FROM [Maintenance_Performed] WHERE [ID] = " + std::to_string(id);
    }
    void SetNeutralValues(fu::dao::Recordset& rs) override;
    void ShowVanished(long id) override;
    void StoreFields(fu::dao::Recordset& rs) override;
    bool ValidateFields() override { return ValidateTaskCost(); }
    bool ForReadingOnly() const override { return ViewOnly; }
    AuditFields Audit() const override { return {"Created_By", "Date_Created", "Updated_By", "Last_Updated"}; }
    void FirstActivation() override;
    void Form_Load() override;

private:
    bool ValidateTaskCost();
};
