#pragma once

#include "platform/system/DateTime.h"
#include "shared/PatternForm.h"

namespace fu::forms {
class CommandButton;
class Label;
class TextBox;
}  // namespace fu::forms

// "New Fiscal Year Setup": the twelve monthly periods of a fiscal year, from the date
// the year starts. Periods the year has already keep their dates and only the missing
// ones are added, so a set-up that stopped part-way can simply be run again. A year
// whose new periods would hold days that stored periods hold already is refused before
// anything is written. Shown modal from the period list.
class frmFiscalYearSetup : public PatternForm {
public:
    frmFiscalYearSetup();

    fu::forms::Label* Label1;
    fu::forms::TextBox* Text1;  // New Fiscal Year
    fu::forms::Label* Label2;
    fu::forms::TextBox* Text2;  // Start of Year
    fu::forms::Label* Label3;   // what the window does
    fu::forms::CommandButton* cmdProceed;
    fu::forms::CommandButton* cmdCancel;

    void cmdProceed_Click();
    void cmdCancel_Click();

    // The pointer or a key went down on Cancel: the boxes' focus-loss checks stand aside.
    bool Cancelling() const { return cancelling_; }

protected:
    void Form_Initialize() override;

private:
    void YearLeft();
    void StartLeft();
    // Adds the year's missing periods; false (after its message) when it wrote nothing
    // because the year would clash with stored periods or the database could not be
    // opened.
    bool SetUpYear(int year, const fu::sys::DateTime& start);

    bool cancelling_ = false;
};
