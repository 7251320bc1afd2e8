/*
 * Asks for the start and end of a date-range report and launches it. The DateRangeReport passed in
 * supplies the caption, the default span, the date field, a formula prefix and suffix, the report
 * file, the tables and the sort fields. Load fills in today and a start date. Each box is checked
 * when it is left, unless Cancel is being pressed. Proceed checks both dates, builds a formula
 * comparing the date field with Date(...) calls plus ExtraClause, and launches the report under an
 * hourglass, closing only once the report is shown.
 */
#include "reports/DateRangePrompt.h"

#include "platform/forms/CommandButton.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/system/Clock.h"
#include "reports/ReportLaunch.h"
#include "reports/ReportRequest.h"
#include "shared/GenericTools.h"

using namespace fu::forms;

namespace {

// The year, month and day are written as plain integers with no zero padding, so month 3 is
// written 3, not 03.
std::string dateCall(const fu::sys::DateTime& d) {
    return "Date(" + std::to_string(d.year()) + "," + std::to_string(d.month()) + "," + std::to_string(d.day()) + ")";
}

// clang-format off
constexpr Place kPlaces[] = {
    // control          left   top  width height
    {"lblPrompts(0)",    120,   180,  1000,   285},
    {"txtStartDate",    1200,   150,  1500,   315},
    {"lblPrompts(1)",    120,   600,  1000,   285},
    {"txtEndDate",      1200,   570,  1500,   315},
    {"cmdProceed",      3000,   150,  1100,   375},
    {"cmdCancel",       3000,   570,  1100,   375},
};
// clang-format on

}  // namespace

DateRangePrompt::DateRangePrompt(const std::string& name, const DateRangeReport& report)
    : PatternForm(name), report_(report) {
    setCaption(report.caption);
    // Both labels share the object name lblPrompts and are told apart by index, which is how
    // kPlaces addresses them as lblPrompts(0) and lblPrompts(1).
    lblPrompts[0] = add<Label>("lblPrompts");
    lblPrompts[0]->setIndex(0);
    lblPrompts[0]->setCaption("Start Date");
    txtStartDate = add<TextBox>("txtStartDate");
    lblPrompts[1] = add<Label>("lblPrompts");
    lblPrompts[1]->setIndex(1);
    lblPrompts[1]->setCaption("End Date");
    txtEndDate = add<TextBox>("txtEndDate");
    cmdProceed = add<CommandButton>("cmdProceed");
    cmdProceed->setCaption("Proceed");
    cmdProceed->setDefault(true);
    cmdCancel = add<CommandButton>("cmdCancel");
    cmdCancel->setCaption("Cancel");
    cmdCancel->setCancel(true);
    // The window keeps its current position and takes a size of 4400 by 1500.
    Move(Left(), Top(), 4400, 1500);

    connect(txtStartDate, &TextBox::LostFocus, this, [this] {
        if (!cancelling_) ValidateStartDate();
    });
    connect(txtEndDate, &TextBox::LostFocus, this, [this] {
        if (!cancelling_) ValidateEndDate();
    });
    connect(cmdProceed, &CommandButton::Click, this, [this] { cmdProceed_Click(); });
    connect(cmdCancel, &CommandButton::Click, this, [this] { cmdCancel_Click(); });
    // A key or mouse press on Cancel sets cancelling_, which both LostFocus handlers test before
    // validating. Leaving a bad date for Cancel therefore brings up no date message.
    connect(cmdCancel, &CommandButton::KeyDown, this, [this](int&, int) { cancelling_ = true; });
    connect(cmdCancel, &CommandButton::MouseDown, this, [this](int, int, int, int) { cancelling_ = true; });
    placeControls(*this, kPlaces);
}

// Clearing the flag at initialization makes each new showing start with validation on.
void DateRangePrompt::Form_Initialize() { cancelling_ = false; }

void DateRangePrompt::Form_Load() {
    PatternForm::Form_Load();
    const fu::sys::DateTime today = fu::sys::clock().now().date();
    // A positive monthsBack moves the start back that many months, so 3 gives three months before
    // today. Zero or less gives two weeks before today.
    const fu::sys::DateTime start = report_.monthsBack > 0 ? today.addMonths(-report_.monthsBack) : today.addDays(-14);
    txtStartDate->setText(start.toShortDate());
    txtEndDate->setText(today.toShortDate());
}

std::string DateRangePrompt::SelectionFormula(const DateRangeReport& report, const fu::sys::DateTime& start,
                                              const fu::sys::DateTime& end) {
    // With date field X and an empty prefix and suffix, the result is {X} >= Date(y,m,d) AND {X}
    // <= Date(y,m,d), so both ends are inclusive. The prefix and suffix are joined exactly as
    // given, so any connective between them and the range must be part of them.
    const std::string field = std::string("{") + report.dateField + "}";
    return std::string(report.prefix) + field + " >= " + dateCall(start) + " AND " + field + " <= " + dateCall(end) +
           report.suffix;
}

bool DateRangePrompt::ValidateBox(TextBox& box) {
    // ValidateDate shows its own message for an empty text, a text that is no date
    // and a year before 1800.
    if (GenericTools::ValidateDate(box.Text(), true)) return true;
    box.SetFocus();
    return false;
}

bool DateRangePrompt::ValidateStartDate() { return ValidateBox(*txtStartDate); }
bool DateRangePrompt::ValidateEndDate() { return ValidateBox(*txtEndDate); }
// The && stops at the first failure, so the end date is not checked while the start date is wrong,
// and only one message shows at a time.
bool DateRangePrompt::ValidateDates() { return ValidateStartDate() && ValidateEndDate(); }

void DateRangePrompt::cmdProceed_Click() {
    if (!ValidateDates()) return;
    // ParseTypedDate yields an optional, and an empty one stops the launch with focus on the
    // offending box.
    const auto start = GenericTools::ParseTypedDate(txtStartDate->Text());
    const auto end = GenericTools::ParseTypedDate(txtEndDate->Text());
    if (!start) {  // ValidateDate accepted both, so this does not happen; refuse all the same
        txtStartDate->SetFocus();
        return;
    }
    if (!end) {
        txtEndDate->SetFocus();
        return;
    }
    bool shown = false;
    {
        // The hourglass lasts only for the launch; its scope ends before Unload.
        HourglassScope hourglass;
        // ExtraClause is appended after the report's suffix, so it must begin with its own
        // connective.
        shown = ReportRequest::Launch({report_.title, ReportRequest::ReportFilePath(report_.report), report_.tables,
                                       SelectionFormula(report_, *start, *end) + ExtraClause(), report_.sortFields});
    }
    // A report window still busy with its preview keeps this window open, unchanged.
    if (shown) Unload();
}

void DateRangePrompt::cmdCancel_Click() { Unload(); }
