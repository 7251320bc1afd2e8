#pragma once

#include <string>
#include <vector>

#include "shared/DaoDetailForm.h"

namespace fu::forms {
class CommandButton;
class DaoDataControl;
class DataCombo;
class Frame;
class Label;
class MaskedBox;
class TextBox;
}  // namespace fu::forms

// One odometer reading: its asset, mileage, date and notes. Opened from the list of
// readings (any asset may be chosen for a new one) and from the asset window (the asset
// is fixed). The mileage box takes digits and one decimal point only; the date may be
// left empty.
class frmOdometerMaint : public DaoDetailForm {
public:
    frmOdometerMaint();

    // Empty: the reading may be for any asset (the combo lists them all).
    std::string AssetID;
    void setAssetID(const std::string& assetId) override { AssetID = assetId; }

    bool LoadDone() const { return Activated(); }

    fu::forms::TextBox* Text1;
    fu::forms::DataCombo* AssetCombo;
    fu::forms::MaskedBox* MaskedEdit1;
    fu::forms::TextBox* Text8;
    fu::forms::Frame* Frame1;
    fu::forms::TextBox* Text3;
    std::vector<fu::forms::Label*> Label4;
    fu::forms::CommandButton* OKButton;
    fu::forms::CommandButton* CancelButton;
    fu::forms::DaoDataControl* AssetData;

protected:
    std::string RecordSql(long id) const override {
        return "SELECT * FROM [Odometer Entries] WHERE [ID] = " + std::to_string(id);
    }
    void SetNeutralValues(fu::dao::Recordset& rs) override;
    void ShowVanished(long id) override;
    bool ValidateFields() override;
    void FirstActivation() override;
    void Form_Load() override;

private:
    void SetAssetSource();
};
