#pragma once

#include <memory>
#include <string>

#include "shell/AdminDetailForm.h"

namespace fu::forms {
class AdoDataControl;
class DataGrid;
}  // namespace fu::forms

// "Application User Detail": one user's name, password and rights, and below them the
// user's log-ons from the access log (Space or a double-click opens one in
// frmAccessMaint). The password box is always empty when the window opens: text typed
// into it replaces the stored password by a new hash entry at OK, an empty box keeps the
// stored one. The last user who is both allowed to log in and an administrator keeps
// the Administrator right, whether the box is left by the focus or by OK; and no two
// users share a name (without regard to case), since the login takes the first match.
class UserMaint : public AdminDetailForm {
public:
    UserMaint();

    fu::forms::DataGrid* grdAccessLog;
    fu::forms::AdoDataControl* UserData;
    fu::forms::AdoDataControl* dtaAccessLog;

    // The access-log grid's row when an entry was last opened.
    long RowOfAccessLog = 0;

    // Check2 lost the focus: taking the right from the last active administrator is
    // refused and the box checked again.
    void Check2_LostFocus();
    void ShowAccessDetail() override;

protected:
    void Form_Load() override;
    void FirstActivation() override;
    std::string RecordSql(long id) const override;
    std::string& ConnectString() const override;
    std::string LockField() const override { return "User Name"; }
    std::shared_ptr<fu::ado::Recordset> OpenRecordSource(const std::string& sql) override;
    void SetNeutralValues(fu::ado::Recordset& rs) override;
    void ShowRecord(fu::ado::Recordset& rs) override;
    bool ValidateFields() override;

private:
    // False when the right would go from the last active administrator (after the message
    // and with the box checked again).
    bool AdministratorCheck();
    static std::string AccessLogSql(long userId);

    bool wasAdministrator_ = false;
    int selects_ = 0;
    bool autoAdded_ = false;
};
