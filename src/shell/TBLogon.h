#pragma once

#include <string>

#include "platform/forms/ControlArray.h"
#include "shared/PatternForm.h"

namespace fu::forms {
class CommandButton;
class Label;
class TextBox;
}  // namespace fu::forms

// The login window of the suite, and the program's first window: it makes sure only one
// copy of the program runs, prepares the run (back end, data location, this computer's
// workstation name), checks the user and the workstation against the users database and,
// on success, records the log-on and hands over to the start-up window "Startup". The
// rules are the log-on's (shared/LogOn.h); the window has the messages and the focus.
class TBLogon : public PatternForm {
public:
    TBLogon();

    // The failed user-name and password checks of this window (no limit).
    short FailedAttempts() const { return failedAttempts_; }

    // The single-instance key the window claims at Load (the program's own by default).
    // Tests give a key of their own, so a copy of the program running on the same
    // computer is not disturbed.
    static void setInstanceKey(const std::string& key);

protected:
    void Form_Initialize() override;
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(bool& cancel) override;

private:
    void InitializeLogin();
    bool AskWorkstationName();
    void DisableLoginControls();
    void EnableLoginControls();
    void OKButton_Click();
    void Cancel_Click();
    void Text_GotFocus(fu::forms::TextBox& box);
    // After a refused name or password: the user tries again from the user-name box.
    void RetryFromUserName();

    fu::forms::ControlArray<fu::forms::Label> lblPrompt{"lblPrompt"};
    fu::forms::TextBox* Text1;
    fu::forms::TextBox* Text2;
    fu::forms::Label* WorkstationLabel;
    fu::forms::CommandButton* OKButton;
    fu::forms::CommandButton* Cancel;

    bool activated_ = false;
    short failedAttempts_ = 0;
};
