#pragma once

#include "shared/PatternForm.h"

namespace fu::forms {
class CommandButton;
class Label;
class TextBox;
}  // namespace fu::forms

// "Change Workstation Name": this computer's workstation name, which the next login
// uses. A name the users database does not know is taken only after the user has
// confirmed it, and may be added to the workstation list on the way.
class frmChangeWorkstationName : public PatternForm {
public:
    frmChangeWorkstationName();

    fu::forms::Label* Label1;
    fu::forms::TextBox* txtWorkstation;
    fu::forms::CommandButton* cmdOK;
    fu::forms::CommandButton* cmdCancel;

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void Form_Load() override;

private:
    void ChangeWorkstationName();
};
