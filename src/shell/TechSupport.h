#pragma once

#include "platform/forms/ControlArray.h"
#include "shared/PatternForm.h"

namespace fu::forms {
class CommandButton;
class Label;
}  // namespace fu::forms

// How to reach help with the program: the organisation's system administrator looks
// after it, so the window tells the user what to have ready and whom to ask.
class TechSupport : public PatternForm {
    Q_OBJECT
public:
    TechSupport();

    fu::forms::ControlArray<fu::forms::Label> lblPrompts{"lblPrompts"};
    fu::forms::CommandButton* OKButton;

private:
    void OKButton_Click();
};
