#pragma once

#include <string>

#include "shared/ListFormBase.h"

namespace fu::forms {
class AdoDataControl;
class DataGrid;
}  // namespace fu::forms

// "Application User List": every user of the program, ordered by name, read again at
// every activation. Space or a double-click opens the user in UserMaint, Insert adds
// one, Delete removes one (with the user's activity rows) as long as another user
// remains who is both allowed to log in and an administrator.
class UserList : public ListFormBase {
public:
    UserList();

    fu::forms::DataGrid* UserGrid;
    fu::forms::AdoDataControl* UserData;

protected:
    void Form_Load() override;

    std::string ListQuery() const override;
    void RequeryList(const std::string& sql) override;
    long RecordsUpTo(long limit) const override;
    fu::forms::Form& DetailWindow() override;
    bool DeleteGuardsAllow(long id) override;
    bool DeleteRecord(long id) override;
    std::string DeleteTable() const override { return "Application User List"; }
    std::string& ListConnectString() const override;

private:
    void InitListData();
};
