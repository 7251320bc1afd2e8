/*
 * Edits one Fiscal Periods row as a DaoDetailForm. The year and period boxes take digits only, the
 * date boxes are checked as focus leaves them, and leaving a valid start date with the end box
 * empty fills the end from periodEndFrom. OK takes the calendar hold before SaveRecord, whose
 * checks here run the four box checks in order and then KeepsCalendarValid. That compares the two
 * dates, then asks the period rules for another row with the same year and number and for one
 * whose days overlap, passing DataID with each lookup.
 */
#include "ledger/frmPeriodsMaint.h"

#include <optional>

#include "ledger/CalendarWait.h"
#include "platform/db/dao/Database.h"
#include "platform/db/dao/Recordset.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/TextBox.h"
#include "platform/system/NumberRead.h"
#include "rules/FiscalPeriods.h"
#include "shared/DetailControls.h"
#include "shared/GenericTools.h"

using namespace fu::forms;
using namespace DetailControls;

namespace {

// A year or period box's number: nothing for an empty box or one that holds no number
// (the checks refuse those before a save).
std::optional<int> boxNumber(const std::string& text) {
    // The read is capped at kIntegerMax, so the cast to int keeps the value.
    const auto n = fu::sys::readWholeNumber(text, 0, fu::sys::kIntegerMax);
    if (!n) return std::nullopt;
    return static_cast<int>(*n);
}

// Typing takes digits only; pasted text may hold anything else.
const std::string kYearRefused = NotANumberMessage("Fiscal Year", true);
// Built once when the program starts and used as the period line's refusal text, like the year
// message above it.
const std::string kPeriodRefused = NotANumberMessage("Period", true);

// clang-format off
const FieldLine kFields[] = {
    // control    column         kind
    {"IDText",    "ID",          FieldKind::Shown()},
    {"Text3",     "Fiscal Year", FieldKind::Whole(0, fu::sys::kIntegerMax), {}, {}, {kYearRefused, MbExclamation}},
    {"Text8",     "Period",      FieldKind::Whole(0, fu::sys::kIntegerMax), {}, {}, {kPeriodRefused, MbExclamation}},
    {"Text1",     "Start Date",  FieldKind::Date(), {}, {GenericTools::kDateRequiredMessage}},
    {"Text2",     "End Date",    FieldKind::Date(), {}, {GenericTools::kDateRequiredMessage}},
    {"Label4(0)", "Date Created", FieldKind::Shown()},
    {"Label4(1)", "Created By",   FieldKind::Shown()},
    {"Label4(2)", "Last Updated", FieldKind::Shown()},
    {"Label4(3)", "Updated By",   FieldKind::Shown()},
};

// Every box has only a tab stop here, since AddRowBox was given each one's row and width.
constexpr Place kPlaces[] = {
    TabStop("IDText"),
    TabStop("Text3"),
    TabStop("Text8"),
    TabStop("Text1"),
    TabStop("Text2"),
    OKButtonPlace(),
    CancelButtonPlace(),
};
// clang-format on

}  // namespace

frmPeriodsMaint::frmPeriodsMaint() : DaoDetailForm("frmPeriodsMaint") {
    setCaption("Fiscal Period Definition");
    resize(520, 240);
    IDText = AddRowBox(*this, "IDText", "Database ID", 0, 0, 1200);
    IDText->setEnabled(false);
    Text3 = AddRowBox(*this, "Text3", "Year", 1, 4, 800);
    Text8 = AddRowBox(*this, "Text8", "Period", 2, 2, 800);
    Text1 = AddRowBox(*this, "Text1", "Start Date", 3, 12, 1500);
    Text2 = AddRowBox(*this, "Text2", "End Date", 4, 12, 1500);
    Label4 = AddAuditLabels(*this, 5, AuditOrder::DateFirst);
    CreateButtons(*this, OKButton, CancelButton);
    SetFields(kFields);
    placeControls(*this, kPlaces);
    SetDetailButtons(OKButton, CancelButton);
    for (TextBox* box : {Text3, Text8, Text1, Text2}) WatchTextField(box);
    // Typing is held to digits; the field check still refuses pasted non-numbers with kYearRefused
    // or kPeriodRefused.
    FilterNumberKeys(Text3, NumberKeys::Digits);
    FilterNumberKeys(Text8, NumberKeys::Digits);
    // Both date handlers stand aside while Cancel is being pressed.
    connect(Text1, &TextBox::LostFocus, this, [this] {
        if (!Cancelling()) StartDateLeft();
    });
    connect(Text2, &TextBox::LostFocus, this, [this] {
        if (Cancelling()) return;
        if (!GenericTools::ValidateDate(Text2->Text(), true)) Text2->SetFocus();
    });
}

