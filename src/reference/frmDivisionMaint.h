/*
 * Declares the division detail window: public pointers to its controls, filled by the constructor,
 * plus the division-specific record query, new-row value and re-read message.
 */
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

// One division: its code, description and notes, with the assets of the division below.
class frmDivisionMaint : public ReferenceDetailForm {
public:
    frmDivisionMaint();

    // Set in the constructor; the control names match the field and place tables.
    fu::forms::TextBox* Text1;
    fu::forms::TextBox* Text2;
    fu::forms::TextBox* Text3;
    fu::forms::Frame* Frame1;
    fu::forms::TextBox* Text8;
    fu::forms::CommandButton* OKButton;
    fu::forms::CommandButton* CancelButton;
    std::vector<fu::forms::Label*> Label4;

protected:
    // Reads one division by numeric ID; for example, id 7 gives SELECT * FROM [Divisions] WHERE
    // [ID] = 7.
    std::string RecordSql(long id) const override {
        return "SELECT * FROM [Divisions] WHERE [ID] = " + std::to_string(id);
    }
    void SetNeutralValues(fu::dao::Recordset& rs) override;
    // For example, id 7 gives Internal Error. Unable to re-read Division #7's record.
    std::string RereadMessage(long id) const override {
        return "Internal Error. Unable to re-read Division #" + std::to_string(id) + "'s record.";
    }
};
