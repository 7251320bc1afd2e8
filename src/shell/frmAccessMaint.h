#pragma once

#include <memory>
#include <string>

#include "platform/forms/ControlArray.h"
#include "shared/AdoDetailForm.h"

namespace fu::forms {
class AdoDataControl;
class CheckBox;
class CommandButton;
class DataCombo;
class Label;
class TextBox;
}  // namespace fu::forms

// "Access Detail": one log-on of the access log, opened from the log-on grid of a user
// or a workstation. Who, where and when are shown only; "Logon Terminated" is the one
// field to change, saved at OK with the name of the user who changed it and the time.
// The window shows the entry it loaded at its first activation for as long as it is
// open, whatever a later request of an opener asks.
class frmAccessMaint : public AdoDetailForm {
public:
    frmAccessMaint();

    long UserID = 0;
    long WorkstationID = 0;
    void setUserID(long id) override { UserID = id; }
    void setWorkstationID(long id) override { WorkstationID = id; }

    fu::forms::DataCombo* DBCombo1;
    fu::forms::DataCombo* DBCombo2;
    fu::forms::TextBox* Text2;
    fu::forms::TextBox* Text3;
    fu::forms::CheckBox* Check1;
    fu::forms::Label* Label1;
    fu::forms::Label* Label2;
    fu::forms::ControlArray<fu::forms::Label> lblPrompts{"lblPrompts"};
    fu::forms::CommandButton* OKButton;
    fu::forms::CommandButton* CancelButton;
    fu::forms::AdoDataControl* dtaAccess;
    fu::forms::AdoDataControl* dtaUsers;
    fu::forms::AdoDataControl* dtaWorkstations;

protected:
    void Form_Load() override;
    std::string RecordSql(long id) const override;
    std::string& ConnectString() const override;
    std::string LockField() const override { return "User ID"; }
    std::shared_ptr<fu::ado::Recordset> OpenRecordSource(const std::string& sql) override;
    void SetNeutralValues(fu::ado::Recordset& rs) override;
    void ShowRecord(fu::ado::Recordset& rs) override;
    AuditFields Audit() const override;

private:
    void OpenRecord(long id);
    void BindControls();
};
