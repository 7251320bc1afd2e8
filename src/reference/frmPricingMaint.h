/*
 * Declares the Internal Pricing Log detail window. Its public control pointers are filled by the
 * constructor and addressed by name through the field table. RecordSql and RereadMessage let the
 * ReferenceDetailForm base read one entry by ID and report a failed re-read.
 */
#pragma once

#include <string>
#include <vector>

#include "reference/ReferenceDetailForm.h"

namespace fu::forms {
class CommandButton;
class Frame;
class Label;
class MaskedBox;
class TextBox;
}  // namespace fu::forms

// One labour and oil price entry: its effective date (required), oil price and hourly
// labour rate.
class frmPricingMaint : public ReferenceDetailForm {
public:
    frmPricingMaint();

    fu::forms::TextBox* Text2;
    fu::forms::Frame* Frame2;
    fu::forms::MaskedBox* MaskEdBox6;
    fu::forms::MaskedBox* MaskEdBox1;
    fu::forms::Frame* Frame1;
    fu::forms::TextBox* Text3;
    fu::forms::CommandButton* OKButton;
    fu::forms::CommandButton* CancelButton;
    fu::forms::TextBox* IDText;
    std::vector<fu::forms::Label*> Label4;

protected:
    std::string RecordSql(long id) const override {
        return "SELECT * FROM [Internal Pricing Log] WHERE [ID] = " + std::to_string(id);
    }
    std::string RereadMessage(long id) const override {
        return "Internal Error. Unable to re-read Pricing Entry #" + std::to_string(id) + "'s record.";
    }
};
