#pragma once

#include <cstdint>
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

// One line of an asset's maintenance schedule: its number within the asset, the
// maintenance type, and the intervals in months and in miles after which it falls due.
// A new line is written at once with the asset's largest line number plus one; a number
// that another line of the asset uses is replaced by a free one.
class frmSchedMaintAsset : public DaoDetailForm {
public:
    frmSchedMaintAsset();

    std::string AssetID;
    void setAssetID(const std::string& assetId) override { AssetID = assetId; }

    fu::forms::TextBox* Text1;
    fu::forms::TextBox* Text8;
    fu::forms::DataCombo* DBCombo1;
    fu::forms::TextBox* Text2;
    fu::forms::TextBox* Text11;
    fu::forms::TextBox* Text10;
    fu::forms::MaskedBox* MaskEdBox1;
    fu::forms::Frame* Frame1;
    fu::forms::TextBox* Text9;
    std::vector<fu::forms::Label*> Label4;
    fu::forms::CommandButton* OKButton;
    fu::forms::CommandButton* CancelButton;
    fu::forms::DaoDataControl* Data2;

    // The asset's largest stored line number plus one (1 for an asset without lines).
    static void NextLineItem(const std::string& assetId, short& lineItem);
    // Whether a line of the asset other than the row rowId has that number.
    static void LineItemInUse(long rowId, const std::string& assetId, short lineItem, bool& inUse);

    bool ValidateLineItem();
    bool ValidateUsageFrequency();
    bool ValidateMonthlyFrequency();
    bool ValidateScheduleLine();

protected:
    std::string RecordSql(long id) const override {
        return "SELECT * FROM [Maintenance Schedule] WHERE ID = " + std::to_string(id);
    }
    void SetNeutralValues(fu::dao::Recordset& rs) override;
    void ShowVanished(long id) override;
    bool ValidateFields() override { return ValidateScheduleLine(); }
    void Form_Load() override;

private:
    bool ValidateFrequency(fu::forms::TextBox* box);
};
