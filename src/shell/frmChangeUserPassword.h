#pragma once

#include "platform/forms/ControlArray.h"
#include "shared/PatternForm.h"

namespace fu::forms {
class CommandButton;
class Label;
class TextBox;
}  // namespace fu::forms

// "Change User Password": the logged-in user replaces his own password after giving the
// current one (compared as the login compares it; a user without a password gives an
// empty box) and the new one twice. The new password is stored as a hash entry only.
// A user row held elsewhere is reported and the window stays open.
class frmChangeUserPassword : public PatternForm {
public:
    frmChangeUserPassword();

    fu::forms::TextBox* Text1;
    fu::forms::TextBox* Text2;
    fu::forms::TextBox* Text3;
    fu::forms::ControlArray<fu::forms::Label> lblPrompts{"lblPrompts"};
    fu::forms::CommandButton* cmdOK;
    fu::forms::CommandButton* cmdCancel;

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void Form_Load() override;

private:
    void ChangeUserPassword();
};
