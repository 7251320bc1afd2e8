/*
 * Declares the detail window for one row of the Fuel Types table. The ReferenceDetailForm base
 * reads the row through RecordSql and reports a failed re-read with RereadMessage. KeepsCloseBox
 * returning true tells the base to leave the window's close box in place.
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

// One fuel type. The window keeps its close box; closing it there acts as Cancel.
class frmFuelTypeMaint : public ReferenceDetailForm {
public:
    frmFuelTypeMaint();

    fu::forms::TextBox* IDText;
    fu::forms::TextBox* Text1;
    fu::forms::Frame* Frame1;
    fu::forms::TextBox* Text3;
    fu::forms::CommandButton* OKButton;
    fu::forms::CommandButton* CancelButton;
    std::vector<fu::forms::Label*> Label4;

protected:
    std::string RecordSql(long id) const override {
        return "SELECT * FROM [Fuel Types] WHERE ID = " + std::to_string(id);
    }
    std::string RereadMessage(long id) const override {
        return "Internal Error. Unable to re-read Fuel Type #" + std::to_string(id) + "'s record.";
    }
    bool KeepsCloseBox() const override { return true; }
};
