#pragma once

#include <string>
#include <vector>

#include "reference/ReferenceDetailForm.h"

namespace fu::forms {
class CommandButton;
class DaoDataControl;
class DataCombo;
class Frame;
class Label;
class MaskedBox;
class TextBox;
}  // namespace fu::forms

// One fuel price entry: the fuel type, its effective date and unit price. The caption
// names the entry's date once it is read.
class frmFuelPriceLogMaint : public ReferenceDetailForm {
public:
    frmFuelPriceLogMaint();

    fu::forms::DaoDataControl* dtaFuelTypes;
    fu::forms::DataCombo* DBCombo1;
    fu::forms::TextBox* Text1;
    fu::forms::MaskedBox* MaskEdBox2;
    fu::forms::Frame* Frame1;
    fu::forms::TextBox* Text2;
    fu::forms::CommandButton* OKButton;
    fu::forms::CommandButton* CancelButton;
    fu::forms::TextBox* Text3;
    std::vector<fu::forms::Label*> Label4;

protected:
    std::string RecordSql(long id) const override {
        return "SELECT * FROM [Internal Fuel Pricing Log] WHERE [ID] = " + std::to_string(id);
    }
    std::string RereadMessage(long id) const override {
        return "Internal Error. Unable to re-read #" + std::to_string(id) + "'s record.";
    }
    // A new entry's first save leaves the update pair as an entry never updated.
    void StoreFields(fu::dao::Recordset& rs) override;
    void FirstActivation() override;
    void Form_Load() override;
};
