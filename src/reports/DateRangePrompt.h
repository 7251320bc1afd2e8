#pragma once

#include <string>

#include "platform/system/DateTime.h"
#include "shared/PatternForm.h"

namespace fu::forms {
class CommandButton;
class Label;
class TextBox;
}  // namespace fu::forms

// What one date-range report asks: its request and the date field its dates limit.
struct DateRangeReport {
    const char* caption;
    int report;  // the definition's number
    const char* title;
    const char* tables;
    const char* dateField;  // "Table.Field", written in braces in the formula
    const char* prefix;     // written before the date clause
    const char* suffix;     // written after it
    const char* sortFields;
    int monthsBack;  // the start date's default: so many months back, or 14 days when 0
};

// The date-range prompt windows (frmRptKDR004 ...) are one design: a start and an end
// date, checked as they are left and again at Proceed, which turns them into the
// report's selection formula, asks for the report and closes the window.
class DateRangePrompt : public PatternForm {
    Q_OBJECT
public:
    DateRangePrompt(const std::string& name, const DateRangeReport& report);

    fu::forms::Label* lblPrompts[2];
    fu::forms::TextBox* txtStartDate;
    fu::forms::TextBox* txtEndDate;
    fu::forms::CommandButton* cmdProceed;
    fu::forms::CommandButton* cmdCancel;

    void cmdProceed_Click();
    void cmdCancel_Click();

    const DateRangeReport& report() const { return report_; }

    // The selection formula of a date range: prefix, "{F} >= Date(y,m,d) AND {F} <=
    // Date(y,m,d)", suffix; the parts of each date without leading zeros.
    static std::string SelectionFormula(const DateRangeReport& report, const fu::sys::DateTime& start,
                                        const fu::sys::DateTime& end);

protected:
    void Form_Initialize() override;
    void Form_Load() override;
    // What a member adds after the date clause (the asset clause of one of them).
    virtual std::string ExtraClause() const { return ""; }

private:
    bool ValidateStartDate();
    bool ValidateEndDate();
    bool ValidateDates();
    bool ValidateBox(fu::forms::TextBox& box);

    DateRangeReport report_;
    bool cancelling_ = false;
};
