#pragma once

#include <string>
#include <vector>

#include "reference/ReferenceDetailForm.h"

namespace fu::forms {
class CommandButton;
class Frame;
class Label;
class TextBox;
}  // namespace fu::forms

// One asset class, with the assets of the class below. A blank code may be stored.
class frmClassMaint : public ReferenceDetailForm {
public:
    frmClassMaint();

    fu::forms::TextBox* Text1;
    fu::forms::TextBox* Text2;
    fu::forms::TextBox* Text3;
    fu::forms::Frame* Frame1;
    fu::forms::TextBox* Text8;
    fu::forms::CommandButton* OKButton;
    fu::forms::CommandButton* CancelButton;
    std::vector<fu::forms::Label*> Label4;

protected:
    std::string RecordSql(long id) const override {
        return "SELECT * FROM [Inventory Classes] WHERE [ID] = " + std::to_string(id);
    }
    void SetNeutralValues(fu::dao::Recordset& rs) override;
    std::string RereadMessage(long id) const override {
        return "Internal Error. Unable to re-read Class #" + std::to_string(id) + "'s record.";
    }
    // The asset grid keeps the user's row in view when it is read again.
    void RefreshChildGrids() override;
    // Kept at its design size, but not moved back to the corner.
    void Form_Resize() override;

private:
    bool reposition_ = false;
    long assetRow_ = 0;
};
