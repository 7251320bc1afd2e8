#pragma once

#include <string>

#include "shared/ListFormBase.h"

namespace fu::forms {
class AdoDataControl;
}

// Every odometer reading of every asset, by Asset ID and rising mileage. A reading whose
// asset is gone still shows, with the asset's columns empty. Readings are opened and
// added here only while at least one asset is on file; deleting one needs none.
class frmOdometerList : public ListFormBase {
public:
    frmOdometerList();

    fu::forms::DataGrid* grdOdometers;
    fu::forms::AdoDataControl* adoOdometers;
    fu::forms::CommandButton* CloseButton;

    void RefreshOdometerList();

protected:
    std::string ListQuery() const override;
    void RequeryList(const std::string& sql) override;
    long RecordsUpTo(long limit) const override;
    // False (after its message) when no asset is on file.
    bool DetailPreconditionsMet(bool adding) override;
    void OpenDetail(bool addMode, long id, bool hasRecords) override;
    fu::forms::Form& DetailWindow() override;
    std::string DeleteTable() const override { return "Odometer Entries"; }
    void Form_Load() override;

private:
    void SetEmptySource();
};
