#pragma once

#include <string>

#include "shared/ListFormBase.h"

namespace fu::forms {
class AdoDataControl;
}

// The fiscal periods, by start date. The list is read again at every activation, so
// periods added by the new-year set-up (shown modal from New Year) or at another
// workstation appear when the user comes back to it. Periods are never deleted: the
// Delete key only says so.
class frmPeriodsList : public ListFormBase {
public:
    frmPeriodsList();

    fu::forms::DataGrid* grdPeriods;
    fu::forms::AdoDataControl* adoPeriods;
    fu::forms::CommandButton* SSCommand1;
    fu::forms::CommandButton* CloseButton;

    void SSCommand1_Click();

protected:
    std::string ListQuery() const override { return "SELECT * FROM [Fiscal Periods] ORDER BY [Start Date]"; }
    void RequeryList(const std::string& sql) override;
    long RecordsUpTo(long limit) const override;
    fu::forms::Form& DetailWindow() override;
    void Form_Load() override;
    void Form_Activate() override;

private:
    void SetEmptySource();
};
