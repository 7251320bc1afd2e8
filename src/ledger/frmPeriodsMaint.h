#pragma once

#include <string>
#include <vector>

#include "shared/DaoDetailForm.h"

namespace fu::forms {
class CommandButton;
class Label;
class TextBox;
}  // namespace fu::forms

// One fiscal period: its year, number, start and end date. Leaving the start date with
// the end date still empty fills the end date (a month on, less a day). OK refuses what
// would break the calendar transactions are filed by, each with its own message: an end
// before the start, a year and period number another row already has, and days that
// another period holds already.
class frmPeriodsMaint : public DaoDetailForm {
public:
    frmPeriodsMaint();

    // Checks and saves while holding the calendar, so no other workstation saves a period
    // between this window's checks and its save.
    void OKButton_Click() override;

    fu::forms::TextBox* IDText;
    fu::forms::TextBox* Text3;  // Fiscal Year
    fu::forms::TextBox* Text8;  // Period
    fu::forms::TextBox* Text1;  // Start Date
    fu::forms::TextBox* Text2;  // End Date
    std::vector<fu::forms::Label*> Label4;
    fu::forms::CommandButton* OKButton;
    fu::forms::CommandButton* CancelButton;

protected:
    std::string RecordSql(long id) const override {
        return "SELECT * FROM [Fiscal Periods] WHERE ID = " + std::to_string(id);
    }
    void ShowVanished(long id) override;
    bool ValidateFields() override;

private:
    void StartDateLeft();
    // The calendar's own rules, after the boxes' checks; false after the message.
    bool KeepsCalendarValid();
};
