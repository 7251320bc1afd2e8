#pragma once

#include <string>
#include <vector>

#include "platform/forms/RowSourceModel.h"
#include "shared/ListFormBase.h"

namespace fu::forms {
class AdoDataControl;
class CheckBox;
}  // namespace fu::forms

// The asset list: every asset (or only those still in service) in Asset ID order,
// with its division's name. Space or a double-click opens the current asset in the
// asset window, Insert opens that window for a new asset, Delete removes the asset
// with its odometer readings and schedule lines after the user's answers.
class frmInventoryList : public ListFormBase {
public:
    frmInventoryList();

    fu::forms::CheckBox* chkInService;
    fu::forms::DataGrid* InventoryGrid;
    fu::forms::AdoDataControl* adoAssets;
    fu::forms::CommandButton* CloseButton;

    // The record sources of the list, with and without the in-service filter.
    static const char* const kInServiceSource;
    static const char* const kAllAssetsSource;
    static const char* const kEmptySource;

    // The grid's columns: caption, field and format of each.
    static std::vector<fu::forms::GridColumn> ListColumns();

    void RefreshAssetList();
    void ShowAssetDetail() { Edit(); }
    void DeleteAsset() { Delete(); }

protected:
    void Form_Load() override;

    std::string ListQuery() const override;
    void RequeryList(const std::string& sql) override;
    long RecordsUpTo(long limit) const override;
    fu::forms::Form& DetailWindow() override;
    bool DeleteGuardsAllow(long id) override;
    bool DeleteRecord(long id) override;

private:
    void setUpGrid();
};
