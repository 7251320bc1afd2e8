#pragma once

#include <string>

#include "shared/ListFormBase.h"

namespace fu::forms {
class AdoDataControl;
class DataGrid;
}  // namespace fu::forms

// "Application Workstations": every workstation, ordered by name, read again at every
// activation. Space or a double-click opens one in WorkstationMaint, Insert adds one,
// Delete removes one (any workstation, the one in use included; its log-ons stay).
class WorkstationList : public ListFormBase {
public:
    WorkstationList();

    fu::forms::DataGrid* WorkstationGrid;
    fu::forms::AdoDataControl* WorkstationData;

protected:
    void Form_Load() override;

    std::string ListQuery() const override;
    void RequeryList(const std::string& sql) override;
    long RecordsUpTo(long limit) const override;
    fu::forms::Form& DetailWindow() override;
    std::string DeleteTable() const override { return "Application Workstation List"; }
    std::string& ListConnectString() const override;

private:
    void InitListData();
};
