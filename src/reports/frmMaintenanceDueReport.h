#pragma once

#include <optional>
#include <string>

#include "platform/system/DateTime.h"
#include "shared/PatternForm.h"

namespace fu::forms {
class CommandButton;
class Label;
class TextBox;
}  // namespace fu::forms

// The parameters of the maintenance-due list: the miles ahead and the date by which
// maintenance falls due. Proceed checks both, writes "Maintenance Report.Log" for every
// asset in service and opens it in the user's text editor; the window then closes.
class frmMaintenanceDueReport : public PatternForm {
    Q_OBJECT
public:
    frmMaintenanceDueReport();

    fu::forms::Label* lblPrompts[2];
    fu::forms::TextBox* txtUsage;
    fu::forms::TextBox* Text1;
    fu::forms::CommandButton* cmdProceed;
    fu::forms::CommandButton* cmdCancel;

    void cmdProceed_Click();
    void cmdCancel_Click();

    // The usage text as a number of miles: digits with at most one decimal point and at
    // least one digit; nothing otherwise (an empty box included).
    static std::optional<float> ParseUsage(const std::string& text);

protected:
    void Form_Load() override;

private:
    void Text1_GotFocus();
    // Checks both boxes; on a refusal the message has been shown and the focus is back
    // in the box. Nothing has been opened or written then.
    bool CheckParameters(float& usage, fu::sys::DateTime& reportDate);
    void RunReport(float usage, const fu::sys::DateTime& reportDate);
    void SetButtonsEnabled(bool enabled);
};
