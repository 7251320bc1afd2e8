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

// One maintenance type; its description gets a capital letter at the start of each word
// while it is typed.
class frmScheduleTypeMaint : public ReferenceDetailForm {
public:
    frmScheduleTypeMaint();

    fu::forms::TextBox* IDText;
    fu::forms::TextBox* Text1;
    fu::forms::Frame* Frame1;
    fu::forms::TextBox* Text3;
    fu::forms::CommandButton* OKButton;
    fu::forms::CommandButton* CancelButton;
    std::vector<fu::forms::Label*> Label4;

protected:
    std::string RecordSql(long id) const override {
        return "SELECT * FROM [Maintenance Types] WHERE [ID] = " + std::to_string(id);
    }
    std::string RereadMessage(long id) const override {
        return "Internal Error. Unable to re-read Maintenance Type #" + std::to_string(id) + "'s record.";
    }
};