// An empty hold means OK does nothing and the window stays open. Otherwise the hold is reset
// explicitly so it ends right after the save, before Unload runs.
void frmPeriodsMaint::OKButton_Click() {
    auto hold = Ledger::TakeCalendar();
    if (!hold) return;
    const bool saved = SaveRecord();
    hold.reset();
    if (saved) Unload();
}

// An invalid start returns focus and fills nothing. A typed end date is never replaced; only an
// empty end box gets periodEndFrom's date, e.g. a start of 1 March gives 31 March.
void frmPeriodsMaint::StartDateLeft() {
    if (!GenericTools::ValidateDate(Text1->Text(), true)) {
        Text1->SetFocus();
        return;
    }
    if (!Text2->Text().empty()) return;
    if (const auto start = GenericTools::ParseTypedDate(Text1->Text()))
        Text2->setText(fu::rules::periodEndFrom(*start).toShortDate());
}

void frmPeriodsMaint::ShowVanished(long id) {
    MsgBox("Internal Error. Unable to re-read Fiscal Period #" + std::to_string(id) + "'s record.", MbOKOnly);
}

// The first failing box check stops the rest, so the user sees one message at a time: dates first,
// then year, then period.
bool frmPeriodsMaint::ValidateFields() {
    for (const char* box : {"Text1", "Text2", "Text3", "Text8"})
        if (!Fields().Check(box)) return false;
    return KeepsCalendarValid();
}

bool frmPeriodsMaint::KeepsCalendarValid() {
    const auto start = GenericTools::ParseTypedDate(Text1->Text());
    const auto end = GenericTools::ParseTypedDate(Text2->Text());
    if (!start || !end) return false;  // refused by the date checks already
    // Equal dates pass, so a one-day period is allowed.
    if (*end < *start) {
        MsgBox("The end date cannot be before the start date. Please check.", MbExclamation);
        Text2->SetFocus();
        return false;
    }
    // Without an open database no lookup can run, so the save is refused.
    if (!database()) return false;
    fu::db::Session& session = database()->session();
    // A missing year or period skips the duplicate lookup; the box checks have already refused
    // such text.
    const std::optional<int> year = boxNumber(Text3->Text());
    const std::optional<int> period = boxNumber(Text8->Text());
    if (year && period && fu::rules::findNamedPeriod(session, *year, *period, DataID)) {
        MsgBox("Fiscal year " + std::to_string(*year) + " already has a period " + std::to_string(*period) +
                   ". Please check.",
               MbExclamation);
        Text8->SetFocus();
        return false;
    }
    // The span is the dates as typed; e.g. 1 to 31 March against a stored 15 March to 14 April is
    // refused, and the message names the stored period and its days.
    if (const auto other = fu::rules::findOverlappingPeriod(session, {*start, *end}, DataID)) {
        MsgBox("These dates overlap period " + std::to_string(other->period) + " of fiscal year " +
                   std::to_string(other->year) + " (" + fu::rules::spanText(other->days) + "). Please check.",
               MbExclamation);
        Text1->SetFocus();
        return false;
    }
    return true;
}
